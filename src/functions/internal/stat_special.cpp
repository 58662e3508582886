// Error function, incomplete gamma and beta functions, the standard normal
// distribution and its quantile.
#include "functions/internal/stat_special.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "functions/internal/constants.h"
#include "functions/internal/stat_gamma.h"

namespace tabloom::functions {

namespace {

constexpr double kTiny = 1e-300;
constexpr double kOneOverTiny = 9.999999999999999e299;
constexpr double kLnSqrt2Pi = 0.9189385332046728;  // ln sqrt(2 pi)

// stirling_error(j) for j = 0 .. 15 (entry 0 is 0 by convention).
constexpr double kStirlingErrors[16] = {
    0.0,
    0.08106146679532726,
    0.0413406959554093,
    0.02767792568499834,
    0.020790672103765093,
    0.016644691189821193,
    0.013876128823070748,
    0.01189670994589177,
    0.010411265261972096,
    0.009255462182712733,
    0.00833056343336287,
    0.007573675487951841,
    0.00694284010720953,
    0.006408994188004207,
    0.0059513701127588475,
    0.005554733551962801,
};

double floor_tiny(double v) { return std::fabs(v) < kTiny ? kTiny : v; }

// prefactor * sum of x^n / (a (a+1) ... (a+n)); P(a, x) for x < a + 1.
double gamma_series_sum(double a, double x, double prefactor) {
  double term = 1.0 / a;
  double sum = term;
  double n = a;
  for (int i = 0; i < 10000; ++i) {
    n += 1.0;
    term = term * x / n;
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-17) break;
  }
  return prefactor * sum;
}

// prefactor * the continued fraction of Q(a, x) (modified Lentz).
double gamma_q_fraction(double a, double x, double prefactor) {
  double b = x + 1.0 - a;
  double c = kOneOverTiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i <= 9999; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = floor_tiny(an * d + b);
    c = floor_tiny(b + an / c);
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-17) break;
  }
  return prefactor * h;
}

bool gamma_domain_error(double a, double x) {
  return std::isnan(a) || a <= 0.0 || std::isinf(a) || std::isnan(x) || x < 0.0;
}

long double floor_tiny_long(long double v) { return std::fabs(v) < 1e-300L ? 1e-300L : v; }

// The continued fraction of the incomplete beta (modified Lentz) at x, with
// y = 1 - x as the caller knows it. It runs in extended precision on
// x = 1 - y when x is the end near 1: its terms hold differences of x from
// ratios near 1, so the rounding of x in a double would otherwise be
// multiplied by up to a / y (1e-11 for Student's t with 1e6 degrees of
// freedom).
double beta_fraction(double a, double b, double x_in, double y_in) {
  const long double x = x_in > 0.5 ? 1.0L - static_cast<long double>(y_in) : static_cast<long double>(x_in);
  const long double qab = static_cast<long double>(a) + b;
  const long double qap = static_cast<long double>(a) + 1.0L;
  const long double qam = static_cast<long double>(a) - 1.0L;
  long double c = 1.0L;
  long double d = 1.0L / floor_tiny_long(1.0L - qab * x / qap);
  long double h = d;
  for (int m = 1; m <= 9999; ++m) {
    const long double m2 = 2.0L * m;
    long double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0L / floor_tiny_long(1.0L + aa * d);
    c = floor_tiny_long(1.0L + aa / c);
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0L / floor_tiny_long(1.0L + aa * d);
    c = floor_tiny_long(1.0L + aa / c);
    const long double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0L) < 1e-16L) break;
  }
  return static_cast<double>(h);
}

// Maclaurin series of erf for |x| < 0.5.
double erf_series(double x) {
  const double x2 = x * x;
  double t = x;
  double sum = x;
  for (int n = 1; n <= 59; ++n) {
    t = t * -x2 / n;
    const double term = t / (2 * n + 1);
    sum += term;
    if (std::fabs(term) < 1e-18 * std::fabs(sum)) break;
  }
  return 2.0 * sum / std::sqrt(kPi);
}

// ln sqrt(2 pi) to extended precision.
constexpr long double kLnSqrt2PiExtended = 0.918938533204672741780329736405617639861L;

// ln Gamma(x) for x > 0 in extended precision: Stirling's form with its
// error term at x + n >= 16, less the logarithm of x (x + 1) ... (x + n - 1).
// The double log_gamma sums terms near 10 for a result near 0 and is off by
// up to 3e-15; an incomplete function's prefactor takes that as its
// relative error, which a quantile of a small shape multiplies by 1 / shape.
long double log_gamma_extended(long double x) {
  long double z = x;
  long double product = 1.0L;
  while (z < 16.0L) {
    product *= z;
    z += 1.0L;
  }
  return (z - 0.5L) * std::log(z) - z + kLnSqrt2PiExtended +
         static_cast<long double>(stirling_error(static_cast<double>(z))) - std::log(product);
}

}  // namespace

