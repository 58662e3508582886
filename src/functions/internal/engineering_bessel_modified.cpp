// The modified Bessel functions I and K of integer order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "functions/internal/engineering_bessel.h"

namespace tabloom::functions {

namespace {

constexpr double kEulerMascheroni = 0.5772156649015329;
constexpr long double kLn2Extended = 0.693147180559945309417232121458176568L;

// The recurrences keep their values below 2^500 by exact scalings by 2^-500,
// counted, so that a step's factor (up to 4e155) cannot overflow them.
constexpr double kScaleLimit = 0x1p500;
constexpr double kScaleDown = 0x1p-500;
constexpr int kScaleBits = 500;

// m e^s 2^k, for products far outside the range of a double on the way:
// e^s is taken as e^r 2^j with j = round(s / ln 2), the remainder r in
// extended precision, so that e^s keeps its digits however large s is.
double scaled_exp(double m, double s, long double k) {
  const long double j = std::nearbyint(static_cast<long double>(s) / kLn2Extended);
  const long double r = static_cast<long double>(s) - j * kLn2Extended;
  int e = 0;
  const double mantissa = std::frexp(m, &e);
  const double v = static_cast<double>(static_cast<long double>(mantissa) * std::exp(r));
  const long double exponent = std::clamp(e + j + k, -4000.0L, 4000.0L);
  return std::ldexp(v, static_cast<int>(exponent));
}

std::optional<double> finite_result(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// e^x K_0(x) and e^x K_1(x) from K_nu(x) = integral over t >= 0 of
// e^(-x cosh t) cosh(nu t) dt. The integrand is analytic and falls doubly
// exponentially, so the trapezoidal rule converges geometrically in 1 / step;
// the step shrinks as 1 / sqrt(x) with the integrand's width. Every term is
// positive.
std::pair<double, double> bessel_k01_scaled(double x) {
  const double h = std::min(0.2, 0.5 / std::sqrt(x));
  double s0 = 0.5;
  double s1 = 0.5;
  for (int k = 1; k < 10'000; ++k) {
    const double t = k * h;
    const double half_sinh = std::sinh(0.5 * t);
    const double f = std::exp(-2.0 * x * half_sinh * half_sinh);  // e^(-x (cosh t - 1))
    const double c = std::cosh(t);
    s0 += f;
    s1 += f * c;
    if (f * c < 1e-18 * s1) break;
  }
  return {h * s0, h * s1};
}

}  // namespace

// Miller's backward recurrence from an order well above n and |x|,
// normalised with I_0 + 2 (I_1 + I_2 + ...) = e^|x|: every term is positive,
// so neither the recurrence nor the sum cancels.
std::optional<double> bessel_i(std::uint32_t n, double x) {
  if (!std::isfinite(x) || n > kMaxBesselOrder) return std::nullopt;
  if (x == 0.0) return n == 0 ? 1.0 : 0.0;
  const double ax = std::fabs(x);
  const double sign = (x < 0.0 && n % 2 == 1) ? -1.0 : 1.0;
  if (ax < 1e-150) {
    // The series' second terms are below 1e-300 of the first.
    if (n >= 2) return std::nullopt;
    return n == 0 ? 1.0 : 0.5 * x;
  }
  // Beyond this I_n(x) > e^(x - n^2 / (2x)) / sqrt(2 pi x) overflows for every order.
  if (ax > 1e6) return std::nullopt;
  const double top = std::max(static_cast<double>(n), std::ceil(ax));
  const auto m = static_cast<std::uint32_t>(2.0 * (top + std::floor(std::sqrt(40.0 * top))) + 10.0);
  double above = 0.0;    // p_(j+1)
  double current = 1.0;  // p_j
  double sum = 0.0;      // p_1 + p_2 + ... so far
  double at_n = m == n ? 1.0 : 0.0;
  long double shifts_since_n = 0;
  for (std::uint32_t j = m; j >= 1; --j) {
    const double below = above + (2.0 * j / ax) * current;
    sum += current;
    above = current;
    current = below;
    if (current > kScaleLimit) {
      current *= kScaleDown;
      above *= kScaleDown;
      sum *= kScaleDown;
      if (j <= n) shifts_since_n += kScaleBits;
    }
    if (j - 1 == n) at_n = current;
  }
  const double ratio = at_n / (current + 2.0 * sum);
  return finite_result(sign * scaled_exp(ratio, ax, -shifts_since_n));
}

// K_0 and K_1 from their integral, then the forward recurrence, stable for
// K; all on e^x K, so that neither a large x nor a large order underflows
// or overflows them on the way.
std::optional<double> bessel_k(std::uint32_t n, double x) {
  if (!std::isfinite(x) || x <= 0.0 || n > kMaxBesselOrder) return std::nullopt;
  // Beyond this K_n(x) < e^(n^2 / (2x) - x) underflows for every order.
  if (x > 1e6) return 0.0;
  double previous = 0.0;
  double current = 0.0;
  double exponent = -x;  // of the factor e^-x still to apply
  if (x < 1e-150) {
    // The series' further terms are below 1e-300 of these.
    previous = -std::log(0.5 * x) - kEulerMascheroni;
    current = 1.0 / x;
    exponent = 0.0;
  } else {
    std::tie(previous, current) = bessel_k01_scaled(x);
  }
  if (n == 0) return finite_result(scaled_exp(previous, exponent, 0.0L));
  long double shifts = 0;
  for (std::uint32_t j = 1; j < n; ++j) {
    if (current > kScaleLimit) {
      current *= kScaleDown;
      previous *= kScaleDown;
      shifts += kScaleBits;
    }
    const double next = previous + (2.0 * j / x) * current;
    previous = current;
    current = next;
  }
  return finite_result(scaled_exp(current, exponent, shifts));
}

}  // namespace tabloom::functions
