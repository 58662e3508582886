// Trim ranges: not built yet; a trim operator is refused with #CALC!.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> trim_special_functions() { return {}; }

EvalResult apply_trim(Evaluator&, EvalResult, bool, bool, bool, bool) { return EvalResult::error(core::CellError::Calc); }
}  // namespace tabloom::calc
