// Goal Seek: the input value for which a formula reaches a target. The
// search treats the formula as a residual function of the input and looks
// for its root with secant steps, bisecting once a sign change is bracketed.
#pragma once

#include <cstdint>

#include <functional>

namespace tabloom::engine {

struct GoalSeekOutcome {
  double x = 0.0;         // the best input value seen
  double residual = 0.0;  // its residual (NaN when no trial gave a number)
  std::uint32_t iterations = 0;  // residual evaluations after the start value
  bool converged = false;
};

// Points evaluated after the start, whatever the workbook's setting.
inline constexpr std::uint32_t kGoalSeekMaxIterations = 10'000;

// `residual` returns NaN when the formula gives no number for x. At most
// `max_iterations` (clamped to 1..10,000) points follow the start; the search
// converges when |residual| <= tolerance (0.001 when not finite and positive).
GoalSeekOutcome goal_seek_search(double start, const std::function<double(double)>& residual,
                                 std::uint32_t max_iterations, double tolerance);

}  // namespace tabloom::engine
