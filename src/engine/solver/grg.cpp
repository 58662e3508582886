// The GRG Nonlinear engine of the Solver.
#include "engine/solver/grg.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/solver/qp.h"

namespace tabloom::engine::solver {

namespace {

struct Sample {
  std::vector<double> x;
  double score = 0.0;
  std::vector<double> v;  // violations: > 0 violated for Le and Ge rows, ≠ 0 for Eq rows
};

// The score gradient and the violations' Jacobian (m × n, row-major).
struct Linearisation {
  std::vector<double> g;
  std::vector<double> jac;
};

struct Step {
  std::vector<double> d;
  std::vector<double> lambda;  // one per row, in the Lagrangian score + Σ λ_j v_j
  double rho = 0.0;
  bool optimal = false;
};

bool all_finite(const Sample& s) {
  return std::isfinite(s.score) && std::all_of(s.v.begin(), s.v.end(), [](double c) { return std::isfinite(c); });
}

class Search {
 public:
  Search(Evaluator& evaluator, std::span<const double> lower, std::span<const double> upper, const SolverGoal& goal)
      : evaluator_(evaluator), lower_(lower), upper_(upper), goal_(goal), senses_(evaluator.senses()),
        n_(lower.size()), m_(evaluator.senses().size()) {}

  std::optional<Sample> sample(std::vector<double> x) {
    std::optional<PointEvaluation> p = evaluator_.evaluate_point(x);
    if (!p) return std::nullopt;
    ScoredPoint s = score_point(*p, senses_, goal_);
    s.violations.resize(m_, kNaN);
    return Sample{std::move(x), s.score, std::move(s.violations)};
  }

  double infeasibility(std::span<const double> v) const {
    double total = 0.0;
    for (std::size_t j = 0; j < m_; ++j) total += senses_[j] == RowSense::Eq ? std::fabs(v[j]) : std::max(v[j], 0.0);
    return total;
  }

  double merit(const Sample& s, double rho) const { return s.score + rho * infeasibility(s.v); }

  // Differences along each variable: central inside the bounds, second
  // order one-sided next to a bound, plain across a gap narrower than the
  // step; a pinned variable costs nothing and has a zero gradient.
  std::optional<Linearisation> linearise(const Sample& at) {
    Linearisation lin{std::vector<double>(n_, 0.0), std::vector<double>(m_ * n_, 0.0)};
    for (std::size_t i = 0; i < n_; ++i) {
      const double lo = lower_[i];
      const double hi = upper_[i];
      const double xi = at.x[i];
      if (!(hi > lo)) continue;
      const double h = 1e-6 * std::max(std::fabs(xi), 1.0);
      double p1 = 0, p2 = 0, w0 = 0, w1 = 0, w2 = 0, div = 0;
      if (xi - h >= lo && xi + h <= hi) {
        p1 = xi - h;
        p2 = xi + h;
        w1 = -1;
        w2 = 1;
        div = p2 - p1;
      } else if (xi + 2 * h <= hi) {
        p1 = xi + h;
        p2 = xi + 2 * h;
        w0 = -3;
        w1 = 4;
        w2 = -1;
        div = 2 * (p1 - xi);
      } else if (xi - 2 * h >= lo) {
        p1 = xi - h;
        p2 = xi - 2 * h;
        w0 = 3;
        w1 = -4;
        w2 = 1;
        div = 2 * (xi - p1);
      } else {
        p1 = std::max(lo, xi - h);
        p2 = std::min(hi, xi + h);
        w1 = -1;
        w2 = 1;
        div = p2 - p1;
      }
      if (!(div > 0)) continue;
      std::optional<Sample> s1;
      std::optional<Sample> s2;
      if (p1 != xi) {
        std::vector<double> y = at.x;
        y[i] = p1;
        s1 = sample(std::move(y));
        if (!s1) return std::nullopt;
      }
      if (p2 != xi) {
        std::vector<double> y = at.x;
        y[i] = p2;
        s2 = sample(std::move(y));
        if (!s2) return std::nullopt;
      }
      // A probe point equal to x reads x's own values.
      const Sample& a = s1 ? *s1 : at;
      const Sample& b = s2 ? *s2 : at;
      if (!s1) {
        w0 += w1;
        w1 = 0;
      }
      if (!s2) {
        w0 += w2;
        w2 = 0;
      }
      // Where one probe shows an error, the difference to the other side
      // stands in; with errors on both sides the slope counts as 0.
      auto quotient = [&](double f0, double f1, double f2) {
        const double q = (w0 * f0 + w1 * f1 + w2 * f2) / div;
        if (std::isfinite(q)) return q;
        if (s2 && std::isfinite(f2 - f0)) return (f2 - f0) / (p2 - xi);
        if (s1 && std::isfinite(f1 - f0)) return (f1 - f0) / (p1 - xi);
        return 0.0;
      };
      lin.g[i] = quotient(at.score, a.score, b.score);
      for (std::size_t j = 0; j < m_; ++j) lin.jac[j * n_ + i] = quotient(at.v[j], a.v[j], b.v[j]);
    }
    return lin;
  }

