// CELL: not built yet.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> cell_special_functions() { return {}; }

}  // namespace tabloom::calc