// From a = 16 on through the Stirling error and the deviance term, whose
// sum stays small where a ln x, x and ln Gamma(a) are each large and cancel.
// Below, the exponent is summed in extended precision: a ln x reaches -700
// in the far lower tail (x near 1e-300), where a double's rounding of it
// alone would cost the tail 1e-13 of its value.
double gamma_prefactor(double a, double x) {
  if (a >= 16.0) return std::sqrt(a / (2.0 * kPi)) * std::exp(-stirling_error(a) - deviance_term(a, x));
  const long double lx = x;
  const long double la = a;
  return static_cast<double>(std::exp((-lx + la * std::log(lx)) - log_gamma_extended(la)));
}

double special_erf(double x) {
  if (std::isnan(x)) return kNaN;
  if (x == 0.0) return 0.0;
  if (std::fabs(x) < 0.5) return erf_series(x);
  const double p = gamma_p(0.5, x * x);
  return x < 0.0 ? -p : p;
}

double special_erfc(double x) {
  if (std::isnan(x)) return kNaN;
  if (std::fabs(x) < 0.5) return 1.0 - special_erf(x);
  if (x > 0.0) return gamma_q(0.5, x * x);
  return 1.0 + gamma_p(0.5, x * x);
}

double gamma_p(double a, double x) {
  if (gamma_domain_error(a, x)) return kNaN;
  if (x == 0.0) return 0.0;
  if (std::isinf(x)) return 1.0;
  if (temme_applies(a, x)) return gamma_temme(a, x, false);
  const double prefactor = gamma_prefactor(a, x);
  if (x < a + 1.0) return gamma_series_sum(a, x, prefactor);
  return 1.0 - gamma_q_fraction(a, x, prefactor);
}

double gamma_q(double a, double x) {
  const double prefactor = (a > 0.0 && x > 0.0 && std::isfinite(x)) ? gamma_prefactor(a, x) : 0.0;
  return gamma_q_with_prefactor(a, x, prefactor);
}

double gamma_q_with_prefactor(double a, double x, double prefactor) {
  if (gamma_domain_error(a, x)) return kNaN;
  if (x == 0.0) return 1.0;
  if (std::isinf(x)) return 0.0;
  if (temme_applies(a, x)) return gamma_temme(a, x, true);
  if (x < a + 1.0) return 1.0 - gamma_series_sum(a, x, prefactor);
  return gamma_q_fraction(a, x, prefactor);
}

double stirling_error(double n) {
  if (n < 16.0) return kStirlingErrors[static_cast<int>(n)];
  // Six terms of the asymptotic series: with four, the first omitted term
  // is still 2e-15 of the value at n = 16; with six it is below 1e-18.
  const double nn = n * n;
  return (1.0 / 12.0 -
          (1.0 / 360.0 -
           (1.0 / 1260.0 - (1.0 / 1680.0 - (1.0 / 1188.0 - 691.0 / (360360.0 * nn)) / nn) / nn) / nn) /
              nn) /
         n;
}

// In extended precision: x ln(x / m) alone carries x times the rounding of
// the logarithm, 1e-12 of the result at x = 1e4 in a double.
double deviance_term(double x, double m) {
  const long double lx = x;
  const long double lm = m;
  if (std::fabs(x - m) < 0.1 * (x + m)) {
    const long double v = (lx - lm) / (lx + lm);
    long double s = (lx - lm) * v;
    long double e = 2.0L * lx * v;
    for (int j = 1; j <= 999; ++j) {
      e *= v * v;
      const long double s1 = s + e / (2 * j + 1);
      if (s1 == s) break;
      s = s1;
    }
    return static_cast<double>(s);
  }
  return static_cast<double>(lx * std::log(lx / lm) + lm - lx);
}

double log_beta(double a, double b) {
  const double p = std::min(a, b);
  const double q = std::max(a, b);
  if (!(p > 0.0) || !std::isfinite(q) || q < 16.0) return log_gamma(a) + log_gamma(b) - log_gamma(a + b);
  const double sum = p + q;
  const double correction = stirling_error(q) - stirling_error(sum);
  if (p >= 16.0) {
    return -0.5 * std::log(q) + kLnSqrt2Pi + (stirling_error(p) + correction) +
           (p - 0.5) * std::log(p / sum) + q * std::log1p(-p / sum);
  }
  return log_gamma(p) + correction + p - p * std::log(sum) + (q - 0.5) * std::log1p(-p / sum);
}

double beta_regularized(double x, double a, double b) { return beta_regularized_pair(x, 1.0 - x, a, b); }

double beta_regularized_with_prefactor(double x, double a, double b, double prefactor) {
  return beta_regularized_pair_with_prefactor(x, 1.0 - x, a, b, prefactor);
}

