// The GRG Nonlinear engine of the Solver.
#include "engine/solver/grg.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/solver/least_squares.h"
#include "engine/solver/qp.h"

namespace tabloom::engine::solver {

namespace {

// The relative tolerance of the first-order conditions.
constexpr double kOptimalityTolerance = 1e-7;
// A trial Newton step that lowers the merit by more than this fraction of
// it shows that the point is no optimum yet.
constexpr double kNewtonGainTolerance = 1e-12;
// At a point reported as an optimum, one Gauss–Newton step may still
// promise to remove no more than this part of a sum of squares (the
// accuracy a fit is judged by), or else to move no variable by more than
// this part of its size.
constexpr double kGaussNewtonPromise = 1e-6;
// Up to this many variables the probe of a stopping point also tries
// every pair of variables, which gives the whole curvature matrix.
constexpr std::size_t kPairProbeLimit = 12;
// Steps of the first differences (about the cube root of the rounding
// unit) and of the second differences (its fourth root), relative to
// each variable's own size.
constexpr double kDifferenceStep = 5e-6;
constexpr double kCurvatureStep = 1e-4;
// A level valley: a move along a direction of little curvature that
// changes some variable by kValleyStep of its size and the score by no
// more than kValleyLevel of it; at most kValleyMoves moves along one.
constexpr double kValleyStep = 0.1;
constexpr double kValleyLevel = 1e-9;
// Directions whose curvature is below this fraction of the largest (in
// the variables' own scale) are probed for a level valley.
constexpr double kValleyCurvature = 1e-3;
constexpr int kValleyMoves = 4;
// An optimum whose weakest curvature is below this fraction of the
// largest is tried again from kKickStep of the variables' sizes away.
constexpr double kWeakCurvature = 1e-4;
constexpr double kKickStep = 1.0;
// Every kPatternEvery steps the sum of the steps since the last pattern
// move is tried as a move of its own, doubled up to kPatternDoublings times.
constexpr std::uint64_t kPatternEvery = 10;
constexpr int kPatternDoublings = 12;
// The largest change of a variable in one step, relative to its size.
constexpr double kLargestStep = 1.0;
// The line search gives up on trial points that move no variable by more
// than this fraction of its size.
constexpr double kShortestTrial = 1e-13;
// A safety net far beyond what the evaluation limit allows.
constexpr std::uint64_t kIterationSafetyLimit = 10'000'000;

struct Sample {
  std::vector<double> x;
  double score = 0.0;
  std::vector<double> v;  // violations: > 0 violated for Le and Ge rows, ≠ 0 for Eq rows
  std::vector<double> terms;  // whose squares sum to the score, when known
};

// The score gradient and the violations' Jacobian (m × n, row-major).
struct Linearisation {
  std::vector<double> g;
  std::vector<double> jac;
};

// What a probe of x ± δ along each variable (and along pairs of them)
// shows: the curvature matrix of the Lagrangian (n × n, row-major; 0 where
// the box leaves no room or a pair was not probed) and the lowest probe
// point when it is clearly below x in merit.
struct Curvature {
  std::vector<double> h;
  std::optional<Sample> better;
};

struct Step {
  std::vector<double> d;
  std::vector<double> lambda;  // one per row, in the Lagrangian score + Σ λ_j v_j
  double rho = 0.0;
  bool optimal = false;
};

void symmetric_eigen(std::vector<double>& a, std::size_t n, std::vector<double>& v);
std::vector<double> unit_curvature(const std::vector<double>& h, std::span<const double> size,
                                   std::vector<double>& scale);

bool all_finite(const Sample& s) {
  return std::isfinite(s.score) && std::all_of(s.v.begin(), s.v.end(), [](double c) { return std::isfinite(c); });
}

class Search {
 public:
  Search(Evaluator& evaluator, std::span<const double> start, std::span<const double> lower,
         std::span<const double> upper, const SolverGoal& goal)
      : evaluator_(evaluator), start_(start), lower_(lower), upper_(upper), goal_(goal),
        senses_(evaluator.senses()), n_(lower.size()), m_(evaluator.senses().size()), sloped_(n_, false) {}

  // True once some slope along variable i was not 0.
  bool sloped(std::size_t i) const { return sloped_[i]; }

  // The size of variable i at the value xi: |xi|, but not below a
  // hundredth of its start value (1 for a start at 0), so that a variable
  // passing through 0 keeps a usable difference step.
  double typical(std::size_t i, double xi) const {
    const double floor = start_[i] != 0 ? 1e-2 * std::fabs(start_[i]) : 1.0;
    return std::max(std::fabs(xi), floor);
  }

  std::optional<Sample> sample(std::vector<double> x) {
    std::optional<PointEvaluation> p = evaluator_.evaluate_point(x);
    if (!p) return std::nullopt;
    ScoredPoint s = score_point(*p, senses_, goal_);
    s.violations.resize(m_, kNaN);
    // Terms count only where their squares give the score as evaluated.
    const std::span<const double> seen = evaluator_.last_terms();
    std::vector<double> terms;
    double squares = 0.0;
    for (double t : seen) squares += t * t;
    if (!seen.empty() && std::fabs(squares - s.score) <= 1e-9 * std::fabs(s.score)) terms.assign(seen.begin(), seen.end());
    return Sample{std::move(x), s.score, std::move(s.violations), std::move(terms)};
  }

