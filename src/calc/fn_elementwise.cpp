// Element-wise IF, TO_TEXT and ISDATE: not built yet.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> elementwise_special_functions() { return {}; }

EvalResult evaluate_array_if(Evaluator&, const core::Value&, std::span<const formula::Expr>) {
  return EvalResult::error(core::CellError::Calc);
}
}  // namespace tabloom::calc