  // The quadratic subproblem at x: minimise gᵀd + ½dᵀBd + ρ Σ slacks over
  // the linearised rows v + J d ≤ s (= s⁺ − s⁻ for Eq rows), s ≥ 0 and the
  // box of bounds. ρ grows until the slacks vanish (or reach their least)
  // and stays above twice every multiplier, so the merit is exact.
  Step step(const Sample& at, const Linearisation& lin, const std::vector<double>& hessian, double rho) const {
    std::size_t slacks = 0;
    for (RowSense s : senses_) slacks += s == RowSense::Eq ? 2 : 1;
    const std::size_t size = n_ + slacks;
    Step out;
    const double rho_max = 1e10 * std::max(1.0, max_abs(lin.g));
    for (int attempt = 0; attempt < 16; ++attempt) {
      QpProblem qp;
      qp.size = size;
      qp.hessian.assign(size * size, 0.0);
      for (std::size_t r = 0; r < n_; ++r) {
        for (std::size_t c = 0; c < n_; ++c) qp.hessian[r * size + c] = hessian[r * n_ + c];
      }
      for (std::size_t k = n_; k < size; ++k) qp.hessian[k * size + k] = 1e-8 * rho;
      qp.linear.assign(size, rho);
      for (std::size_t i = 0; i < n_; ++i) qp.linear[i] = lin.g[i];
      qp.lower.assign(size, 0.0);
      qp.upper.assign(size, kInf);
      std::vector<double> start(size, 0.0);
      for (std::size_t i = 0; i < n_; ++i) {
        qp.lower[i] = lower_[i] - at.x[i];
        qp.upper[i] = upper_[i] - at.x[i];
      }
      std::size_t k = n_;
      for (std::size_t j = 0; j < m_; ++j) {
        QpRow row;
        row.a.assign(size, 0.0);
        for (std::size_t i = 0; i < n_; ++i) row.a[i] = -lin.jac[j * n_ + i];
        row.b = at.v[j];
        row.a[k] = 1.0;
        start[k] = std::max(at.v[j], 0.0);
        ++k;
        if (senses_[j] == RowSense::Eq) {
          row.equality = true;
          row.a[k] = -1.0;
          start[k] = std::max(-at.v[j], 0.0);
          ++k;
        }
        qp.rows.push_back(std::move(row));
      }
      QpSolution sol = solve_convex_qp(qp, start);
      out.d.assign(sol.z.begin(), sol.z.begin() + static_cast<std::ptrdiff_t>(n_));
      out.lambda = std::move(sol.multipliers);
      out.rho = rho;
      out.optimal = sol.optimal;
      double slack = 0.0;
      for (std::size_t s = n_; s < size; ++s) slack += sol.z[s];
      const bool slack_left = slack > 1e-9 * std::max(1.0, infeasibility(at.v));
      const bool tight = max_abs(out.lambda) >= 0.5 * rho;
      if (!(slack_left || tight) || rho >= rho_max) break;
      rho = std::min(10 * rho, rho_max);
    }
    return out;
  }

  // Σ over rows of the violation of the linearised row at x + d.
  double linear_infeasibility(const Sample& at, const Linearisation& lin, std::span<const double> d) const {
    std::vector<double> v(m_);
    for (std::size_t j = 0; j < m_; ++j) {
      v[j] = at.v[j] + dot_product(std::span<const double>(lin.jac).subspan(j * n_, n_), d);
    }
    return infeasibility(v);
  }

  std::vector<double> lagrangian_gradient(const Linearisation& lin, std::span<const double> lambda) const {
    std::vector<double> r = lin.g;
    for (std::size_t j = 0; j < m_; ++j) {
      for (std::size_t i = 0; i < n_; ++i) r[i] += lambda[j] * lin.jac[j * n_ + i];
    }
    return r;
  }

