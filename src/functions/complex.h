// Complex numbers as pairs of doubles and the operations on them that the
// engineering functions compute with: the four arithmetic operations, the
// exponential, logarithm, square root and power, and the circular and
// hyperbolic functions.
#pragma once

#include "core/value.h"

namespace tabloom::functions {

struct Complex {
  double re = 0.0;
  double im = 0.0;
  bool operator==(const Complex&) const = default;
};

using ComplexResult = core::CellResult<Complex>;

Complex complex_add(Complex z, Complex w);
Complex complex_sub(Complex z, Complex w);
// (a c - b d, a d + b c), no fused operations.
Complex complex_mul(Complex z, Complex w);
// z / w by the squared modulus of w; #NUM! when that square is 0 (also when
// it underflows to 0 for a tiny divisor).
ComplexResult complex_div(Complex z, Complex w);

// (e^re cos im, e^re sin im).
Complex complex_exp(Complex z);
// (ln |z|, arg z); #NUM! when both parts equal 0.
ComplexResult complex_ln(Complex z);
// The principal root through the half angle, with 2.508278806334e-20 added
// to the half angle's cosine (so the root of -4 has the real part
// 1.22514845490862E-16); the root of 0 is 0.
Complex complex_sqrt(Complex z);
// |z|^p (cos p arg z, sin p arg z); 0 for z = 0 and p > 0, #NUM! for z = 0
// and p <= 0.
ComplexResult complex_pow(Complex z, double p);

// (cos re * cosh im, -sin re * sinh im).
Complex complex_cos(Complex z);
// (sin re * cosh im, cos re * sinh im).
Complex complex_sin(Complex z);
// (sinh re * cos im, cosh re * sin im).
Complex complex_sinh(Complex z);
// (cosh re * cos im, sinh re * sin im).
Complex complex_cosh(Complex z);
// Written with e^(-2|re|) so that a large real part gives +-1 rather than
// inf / inf; #NUM! when its denominator is 0.
ComplexResult complex_tanh(Complex z);

}  // namespace tabloom::functions
