// Bessel functions J and Y of integer order.
#include "functions/internal/engineering_bessel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "functions/internal/constants.h"
#include "functions/internal/engineering_steps.h"

namespace tabloom::functions {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kEulerGamma = 0.5772156649015329;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kFourOverPi = 1.2732395447351628;
constexpr double kMaxTrapezoidPoints = 4'000'000.0;

std::optional<double> finite_or_none(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

std::optional<std::pair<double, double>> bessel_y01(double x) {
  if (x > 25.0) {
    const std::optional<HankelValues> h0 = hankel_asymptotic(0, x);
    const std::optional<HankelValues> h1 = hankel_asymptotic(1, x);
    if (!h0 || !h1) return std::nullopt;
    return std::make_pair(h0->y, h1->y);
  }
  const std::vector<double> j = bessel_j_table(x);
  const double l = std::log(x * 0.5) + kEulerGamma;
  double s0 = 0.0;
  double s1 = 0.0;
  for (std::uint64_t k = 1; 2 * k + 1 < j.size(); ++k) {
    const double sign = k % 2 == 0 ? 1.0 : -1.0;
    const auto kd = static_cast<double>(k);
    s0 += sign * bessel_term(j, 2 * k) / kd;
    s1 += sign * (bessel_term(j, 2 * k - 1) - bessel_term(j, 2 * k + 1)) / kd;
  }
  const double j0 = bessel_term(j, 0);
  const double j1 = bessel_term(j, 1);
  const double y0 = (l * kTwoOverPi) * j0 + s0 * (-kFourOverPi);
  const double y1 = (j0 / x - l * j1) * (-kTwoOverPi) + s1 * kTwoOverPi;
  if (!std::isfinite(y0) || !std::isfinite(y1)) return std::nullopt;
  return std::make_pair(y0, y1);
}

// J_n(x) for 0 < x < n by Miller's backward recurrence from an order where
// J has fallen far below J_n, normalised with J_0 + 2 (J_2 + J_4 + ...) = 1;
// it keeps relative digits where J_n is small. The values are kept below
// 2^500 by exact scalings (a step's factor 2j / x stays below 3e155 for
// x >= 1e-150).
double bessel_j_below_order(std::uint32_t n, double x) {
  if (x < 1e-150) return n == 1 ? 0.5 * x : (n == 2 ? 0.125 * x * x : 0.0);  // the series' leading term
  const double nd = n;
  const auto m = static_cast<std::uint32_t>(nd + 30.0 + std::floor(std::sqrt(40.0 * nd)));
  double above = 0.0;    // p_(j+1)
  double current = 1.0;  // p_j
  double even_sum = 0.0;  // p_2 + p_4 + ... so far
  double at_n = 0.0;
  int shifts_since_n = 0;
  for (std::uint32_t j = m; j >= 1; --j) {
    const double below = (2.0 * j / x) * current - above;
    if (j % 2 == 0) even_sum += current;
    above = current;
    current = below;
    if (std::fabs(current) > 0x1p500) {
      current *= 0x1p-500;
      above *= 0x1p-500;
      even_sum *= 0x1p-500;
      if (j <= n) shifts_since_n += 500;
    }
    if (j - 1 == n) at_n = current;
  }
  return std::ldexp(at_n / (current + 2.0 * even_sum), -shifts_since_n);
}

}  // namespace

std::optional<HankelValues> hankel_asymptotic(std::uint32_t n, double x) {
  const double nd = n;
  const double mu = 4.0 * nd * nd;
  double a = 1.0;
  double previous = std::numeric_limits<double>::infinity();
  double p = 0.0;
  double q = 0.0;
  for (int k = 0; k < 200; ++k) {
    if (std::fabs(a) > previous) break;  // the terms have started to grow
    const double term = (k % 4 == 0 || k % 4 == 1) ? a : -a;
    if (k % 2 == 0) {
      p += term;
    } else {
      q += term;
    }
    previous = std::fabs(a);
    if (previous < 1e-17) break;
    const double odd = 2.0 * (k + 1) - 1.0;
    a = ((mu - odd * odd) / ((k + 1) * 8.0 * x)) * a;
  }
  const double chi = x - (nd / 2.0 + 0.25) * kPi;
  const double s = std::sqrt(2.0 / (kPi * x));
  const double j = s * (p * std::cos(chi) - q * std::sin(chi));
  const double y = s * (p * std::sin(chi) + q * std::cos(chi));
  if (!std::isfinite(j) || !std::isfinite(y)) return std::nullopt;
  return HankelValues{j, y};
}

std::optional<double> bessel_j(std::uint32_t n, double x) {
  if (x == 0.0) return n == 0 ? 1.0 : 0.0;
  const double nd = n;
  const double points = std::ceil(2.0 * (std::fabs(x) + nd) + 64.0);
  if (!(points <= kMaxTrapezoidPoints)) {
    if (!(std::fabs(x) > 1'000'000.0)) return std::nullopt;
    const std::optional<HankelValues> h = hankel_asymptotic(n, std::fabs(x));
    if (!h) return std::nullopt;
    return (x < 0.0 && n % 2 == 1) ? -h->j : h->j;
  }
  // The trapezoidal rule on a full period of a smooth periodic integrand
  // converges geometrically once the point count exceeds |x| + n.
  const auto m = static_cast<std::uint32_t>(points);
  const double h = kTwoPi / m;
  double sum = 0.0;
  for (std::uint32_t k = 0; k < m; ++k) {
    const double theta = k * h;
    sum += std::cos(nd * theta - std::sin(theta) * x);
  }
  const double j = sum / m;
  // The sum keeps some 1e-16 in absolute terms: a small J of an order above
  // its argument is taken from the recurrence instead.
  if (std::fabs(j) < 0.0625 && std::fabs(x) < nd) {
    const double below = bessel_j_below_order(n, std::fabs(x));
    return (x < 0.0 && n % 2 == 1) ? -below : below;
  }
  return finite_or_none(j);
}

std::vector<double> bessel_j_table(double x) {
  auto n = static_cast<std::size_t>(std::ceil(x) + 30.0 + std::floor(std::sqrt(40.0 * std::max(x, 1.0))));
  if (n % 2 == 1) ++n;
  std::vector<double> p(n + 2, 0.0);
  p[n] = 1e-30;
  for (std::size_t k = n; k >= 1; --k) {
    double v = (2.0 * static_cast<double>(k) / x) * p[k] - p[k + 1];
    if (std::fabs(v) > 1e250) {
      for (double& e : p) e *= 1e-250;
      v *= 1e-250;
    }
    p[k - 1] = v;
  }
  double even = 0.0;
  for (std::size_t k = 2; k < p.size(); k += 2) even += p[k];
  const double norm = p[0] + 2.0 * even;
  if (norm != 0.0) {
    for (double& e : p) e /= norm;
  }
  return p;
}

std::optional<double> bessel_y(std::uint32_t n, double x) {
  const std::optional<std::pair<double, double>> y01 = bessel_y01(x);
  if (!y01) return std::nullopt;
  if (n == 0) return y01->first;
  if (n == 1) return y01->second;
  double previous = y01->first;
  double current = y01->second;
  for (std::uint32_t k = 1; k < n; ++k) {
    const double next = (2.0 * k / x) * current - previous;
    if (!std::isfinite(next)) return std::nullopt;
    previous = current;
    current = next;
  }
  return current;
}

}  // namespace tabloom::functions
