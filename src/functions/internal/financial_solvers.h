// The bounded root finders of the financial family: the Newton iteration
// shared by RATE, IRR and XIRR, their residual test, and the bisection on a
// sign change that IRR and XIRR fall back to. Every loop has a fixed cap, so
// a series without a root ends in "no root", never in a hang.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tabloom::functions::financial {

inline constexpr int kNewtonIterations = 200;
inline constexpr int kBisectionSteps = 200;

// Newton's method with a central-difference slope from x0; a step that
// would reach -1 or below is pulled back toward -1. None when f is not
// finite on the way, the slope vanishes, or 200 steps do not settle.
template <class F>
std::optional<double> newton_root(const F& f, double x0) {
  double x = x0;
  for (int i = 0; i < kNewtonIterations; ++i) {
    const double fx = f(x);
    if (!std::isfinite(fx)) return std::nullopt;
    const double h = 1e-6 * std::max(std::fabs(x), 0.001);
    const double d = (f(x + h) - f(x - h)) / (2.0 * h);
    if (d == 0.0 || !std::isfinite(d)) return std::nullopt;
    double x1 = x - fx / d;
    if (x1 <= -1.0) {
      x1 = (x - 1.0) / 2.0;
      if (x1 <= -1.0) x1 = -0.999999999;
    }
    if (std::fabs(x1 - x) < 1e-12 * std::max(std::fabs(x1), 1.0)) return x1;
    x = x1;
  }
  return std::nullopt;
}

// The residual bound 1e-7 * (1 + min(|f(guess)|, 1e12)); a |f(guess)| that is
// not a number counts as 1e12.
template <class F>
double residual_bound(const F& f, double guess) {
  const double a = std::fabs(f(guess));
  const double s = std::isnan(a) ? 1e12 : std::min(a, 1e12);
  return 1e-7 * (1.0 + s);
}

// Whether x is an acceptable root of f: f(x) finite and below the residual
// bound of the call's guess.
template <class F>
bool root_accepted(const F& f, double guess, double x) {
  const double fx = f(x);
  return std::isfinite(fx) && std::fabs(fx) < residual_bound(f, guess);
}

// The rate root of a cash-flow present value f: Newton from the guess and
// nine fixed starts, then bisection of the first bracket of a fixed grid
// whose ends differ in sign. None when neither stage finds one.
template <class F>
std::optional<double> solve_cash_flow_rate(const F& f, double guess) {
  const std::array<double, 10> starts = {guess, 0.1, 0.01, 0.5, -0.5, 1.0, 0.001, 5.0, -0.9, 10.0};
  for (double s : starts) {
    const std::optional<double> x = newton_root(f, s);
    if (x && *x > -1.0 && root_accepted(f, guess, *x)) return x;
  }
  constexpr std::array<double, 16> grid = {-0.999999, -0.99, -0.9, -0.5, -0.2, 0.0, 0.05, 0.1,
                                           0.2,       0.5,   1.0,  2.0,  5.0,  10.0, 100.0, 1000.0};
  for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
    const double a = grid[i];
    const double b = grid[i + 1];
    const double fa = f(a);
    const double fb = f(b);
    if (!std::isfinite(fa) || !std::isfinite(fb) || fa * fb > 0.0) continue;
    // A grid rate that is itself a root: the bisection below would walk
    // away from it toward the other end.
    if (fa == 0.0) return a;
    double lo = a;
    double hi = b;
    for (int k = 0; k < kBisectionSteps; ++k) {
      const double mid = 0.5 * (lo + hi);
      if ((f(mid) < 0.0) != (fa < 0.0)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    return 0.5 * (lo + hi);
  }
  return std::nullopt;
}

}  // namespace tabloom::functions::financial
