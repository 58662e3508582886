// Sums, products and series of the math family: not built yet.
#include "functions/math_parts.h"

namespace tabloom::functions {

std::span<const NamedImpl> sum_impls() { return {}; }

}  // namespace tabloom::functions
