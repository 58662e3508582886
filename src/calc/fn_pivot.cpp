// GETPIVOTDATA: not built yet.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> pivot_special_functions() { return {}; }

}  // namespace tabloom::calc
