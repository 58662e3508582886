// The groups of the statistical family's implementations, each in its own file
// and each listing its implementations by function name (the function
// catalog holds the rows).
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


}  // namespace tabloom::functions