  // The first-order conditions at x with the multipliers of the step: the
  // largest projected component of the Lagrangian's gradient (each weighted
  // by the size of its variable) and the largest λ_j × |v_j| of an
  // inequality row, both relative to the size of the score, `fscale`.
  bool first_order_optimal(const Sample& at, const Linearisation& lin, const Step& step, double fscale) const {
    const std::vector<double> r = lagrangian_gradient(lin, step.lambda);
    double worst = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!(upper_[i] > lower_[i])) continue;
      const double near = 1e-10 * std::max(1.0, std::fabs(at.x[i]));
      double ri = r[i];
      if (at.x[i] - lower_[i] <= near) ri = std::min(ri, 0.0);
      if (upper_[i] - at.x[i] <= near) ri = std::max(ri, 0.0);
      worst = std::max(worst, std::fabs(ri) * std::max(1.0, std::fabs(at.x[i])));
    }
    for (std::size_t j = 0; j < m_; ++j) {
      if (senses_[j] != RowSense::Eq) worst = std::max(worst, step.lambda[j] * std::fabs(at.v[j]));
    }
    return worst <= 1e-7 * fscale;
  }

  std::size_t n() const { return n_; }
  std::size_t m() const { return m_; }

 private:
  Evaluator& evaluator_;
  std::span<const double> lower_;
  std::span<const double> upper_;
  SolverGoal goal_;
  std::span<const RowSense> senses_;
  std::size_t n_;
  std::size_t m_;
};

std::vector<double> scaled_identity(std::size_t n, double scale) {
  std::vector<double> b(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) b[i * n + i] = scale;
  return b;
}

// Powell's damped BFGS update of B for the step s and the change y of the
// Lagrangian's gradient: B stays positive definite; where the model is
// linear (y = 0) the curvature along s falls to a fifth, so steps along a
// ray of a linear objective grow until a row stops them.
void update_hessian(std::vector<double>& b, std::span<const double> s, std::span<const double> y) {
  const std::size_t n = s.size();
  std::vector<double> bs(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) bs[i] += b[i * n + k] * s[k];
  }
  const double sbs = dot_product(s, bs);
  const double ss = dot_product(s, s);
  if (!(sbs > 1e-16 * ss) || !(ss > 0)) return;
  const double sy = dot_product(s, y);
  double theta = 1.0;
  if (sy < 0.2 * sbs) theta = 0.8 * sbs / (sbs - sy);
  std::vector<double> r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = theta * y[i] + (1 - theta) * bs[i];
  const double sr = dot_product(s, r);
  if (!(sr > 0) || !std::isfinite(sr)) return;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) b[i * n + k] += r[i] * r[k] / sr - bs[i] * bs[k] / sbs;
  }
}

}  // namespace

