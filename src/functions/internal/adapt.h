// Implementations made from bodies: the registry's call form over a body
// that gives a FunctionResult, with or without the evaluation context.
#pragma once

#include "functions/args.h"

namespace tabloom::functions {

template <FunctionResult (*Body)(ArgList)>
core::Value adapt(ArgList args, EvalContext&) {
  return finish_function_result(Body(args));
}

template <FunctionResult (*Body)(ArgList, EvalContext&)>
core::Value adapt(ArgList args, EvalContext& context) {
  return finish_function_result(Body(args, context));
}

}  // namespace tabloom::functions