  // Each variable's least size for a difference step.
  std::vector<double> size_floors() const {
    std::vector<double> floor(n_);
    for (std::size_t i = 0; i < n_; ++i) floor[i] = typical(i, 0.0);
    return floor;
  }

  TermSampler term_sampler() {
    return [this](std::vector<double> x) -> std::optional<TermSample> {
      std::optional<Sample> s = sample(std::move(x));
      if (!s) return std::nullopt;
      return TermSample{std::move(s->x), s->score, std::move(s->terms)};
    };
  }

  // The damped Gauss–Newton search on the terms from `at`, for a model
  // without rows whose score is seen to be their sum of squares: the lowest
  // point it reaches (none when it reaches none lower).
  std::optional<Sample> least_squares(const Sample& at, bool& limit_hit, std::vector<double>* curvature = nullptr) {
    if (m_ > 0 || at.terms.empty()) return std::nullopt;
    LeastSquaresRun run =
        damped_gauss_newton(TermSample{at.x, at.score, at.terms}, lower_, upper_, size_floors(), term_sampler());
    limit_hit = limit_hit || run.limit_hit;
    for (std::size_t i = 0; i < n_; ++i) {
      if (run.sloped[i]) sloped_[i] = true;
    }
    if (!(run.best.score < at.score)) return std::nullopt;
    if (curvature != nullptr) *curvature = std::move(run.curvature);
    return Sample{std::move(run.best.x), run.best.score, std::vector<double>(), std::move(run.best.terms)};
  }

  // What one undamped Gauss–Newton step from `at` (terms seen, no rows)
  // promises; none at the evaluation limit.
  std::optional<GaussNewtonPromise> gauss_newton_promise(const Sample& at) {
    return solver::gauss_newton_promise(TermSample{at.x, at.score, at.terms}, lower_, upper_, size_floors(),
                                        term_sampler());
  }

  double infeasibility(std::span<const double> v) const {
    double total = 0.0;
    for (std::size_t j = 0; j < m_; ++j) total += senses_[j] == RowSense::Eq ? std::fabs(v[j]) : std::max(v[j], 0.0);
    return total;
  }

  double merit(const Sample& s, double rho) const { return s.score + rho * infeasibility(s.v); }

  // Differences along each variable over a step relative to its size
  // (times factor): central inside the bounds, second order one-sided next
  // to a bound, plain across a gap narrower than the step; a pinned
  // variable costs nothing and has a zero gradient.
  std::optional<Linearisation> linearise(const Sample& at, double factor = 1.0) {
    Linearisation lin{std::vector<double>(n_, 0.0), std::vector<double>(m_ * n_, 0.0)};
    for (std::size_t i = 0; i < n_; ++i) {
      const double lo = lower_[i];
      const double hi = upper_[i];
      const double xi = at.x[i];
      if (!(hi > lo)) continue;
      const double h = kDifferenceStep * factor * typical(i, xi);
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
      if (lin.g[i] != 0.0) sloped_[i] = true;
      for (std::size_t j = 0; j < m_; ++j) lin.jac[j * n_ + i] = quotient(at.v[j], a.v[j], b.v[j]);
    }
    return lin;
  }