SolveOutcome grg_solve(Evaluator& evaluator, std::span<const double> start, std::span<const double> lower,
                       std::span<const double> upper, const SolverGoal& goal) {
  const std::size_t n = start.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (lower[i] > upper[i]) return SolveOutcome::infeasible();
  }
  Search search(evaluator, lower.first(n), upper.first(n), goal);
  std::vector<double> x0(start.begin(), start.end());
  clamp_to_bounds(x0, lower, upper);
  std::optional<Sample> first = search.sample(std::move(x0));
  if (!first) return SolveOutcome::exhausted();
  if (!all_finite(*first)) return SolveOutcome::infeasible();
  Sample cur = std::move(*first);
  const double score0 = cur.score;
  const double tol = 1e-6 * evaluator.constant_scale();
  const std::span<const RowSense> senses = evaluator.senses();
  auto violation = [&](const Sample& s) { return max_violation(s.v, senses); };

  std::vector<double> hessian = scaled_identity(n, 1.0);
  bool fresh = true;      // B is a multiple of the identity, not yet fitted to the model
  bool ever_updated = false;
  double rho = 1.0;
  bool converged = false;
  bool limit_hit = false;
  bool locally_infeasible = false;
  int stalls = 0;
  std::optional<Linearisation> lin = search.linearise(cur);
  // The size of the score the tolerances are relative to: its size at the
  // start, or the change a unit step (or a step the size of a variable)
  // makes there, whichever is larger, and at least its size where the
  // search stands. A model whose score is 1e-6 is held to 1e-6 × the same
  // digits as one whose score is 1.
  double score_scale = std::fabs(score0);
  if (lin) {
    for (std::size_t i = 0; i < n; ++i) {
      score_scale = std::max(score_scale, std::fabs(lin->g[i]) * std::max(1.0, std::fabs(cur.x[i])));
    }
  }
  if (!(score_scale > 0) || !std::isfinite(score_scale)) score_scale = 1.0;
  for (std::uint32_t iter = 0; lin && iter < kGrgIterationLimit; ++iter) {
    const Step step = search.step(cur, *lin, hessian, rho);
    rho = step.rho;
    const double v = violation(cur);
    const double gd = dot_product(lin->g, step.d);
    const double dnorm = max_abs(step.d);
    const double xnorm = std::max(1.0, max_abs(cur.x));
    const double fscale = std::max(score_scale, std::fabs(cur.score));
    const bool small_step =
        dnorm <= 1e-7 * xnorm || (!fresh && std::fabs(gd) <= 1e-10 * fscale) || dnorm == 0.0;
    if (v <= tol && step.optimal && small_step && search.first_order_optimal(cur, *lin, step, fscale)) {
      converged = true;
      break;
    }
    const double infeasible_now = search.infeasibility(cur.v);
    const double infeasible_next = search.linear_infeasibility(cur, *lin, step.d);
    if (v > tol && step.optimal && infeasible_now - infeasible_next <= 1e-10 * std::max(1.0, infeasible_now) &&
        rho >= 1e10 * std::max(1.0, max_abs(lin->g))) {
      // No step inside the bounds reduces the linearised violation: the
      // search stands at a local minimum of the infeasibility.
      locally_infeasible = true;
      break;
    }
    const double phi0 = search.merit(cur, rho);
    const double slope = gd + rho * (infeasible_next - infeasible_now);
    std::optional<Sample> accepted;
    if (slope < -1e-15 * std::max(fscale, std::fabs(phi0))) {
      double alpha = 1.0;
      for (int trial = 0; trial < 40; ++trial) {
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i) y[i] = cur.x[i] + alpha * step.d[i];
        clamp_to_bounds(y, lower, upper);
        std::optional<Sample> s = search.sample(std::move(y));
        if (!s) {
          limit_hit = true;
          break;
        }
        const double phi = search.merit(*s, rho);
        if (std::isfinite(phi) && all_finite(*s) && phi <= phi0 + 1e-4 * alpha * slope) {
          accepted = std::move(s);
          break;
        }
        // Minimum of the quadratic through φ(0), φ'(0) and φ(α), kept
        // within [α/10, α/2].
        double next = 0.5 * alpha;
        if (std::isfinite(phi)) {
          const double q = -slope * alpha * alpha / (2 * (phi - phi0 - slope * alpha));
          if (std::isfinite(q)) next = std::clamp(q, 0.1 * alpha, 0.5 * alpha);
        }
        alpha = next;
      }
    }
    if (limit_hit) break;
    if (!accepted) {
      // No descent along the step: start the curvature afresh once, then
      // stop where the search stands.
      if (fresh) break;
      hessian = scaled_identity(n, 1.0);
      fresh = true;
      continue;
    }
    if (violation(*accepted) <= tol) {
      if (std::fabs(accepted->score) > 1e15 * (1 + std::fabs(score0))) return SolveOutcome::unbounded();
      for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(accepted->x[i]) > 1e15 * (1 + std::fabs(start[i]))) return SolveOutcome::unbounded();
      }
    }
    std::optional<Linearisation> next = search.linearise(*accepted);
    if (!next) {
      cur = std::move(*accepted);
      limit_hit = true;
      break;
    }
    std::vector<double> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = accepted->x[i] - cur.x[i];
    const std::vector<double> before = search.lagrangian_gradient(*lin, step.lambda);
    const std::vector<double> after = search.lagrangian_gradient(*next, step.lambda);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) y[i] = after[i] - before[i];
    if (!ever_updated) {
      // Scale the first curvature estimate to the model (Shanno–Phua).
      const double sy = dot_product(s, y);
      const double yy = dot_product(y, y);
      if (sy > 0 && yy > 0 && std::isfinite(yy / sy)) hessian = scaled_identity(n, yy / sy);
    }
    update_hessian(hessian, s, y);
    ever_updated = true;
    fresh = false;
    const double moved = max_abs(s);
    const double change = std::fabs(search.merit(*accepted, rho) - phi0);
    stalls = moved <= 1e-12 * xnorm && change <= 1e-14 * std::max(fscale, std::fabs(phi0)) ? stalls + 1 : 0;
    cur = std::move(*accepted);
    lin = std::move(next);
    if (stalls >= 3) break;
  }
  if (!lin) limit_hit = true;
  if (evaluator.exhausted()) limit_hit = true;
  const double v = violation(cur);
  if (!(v <= tol) || locally_infeasible) return limit_hit ? SolveOutcome::exhausted() : SolveOutcome::infeasible();
  const double score = cur.score;
  return SolveOutcome::solved(std::move(cur.x), score, converged);
}

}  // namespace tabloom::engine::solver
