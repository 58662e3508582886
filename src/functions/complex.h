// Complex numbers as pairs of doubles and the operations on them that the
// engineering steps call: the natural logarithm, sine, cosine and division.
#pragma once

#include "core/value.h"

namespace tabloom::functions {

struct Complex {
  double re = 0.0;
  double im = 0.0;
  bool operator==(const Complex&) const = default;
};

using ComplexResult = core::CellResult<Complex>;

// (ln |z|, arg z); #NUM! when both parts equal 0.
ComplexResult complex_ln(Complex z);
// (cos re * cosh im, -sin re * sinh im).
Complex complex_cos(Complex z);
// (sin re * cosh im, cos re * sinh im).
Complex complex_sin(Complex z);
// z / w by the squared modulus of w; #NUM! when that square is 0 (also when
// it underflows to 0 for a tiny divisor).
ComplexResult complex_div(Complex z, Complex w);

}  // namespace tabloom::functions
