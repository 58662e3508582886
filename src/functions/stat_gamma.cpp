// The logarithm of the gamma function (Lanczos, g = 7, nine coefficients).
#include "functions/stat_gamma.h"

#include <cmath>
#include <limits>

namespace tabloom::functions {

namespace {

// log_gamma screens out non-finite values and poles, reflects arguments below 0.5, and leaves the
// rest to log_gamma_upper, which assumes x >= 0.5.
constexpr double kPi = 3.141592653589793;

constexpr double kLanczos[9] = {
    0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
    771.32342877765313,   -176.61502916214059,   12.507343278686905,
    -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7,
};

// log_gamma for x >= 0.5.
double log_gamma_upper(double x) {
  // The loop forms (x - 1)!: x = 5 gives 2 * 3 * 4 = 24, while 1 and 2 leave the product at 1 and
  // return exactly 0.
  if (x < 15.0 && std::floor(x) == x) {
    double product = 1.0;
    for (double f = 2.0; f < x; f += 1.0) product *= f;
    return std::log(product);
  }
  const double y = x - 1.0;
  const double t = y + 7.5;
  double s = kLanczos[0];
  for (int i = 1; i <= 8; ++i) s += kLanczos[i] / (y + i);
  return 0.5 * std::log(2.0 * kPi) + (y + 0.5) * std::log(t) - t + std::log(s);
}

}  // namespace

double log_gamma(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (x <= 0.0 && std::floor(x) == x) return std::numeric_limits<double>::quiet_NaN();
  // Here 1 - x exceeds 0.5, which meets the helper's precondition.
  if (x < 0.5) return std::log(kPi / std::fabs(std::sin(kPi * x))) - log_gamma_upper(1.0 - x);
  return log_gamma_upper(x);
}

}  // namespace tabloom::functions
