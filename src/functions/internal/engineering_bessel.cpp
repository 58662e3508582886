// Bessel functions J, Y, I and K of integer order.
#include "functions/internal/engineering_bessel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "functions/internal/constants.h"
#include "functions/internal/engineering_steps.h"

namespace tabloom::functions {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kEulerGamma = 0.5772156649015329;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kFourOverPi = 1.2732395447351628;
constexpr double kMaxTrapezoidPoints = 4'000'000.0;

// Abramowitz and Stegun, Handbook of Mathematical Functions, 9.8.1 to 9.8.8,
// in ascending powers.
constexpr std::array<double, 6> kI0Small = {3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813};
constexpr std::array<double, 9> kI0Large = {0.39894228,  0.01328592, 0.00225319, -0.00157565, 0.00916281,
                                            -0.02057706, 0.02635537, -0.01647633, 0.00392377};
constexpr std::array<double, 7> kI1Small = {0.5,        0.87890594, 0.51498869, 0.15084934,
                                            0.02658733, 0.00301532, 0.00032411};
constexpr std::array<double, 9> kI1Large = {0.39894228, -0.03988024, -0.00362018, 0.00163801, -0.01031555,
                                            0.02282967, -0.02895312, 0.01787654,  -0.00420059};
constexpr std::array<double, 7> kK0Small = {-0.57721566, 0.42278420, 0.23069756, 0.03488590,
                                            0.00262698,  0.00010750, 0.00000740};
constexpr std::array<double, 7> kK0Large = {1.25331414,  -0.07832358, 0.02189568, -0.01062446,
                                            0.00587872,  -0.00251540, 0.00053208};
constexpr std::array<double, 7> kK1Small = {1.0,         0.15443144,  -0.67278579, -0.18156897,
                                            -0.01919402, -0.00110404, -0.00004686};
constexpr std::array<double, 7> kK1Large = {1.25331414, 0.23498619,  -0.03655620, 0.01504268,
                                            -0.00780353, 0.00325614, -0.00068245};

// c0 + c1 t + c2 t^2 + ... by Horner's rule, each step one fused multiply-add.
double poly(double t, std::span<const double> c) {
  double acc = c.back();
  for (std::size_t i = c.size() - 1; i-- > 0;) acc = std::fma(acc, t, c[i]);
  return acc;
}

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
  return finite_or_none(sum / m);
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

std::pair<double, double> bessel_i01(double x) {
  const double a = std::fabs(x);
  double i0 = 0.0;
  double i1 = 0.0;
  if (a < 3.75) {
    const double t = (a / 3.75) * (a / 3.75);
    i0 = 1.0 + t * poly(t, kI0Small);
    i1 = a * poly(t, kI1Small);
  } else {
    const double t = 3.75 / a;
    const double b = std::exp(a) / std::sqrt(a);
    i0 = b * poly(t, kI0Large);
    i1 = b * poly(t, kI1Large);
  }
  if (std::signbit(x)) i1 = -i1;
  return {i0, i1};
}

std::pair<double, double> bessel_k01(double x) {
  if (x <= 2.0) {
    const double t = x * x / 4.0;
    const auto [i0, i1] = bessel_i01(x);
    const double l = std::log(x / 2.0);
    return {-l * i0 + poly(t, kK0Small), l * i1 + poly(t, kK1Small) / x};
  }
  const double t = 2.0 / x;
  const double b = std::exp(-x) / std::sqrt(x);
  return {b * poly(t, kK0Large), b * poly(t, kK1Large)};
}

std::optional<double> bessel_i(std::uint32_t n, double x) {
  if (!std::isfinite(x) || n > kMaxBesselOrder) return std::nullopt;
  const auto [i0, i1] = bessel_i01(x);
  if (n == 0) return finite_or_none(i0);
  if (n == 1) return finite_or_none(i1);
  if (x == 0.0) return 0.0;
  const double ax = std::fabs(x);
  if (ax < 1e-150 || !std::isfinite(i0)) return std::nullopt;
  // Miller's backward recurrence from an order well above n and above |x|:
  // started below |x| it has not settled, and I_3(500) came out 38% low.
  // |x| is below 714 here, as I0 is finite; the start count saturates
  // rather than wraps.
  const double top = std::max(static_cast<double>(n), std::ceil(ax));
  const std::uint64_t wide = 2 * (static_cast<std::uint64_t>(top) +
                                  static_cast<std::uint64_t>(std::floor(std::sqrt(40.0 * top))));
  const auto m = static_cast<std::uint32_t>(std::min<std::uint64_t>(wide, std::numeric_limits<std::uint32_t>::max()));
  double bip = 0.0;
  double bi = 1.0;
  double ans = 0.0;
  for (std::uint32_t j = m; j >= 1; --j) {
    const double bim = bip + (2.0 * j / ax) * bi;
    bip = bi;
    bi = bim;
    if (std::fabs(bi) > 1e10) {
      bi *= 1e-10;
      bip *= 1e-10;
      ans *= 1e-10;
    }
    if (j == n) ans = bip;
  }
  double result = i0 * ans / bi;
  if (x < 0.0 && n % 2 == 1) result = -result;
  return finite_or_none(result);
}

std::optional<double> bessel_k(std::uint32_t n, double x) {
  if (!std::isfinite(x) || x <= 0.0 || n > kMaxBesselOrder) return std::nullopt;
  const auto [k0, k1] = bessel_k01(x);
  if (n == 0) return finite_or_none(k0);
  if (n == 1) return finite_or_none(k1);
  double previous = k0;
  double current = k1;
  for (std::uint32_t j = 1; j < n; ++j) {
    const double next = previous + (2.0 * j / x) * current;
    if (!std::isfinite(next)) return std::nullopt;
    previous = current;
    current = next;
  }
  return current;
}

}  // namespace tabloom::functions
