// LAMBDA, LET and the array builders: not built yet; no lambda can be made.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> lambda_special_functions() { return {}; }

core::CellResult<std::vector<Binding>> bind_lambda_args(Evaluator&, const Lambda&,
                                                        std::span<const formula::Expr>) {
  return core::CellError::Calc;
}

EvalResult invoke_lambda(Evaluator&, const LambdaRef&, std::vector<Binding>) {
  return EvalResult::error(core::CellError::Calc);
}

std::optional<std::string> resolve_function_name_arg(Evaluator&, const formula::Expr&) {
  return std::nullopt;
}
}  // namespace tabloom::calc
