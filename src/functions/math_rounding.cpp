// Rounding, integer parts and remainders of the math family: not built yet.
#include "functions/math_parts.h"

namespace tabloom::functions {

std::span<const NamedImpl> rounding_impls() { return {}; }

}  // namespace tabloom::functions