double beta_prefactor(double x, double y, double a, double b) {
  if (a >= 16.0 && b >= 16.0) {
    // The saddle-point form: its exponent stays small where a ln x, b ln y
    // and ln B(a, b) are each large and cancel.
    const double n = a + b;
    const double exponent = stirling_error(n) - stirling_error(a) - stirling_error(b) -
                            deviance_term(a, n * x) - deviance_term(b, n * y);
    return std::sqrt(a * b / (2.0 * kPi * n)) * std::exp(exponent);
  }
  // The logarithm of the end nearer 1 is taken through log1p of the other
  // end, which keeps its relative precision when a or b is large; the
  // exponent is summed in extended precision as in gamma_prefactor.
  const long double lx = x;
  const long double ly = y;
  const long double log_x = x > 0.5 ? std::log1p(-ly) : std::log(lx);
  const long double log_y = y > 0.5 ? std::log1p(-lx) : std::log(ly);
  const long double la = a;
  const long double lb = b;
  const long double lbeta = std::max(a, b) < 16.0
                                ? log_gamma_extended(la) + log_gamma_extended(lb) - log_gamma_extended(la + lb)
                                : static_cast<long double>(log_beta(a, b));
  return static_cast<double>(std::exp(-lbeta + la * log_x + lb * log_y));
}

double beta_regularized_pair(double x, double y, double a, double b) {
  const bool inside = x > 0.0 && x < 1.0 && a > 0.0 && b > 0.0;
  return beta_regularized_pair_with_prefactor(x, y, a, b, inside ? beta_prefactor(x, y, a, b) : 0.0);
}

double beta_regularized_pair_with_prefactor(double x, double y, double a, double b, double prefactor) {
  if (std::isnan(a) || a <= 0.0 || std::isnan(b) || b <= 0.0) return kNaN;
  if (!(x >= 0.0 && x <= 1.0)) return kNaN;
  if (x == 0.0) return 0.0;
  if (x == 1.0) return 1.0;
  if (x < (a + 1.0) / (a + b + 2.0)) return prefactor * beta_fraction(a, b, x, y) / a;
  return 1.0 - prefactor * beta_fraction(b, a, y, x) / b;
}

double norm_s_pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * kPi); }

double norm_s_cdf(double x) { return 0.5 * special_erfc(-x / std::sqrt(2.0)); }

namespace {

constexpr double kA[6] = {-39.69683028665376, 220.9460984245205,  -275.9285104469687,
                          138.357751867269,   -30.66479806614716, 2.506628277459239};
constexpr double kB[5] = {-54.47609879822406, 161.5858368580409, -155.6989798598866, 66.80131188771972,
                          -13.28068155288572};
constexpr double kC[6] = {-0.007784894002430293, -0.3223964580411365, -2.400758277161838,
                          -2.549732539343734,    4.374664141464968,   2.938163982698783};
constexpr double kD[4] = {0.007784695709041462, 0.3224671290700398, 2.445134137142996, 3.754408661907416};

double acklam_tail(double q) {
  return (((((kC[0] * q + kC[1]) * q + kC[2]) * q + kC[3]) * q + kC[4]) * q + kC[5]) /
         ((((kD[0] * q + kD[1]) * q + kD[2]) * q + kD[3]) * q + 1.0);
}

double acklam_estimate(double p) {
  constexpr double kLow = 0.02425;
  constexpr double kHigh = 0.97575;
  if (p < kLow) return acklam_tail(std::sqrt(-2.0 * std::log(p)));
  if (p > kHigh) return -acklam_tail(std::sqrt(-2.0 * std::log(1.0 - p)));
  const double q = p - 0.5;
  const double r = q * q;
  return (((((kA[0] * r + kA[1]) * r + kA[2]) * r + kA[3]) * r + kA[4]) * r + kA[5]) * q /
         (((((kB[0] * r + kB[1]) * r + kB[2]) * r + kB[3]) * r + kB[4]) * r + 1.0);
}

}  // namespace

double norm_s_inv(double p) {
  if (!(p > 0.0 && p < 1.0)) return kNaN;
  double x = acklam_estimate(p);
  const double sqrt2 = std::sqrt(2.0);
  const double sqrt2pi = std::sqrt(2.0 * kPi);
  for (int step = 0; step < 2; ++step) {
    double next;
    if (std::fabs(p - 0.5) < 0.25) {
      // Near the centre the residual is taken from p - 1/2 (exact) and erf,
      // so a small x keeps its relative precision.
      const double e = 0.5 * special_erf(x / sqrt2) - (p - 0.5);
      const double u = e * sqrt2pi * std::exp(x * x / 2.0);
      next = x - u / (1.0 + x * u / 2.0);
    } else if (p > 0.5) {
      const double e = 0.5 * special_erfc(x / sqrt2) - (1.0 - p);
      const double u = e * sqrt2pi * std::exp(x * x / 2.0);
      next = x + u / (1.0 - x * u / 2.0);
    } else {
      const double e = norm_s_cdf(x) - p;
      const double u = e * sqrt2pi * std::exp(x * x / 2.0);
      next = x - u / (1.0 + x * u / 2.0);
    }
    if (!std::isfinite(next)) break;
    x = next;
  }
  return x;
}

}  // namespace tabloom::functions
