// Combinatorics and number theory of the math family: not built yet.
#include "functions/math_parts.h"

namespace tabloom::functions {

std::span<const NamedImpl> combinatorics_impls() { return {}; }

}  // namespace tabloom::functions
