// Elementary functions of the math family: absolute value and sign, roots,
// powers, exponentials and logarithms, pi, circular and hyperbolic functions
// with their inverses and reciprocals, angle conversions and random numbers.
#include <algorithm>
#include <cmath>

#include "functions/internal/constants.h"
#include "functions/internal/math_common.h"
#include "functions/internal/math_parts.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// Domain checks and formulas for single numbers, most of them small steps that map a double to a
// double or a cell error. unary_math turns such a step into a callable worksheet function, while
// functions with several arguments, a random draw or no argument have bodies that read the
// argument list themselves. Steps test their domain before calling the standard library, so a bad
// argument becomes a cell error instead of a NaN. The name table at the end ties each worksheet
// name to its code.
constexpr double kHalfPi = 1.5707963267948966;

// Circular functions (and the hyperbolic reciprocals) refuse arguments of
// 2^27 and more in magnitude.
ArgResult<double> trig_argument(double x) {
  if (std::fabs(x) >= 134217728.0) return CellError::Num;
  return x;
}

// ---- one-argument steps ----

ArgResult<double> abs_step(double x) { return std::fabs(x); }
// Zero of either sign falls through both tests and gives plain 0.0.
ArgResult<double> sign_step(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }
ArgResult<double> sqrt_step(double x) {
  if (x < 0.0) return CellError::Num;
  return std::sqrt(x);
}
ArgResult<double> sqrtpi_step(double x) {
  if (x < 0.0) return CellError::Num;
  // The product is formed before the root: for x = 2 this is sqrt(6.2832), about 2.5066.
  return std::sqrt(x * kPi);
}
// Has no domain test: above roughly x = 709.78 std::exp overflows, and infinity leaves this step
// as an ok result.
ArgResult<double> exp_step(double x) { return std::exp(x); }
ArgResult<double> ln_step(double x) {
  // Zero is refused along with negatives because its logarithm is minus infinity; the square roots
  // above accept zero.
  if (x <= 0.0) return CellError::Num;
  return std::log(x);
}
ArgResult<double> log10_step(double x) {
  if (x <= 0.0) return CellError::Num;
  return std::log10(x);
}

ArgResult<double> sin_step(double x) {
  if (!trig_argument(x).ok()) return CellError::Num;
  return std::sin(x);
}
ArgResult<double> cos_step(double x) {
  if (!trig_argument(x).ok()) return CellError::Num;
  return std::cos(x);
}
ArgResult<double> tan_step(double x) {
  if (!trig_argument(x).ok()) return CellError::Num;
  return std::tan(x);
}
// Reciprocal of f(x) after the argument guard and, when asked, the
// zero-divisor test of x.
template <double (*F)(double), bool kNonzero>
ArgResult<double> guarded_reciprocal(double x) {
  // The magnitude guard runs first, so its #NUM! takes precedence over the zero test.
  if (!trig_argument(x).ok()) return CellError::Num;
  // The test looks at x, not at F(x). Cosine and hyperbolic cosine are 1 at x = 0, so SEC and SECH
  // pass false. Near other zeros of F the quotient is just large: sin(kPi) is about 1.2e-16 in
  // doubles, so CSC there is about 8.2e15.
  if (kNonzero && !nonzero_divisor(x).ok()) return CellError::Div0;
  return 1.0 / F(x);
}
// std::tan is an overload set; these wrappers give the template parameter F one plain double
// function each.
double tan_of(double x) { return std::tan(x); }
double sin_of(double x) { return std::sin(x); }
double cos_of(double x) { return std::cos(x); }
double tanh_of(double x) { return std::tanh(x); }
double sinh_of(double x) { return std::sinh(x); }
double cosh_of(double x) { return std::cosh(x); }

ArgResult<double> asin_step(double x) {
  if (std::fabs(x) > 1.0) return CellError::Num;
  return std::asin(x);
}
ArgResult<double> acos_step(double x) {
  if (std::fabs(x) > 1.0) return CellError::Num;
  return std::acos(x);
}
ArgResult<double> atan_step(double x) { return std::atan(x); }
// Subtracting from pi/2 keeps the result between 0 and pi and needs no division at x = 0. For x =
// -1 it gives about 2.356, where atan(1/x) would give -0.785.
ArgResult<double> acot_step(double x) { return kHalfPi - std::atan(x); }
ArgResult<double> sinh_step(double x) { return std::sinh(x); }
ArgResult<double> cosh_step(double x) { return std::cosh(x); }
ArgResult<double> tanh_step(double x) { return std::tanh(x); }
ArgResult<double> asinh_step(double x) { return std::asinh(x); }
ArgResult<double> acosh_step(double x) {
  if (x < 1.0) return CellError::Num;
  return std::acosh(x);
}
ArgResult<double> atanh_step(double x) {
  // The end points are excluded too, since x = 1 would divide by zero below.
  if (std::fabs(x) >= 1.0) return CellError::Num;
  // Equals half the logarithm of (1 + x) / (1 - x), written as 1 + 2x / (1 - x) so that log1p
  // keeps the digits of a small x. For x = 0.5 it is 0.5 * ln(3), about 0.5493.
  return 0.5 * std::log1p(2.0 * x / (1.0 - x));
}
ArgResult<double> acoth_step(double x) {
  if (std::fabs(x) <= 1.0) return CellError::Num;
  // With |x| > 1 numerator and denominator share a sign, so the quotient is positive: x = -2 gives
  // -1 / -3 and a result of about -0.5493.
  return 0.5 * std::log((x + 1.0) / (x - 1.0));
}
ArgResult<double> degrees_step(double x) { return x * 180.0 / kPi; }
ArgResult<double> radians_step(double x) { return x * kPi / 180.0; }

