// The GRG Nonlinear engine of the Solver.
#include "engine/solver/grg.h"

#include <algorithm>
#include <cmath>

namespace tabloom::engine::solver {

double augmented_merit(const ScoredPoint& point, std::span<const RowSense> senses, std::span<const double> lambda,
                       double mu) {
  double merit = point.score;
  for (std::size_t i = 0; i < point.violations.size(); ++i) {
    const double c = point.violations[i];
    const double l = i < lambda.size() ? lambda[i] : 0.0;
    if (i < senses.size() && senses[i] == RowSense::Eq) {
      merit += l * c + 0.5 * mu * c * c;
    } else {
      const double t = std::max(0.0, l + mu * c);
      merit += (t * t - l * l) / (2 * mu);
    }
  }
  return merit;
}

namespace {

struct Point {
  std::vector<double> x;
  ScoredPoint scored;
};

std::optional<ScoredPoint> score_at(Evaluator& evaluator, std::span<const double> x, const SolverGoal& goal) {
  std::optional<PointEvaluation> p = evaluator.evaluate_point(x);
  if (!p) return std::nullopt;
  return score_point(*p, evaluator.senses(), goal);
}

}  // namespace

std::optional<std::vector<double>> merit_gradient(Evaluator& evaluator, std::span<const double> x,
                                                  std::span<const double> lower, std::span<const double> upper,
                                                  const SolverGoal& goal, std::span<const double> lambda,
                                                  double mu) {
  std::vector<double> g(x.size(), 0.0);
  std::vector<double> probe(x.begin(), x.end());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double h = 1e-6 * std::max(std::fabs(x[i]), 1.0);
    const double t = x[i] - h >= lower[i] ? x[i] - h : x[i];
    const double u = x[i] + h <= upper[i] ? x[i] + h : x[i];
    if (t >= u) continue;
    probe[i] = t;
    std::optional<ScoredPoint> at_t = score_at(evaluator, probe, goal);
    if (!at_t) return std::nullopt;
    probe[i] = u;
    std::optional<ScoredPoint> at_u = score_at(evaluator, probe, goal);
    if (!at_u) return std::nullopt;
    probe[i] = x[i];
    const double d = (augmented_merit(*at_u, evaluator.senses(), lambda, mu) -
                      augmented_merit(*at_t, evaluator.senses(), lambda, mu)) /
                     (u - t);
    g[i] = std::isfinite(d) ? d : 0.0;
  }
  return g;
}

