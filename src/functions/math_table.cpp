// The math family's table of rows: not built yet, so its rows stay
// unavailable.
#include "functions/math_parts.h"

namespace tabloom::functions {

FunctionImpl find_math_impl(std::string_view name) {
  for (std::span<const NamedImpl> group : {sum_impls(), conditional_impls(), rounding_impls(), combinatorics_impls(),
                                           elementary_impls(), numeral_impls(), matrix_impls()}) {
    for (const NamedImpl& impl : group) {
      if (impl.name == name) return impl.implementation;
    }
  }
  return nullptr;
}

std::vector<FunctionSpec> math_functions() { return pending_family_rows("math_functions"); }

}  // namespace tabloom::functions
