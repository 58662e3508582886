// The groups of the engineering family's implementations, each in its own file
// and each listing its implementations by function name (the function
// catalog holds the rows).
#pragma once

#include <span>

#include "functions/named_impl.h"

namespace tabloom::functions {

std::span<const NamedImpl> base_conversion_impls();  // bases and bits (engineering_base.cpp)
std::span<const NamedImpl> unit_conversion_impls();  // CONVERT (engineering_convert.cpp)
std::span<const NamedImpl> complex_impls();          // COMPLEX and the IM functions (engineering_complex.cpp)
std::span<const NamedImpl> special_impls();          // Bessel, error and step functions (engineering_special.cpp)


}  // namespace tabloom::functions
