// Complex arithmetic, exponential, logarithm, roots, powers and the circular
// and hyperbolic functions on pairs of doubles.
#include "functions/complex.h"

#include <cmath>

#include "functions/internal/constants.h"

namespace tabloom::functions {

namespace {

// Added to the cosine of the half angle of every square root.
constexpr double kSqrtCosineOffset = 2.508278806334e-20;

}  // namespace

Complex complex_add(Complex z, Complex w) { return Complex{z.re + w.re, z.im + w.im}; }

Complex complex_sub(Complex z, Complex w) { return Complex{z.re - w.re, z.im - w.im}; }

Complex complex_mul(Complex z, Complex w) {
  // Each product rounded on its own: a fused multiply-add would change the
  // last bits of the results.
  const double ac = z.re * w.re;
  const double bd = z.im * w.im;
  const double ad = z.re * w.im;
  const double bc = z.im * w.re;
  return Complex{ac - bd, ad + bc};
}

ComplexResult complex_div(Complex z, Complex w) {
  const double s = w.re * w.re + w.im * w.im;
  if (s == 0.0) return core::CellError::Num;
  // Multiplies by the conjugate of w: (1 + 2i) / (3 + 4i) has s = 25 and gives (11/25, 2/25).
  return Complex{(z.re * w.re + z.im * w.im) / s, (z.im * w.re - z.re * w.im) / s};
}

Complex complex_exp(Complex z) {
  const double scale = std::exp(z.re);
  return Complex{scale * std::cos(z.im), scale * std::sin(z.im)};
}

ComplexResult complex_ln(Complex z) {
  if (z.re == 0.0 && z.im == 0.0) return core::CellError::Num;
  // The hypot call keeps the modulus finite where squaring the parts would overflow: 3e200 and
  // 4e200 give 5e200.
  return Complex{std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

Complex complex_sqrt(Complex z) {
  if (z.re == 0.0 && z.im == 0.0) return Complex{0.0, 0.0};
  const double f = z.im == 0.0 ? 0.0 : z.im;  // a negative zero counts as +0
  double theta = 0.0;
  if (z.re != 0.0) {
    theta = std::atan(f / z.re);
    // atan covers only the right half plane, so a negative real part needs half a turn, signed
    // like f; for -4 theta becomes pi and the root lies on the positive imaginary axis.
    if (z.re < 0.0) theta += f < 0.0 ? -kPi : kPi;
  } else {
    // f cannot be 0 here, because zero input has already returned.
    theta = f > 0.0 ? kPi / 2 : -kPi / 2;
  }
  const double r = std::sqrt(std::hypot(z.re, z.im));
  return Complex{r * (std::cos(theta / 2) + kSqrtCosineOffset), r * std::sin(theta / 2)};
}

ComplexResult complex_pow(Complex z, double p) {
  if (z.re == 0.0 && z.im == 0.0) {
    if (p > 0.0) return Complex{0.0, 0.0};
    return core::CellError::Num;
  }
  const double r = std::pow(std::hypot(z.re, z.im), p);
  // The angle is scaled from its principal value, so -1 to the power 0.5 gives an angle of pi/2.
  const double theta = std::atan2(z.im, z.re) * p;
  return Complex{r * std::cos(theta), r * std::sin(theta)};
}

Complex complex_cos(Complex z) {
  return Complex{std::cos(z.re) * std::cosh(z.im), (-std::sin(z.re)) * std::sinh(z.im)};
}

Complex complex_sin(Complex z) {
  return Complex{std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

Complex complex_sinh(Complex z) {
  return Complex{std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)};
}

Complex complex_cosh(Complex z) {
  return Complex{std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)};
}

ComplexResult complex_tanh(Complex z) {
  const double a = std::fabs(z.re);
  const double t = std::exp(-2.0 * a);
  // Equals 4t times the squared modulus of cosh z; once t underflows to 0 it is 1.
  const double d = (1.0 + t * t) + 2.0 * t * std::cos(2.0 * z.im);
  // Reached when t is 1 and the cosine is -1, as for re = 0 and im = pi/2: 2 - 2 = 0.
  if (d == 0.0) return core::CellError::Num;
  const double sign = std::signbit(z.re) ? -1.0 : 1.0;
  // expm1 yields 1 - t * t without the cancellation that would lose digits when the real part is
  // near 0.
  return Complex{sign * (-std::expm1(-4.0 * a)) / d, 2.0 * t * std::sin(2.0 * z.im) / d};
}

}  // namespace tabloom::functions
