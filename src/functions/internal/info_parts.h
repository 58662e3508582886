// The groups of the information family's implementations, each in its own file
// and each listing its implementations by function name (the function
// catalog holds the rows).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "functions/named_impl.h"

namespace tabloom::functions {

std::span<const NamedImpl> info_basic_impls();    // IS-functions, TYPE, ERROR.TYPE, NA, N, INFO
std::span<const NamedImpl> info_logical_impls();  // AND ... CHOOSE
std::span<const NamedImpl> info_link_impls();     // HYPERLINK, RTD, ENCODEURL, WEBSERVICE, CUBE rows


// ---- helpers shared by the groups ----

// The first argument reduced to one value (an array's first element); Empty
// without arguments.
core::Value first_arg_scalar(ArgList args);
// Number 1 (Empty too), Text 2, Bool 4, Error 16, Array 64.
double value_type_code(const core::Value& value);
// Empty becomes the number 0; other values unchanged.
core::Value empty_as_zero(const core::Value& value);
// The parity (0 or 1) of the first argument's integer part; #VALUE! for a
// logical, non-numeric text or a magnitude of 1e308 and more.
ArgResult<double> integer_parity(ArgList args);

// Element-wise application of a choice function over the arrays at the
// selected positions (all other arrays broadcast with them).
using ArgSelector = bool (*)(std::size_t position);
using PlainBody = FunctionResult (*)(std::span<const core::Value> args);
FunctionResult lift_over_selected_arrays(ArgList args, ArgSelector selector, PlainBody body);
// SWITCH's match of the expression against one case value.
bool switch_value_matches(const core::Value& expression, const core::Value& case_value);
// How many logicals AND, OR and XOR see and how many of them are TRUE.
struct LogicalCount {
  std::uint64_t total = 0;
  std::uint64_t trues = 0;
};
// The logicals of AND, OR and XOR counted (the implicit cells of a lazy
// array at once), or the first error; #VALUE! when there are none.
ArgResult<LogicalCount> count_logicals(ArgList args);

}  // namespace tabloom::functions
