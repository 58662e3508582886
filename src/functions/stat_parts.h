// The statistical family is written in several files: the table of its rows
// (stat_table.cpp) and the implementations of each group, each group listing
// its implementations by row name.
#pragma once

#include "functions/named_impl.h"

namespace tabloom::functions {

// Descriptive statistics, order statistics and ranks, counting, frequency
// and probability (stat_descriptive*.cpp).
std::span<const NamedImpl> stat_descriptive_impls();
// Special functions, continuous and discrete distributions, hypothesis tests
// (stat_distribution*.cpp).
std::span<const NamedImpl> stat_distribution_impls();
// Paired-sample statistics and least-squares regression (stat_regression*.cpp).
std::span<const NamedImpl> stat_regression_impls();

// The implementation of a statistical row from the groups above; null when none.
FunctionImpl find_stat_impl(std::string_view name);

}  // namespace tabloom::functions
