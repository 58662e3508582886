// Numeric special functions beneath the statistical and engineering
// functions: error function, incomplete gamma and beta, the standard normal
// and the generic inverse of a monotone distribution function. Plain doubles
// only; a domain error is the result NaN.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "functions/internal/stat_gamma.h"

namespace tabloom::functions {

// The error function; NaN for NaN, +-1 at +-infinity.
double special_erf(double x);
// 1 - erf(x), without cancellation for x >= 0.5.
double special_erfc(double x);

// Regularised lower incomplete gamma P(a, x); NaN unless a is finite and
// positive and x >= 0.
double gamma_p(double a, double x);
// Regularised upper incomplete gamma Q(a, x) = 1 - P(a, x).
double gamma_q(double a, double x);
// Q(a, x) with the given prefactor in place of exp(-x + a ln x - ln Gamma(a)).
double gamma_q_with_prefactor(double a, double x, double prefactor);

// From this shape on, x within 0.6 a to 1.5 a takes Temme's expansion: there
// the series and the continued fraction would need some sqrt(a) terms each.
inline constexpr double kTemmeMinShape = 1e5;
bool temme_applies(double a, double x);
// Q(a, x) when upper, else P(a, x), by Temme's uniform asymptotic
// expansion; for a and x where temme_applies.
double gamma_temme(double a, double x, bool upper);

// x^a e^-x / Gamma(a), for a > 0 and x > 0.
double gamma_prefactor(double a, double x);
// x^a y^b / B(a, b) with y = 1 - x, for 0 < x < 1 and a, b > 0.
double beta_prefactor(double x, double y, double a, double b);

// ln B(a, b). When the larger argument is 16 or more the Stirling form is
// used, so that the large logarithms of the gamma functions never cancel.
double log_beta(double a, double b);

// ln(n!) - (n + 1/2) ln n + n - ln sqrt(2 pi): a table for whole n below 16
// (n truncated), the asymptotic series from 16 on.
double stirling_error(double n);
// x ln(x / m) + m - x, summed as a series without cancellation near x = m.
double deviance_term(double x, double m);
// Regularised incomplete beta I_x(a, b); NaN unless a, b > 0 and 0 <= x <= 1.
double beta_regularized(double x, double a, double b);
// I_x(a, b) with the given prefactor in place of x^a (1-x)^b / B(a, b).
double beta_regularized_with_prefactor(double x, double a, double b, double prefactor);
// I_x(a, b) given y = 1 - x as well, for callers that know 1 - x more
// precisely than the subtraction would give it (x near 1).
double beta_regularized_pair(double x, double y, double a, double b);
double beta_regularized_pair_with_prefactor(double x, double y, double a, double b, double prefactor);

double norm_s_pdf(double x);
double norm_s_cdf(double x);
// Standard normal quantile; NaN unless 0 < p < 1.
double norm_s_inv(double p);

// The point halfway between lo and hi (0 <= lo < hi) in the order of
// doubles: the arithmetic midpoint while hi is within a factor 4 of lo, else
// the midpoint of their bit patterns, which halves the exponent range, so
// that a bracket from 0 reaches a root of 1e-300 in some sixty steps.
inline double bracket_midpoint(double lo, double hi) {
  if (lo < 0.0 || hi <= 4.0 * lo) return lo + 0.5 * (hi - lo);
  const auto lo_bits = std::bit_cast<std::uint64_t>(lo);
  const auto hi_bits = std::bit_cast<std::uint64_t>(hi);
  return std::bit_cast<double>(lo_bits + (hi_bits - lo_bits) / 2);
}

// The x with cdf(x) = target for a monotone cdf (rising or falling): the
// bracket [lo, hi] is grown (hi doubled, or squared once above 2, at most
// `limit` and at most 200 times) until it encloses the target, then halved by
// bracket_midpoint to a relative width of 1e-15, or until no double is left
// between its ends. NaN when the target is never enclosed, and NaN as well
// when 300 halvings do not reach that width, so a caller never gets a root
// that is only an interval end.
template <class Cdf>
double invert_cdf(const Cdf& cdf, double target, double lo, double hi, double limit) {
  const auto g = [&](double x) { return cdf(x) - target; };
  // Signs compared, not multiplied: the product of two tiny values is 0.
  const auto same_side = [](double u, double w) { return (u > 0.0 && w > 0.0) || (u < 0.0 && w < 0.0); };
  double g_lo = g(lo);
  double g_hi = g(hi);
  for (int expansions = 0; same_side(g_lo, g_hi) && hi < limit && expansions < 200; ++expansions) {
    lo = hi;
    hi = std::min(hi * std::max(2.0, hi), limit);
    g_hi = g(hi);
  }
  g_lo = g(lo);
  if (g_lo == 0.0) return lo;
  if (g_hi == 0.0) return hi;
  if (std::isnan(g_lo) || std::isnan(g_hi) || same_side(g_lo, g_hi))
    return std::numeric_limits<double>::quiet_NaN();
  const bool lo_negative = g_lo < 0.0;
  for (int halving = 0; halving < 300; ++halving) {
    const double mid = bracket_midpoint(lo, hi);
    if (!(lo < mid && mid < hi)) return lo + 0.5 * (hi - lo);
    const double g_mid = g(mid);
    if (g_mid == 0.0) return mid;
    if ((g_mid < 0.0) == lo_negative) {
      lo = mid;
    } else {
      hi = mid;
    }
    if (std::fabs(hi - lo) <= 1e-15 * std::fabs(mid)) return lo + 0.5 * (hi - lo);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace tabloom::functions
