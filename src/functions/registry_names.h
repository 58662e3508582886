// The vocabulary of the function registry: the twelve function families in
// registry order, each with its builder's name, its main category and the
// names of its rows in the family's own order (527 names in all).
#pragma once

#include <span>
#include <string_view>

#include "functions/registry.h"

namespace tabloom::functions {

struct FunctionFamily {
  std::string_view builder;  // "math_functions" ... "web_style_functions"
  FunctionCategory category;
  std::span<const std::string_view> names;
};

std::span<const FunctionFamily> function_families();
// The family of a builder name, or null.
const FunctionFamily* function_family(std::string_view builder);

}  // namespace tabloom::functions
