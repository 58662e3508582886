// The lookup family's implementations, shared by its table
// (lookup.cpp) and its two implementation files: the finding functions
// (lookup_find.cpp) and the array and address functions (lookup_array.cpp).
#pragma once

#include <string>
#include <string_view>

#include "functions/registry.h"

namespace tabloom::functions {

core::Value vlookup_impl(ArgList args, EvalContext& context);
core::Value hlookup_impl(ArgList args, EvalContext& context);
core::Value lookup_impl(ArgList args, EvalContext& context);
core::Value match_impl(ArgList args, EvalContext& context);
core::Value xlookup_impl(ArgList args, EvalContext& context);
core::Value xmatch_impl(ArgList args, EvalContext& context);
core::Value index_impl(ArgList args, EvalContext& context);
core::Value rows_impl(ArgList args, EvalContext& context);
core::Value columns_impl(ArgList args, EvalContext& context);
core::Value transpose_impl(ArgList args, EvalContext& context);
core::Value address_impl(ArgList args, EvalContext& context);

// The sheet part of an address: the name unchanged when it needs no
// quotes, else enclosed in apostrophes with every apostrophe doubled.
std::string quote_sheet_name(std::string_view name);

}  // namespace tabloom::functions
