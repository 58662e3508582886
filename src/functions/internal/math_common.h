// Helpers shared by the groups of the math family: the one-argument
// wrapper, the 15-digit snap before floors and ceilings, the divisor test
// and the checked power of POWER and SERIESSUM.
#pragma once

#include <cmath>
#include <vector>

#include "functions/args.h"

namespace tabloom::functions {

// Ends an implementation: an error, or a number through number_result.
inline core::Value finish_number(const ArgResult<double>& r) {
  if (!r.ok()) return core::Value::error(r.error());
  return finish_function_result(number_result(r.value()));
}

// The sum of the numbers in order, with no compensation.
inline double plain_sum(const std::vector<double>& xs) {
  double sum = 0.0;
  for (double x : xs) sum += x;
  return sum;
}

// x rounded to 15 significant digits, so that 0.1 + 0.2 floors as 0.3.
inline double snap_to_15_digits(double x) { return round_to_significant_digits(x, 15); }

// #DIV/0! for a zero divisor of either sign; anything else (NaN too) passes.
inline ArgResult<double> nonzero_divisor(double x) {
  if (x == 0.0) return core::CellError::Div0;
  return x;
}

// x to the power y with the worksheet's domain rules.
inline ArgResult<double> checked_power(double x, double y) {
  if (x != 0.0) {
    if (x < 0.0 && std::trunc(y) != y) return core::CellError::Num;
    const double r = std::pow(x, y);
    if (!std::isfinite(r)) return core::CellError::Num;
    return r;
  }
  if (y == 0.0) return core::CellError::Num;
  if (y < 0.0) return core::CellError::Div0;
  return 0.0;
}

// A one-argument function: its number argument through `Step`
// (ArgResult<double>(double)), then a number result.
template <ArgResult<double> (*Step)(double)>
core::Value unary_math(ArgList args, EvalContext&) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return core::Value::error(x.error());
  ArgResult<double> y = Step(x.value());
  if (!y.ok()) return core::Value::error(y.error());
  return finish_function_result(number_result(y.value()));
}

}  // namespace tabloom::functions
