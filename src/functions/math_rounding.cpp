// Rounding, integer parts and remainders of the math family: ROUND and its
// directed forms, rounding to multiples (MROUND, CEILING, FLOOR and their
// MATH and PRECISE forms), INT, EVEN, ODD, MOD and QUOTIENT. Quotients are
// snapped to 15 significant digits before a floor or ceiling is taken, so
// binary noise such as 2.9999999999999996 does not round the wrong way.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "functions/internal/adapt.h"
#include "functions/internal/math_common.h"
#include "functions/internal/math_parts.h"

namespace tabloom::functions {

namespace {

using core::CellError;

// 10^n for 0 <= n, correctly rounded; infinite above 1e308.
double power_of_ten(std::int32_t n) {
  if (n > 308) return HUGE_VAL;
  char buf[16];
  const int len = std::snprintf(buf, sizeof buf, "1e%d", static_cast<int>(n));
  double out = 1.0;
  std::from_chars(buf, buf + len, out);
  return out;
}

// A number of digits: truncated toward zero and clamped to -400..400.
ArgResult<std::int32_t> digits_arg(ArgList args, std::size_t i) {
  ArgResult<double> x = number_arg_or(args, i, 0.0);
  if (!x.ok()) return x.error();
  const double t = std::trunc(x.value());
  if (std::isnan(t)) return 0;
  if (t < -400.0) return -400;
  if (t > 400.0) return 400;
  return static_cast<std::int32_t>(t);
}

// x cut to `digits` decimal places, away from zero when `up`, otherwise
// toward zero; a number with no digits left to cut is returned unchanged.
double round_magnitude(double x, std::int32_t digits, bool up) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  double a = snap_to_15_digits(std::fabs(x));
  const double p = power_of_ten(digits < 0 ? -digits : digits);
  a = digits < 0 ? a / p : a * p;
  if (!std::isfinite(a) || a >= 1e17) return x;
  a = snap_to_15_digits(a);
  const double f = up ? std::ceil(a) : std::floor(a);
  double r = 0.0;
  if (digits >= 0) {
    r = snap_to_15_digits(f / p);
  } else {
    r = f * p;  // 0 times an infinite power is NaN: ROUNDUP(x, -309) is #NUM!
    if (f == 0.0 && !up) r = 0.0;
  }
  return x < 0.0 ? -r : r;
}

FunctionResult round_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<std::int32_t> digits = digits_arg(args, 1);
  if (!digits.ok()) return digits.error();
  return number_result(round_decimal(x.value(), digits.value()));
}

template <bool Up>
FunctionResult round_directed_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<std::int32_t> digits = digits_arg(args, 1);
  if (!digits.ok()) return digits.error();
  return number_result(round_magnitude(x.value(), digits.value(), Up));
}

// Reads the two numbers of a two-argument function, in argument order.
struct TwoNumbers {
  double a;
  double b;
};

ArgResult<TwoNumbers> two_number_args(ArgList args) {
  ArgResult<double> a = number_arg(args, 0);
  if (!a.ok()) return a.error();
  ArgResult<double> b = number_arg(args, 1);
  if (!b.ok()) return b.error();
  return TwoNumbers{a.value(), b.value()};
}

FunctionResult mround_body(ArgList args) {
  ArgResult<TwoNumbers> v = two_number_args(args);
  if (!v.ok()) return v.error();
  const auto [n, m] = v.value();
  if (m == 0.0 || n == 0.0) return number_result(0.0);
  if ((n > 0.0) != (m > 0.0)) return CellError::Num;
  const double q = round_decimal(n / m, 0);
  return number_result(snap_to_15_digits(q * m));
}

FunctionResult ceiling_body(ArgList args) {
  ArgResult<TwoNumbers> v = two_number_args(args);
  if (!v.ok()) return v.error();
  const auto [n, s] = v.value();
  if (n == 0.0 || s == 0.0) return number_result(0.0);
  if (n > 0.0 && s < 0.0) return CellError::Num;
  return number_result(snap_to_15_digits(std::ceil(snap_to_15_digits(n / s)) * s));
}

FunctionResult floor_body(ArgList args) {
  ArgResult<TwoNumbers> v = two_number_args(args);
  if (!v.ok()) return v.error();
  const auto [n, s] = v.value();
  if (s == 0.0) {
    if (n == 0.0) return number_result(0.0);
    return CellError::Div0;
  }
  if (n == 0.0) return number_result(0.0);
  if (n > 0.0 && s < 0.0) return CellError::Num;
  return number_result(snap_to_15_digits(std::floor(snap_to_15_digits(n / s)) * s));
}

