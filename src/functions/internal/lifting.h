// Array lifting: a function written for single values, given arrays in its
// Scalar positions, is called once per element of the broadcast shape.
#pragma once

#include <string_view>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions {

struct FunctionSpec;

// The value of the call: the implementation called once when no Scalar
// position holds an array, else once per cell of the result shape. A
// function that is not volatile, lifted over lazy arrays of the result's
// shape (and single values), is called once per cell of their shared stored
// block and once for all the other cells, whose answer is the result's fill.
core::Value lift_over_arrays(const FunctionSpec& spec, ArgList args, EvalContext& context);

// True for the catalog's lookup family (VLOOKUP, HLOOKUP, LOOKUP, MATCH,
// XLOOKUP, XMATCH), the name compared byte for byte.
bool is_lookup_family(std::string_view name);

// Most units of estimated work of one lifted lookup call.
inline constexpr std::size_t kMaxLookupLiftWork = 500'000'000;

}  // namespace tabloom::functions
