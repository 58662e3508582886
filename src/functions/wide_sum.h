// A sum carried in two doubles (hi + lo), each addition and product keeping
// its rounding error: the extra precision of the least-squares fits.
#pragma once

#include <cmath>

namespace tabloom::functions {

struct WideSum {
  double hi = 0.0;
  double lo = 0.0;

  void add(double x) {
    const double s = hi + x;
    const double b = s - hi;
    lo += (hi - (s - b)) + (x - b);
    hi = s;
  }
  // Adds a * b with the product's rounding error kept.
  void add_product(double a, double b) {
    const double p = a * b;
    add(p);
    lo += std::fma(a, b, -p);
  }
  // Adds a * (x.hi + x.lo).
  void add_product(double a, const WideSum& x) {
    add_product(a, x.hi);
    lo += a * x.lo;
  }
  double value() const { return hi + lo; }
};

}  // namespace tabloom::functions