SolveOutcome grg_solve(Evaluator& evaluator, std::span<const double> start, std::span<const double> lower,
                       std::span<const double> upper, const SolverGoal& goal) {
  const std::size_t n = start.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (lower[i] > upper[i]) return SolveOutcome::infeasible();
  }
  const std::span<const RowSense> senses = evaluator.senses();
  Point cur;
  cur.x.assign(start.begin(), start.end());
  clamp_to_bounds(cur.x, lower, upper);
  std::vector<double> lambda(senses.size(), 0.0);
  double mu = 10.0;
  {
    std::optional<ScoredPoint> s = score_at(evaluator, cur.x, goal);
    if (!s) return SolveOutcome::exhausted();
    if (!std::isfinite(s->score)) return SolveOutcome::infeasible();
    cur.scored = std::move(*s);
  }
  const double score0 = cur.scored.score;
  double v_prev = max_violation(cur.scored.violations, senses);
  const double scale = evaluator.constant_scale();
  std::optional<double> remembered;
  bool converged = false;
  bool limit_hit = false;
  for (int outer = 0; outer < 40; ++outer) {
    double merit = augmented_merit(cur.scored, senses, lambda, mu);
    std::optional<std::vector<double>> g = merit_gradient(evaluator, cur.x, lower, upper, goal, lambda, mu);
    if (!g) {
      limit_hit = true;
      break;
    }
    double alpha = 1.0;
    if (remembered) {
      alpha = *remembered;
    } else {
      double gmax = 0.0;
      for (double gi : *g) gmax = std::max(gmax, std::fabs(gi));
      if (gmax > 0) alpha = 1.0 / gmax;
    }
    bool inner_stop = false;
    int stall = 0;
    for (int inner = 0; inner < 500; ++inner) {
      std::optional<Point> accepted;
      double accepted_merit = 0.0;
      double t = alpha;
      for (int trial = 0; trial < 40; ++trial) {
        Point y;
        y.x.resize(n);
        for (std::size_t i = 0; i < n; ++i) y.x[i] = cur.x[i] - t * (*g)[i];
        clamp_to_bounds(y.x, lower, upper);
        std::optional<ScoredPoint> s = score_at(evaluator, y.x, goal);
        if (!s) break;
        y.scored = std::move(*s);
        const double my = augmented_merit(y.scored, senses, lambda, mu);
        double decrease = 0.0;
        for (std::size_t i = 0; i < n; ++i) decrease += (*g)[i] * (cur.x[i] - y.x[i]);
        if (std::isfinite(my) && my <= merit - 1e-4 * decrease) {
          accepted = std::move(y);
          accepted_merit = my;
          break;
        }
        t *= 0.25;
      }
      if (evaluator.exhausted()) limit_hit = true;
      if (!accepted) {
        inner_stop = true;
        break;
      }
      if (std::fabs(accepted->scored.score) > 1e15 * (1 + std::fabs(score0))) return SolveOutcome::unbounded();
      for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(accepted->x[i]) > 1e15 * (1 + std::fabs(start[i]))) return SolveOutcome::unbounded();
      }
      std::vector<double> s(n);
      double smax = 0.0;
      double ymax = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        s[i] = accepted->x[i] - cur.x[i];
        smax = std::max(smax, std::fabs(s[i]));
        ymax = std::max(ymax, std::fabs(accepted->x[i]));
      }
      const bool small = smax <= 1e-10 * std::max(1.0, ymax) ||
                         std::fabs(merit - accepted_merit) <= 1e-13 * (1 + std::fabs(merit));
      stall = small ? stall + 1 : 0;
      cur = std::move(*accepted);
      merit = accepted_merit;
      if (stall == 3) {
        inner_stop = true;
        break;
      }
      std::optional<std::vector<double>> g2 = merit_gradient(evaluator, cur.x, lower, upper, goal, lambda, mu);
      if (!g2) {
        limit_hit = true;
        break;
      }
      double sy = 0.0;
      double ss = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double yi = (*g2)[i] - (*g)[i];
        sy += s[i] * yi;
        ss += s[i] * s[i];
      }
      alpha = sy > 0 ? std::clamp(ss / sy, 1e-12, 1e12) : std::min(4 * t, 1e12);
      g = std::move(g2);
      if (std::all_of(g->begin(), g->end(), [](double v) { return v == 0.0; })) {
        inner_stop = true;
        break;
      }
    }
    remembered = alpha;
    if (limit_hit) break;
    const double v = max_violation(cur.scored.violations, senses);
    converged = v <= 1e-6 * scale && inner_stop;
    if (converged && senses.empty()) break;
    for (std::size_t i = 0; i < lambda.size(); ++i) {
      const double c = cur.scored.violations[i];
      lambda[i] = senses[i] == RowSense::Eq ? lambda[i] + mu * c : std::max(0.0, lambda[i] + mu * c);
    }
    if (v > 0.25 * v_prev) mu = std::min(10 * mu, 1e10);
    if (converged && v <= 1e-8 * scale) break;
    v_prev = v;
    converged = false;
  }
  const double v = max_violation(cur.scored.violations, senses);
  const double tol = 1e-6 * scale;
  // A point outside the tolerance never counts as satisfying the constraints.
  if (!(v <= tol)) return limit_hit ? SolveOutcome::exhausted() : SolveOutcome::infeasible();
  const double score = cur.scored.score;
  return SolveOutcome::solved(std::move(cur.x), score, !limit_hit);
}

}  // namespace tabloom::engine::solver