  // A second, more accurate estimate: the differences over half the step,
  // extrapolated with those over the whole step (the error terms of both
  // schemes are of second order, so (4 D(h/2) − D(h)) / 3 cancels them).
  std::optional<Linearisation> refine(const Sample& at, const Linearisation& coarse) {
    std::optional<Linearisation> fine = linearise(at, 0.5);
    if (!fine) return std::nullopt;
    auto extrapolate = [](double f, double c) {
      const double e = (4 * f - c) / 3;
      return std::isfinite(e) ? e : f;
    };
    for (std::size_t i = 0; i < n_; ++i) fine->g[i] = extrapolate(fine->g[i], coarse.g[i]);
    for (std::size_t k = 0; k < fine->jac.size(); ++k) fine->jac[k] = extrapolate(fine->jac[k], coarse.jac[k]);
    return fine;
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

  double lagrangian(const Sample& s, std::span<const double> lambda) const {
    double value = s.score;
    for (std::size_t j = 0; j < m_; ++j) value += lambda[j] * s.v[j];
    return value;
  }

  // Second differences of the Lagrangian over δ_i = 1e-4 × the size of
  // x_i, central inside the bounds and one-sided next to one: 2
  // evaluations per variable that can move, and up to 2 per pair of them
  // for a few, whose first point x + δ_i + δ_j gives the mixed curvature.
  std::optional<Curvature> curvature(const Sample& at, std::span<const double> lambda, double rho) {
    Curvature out{std::vector<double>(n_ * n_, 0.0), std::nullopt};
    const double l0 = lagrangian(at, lambda);
    const double m0 = merit(at, rho);
    double best = m0;
    auto keep_if_better = [&](Sample&& p) {
      const double mp = merit(p, rho);
      if (all_finite(p) && std::isfinite(mp) && mp < best &&
          m0 - mp > 1e-12 * std::max(std::fabs(m0), std::fabs(mp))) {
        best = mp;
        out.better = std::move(p);
      }
    };
    // The Lagrangian at x + the pair probe step of each variable (NaN when
    // that point was not evaluated).
    std::vector<double> along(n_, kNaN);
    for (std::size_t i = 0; i < n_; ++i) {
      if (!(upper_[i] > lower_[i])) continue;
      const double xi = at.x[i];
      const double d = kCurvatureStep * typical(i, xi);
      // Central over x - δ, x, x + δ; one-sided over x, a = x ± δ, b = x ± 2δ.
      double a = 0;
      double b = 0;
      bool central = true;
      if (xi - d >= lower_[i] && xi + d <= upper_[i]) {
        a = xi - d;
        b = xi + d;
      } else if (xi + 2 * d <= upper_[i]) {
        a = xi + d;
        b = xi + 2 * d;
        central = false;
      } else if (xi - 2 * d >= lower_[i]) {
        a = xi - d;
        b = xi - 2 * d;
        central = false;
      } else {
        continue;
      }
      std::vector<double> ya = at.x;
      ya[i] = a;
      std::optional<Sample> sa = sample(std::move(ya));
      if (!sa) return std::nullopt;
      std::vector<double> yb = at.x;
      yb[i] = b;
      std::optional<Sample> sb = sample(std::move(yb));
      if (!sb) return std::nullopt;
      const double la = lagrangian(*sa, lambda);
      const double lb = lagrangian(*sb, lambda);
      const double q = central ? (la - 2 * l0 + lb) / (d * d) : (l0 - 2 * la + lb) / (d * d);
      out.h[i * n_ + i] = std::isfinite(q) ? q : 0.0;
      const std::optional<double> step = probe_step(at.x, i, 1.0);
      if (step && at.x[i] + *step == (central ? b : a)) along[i] = central ? lb : la;
      keep_if_better(std::move(*sa));
      keep_if_better(std::move(*sb));
    }
    // A saddle whose descent runs between two variables (x·y at 0) shows
    // no negative curvature along either: for a few variables each pair is
    // probed along both diagonals the bounds allow.
    if (n_ > kPairProbeLimit) return out;
    for (std::size_t i = 0; i < n_; ++i) {
      const std::optional<double> di = probe_step(at.x, i, 1.0);
      if (!di) continue;
      for (std::size_t j = i + 1; j < n_; ++j) {
        const std::optional<double> up = probe_step(at.x, j, 1.0);
        for (double sign : {1.0, -1.0}) {
          const std::optional<double> dj = probe_step(at.x, j, sign);
          if (!dj || (sign < 0 && dj == up)) continue;
          std::vector<double> y = at.x;
          y[i] += *di;
          y[j] += *dj;
          std::optional<Sample> p = sample(std::move(y));
          if (!p) return std::nullopt;
          if (sign > 0) {
            const double q = (lagrangian(*p, lambda) - along[i] - along[j] + l0) / (*di * *dj);
            if (std::isfinite(q)) out.h[i * n_ + j] = out.h[j * n_ + i] = q;
          }
          keep_if_better(std::move(*p));
        }
      }
    }
    return out;
  }

  // The probe step of variable i in the direction of sign (the other
  // direction where the bound leaves no room), none when neither fits.
  std::optional<double> probe_step(std::span<const double> x, std::size_t i, double sign) const {
    if (!(upper_[i] > lower_[i])) return std::nullopt;
    const double d = kCurvatureStep * typical(i, x[i]);
    for (double side : {sign, -sign}) {
      const double y = x[i] + side * d;
      if (y >= lower_[i] && y <= upper_[i]) return side * d;
    }
    return std::nullopt;
  }

  // The first-order conditions at x with the multipliers of the step, in
  // the model's own scale at x: for every variable that is not held at a
  // bound, |r_i| × s_i ≤ 1e-7 × max(|score|, max_k |g_k| × s_k,
  // |c_i| × s_i²), r being the gradient of the Lagrangian, g that of the
  // score, c the curvature along the variable and s_i the variable's size.
  // With curvature the test asks that the Newton step along each variable
  // be below 1e-7 × s_i; with the score's slopes, that the rows' multipliers
  // balance them to 1e-7. Every inequality row must also carry
  // λ_j × |v_j| within that tolerance.
  bool first_order_optimal(const Sample& at, const Linearisation& lin, const Step& step,
                           std::span<const double> curvature) const {
    const std::vector<double> r = lagrangian_gradient(lin, step.lambda);
    double common = std::fabs(at.score);
    for (std::size_t i = 0; i < n_; ++i) {
      if (upper_[i] > lower_[i]) common = std::max(common, std::fabs(lin.g[i]) * typical(i, at.x[i]));
    }
    if (!(common > 0) || !std::isfinite(common)) common = 1.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!(upper_[i] > lower_[i])) continue;
      const double si = typical(i, at.x[i]);
      const double near = 1e-10 * si;
      double ri = r[i];
      if (at.x[i] - lower_[i] <= near) ri = std::min(ri, 0.0);
      if (upper_[i] - at.x[i] <= near) ri = std::max(ri, 0.0);
      const double own = std::max(common, std::fabs(curvature[i]) * si * si);
      if (!(std::fabs(ri) * si <= kOptimalityTolerance * own)) return false;
    }
    for (std::size_t j = 0; j < m_; ++j) {
      if (senses_[j] != RowSense::Eq && !(step.lambda[j] * std::fabs(at.v[j]) <= kOptimalityTolerance * common)) {
        return false;
      }
    }
    return true;
  }

