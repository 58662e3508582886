// The math family is written in several files: the table of its rows
// (math_table.cpp) and the implementations of each group of functions, each
// group listing its implementations by function name. A row whose name no
// group implements stays unavailable rather than computing a made-up value.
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

// The implementation of a math row from the groups above; null when none.
FunctionImpl find_math_impl(std::string_view name);

}  // namespace tabloom::functions
