// Evaluator-handled lookup and aggregation functions: not built yet.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> lookup_special_functions() { return {}; }

}  // namespace tabloom::calc
