// The gamma function and its logarithm, shared by the statistical family and
// the combinatorics of the math family.
#pragma once

namespace tabloom::functions {

// ln |Gamma(x)|: reflection below 0.5, the exact factorial for whole numbers
// below 15, the Lanczos sum otherwise; NaN for non-finite x and for
// non-positive integers.
double log_gamma(double x);

// Gamma(x): the exact factorial product for whole numbers up to 171,
// reflection below 0.5, the Lanczos sum below 16 and Stirling's series
// from there; NaN for non-finite x and
// non-positive integers, +infinity above 171.7.
double special_gamma(double x);

}  // namespace tabloom::functions
