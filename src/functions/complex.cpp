// Complex logarithm, sine, cosine and division on pairs of doubles.
#include "functions/complex.h"

#include <cmath>

namespace tabloom::functions {

ComplexResult complex_ln(Complex z) {
  if (z.re == 0.0 && z.im == 0.0) return core::CellError::Num;
  return Complex{std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

Complex complex_cos(Complex z) {
  return Complex{std::cos(z.re) * std::cosh(z.im), (-std::sin(z.re)) * std::sinh(z.im)};
}

Complex complex_sin(Complex z) {
  return Complex{std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

ComplexResult complex_div(Complex z, Complex w) {
  const double s = w.re * w.re + w.im * w.im;
  if (s == 0.0) return core::CellError::Num;
  return Complex{(z.re * w.re + z.im * w.im) / s, (z.im * w.re - z.re * w.im) / s};
}

}  // namespace tabloom::functions
