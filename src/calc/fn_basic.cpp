// Evaluator-handled functions evaluated in place: not built yet.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> basic_special_functions() { return {}; }

}  // namespace tabloom::calc
