/*
 * Searches for an input whose residual is close enough to zero. It evaluates the start and a point
 * slightly above it, then loops: choose a point from the last two, evaluate it, narrow the bracket
 * if there is one, and shift the pair along. The best point is tracked apart from that pair, so a
 * poor last step does not spoil the result.
 */
#include "engine/whatif/goal_seek.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tabloom::engine {

namespace {

struct Bracket {
  double a, fa, b, fb;
};

}  // namespace

GoalSeekOutcome goal_seek_search(double start, const std::function<double(double)>& residual,
                                 std::uint32_t max_iterations, double tolerance) {
  const double t = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0.001;
  const std::uint32_t cap = std::clamp<std::uint32_t>(max_iterations, 1, kGoalSeekMaxIterations);
  const auto met = [t](double f) { return std::isfinite(f) && std::fabs(f) <= t; };

  double x0 = std::isfinite(start) ? start : 0.0;
  double f0 = residual(x0);
  GoalSeekOutcome best{x0, f0, 0, false};
  const auto offer = [&best](double x, double f) {
    if (std::isfinite(f) && (!std::isfinite(best.residual) || std::fabs(f) < std::fabs(best.residual))) {
      best.x = x;
      best.residual = f;
    }
  };
  std::uint32_t n = 0;
  if (!met(f0)) {
    // The first step is 1% of the start's size, 200 to 202; a start of 0 needs a fixed step, as 1%
    // of it would not move.
    const double h = x0 != 0.0 ? 0.01 * std::fabs(x0) : 0.01;
    double x1 = x0 + h;
    double f1 = residual(x1);
    n = 1;
    offer(x1, f1);
    std::optional<Bracket> bracket;
    std::uint32_t stall = 0;
    while (n < cap) {
      if (met(f1)) break;
      if (!bracket && std::isfinite(f0) && std::isfinite(f1) && ((f0 < 0) != (f1 < 0))) {
        bracket = Bracket{x0, f0, x1, f1};
      }
      double s = std::numeric_limits<double>::quiet_NaN();
      if (std::isfinite(f0) && std::isfinite(f1) && f0 != f1) s = x1 - f1 * (x1 - x0) / (f1 - f0);
      double r = 0;
      if (bracket) {
        const double lo = std::min(bracket->a, bracket->b);
        const double hi = std::max(bracket->a, bracket->b);
        // The secant point must fall strictly inside the bracket. After two steps in a row that
        // each left more than half the width, the midpoint is taken instead.
        r = (stall < 2 && lo < s && s < hi) ? s : (bracket->a + bracket->b) / 2;
      } else {
        const double d = std::max(std::fabs(x1 - x0), std::numeric_limits<double>::min());
        if (!std::isfinite(f1)) {
          r = (x0 + x1) / 2;
        } else if (std::isfinite(s)) {
          // Limits a jump from a nearly flat secant: from 0 and 0.01 the reach is 2, so a secant
          // point of 50 becomes 2.01.
          const double reach = 100 * d + 1;
          r = std::fabs(s - x1) > reach ? x1 + std::copysign(reach, s - x1) : s;
        } else {
          // No usable slope: go on in the same direction with twice the step.
          r = x1 + 2 * (x1 - x0);
        }
      }
      if (!std::isfinite(r)) break;
      const double fr = residual(r);
      ++n;
      offer(r, fr);
      if (bracket) {
        Bracket& br = *bracket;
        const double w_old = std::fabs(br.b - br.a);
        if (std::isfinite(fr)) {
          if ((fr < 0) == (br.fa < 0)) {
            br.a = r;
            br.fa = fr;
          } else {
            br.b = r;
            br.fb = fr;
          }
        } else if (std::fabs(br.fb) > std::fabs(br.fa)) {
          br.b = r;
        } else {
          br.a = r;
        }
        const double w_new = std::fabs(br.b - br.a);
        stall = w_new > 0.5 * w_old ? stall + 1 : 0;
        if (w_new <= std::numeric_limits<double>::epsilon() * (1 + std::max(std::fabs(br.a), std::fabs(br.b)))) {
          break;
        }
      }
      x0 = x1;
      f0 = f1;
      x1 = r;
      f1 = fr;
    }
  }
  best.iterations = n;
  best.converged = met(best.residual);
  return best;
}

}  // namespace tabloom::engine