  // The directions whose curvature is at most the fraction `below` of the
  // largest in the variables' own scale (unit_curvature), weakest first,
  // each as a step that changes some variable by its whole size. None for
  // a model with rows, whose curvature is that of its Lagrangian.
  std::vector<std::vector<double>> soft_directions(const Sample& at, const std::vector<double>& h,
                                                   double below) const {
    std::vector<std::vector<double>> out;
    if (m_ > 0) return out;
    std::vector<double> scale;
    std::vector<double> unit = unit_curvature(h, sizes(at.x), scale);
    std::vector<double> vectors;
    symmetric_eigen(unit, n_, vectors);
    double top = 0.0;
    for (std::size_t k = 0; k < n_; ++k) top = std::max(top, std::fabs(unit[k * n_ + k]));
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < n_; ++k) {
      if (std::fabs(unit[k * n_ + k]) <= below * top) order.push_back(k);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) {
      return std::fabs(unit[p * n_ + p]) < std::fabs(unit[q * n_ + q]);
    });
    for (std::size_t k : order) {
      std::vector<double> d(n_);
      double largest = 0.0;
      for (std::size_t i = 0; i < n_; ++i) {
        d[i] = upper_[i] > lower_[i] ? vectors[i * n_ + k] / scale[i] : 0.0;
        largest = std::max(largest, std::fabs(d[i]) / typical(i, at.x[i]));
      }
      if (!(largest > 0) || !std::isfinite(largest)) continue;
      for (double& di : d) di /= largest;
      out.push_back(std::move(d));
    }
    return out;
  }

  // A look along each direction of little curvature, where the measured
  // curvature matrix is least trustworthy: at moves that change some
  // variable by kValleyStep of its size and by smaller fractions of that,
  // the points on both sides show either a level valley (the score within
  // kValleyLevel of its value at x on both sides of the largest move) or,
  // through the parabola they define, a lower point along the direction.
  // The point found is kept for the search to move to.
  enum class Valley { None, Level, Lower, Limit };
  Valley valley(const Sample& at, const std::vector<double>& h) {
    valley_point_.reset();
    const double f0 = at.score;
    for (const std::vector<double>& d : soft_directions(at, h, kValleyCurvature)) {
      auto along = [&](double t) {
        std::vector<double> y = at.x;
        for (std::size_t i = 0; i < n_; ++i) y[i] += t * d[i];
        clamp_to_bounds(y, lower_, upper_);
        return sample(std::move(y));
      };
      for (double tau = kValleyStep; tau >= kValleyStep * 1e-4; tau *= 0.1) {
        std::optional<Sample> plus = along(tau);
        if (!plus) return Valley::Limit;
        std::optional<Sample> minus = along(-tau);
        if (!minus) return Valley::Limit;
        if (!all_finite(*plus) || !all_finite(*minus)) break;
        const double fp = plus->score;
        const double fm = minus->score;
        if (tau == kValleyStep && std::fabs(fp - f0) <= kValleyLevel * std::fabs(f0) &&
            std::fabs(fm - f0) <= kValleyLevel * std::fabs(f0)) {
          valley_point_ = fp <= fm ? std::move(plus) : std::move(minus);
          return Valley::Level;
        }
        const double gain = kNewtonGainTolerance * std::fabs(f0);
        const double curvature = fp - 2 * f0 + fm;
        std::optional<Sample> lowest;
        if (fp < f0 - gain || fm < f0 - gain) lowest = fp <= fm ? std::move(plus) : std::move(minus);
        if (curvature > 0) {
          const double t = 0.5 * tau * (fm - fp) / curvature;
          if (std::isfinite(t) && t != 0) {
            std::optional<Sample> p = along(t);
            if (!p) return Valley::Limit;
            if (all_finite(*p) && p->score < f0 - gain && (!lowest || p->score < lowest->score)) lowest = std::move(p);
          }
        }
        if (lowest) {
          valley_point_ = std::move(lowest);
          return Valley::Lower;
        }
      }
    }
    return Valley::None;
  }
  std::optional<Sample>& valley_point() { return valley_point_; }

  std::vector<double> sizes(std::span<const double> x) const {
    std::vector<double> s(n_);
    for (std::size_t i = 0; i < n_; ++i) s[i] = typical(i, x[i]);
    return s;
  }

  std::size_t n() const { return n_; }
  std::size_t m() const { return m_; }

 private:
  Evaluator& evaluator_;
  std::span<const double> start_;
  std::span<const double> lower_;
  std::span<const double> upper_;
  SolverGoal goal_;
  std::span<const RowSense> senses_;
  std::size_t n_;
  std::size_t m_;
  std::vector<bool> sloped_;
  std::optional<Sample> valley_point_;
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

