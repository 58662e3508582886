// Stand-ins for services of the lambda and trim-range modules until those
// modules are built: no lambda can be made before LAMBDA exists, and a trim
// operator is refused with #CALC! rather than given a made-up range. Each
// module removes its stand-in here when it defines the real function.
#include "calc/eval.h"

namespace tabloom::calc {

core::CellResult<std::vector<Binding>> bind_lambda_args(Evaluator&, const Lambda&, std::span<const formula::Expr>) {
  return core::CellError::Calc;
}

EvalResult invoke_lambda(Evaluator&, const LambdaRef&, std::vector<Binding>) {
  return EvalResult::error(core::CellError::Calc);
}

EvalResult apply_trim(Evaluator&, EvalResult, bool, bool, bool, bool) { return EvalResult::error(core::CellError::Calc); }

}  // namespace tabloom::calc
