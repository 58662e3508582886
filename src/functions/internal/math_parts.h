// The groups of the math family's implementations, each in its own file
// and each listing its implementations by function name (the function
// catalog holds the rows).
#pragma once

#include <span>
#include <string_view>

#include "functions/named_impl.h"

namespace tabloom::functions {

std::span<const NamedImpl> sum_impls();            // sums, products and series (math_sums.cpp)
std::span<const NamedImpl> conditional_impls();    // conditional aggregation (math_conditional.cpp)
std::span<const NamedImpl> rounding_impls();       // rounding and remainders (math_rounding.cpp)
std::span<const NamedImpl> combinatorics_impls();  // combinatorics and number theory (math_combinatorics.cpp)
std::span<const NamedImpl> elementary_impls();     // elementary, trigonometric, random (math_elementary.cpp)
std::span<const NamedImpl> numeral_impls();        // numeral systems (math_numeral.cpp)
std::span<const NamedImpl> matrix_impls();         // matrix functions (math_matrix.cpp)


}  // namespace tabloom::functions
