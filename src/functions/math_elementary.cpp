// Elementary and trigonometric functions and random numbers of the math family: not built yet.
#include "functions/math_parts.h"

namespace tabloom::functions {

std::span<const NamedImpl> elementary_impls() { return {}; }

}  // namespace tabloom::functions
