// The gamma function and its logarithm (Lanczos, g = 7, nine coefficients,
// and Stirling's series for the gamma function of large arguments).
#include "functions/internal/stat_gamma.h"

#include <cmath>
#include <limits>

#include "functions/internal/constants.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

namespace {

constexpr double kLanczos[9] = {
    0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
    771.32342877765313,   -176.61502916214059,   12.507343278686905,
    -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7,
};

double lanczos_sum(double y) {
  double s = kLanczos[0];
  for (int i = 1; i <= 8; ++i) s += kLanczos[i] / (y + i);
  return s;
}

// log_gamma for x >= 0.5.
double log_gamma_upper(double x) {
  if (x < 15.0 && std::floor(x) == x) {
    double product = 1.0;
    for (double f = 2.0; f < x; f += 1.0) product *= f;
    return std::log(product);
  }
  const double y = x - 1.0;
  const double t = y + 7.5;
  return 0.5 * std::log(2.0 * kPi) + (y + 0.5) * std::log(t) - t + std::log(lanczos_sum(y));
}

// Gamma(x) for 0.5 <= x <= 171.7 without going through a logarithm, whose
// rounding near 360 would become an error of 1e-13: the Lanczos sum below 16,
// whose own error grows with x, and Stirling's series with its error term
// from 16 on. Powers are taken in two halves so that they do not overflow.
double gamma_upper(double x) {
  if (x >= 16.0) {
    const double half_power = std::pow(x, (x - 0.5) / 2.0);
    return std::sqrt(2.0 * kPi) * half_power * (half_power * std::exp(-x)) * std::exp(stirling_error(x));
  }
  const double y = x - 1.0;
  const double t = y + 7.5;
  const double half_power = std::pow(t, (y + 0.5) / 2.0);
  return std::sqrt(2.0 * kPi) * lanczos_sum(y) * (half_power * std::exp(-t)) * half_power;
}

// sin(pi x) from the distance of x to its nearest whole number, which is
// exact: the product pi x would be rounded before the sine, and next to a
// whole number that rounding is most of the result (15 % at 4e-15 from -8).
double sin_pi(double x) {
  const double n = std::round(x);
  const double s = std::sin(kPi * (x - n));
  return std::fmod(n, 2.0) == 0.0 ? s : -s;
}

}  // namespace

double log_gamma(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (x <= 0.0 && std::floor(x) == x) return std::numeric_limits<double>::quiet_NaN();
  if (x < 0.5) return std::log(kPi / std::fabs(sin_pi(x))) - log_gamma_upper(1.0 - x);
  return log_gamma_upper(x);
}

double special_gamma(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  const bool integer = std::floor(x) == x;
  if (x <= 0.0 && integer) return std::numeric_limits<double>::quiet_NaN();
  if (integer && x <= 171.0) {
    double product = 1.0;
    for (double f = 2.0; f < x; f += 1.0) product *= f;
    return product;
  }
  if (x < 0.5) {
    const double s = sin_pi(x);
    const double upper = special_gamma(1.0 - x);
    if (std::isfinite(upper)) return kPi / (s * upper);
    // Gamma(1 - x) overflows below -170.6 while Gamma(x) is still a small
    // (subnormal) number: the reflection in logarithms.
    const double magnitude = std::exp(std::log(kPi / std::fabs(s)) - log_gamma_upper(1.0 - x));
    return s < 0.0 ? -magnitude : magnitude;
  }
  if (x > 171.7) return std::numeric_limits<double>::infinity();
  return gamma_upper(x);
}

}  // namespace tabloom::functions
