// The logarithm of the gamma function, shared by the statistical family and
// the combinatorics of the math family.
#pragma once

namespace tabloom::functions {

// ln |Gamma(x)|: reflection below 0.5, the exact factorial for whole numbers
// below 15, the Lanczos sum otherwise; NaN for non-finite x and for
// non-positive integers.
double log_gamma(double x);

}  // namespace tabloom::functions