// The size of the score at x: |score| or the change a step the size of a
// variable makes through the slopes there, whichever is larger (1 where
// both are 0). Measured where the search stands, never at the start.
double objective_scale(const Sample& at, const std::vector<double>& g) {
  double scale = std::fabs(at.score);
  for (std::size_t i = 0; i < g.size(); ++i) scale = std::max(scale, std::fabs(g[i]) * std::max(1.0, std::fabs(at.x[i])));
  return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

std::vector<double> diagonal_of(const std::vector<double>& b) {
  const std::size_t n = static_cast<std::size_t>(std::llround(std::sqrt(static_cast<double>(b.size()))));
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = b[i * n + i];
  return d;
}

// The eigenvalues and eigenvectors (columns of v) of the symmetric n × n
// matrix a, by cyclic Jacobi rotations.
void symmetric_eigen(std::vector<double>& a, std::size_t n, std::vector<double>& v) {
  v.assign(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) v[i * n + i] = 1.0;
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0.0;
    double diag = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      diag += a[i * n + i] * a[i * n + i];
      for (std::size_t j = i + 1; j < n; ++j) off += a[i * n + j] * a[i * n + j];
    }
    if (!(off > 1e-30 * diag)) return;
    for (std::size_t p = 0; p < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        const double apq = a[p * n + q];
        if (apq == 0.0) continue;
        const double theta = (a[q * n + q] - a[p * n + p]) / (2 * apq);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1);
        const double s = t * c;
        for (std::size_t k = 0; k < n; ++k) {
          const double akp = a[k * n + p];
          const double akq = a[k * n + q];
          a[k * n + p] = c * akp - s * akq;
          a[k * n + q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double apk = a[p * n + k];
          const double aqk = a[q * n + k];
          a[p * n + k] = c * apk - s * aqk;
          a[q * n + k] = s * apk + c * aqk;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double vkp = v[k * n + p];
          const double vkq = v[k * n + q];
          v[k * n + p] = c * vkp - s * vkq;
          v[k * n + q] = s * vkp + c * vkq;
        }
      }
    }
  }
}

// The curvature matrix in the variables' own scale: each variable scaled
// by its own curvature (its magnitude where it is negative; where it has
// none, a tenth of the largest in the variables' sizes, or 1 when none has
// any), so that the diagonal is 1; the scale of each variable is returned.
std::vector<double> unit_curvature(const std::vector<double>& h, std::span<const double> size,
                                   std::vector<double>& scale) {
  const std::size_t n = size.size();
  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(h[i * n + i]) * size[i] * size[i]);
  scale.assign(n, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double own = std::fabs(h[i * n + i]);
    const double sized = own * size[i] * size[i];
    const double fallback = largest > 0 ? 0.1 * largest / (size[i] * size[i]) : 1.0;
    scale[i] = std::sqrt(std::isfinite(own) && sized > 1e-12 * largest && own > 0 ? own : fallback);
  }
  std::vector<double> unit(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const double v = i == j ? 1.0 : h[i * n + j] / (scale[i] * scale[j]);
      unit[i * n + j] = std::isfinite(v) ? v : 0.0;
    }
  }
  return unit;
}

// A curvature matrix for a restart: the measured one made positive
// definite. In the scale of unit_curvature every eigenvalue is replaced
// by its magnitude, and by a small fraction of the largest where it is
// smaller, so that a direction of negative curvature is still taken and a
// flat one gets a long but finite step.
std::vector<double> restart_hessian(const std::vector<double>& h, std::span<const double> size) {
  const std::size_t n = size.size();
  std::vector<double> scale;
  std::vector<double> unit = unit_curvature(h, size, scale);
  std::vector<double> vectors;
  symmetric_eigen(unit, n, vectors);
  double top = 0.0;
  for (std::size_t k = 0; k < n; ++k) top = std::max(top, std::fabs(unit[k * n + k]));
  std::vector<double> values(n);
  for (std::size_t k = 0; k < n; ++k) values[k] = std::max(std::fabs(unit[k * n + k]), 1e-10 * std::max(top, 1.0));
  std::vector<double> b(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      double sum = 0.0;
      for (std::size_t k = 0; k < n; ++k) sum += vectors[i * n + k] * values[k] * vectors[j * n + k];
      b[i * n + j] = sum * scale[i] * scale[j];
    }
  }
  return b;
}

}  // namespace

