// The engineering family is written in several files: the table of its rows
// (engineering_table.cpp) and the implementations of each group, each group
// listing its implementations by function name. A row whose name no group
// implements stays unavailable rather than computing a made-up value.
#pragma once

#include <span>

#include "functions/named_impl.h"

namespace tabloom::functions {

std::span<const NamedImpl> base_conversion_impls();  // bases and bits (engineering_base.cpp)
std::span<const NamedImpl> unit_conversion_impls();  // CONVERT (engineering_convert.cpp)
std::span<const NamedImpl> complex_impls();          // COMPLEX and the IM functions (engineering_complex.cpp)
std::span<const NamedImpl> special_impls();          // Bessel, error and step functions (engineering_special.cpp)

// The implementation of an engineering row from the groups above; null when none.
FunctionImpl find_engineering_impl(std::string_view name);

}  // namespace tabloom::functions