// The multiple of |significance| next to x in the direction chosen for
// its sign; the sign of the significance never matters.
FunctionResult round_to_multiple(double x, double significance, bool positive_up, bool negative_down) {
  const double s = std::fabs(significance);
  if (s == 0.0 || x == 0.0) return number_result(0.0);
  const double q = snap_to_15_digits(x / s);
  double f = 0.0;
  if (x >= 0.0) {
    f = positive_up ? std::ceil(q) : std::floor(q);
  } else {
    f = negative_down ? std::floor(q) : std::ceil(q);
  }
  return number_result(snap_to_15_digits(s * f));
}

// Number, then the significance (1 unless given), then the mode (0 unless given).
struct MultipleArgs {
  double x;
  double significance;
  double mode;
};

ArgResult<MultipleArgs> multiple_args(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  double significance = 1.0;
  if (provided_arg(args, 1) != nullptr) {
    ArgResult<double> s = number_arg(args, 1);
    if (!s.ok()) return s.error();
    significance = s.value();
  }
  ArgResult<double> mode = number_arg_or(args, 2, 0.0);
  if (!mode.ok()) return mode.error();
  return MultipleArgs{x.value(), significance, mode.value()};
}

FunctionResult ceiling_math_body(ArgList args) {
  ArgResult<MultipleArgs> a = multiple_args(args);
  if (!a.ok()) return a.error();
  return round_to_multiple(a.value().x, a.value().significance, true, a.value().mode != 0.0);
}

FunctionResult floor_math_body(ArgList args) {
  ArgResult<MultipleArgs> a = multiple_args(args);
  if (!a.ok()) return a.error();
  return round_to_multiple(a.value().x, a.value().significance, false, a.value().mode == 0.0);
}

template <bool Up>
FunctionResult precise_body(ArgList args) {
  ArgResult<MultipleArgs> a = multiple_args(args);
  if (!a.ok()) return a.error();
  return round_to_multiple(a.value().x, a.value().significance, Up, !Up);
}

ArgResult<double> int_step(double x) { return std::floor(x); }

template <bool Odd>
ArgResult<double> even_odd_step(double x) {
  const double sign = x < 0.0 ? -1.0 : 1.0;
  double a = std::ceil(snap_to_15_digits(std::fabs(x)));
  const bool is_odd = std::fmod(a, 2.0) != 0.0;
  if (is_odd != Odd) a += 1.0;
  return sign * a;
}

// The remainder of n by d with the sign of d. It always lies in the
// half-open interval between 0 and d: a remainder that only rounding
// brings onto d itself (MOD(-1E-20, 1)) becomes 0.
ArgResult<double> modulo(double n, double d) {
  if (d == 0.0) return CellError::Div0;
  const double ad = std::fabs(d);
  if (ad >= 1e-309 && ad < 1e-307) return CellError::Div0;
  if (std::fabs(n / d) >= 1125900000000.0) return CellError::Num;
  double r = std::fmod(n, d);
  if (r != 0.0 && (r < 0.0) != (d < 0.0)) r += d;
  if (std::fabs(r) >= ad) return 0.0;
  return r;
}

FunctionResult mod_body(ArgList args) {
  ArgResult<TwoNumbers> v = two_number_args(args);
  if (!v.ok()) return v.error();
  ArgResult<double> r = modulo(v.value().a, v.value().b);
  if (!r.ok()) return r.error();
  return number_result(r.value());
}

FunctionResult quotient_body(ArgList args) {
  ArgResult<TwoNumbers> v = two_number_args(args);
  if (!v.ok()) return v.error();
  ArgResult<double> d = nonzero_divisor(v.value().b);
  if (!d.ok()) return d.error();
  return number_result(std::trunc(snap_to_15_digits(v.value().a / d.value())));
}

constexpr NamedImpl kMathRoundingImpls[] = {
    {"ROUND", adapt<round_body>},
    {"ROUNDUP", adapt<round_directed_body<true>>},
    {"ROUNDDOWN", adapt<round_directed_body<false>>},
    {"TRUNC", adapt<round_directed_body<false>>},
    {"MROUND", adapt<mround_body>},
    {"CEILING", adapt<ceiling_body>},
    {"ECMA.CEILING", adapt<ceiling_body>},
    {"CEILING.MATH", adapt<ceiling_math_body>},
    {"CEILING.PRECISE", adapt<precise_body<true>>},
    {"ISO.CEILING", adapt<precise_body<true>>},
    {"FLOOR", adapt<floor_body>},
    {"FLOOR.MATH", adapt<floor_math_body>},
    {"FLOOR.PRECISE", adapt<precise_body<false>>},
    {"INT", unary_math<int_step>},
    {"EVEN", unary_math<even_odd_step<false>>},
    {"ODD", unary_math<even_odd_step<true>>},
    {"MOD", adapt<mod_body>},
    {"QUOTIENT", adapt<quotient_body>},
};

}  // namespace

std::span<const NamedImpl> rounding_impls() { return kMathRoundingImpls; }

}  // namespace tabloom::functions