SolveOutcome grg_solve(Evaluator& evaluator, std::span<const double> start, std::span<const double> lower,
                       std::span<const double> upper, const SolverGoal& goal) {
  const std::size_t n = start.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (lower[i] > upper[i]) return SolveOutcome::infeasible();
  }
  std::vector<double> x0(start.begin(), start.end());
  clamp_to_bounds(x0, lower, upper);
  Search search(evaluator, x0, lower.first(n), upper.first(n), goal);
  std::optional<Sample> first = search.sample(x0);
  if (!first) return SolveOutcome::exhausted();
  if (!all_finite(*first)) return SolveOutcome::infeasible();
  Sample cur = std::move(*first);
  const double score0 = cur.score;
  const double tol = 1e-6 * evaluator.constant_scale();
  const std::span<const RowSense> senses = evaluator.senses();
  auto violation = [&](const Sample& s) { return max_violation(s.v, senses); };
  // The largest step of d measured in the variables' own sizes at x.
  auto scaled_size = [&](const std::vector<double>& x, std::span<const double> d) {
    double size = 0.0;
    for (std::size_t i = 0; i < n; ++i) size = std::max(size, std::fabs(d[i]) / search.typical(i, x[i]));
    return size;
  };

  std::vector<double> hessian = scaled_identity(n, 1.0);
  bool fresh = true;      // B is a multiple of the identity, not yet fitted to the model
  bool ever_updated = false;
  double rho = 1.0;
  bool converged = false;
  bool limit_hit = false;
  bool locally_infeasible = false;
  // True once the point where the search stands has been probed; a second
  // stop there without a move ends the search.
  bool probed_here = false;
  int stalls = 0;
  int valley_moves = 0;
  int kicks = 0;
  std::vector<double> kick_direction;
  std::optional<Sample> best;  // the lowest point verified as an optimum
  std::vector<double> lambda(search.m(), 0.0);  // the multipliers of the last step
  // The quasi-Newton model is kept while the steps make progress (along a
  // narrow valley it has learnt what a measurement there cannot resolve);
  // the curvature matrix is measured at the start, where the steps stop
  // (verify) and once at a point the search is sent to.
  bool remeasure = false;
  // A sum of squares the model shows is first fitted by damped
  // Gauss–Newton steps; the search below goes on from where they end and
  // verifies the point.
  // Their curvature 2 JᵀJ stands in for the first measured one.
  std::vector<double> fitted_curvature;
  if (std::optional<Sample> fitted = search.least_squares(cur, limit_hit, &fitted_curvature)) cur = std::move(*fitted);
  // Where those steps last ended: a point they have fitted already.
  std::vector<double> fitted_end = cur.x;
  std::optional<Linearisation> lin = search.linearise(cur);

  auto move_to = [&](Sample&& s, std::vector<double> b) {
    std::optional<Linearisation> next = search.linearise(s);
    cur = std::move(s);
    if (!next) return false;
    lin = std::move(next);
    hessian = std::move(b);
    probed_here = false;
    fresh = false;
    ever_updated = true;
    remeasure = false;
    return true;
  };

  // A pattern move: the steps of a model without rows that creep along a
  // narrow curved valley make little progress each, but their sum points
  // along the valley. The search tries 1, 2, 4, ... times that sum from
  // where it stands while the score keeps falling by more than a
  // tolerance, and returns the lowest point (none when no move gains).
  std::vector<double> pattern_base = cur.x;
  std::uint64_t since_pattern = 0;
  auto pattern_move = [&]() -> std::optional<Sample> {
    std::optional<Sample> lowest;
    if (search.m() > 0) return lowest;
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = cur.x[i] - pattern_base[i];
    pattern_base = cur.x;
    since_pattern = 0;
    if (std::all_of(d.begin(), d.end(), [](double di) { return di == 0.0; })) return lowest;
    const double gain = kNewtonGainTolerance * std::fabs(cur.score);
    double t = 1.0;
    for (int k = 0; k < kPatternDoublings; ++k, t *= 2) {
      std::vector<double> y(n);
      for (std::size_t i = 0; i < n; ++i) y[i] = cur.x[i] + t * d[i];
      clamp_to_bounds(y, lower, upper);
      std::optional<Sample> p = search.sample(std::move(y));
      if (!p) {
        limit_hit = true;
        break;
      }
      if (!all_finite(*p) || !(p->score < (lowest ? lowest->score : cur.score) - gain)) break;
      lowest = std::move(p);
    }
    return lowest;
  };

  // Where the steps end, the point is verified: the slopes are measured
  // again more accurately and the curvature matrix is probed. A lower
  // point nearby (along a direction of negative curvature, as at a saddle
  // or a maximum) is moved to; so is the point a Newton step with that
  // curvature reaches when it lowers the merit by more than a tolerance.
  // Otherwise the first-order conditions under the accurate slopes decide;
  // when they fail the search starts again from the measured curvature,
  // and it stops short of convergence when the same point fails twice. A
  // point where the model no longer changes along a variable that moved it
  // before (no slope and no curvature, as where an exponential term has
  // died out) stands in a flat region and is never reported as an optimum.
  enum class Verdict { Converged, Moved, Restarted, Stuck, Limit };
  auto verify = [&]() {
    if (probed_here) return Verdict::Stuck;
    std::optional<Linearisation> accurate = search.refine(cur, *lin);
    if (!accurate) return Verdict::Limit;
    std::optional<Curvature> probe = search.curvature(cur, lambda, rho);
    if (!probe) return Verdict::Limit;
    probed_here = true;
    std::vector<double> b = restart_hessian(probe->h, search.sizes(cur.x));
    if (probe->better) return move_to(std::move(*probe->better), std::move(b)) ? Verdict::Moved : Verdict::Limit;
    // The Newton step with the measured curvature, then the quasi-Newton
    // step with the curvature the search has fitted (which follows a
    // narrow valley better than differences can measure it), both from
    // the accurate slopes.
    const Step newton = search.step(cur, *accurate, b, rho);
    rho = newton.rho;
    for (int trial_step = 0; trial_step < 2; ++trial_step) {
      const Step trial_move = trial_step == 0 ? newton : search.step(cur, *accurate, hessian, rho);
      std::vector<double> y(n);
      for (std::size_t i = 0; i < n; ++i) y[i] = cur.x[i] + trial_move.d[i];
      clamp_to_bounds(y, lower, upper);
      if (y == cur.x) continue;
      std::optional<Sample> trial = search.sample(std::move(y));
      if (!trial) return Verdict::Limit;
      const double m0 = search.merit(cur, rho);
      const double m1 = search.merit(*trial, rho);
      if (all_finite(*trial) && std::isfinite(m1) && m0 - m1 > kNewtonGainTolerance * std::fabs(m0) &&
          (violation(*trial) <= tol || violation(*trial) < violation(cur))) {
        std::vector<double> keep = trial_step == 0 ? std::move(b) : hessian;
        return move_to(std::move(*trial), std::move(keep)) ? Verdict::Moved : Verdict::Limit;
      }
    }
    // No slope and no curvature along any variable that can move: the
    // model does not change around the point (a constant objective).
    bool level = true;
    for (std::size_t i = 0; i < n; ++i) {
      const bool flat = accurate->g[i] == 0.0 && probe->h[i * n + i] == 0.0;
      if (upper[i] > lower[i] && search.sloped(i) && flat) return Verdict::Stuck;
      if (upper[i] > lower[i] && !flat) level = false;
    }
    if (level) return Verdict::Stuck;
    std::vector<double> diagonal(n);
    for (std::size_t i = 0; i < n; ++i) diagonal[i] = probe->h[i * n + i];
    if (violation(cur) <= tol && search.first_order_optimal(cur, *accurate, newton, diagonal)) {
      // The conditions hold, but in a narrow valley they can hold far
      // from its lowest point: the pattern of the last steps and the
      // directions of little curvature are tried first. A valley floor
      // where the model stays level over a sizeable move is no isolated
      // optimum: the search moves along it a few times, then stops short.
      std::optional<Sample> jump = pattern_move();
      if (limit_hit) return Verdict::Limit;
      if (jump) return move_to(std::move(*jump), std::move(b)) ? Verdict::Moved : Verdict::Limit;
      switch (search.valley(cur, probe->h)) {
        case Search::Valley::None: {
          // Where the terms are seen, the Gauss–Newton steps follow the
          // valley: a point they did not end at is fitted from once more
          // (the conditions can hold far along a narrow valley), and it is
          // an optimum only where the linearised terms promise no gain
          // either (along a curved valley the steps can creep to a stop
          // where one step promises most of the score).
          if (!cur.terms.empty() && kicks == 0) {
            if (cur.x != fitted_end) {
              fitted_end = cur.x;
              std::optional<Sample> fitted = search.least_squares(cur, limit_hit);
              if (limit_hit) return Verdict::Limit;
              if (fitted && fitted->score < cur.score - kNewtonGainTolerance * std::fabs(cur.score)) {
                fitted_end = fitted->x;
                return move_to(std::move(*fitted), std::move(b)) ? Verdict::Moved : Verdict::Limit;
              }
            }
            const std::optional<GaussNewtonPromise> promise = search.gauss_newton_promise(cur);
            if (!promise) return Verdict::Limit;
            if (promise->gain > kGaussNewtonPromise && promise->step > kGaussNewtonPromise) return Verdict::Stuck;
            if (!best || cur.score < best->score) best = cur;
            return Verdict::Converged;
          }
          // A weakly determined optimum is checked once from each side of
          // its weakest direction: the search is sent a sizeable way along
          // it and runs again; the lowest verified point is the answer.
          if (!best || cur.score < best->score) best = cur;
          if (kicks == 0) {
            const std::vector<std::vector<double>> weak = search.soft_directions(cur, probe->h, kWeakCurvature);
            if (weak.empty()) return Verdict::Converged;
            kick_direction = weak.front();
          }
          if (kicks >= 2) return Verdict::Converged;
          std::vector<double> y = best->x;
          const double sign = kicks == 0 ? 1.0 : -1.0;
          for (std::size_t i = 0; i < n; ++i) y[i] += sign * kKickStep * kick_direction[i];
          clamp_to_bounds(y, lower, upper);
          ++kicks;
          std::optional<Sample> kicked = search.sample(std::move(y));
          if (!kicked) return Verdict::Limit;
          if (!all_finite(*kicked)) return Verdict::Converged;
          if (std::optional<Sample> fitted = search.least_squares(*kicked, limit_hit)) kicked = std::move(fitted);
          if (limit_hit) return Verdict::Limit;
          if (!move_to(std::move(*kicked), scaled_identity(n, 1.0))) return Verdict::Limit;
          remeasure = true;  // measure the curvature there first
          return Verdict::Moved;
        }
        case Search::Valley::Limit: return Verdict::Limit;
        case Search::Valley::Lower:
          return move_to(std::move(*search.valley_point()), std::move(b)) ? Verdict::Moved : Verdict::Limit;
        case Search::Valley::Level:
          if (valley_moves >= kValleyMoves) return Verdict::Stuck;
          ++valley_moves;
          return move_to(std::move(*search.valley_point()), std::move(b)) ? Verdict::Moved : Verdict::Limit;
      }
    }
    lin = std::move(accurate);
    hessian = std::move(b);
    fresh = false;
    ever_updated = true;
    remeasure = false;
    return Verdict::Restarted;
  };
  // What a stop of the steps leads to: true when the search ends.
  auto at_stop = [&]() {
    switch (verify()) {
      case Verdict::Converged: converged = true; return true;
      case Verdict::Limit: limit_hit = true; return true;
      case Verdict::Stuck: return true;
      case Verdict::Moved:
      case Verdict::Restarted: stalls = 0; return false;
    }
    return true;
  };

  std::uint64_t iter = 0;
  for (; lin && iter < kIterationSafetyLimit; ++iter) {
    // The first curvature matrix is measured too, so that the first steps
    // already follow the model's own scale.
    if (iter == 0 && fitted_curvature.size() == n * n) {
      hessian = restart_hessian(fitted_curvature, search.sizes(cur.x));
      fresh = false;
      ever_updated = true;
    } else if (iter == 0 || remeasure) {
      std::optional<Curvature> probe = search.curvature(cur, lambda, rho);
      if (!probe) {
        limit_hit = true;
        break;
      }
      std::vector<double> b = restart_hessian(probe->h, search.sizes(cur.x));
      if (probe->better) {
        if (!move_to(std::move(*probe->better), std::move(b))) {
          limit_hit = true;
          break;
        }
        continue;
      }
      hessian = std::move(b);
      remeasure = false;
      fresh = false;
      ever_updated = true;
    }
    const Step step = search.step(cur, *lin, hessian, rho);
    rho = step.rho;
    lambda = step.lambda;
    const double v = violation(cur);
    const double gd = dot_product(lin->g, step.d);
    const double fscale = objective_scale(cur, lin->g);
    const double dsize = scaled_size(cur.x, step.d);
    const bool small_step = dsize <= 1e-7 || (!fresh && std::fabs(gd) <= 1e-10 * fscale);
    // Steps this small are checked first with the curvature the search
    // has fitted, and only when that passes verified.
    if (v <= tol && step.optimal && small_step && search.first_order_optimal(cur, *lin, step, diagonal_of(hessian))) {
      const Verdict verdict = verify();
      if (verdict == Verdict::Converged) {
        converged = true;
        break;
      }
      if (verdict == Verdict::Limit) {
        limit_hit = true;
        break;
      }
      if (verdict != Verdict::Stuck) {
        stalls = 0;
        continue;
      }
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
      // No step changes a variable by more than kLargestStep times its own
      // size, so a model fitted far away cannot throw the search into a
      // region where the objective no longer depends on a variable.
      double alpha = dsize > kLargestStep ? kLargestStep / dsize : 1.0;
      for (int trial = 0; trial < 40; ++trial) {
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i) y[i] = cur.x[i] + alpha * step.d[i];
        clamp_to_bounds(y, lower, upper);
        // A trial this close to x can only show rounding.
        std::vector<double> moved(n);
        for (std::size_t i = 0; i < n; ++i) moved[i] = y[i] - cur.x[i];
        if (!(scaled_size(cur.x, moved) > kShortestTrial)) break;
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
      // verify the point where the search stands.
      if (!fresh && !probed_here) {
        hessian = scaled_identity(n, 1.0);
        fresh = true;
        continue;
      }
      if (at_stop()) break;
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
    const double moved = scaled_size(cur.x, s);
    const double change = std::fabs(search.merit(*accepted, rho) - phi0);
    stalls = moved <= 1e-12 && change <= 1e-14 * std::max(fscale, std::fabs(phi0)) ? stalls + 1 : 0;
    if (moved > 0) probed_here = false;
    cur = std::move(*accepted);
    lin = std::move(next);
    if (stalls >= 3 && at_stop()) break;
    if (++since_pattern >= kPatternEvery) {
      std::optional<Sample> jump = pattern_move();
      if (limit_hit) break;
      if (jump && !move_to(std::move(*jump), hessian)) {
        limit_hit = true;
        break;
      }
    }
  }
  if (!lin) limit_hit = true;
  if (evaluator.exhausted()) limit_hit = true;
  // A search sent on from a verified optimum that ends no lower returns
  // to it.
  if (best && (converged || !(cur.score < best->score))) {
    cur = std::move(*best);
    converged = true;
  }
  const double v = violation(cur);
  if (!(v <= tol) || locally_infeasible) return limit_hit ? SolveOutcome::exhausted() : SolveOutcome::infeasible();
  const double score = cur.score;
  if (converged) return SolveOutcome::solved(std::move(cur.x), score, true);
  // Short of the conditions: at the evaluation limit, or where the search
  // could not improve the point.
  return SolveOutcome::solved(std::move(cur.x), score, false,
                              limit_hit ? std::nullopt : std::optional<std::uint8_t>(kStopNoImprovement));
}

}  // namespace tabloom::engine::solver
