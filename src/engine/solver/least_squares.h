// A damped Gauss–Newton (Levenberg–Marquardt) search for an objective seen
// to be a sum of squared terms: the terms' Jacobian by differences, each
// step the least-squares solution of the linearised terms with a damping
// scaled to the Jacobian's columns, solved by Householder QR.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tabloom::engine::solver {

struct TermSample {
  std::vector<double> x;
  double score = 0.0;          // the objective as evaluated
  std::vector<double> terms;   // whose squares sum to it; empty when unknown
};

// Evaluates a point; none once the evaluation limit is reached.
using TermSampler = std::function<std::optional<TermSample>(std::vector<double>)>;

struct LeastSquaresRun {
  TermSample best;          // the lowest point reached (the start when none is lower)
  bool limit_hit = false;   // the sampler returned none
  std::vector<bool> sloped; // per variable: some term changed along it
  // The Gauss–Newton curvature 2 JᵀJ of the last Jacobian (n × n,
  // row-major; empty when none was measured).
  std::vector<double> curvature;
};

// Steps from `start` within the bounds while they lower the objective; no
// step changes a variable by more than its own size, so that the linear
// model cannot throw the search where the terms no longer depend on it.
// `floor` is each variable's least size for its difference step. The
// search gives up (returning the lowest point) once the terms go missing.
LeastSquaresRun damped_gauss_newton(TermSample start, std::span<const double> lower, std::span<const double> upper,
                                    std::span<const double> floor, const TermSampler& sample);

// What the undamped Gauss–Newton step from a point promises: the part of
// the objective the linearised terms lose, relative to it (0 where the
// terms' Jacobian is orthogonal to them), and the largest change of a
// variable relative to its size (small near a minimum, even where the
// terms vanish there and any step promises all of what is left).
struct GaussNewtonPromise {
  double gain = 0.0;
  double step = 0.0;
};

// The promise at `at`, where a variable on a bound takes no part; none
// once the evaluation limit is reached.
std::optional<GaussNewtonPromise> gauss_newton_promise(const TermSample& at, std::span<const double> lower,
                                                       std::span<const double> upper, std::span<const double> floor,
                                                       const TermSampler& sample);

// The least-squares solution of a (rows × n, column-major) z ≈ b by
// Householder QR; a column with no weight left gets 0.
std::vector<double> householder_least_squares(std::vector<double> a, std::vector<double> b, std::size_t rows,
                                              std::size_t n);

}  // namespace tabloom::engine::solver
