// The engineering and date steps: complex-number formulas, text and number
// tests of complex and base-conversion arguments, the Bessel term lookup and
// the leap-day test.
#include "functions/internal/engineering_steps.h"

#include <cmath>
#include <limits>

namespace tabloom::functions {

namespace {

// The decimal constants of the two scalings, as the divisions use them.
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLn10 = 2.302585092994046;

// An error from complex_ln returns before `scaling` is called, so the scaling functions get only a
// valid logarithm.
ComplexResult scaled_ln(Complex z, Complex (*scaling)(Complex)) {
  ComplexResult ln = complex_ln(z);
  if (!ln.ok()) return ln;
  return scaling(ln.value());
}

}  // namespace

Complex imlog2_scaling(Complex ln_z) { return Complex{ln_z.re / kLn2, ln_z.im / kLn2}; }

Complex imlog10_scaling(Complex ln_z) { return Complex{ln_z.re / kLn10, ln_z.im / kLn10}; }

ComplexResult imlog2_step(Complex z) { return scaled_ln(z, imlog2_scaling); }

ComplexResult imlog10_step(Complex z) { return scaled_ln(z, imlog10_scaling); }

ArgResult<double> imargument_step(Complex z) {
  // Both zeros, +0 and -0, compare equal to 0.0 here. Without this test std::atan2 would return 0
  // or plus or minus pi for a zero number instead of an error.
  if (z.re == 0.0 && z.im == 0.0) return core::CellError::Div0;
  return std::atan2(z.im, z.re);
}

Complex imconjugate_step(Complex z) { return Complex{z.re, -z.im}; }

ComplexResult imcot_step(Complex z) { return complex_div(complex_cos(z), complex_sin(z)); }

ComplexResult imcsc_step(Complex z) { return complex_div(Complex{1.0, 0.0}, complex_sin(z)); }

ComplexResult imsec_step(Complex z) { return complex_div(Complex{1.0, 0.0}, complex_cos(z)); }

ComplexResult imtan_step(Complex z) { return complex_div(complex_sin(z), complex_cos(z)); }

bool is_numeral_character(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'.' || c == U'E' || c == U'e';
}

bool is_finite_number(double x) { return std::isfinite(x); }

ArgResult<std::uint64_t> places_step(double x) {
  const double t = std::trunc(x);
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected before
  // the cast. 10.9 truncates to 10 and passes; 0.9 truncates to 0 and fails.
  if (!(t >= 1.0 && t <= 10.0)) return core::CellError::Num;
  return static_cast<std::uint64_t>(t);
}

core::CellError digit_text_error(std::errc) { return core::CellError::Num; }

double bessel_term(std::span<const double> values, std::uint64_t k) {
  // The index is compared at its full 64 bits before it is narrowed to size_t.
  return k < values.size() ? values[static_cast<std::size_t>(k)] : 0.0;
}

bool leap_day_in_period(double s, std::int64_t lo, std::int64_t hi) {
  using Limits = std::numeric_limits<std::int64_t>;
  std::int64_t n = 0;
  // NaN must be caught first: it fails both range tests below and would reach the integer cast,
  // which is undefined for it.
  if (std::isnan(s)) {
    n = 0;
  } else if (s >= 9223372036854775808.0) {  // 2^63
    n = Limits::max();
  } else if (s < -9223372036854775808.0) {
    // -2^63 itself fits the integer type, so this comparison is strict while the upper one is not.
    n = Limits::min();
  } else {
    n = static_cast<std::int64_t>(std::trunc(s));
  }
  // Both ends count as inside; an interval with lo > hi holds nothing.
  return lo <= n && n <= hi;
}

}  // namespace tabloom::functions