// ---- bodies of their own ----

Value power_impl(ArgList args, EvalContext&) {
  // Arguments are read in order and the first error returns at once, so the base's error hides the
  // exponent's.
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return Value::error(x.error());
  ArgResult<double> y = number_arg(args, 1);
  if (!y.ok()) return Value::error(y.error());
  return finish_number(checked_power(x.value(), y.value()));
}

Value log_impl(ArgList args, EvalContext&) {
  ArgResult<double> number = number_arg(args, 0);
  if (!number.ok()) return Value::error(number.error());
  ArgResult<double> base = number_arg_or(args, 1, 10.0);
  if (!base.ok()) return Value::error(base.error());
  const double x = number.value();
  const double b = base.value();
  if (x <= 0.0 || b <= 0.0) return Value::error(CellError::Num);
  // ln(1) is 0 and would be the divisor below. The #NUM! test comes first, so number -1 with base
  // 1 gives #NUM!.
  if (b == 1.0) return Value::error(CellError::Div0);
  // Bases 10 and 2 use their own library functions because a quotient of rounded logarithms can
  // miss whole results: ln(1000) / ln(10) can come out just below 3.
  if (b == 10.0) return finish_number(std::log10(x));
  if (b == 2.0) return finish_number(std::log2(x));
  return finish_number(std::log(x) / std::log(b));
}

Value atan2_impl(ArgList args, EvalContext&) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return Value::error(x.error());
  ArgResult<double> y = number_arg(args, 1);
  if (!y.ok()) return Value::error(y.error());
  if (x.value() == 0.0 && y.value() == 0.0) return Value::error(CellError::Div0);
  // The worksheet order is x, y but std::atan2 takes y first. Arguments 1, 2 give about 1.107;
  // swapped they would give 0.464.
  return finish_number(std::atan2(y.value(), x.value()));
}

Value pi_impl(ArgList, EvalContext&) { return Value::number(kPi); }

Value rand_impl(ArgList, EvalContext& context) { return finish_number(context.next_random()); }

Value randbetween_impl(ArgList args, EvalContext& context) {
  ArgResult<double> bottom = number_arg(args, 0);
  if (!bottom.ok()) return Value::error(bottom.error());
  ArgResult<double> top = number_arg(args, 1);
  if (!top.ok()) return Value::error(top.error());
  // Bounds round inward, so 1.2 and 3.8 allow 2 and 3, while 1.2 and 1.8 leave lo = 2 above hi = 1
  // and give #NUM!.
  const double lo = std::ceil(bottom.value());
  const double hi = std::floor(top.value());
  if (hi < lo) return Value::error(CellError::Num);
  const double r = std::clamp(context.next_random(), 0.0, 1.0);
  // A draw of 0 over a span that overflows to infinity would make NaN.
  const double k = r == 0.0 ? 0.0 : std::floor(r * (hi - lo + 1.0));
  // A draw of exactly 1 would land one past the top: for 1 to 6, k is 6 and lo + k is 7, which min
  // brings back to 6.
  return finish_number(std::min(lo + k, hi));
}

constexpr NamedImpl kMathElementaryImpls[] = {
    {"ABS", unary_math<abs_step>},
    {"SIGN", unary_math<sign_step>},
    {"SQRT", unary_math<sqrt_step>},
    {"SQRTPI", unary_math<sqrtpi_step>},
    {"POWER", power_impl},
    {"EXP", unary_math<exp_step>},
    {"LN", unary_math<ln_step>},
    {"LOG", log_impl},
    {"LOG10", unary_math<log10_step>},
    {"PI", pi_impl},
    {"RAND", rand_impl},
    {"RANDBETWEEN", randbetween_impl},
    {"SIN", unary_math<sin_step>},
    {"COS", unary_math<cos_step>},
    {"TAN", unary_math<tan_step>},
    {"ASIN", unary_math<asin_step>},
    {"ACOS", unary_math<acos_step>},
    {"ATAN", unary_math<atan_step>},
    {"ATAN2", atan2_impl},
    {"SINH", unary_math<sinh_step>},
    {"COSH", unary_math<cosh_step>},
    {"TANH", unary_math<tanh_step>},
    {"ASINH", unary_math<asinh_step>},
    {"ACOSH", unary_math<acosh_step>},
    {"ATANH", unary_math<atanh_step>},
    {"COT", unary_math<guarded_reciprocal<tan_of, true>>},
    {"COTH", unary_math<guarded_reciprocal<tanh_of, true>>},
    {"CSC", unary_math<guarded_reciprocal<sin_of, true>>},
    {"CSCH", unary_math<guarded_reciprocal<sinh_of, true>>},
    {"SEC", unary_math<guarded_reciprocal<cos_of, false>>},
    {"SECH", unary_math<guarded_reciprocal<cosh_of, false>>},
    {"ACOT", unary_math<acot_step>},
    {"ACOTH", unary_math<acoth_step>},
    {"DEGREES", unary_math<degrees_step>},
    {"RADIANS", unary_math<radians_step>},
};

}  // namespace

std::span<const NamedImpl> elementary_impls() { return kMathElementaryImpls; }

}  // namespace tabloom::functions
