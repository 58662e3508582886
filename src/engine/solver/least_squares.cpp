// The damped Gauss–Newton search of the GRG Nonlinear engine.
#include "engine/solver/least_squares.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tabloom::engine::solver {

namespace {

// The difference step of the terms' Jacobian, relative to each variable's
// size (about the square root of the rounding unit).
constexpr double kJacobianStep = 1e-7;
// Bounds the accepted steps: a pass of the outer loop takes one Jacobian and at most one lower
// point.
constexpr int kMaxIterations = 2000;
constexpr int kMaxDampings = 40;
// A step that lowers the objective by no more than this fraction of it ends
// the search (the verification that follows polishes the point).
constexpr double kSmallGain = 1e-12;

double squared_norm(std::span<const double> v) {
  double s = 0.0;
  for (double e : v) s += e * e;
  return s;
}

// A sample with a different number of terms is turned down too, since its terms could not be
// differenced against those of the current point.
bool usable(const std::optional<TermSample>& s, std::size_t terms) {
  return s && std::isfinite(s->score) && s->terms.size() == terms;
}

// Limit means the sampler returned none and the caller must stop evaluating; Unusable means a
// point was evaluated but its terms or score cannot serve.
enum class Jacobian { Measured, Limit, Unusable };

// Forward differences of the terms at `at` (m per variable, column after
// column), away from a bound that is too near; a variable pinned by its
// bounds, or with no room for a step, keeps a zero column. `sloped` marks
// the variables some term changes along.
Jacobian term_jacobian(const TermSample& at, std::span<const double> lower, std::span<const double> upper,
                       std::span<const double> floor, const TermSampler& sample, std::vector<double>& jac,
                       std::vector<bool>& sloped) {
  const std::size_t n = at.x.size();
  const std::size_t m = at.terms.size();
  jac.assign(m * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    // Written as a negated comparison so that equal, crossed or NaN bounds all leave the column
    // zero.
    if (!(upper[i] > lower[i])) continue;
    double h = kJacobianStep * std::max(std::fabs(at.x[i]), floor[i]);
    // For x = 5 and a floor of 1, h is 5e-7; with the upper bound also at 5 the step turns to
    // -5e-7, and it is dropped if that falls below the lower bound.
    if (at.x[i] + h > upper[i]) h = -h;
    if (at.x[i] + h < lower[i]) continue;
    std::vector<double> y = at.x;
    y[i] += h;
    // Dividing by the change that survived rounding, not by h, keeps rounding of x + h out of the
    // slope. The step is 0 when x and its floor are both 0.
    const double step = y[i] - at.x[i];
    if (step == 0.0) continue;
    std::optional<TermSample> p = sample(std::move(y));
    if (!p) return Jacobian::Limit;
    if (!usable(p, m)) return Jacobian::Unusable;
    for (std::size_t k = 0; k < m; ++k) {
      jac[i * m + k] = (p->terms[k] - at.terms[k]) / step;
      // Marks are set and not cleared here, so a caller that passes the same vector again gathers
      // them over all its Jacobians.
      if (jac[i * m + k] != 0.0) sloped[i] = true;
    }
  }
  return Jacobian::Measured;
}

}  // namespace

std::vector<double> householder_least_squares(std::vector<double> a, std::vector<double> b, std::size_t rows,
                                              std::size_t n) {
  std::vector<double> diag(n, 0.0);
  for (std::size_t k = 0; k < n && k < rows; ++k) {
    double* col = a.data() + k * rows;
    double norm = 0.0;
    for (std::size_t i = k; i < rows; ++i) norm = std::hypot(norm, col[i]);
    if (norm == 0.0) continue;
    // Alpha takes the sign opposite to col[k], so the subtraction below adds magnitudes and loses
    // no digits. For the column (3, 4), alpha is -5, v is (8, 4) and vv is 80.
    const double alpha = col[k] > 0 ? -norm : norm;
    col[k] -= alpha;  // v = x − alpha e_k, kept in place of the column
    const double vv = -2 * alpha * col[k];  // vᵀv = 2 norm² − 2 alpha x_k
    diag[k] = alpha;
    auto reflect = [&](double* y) {
      double dot = 0.0;
      for (std::size_t i = k; i < rows; ++i) dot += col[i] * y[i];
      const double f = 2 * dot / vv;
      for (std::size_t i = k; i < rows; ++i) y[i] -= f * col[i];
    };
    // Columns to the right and b get the same reflection, which leaves R's upper part in a[j *
    // rows + k] for j > k. The diagonal lives in diag, because column k now holds v.
    for (std::size_t j = k + 1; j < n; ++j) reflect(a.data() + j * rows);
    reflect(b.data());
  }
  double largest = 0.0;
  for (double d : diag) largest = std::max(largest, std::fabs(d));
  std::vector<double> z(n, 0.0);
  for (std::size_t k = n; k-- > 0;) {
    // Back substitution runs from the last unknown up. A pivot at or below 1e-14 of the largest
    // counts as zero and its unknown stays 0, as do unknowns beyond the row count.
    if (k >= rows || !(std::fabs(diag[k]) > 1e-14 * largest)) continue;
    double s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= a[j * rows + k] * z[j];
    z[k] = s / diag[k];
  }
  return z;
}

LeastSquaresRun damped_gauss_newton(TermSample start, std::span<const double> lower, std::span<const double> upper,
                                    std::span<const double> floor, const TermSampler& sample) {
  LeastSquaresRun run{std::move(start), false, {}, {}};
  // An alias of the result, so any return below hands back the lowest point accepted so far.
  TermSample& cur = run.best;
  const std::size_t n = cur.x.size();
  run.sloped.assign(n, false);
  const std::size_t m = cur.terms.size();
  // With no terms, no variables or a score already 0 there is nothing to lower, and curvature
  // stays empty.
  if (m == 0 || n == 0 || cur.score == 0.0) return run;
  auto size_of = [&](std::size_t i, double xi) { return std::max(std::fabs(xi), floor[i]); };
  const std::size_t rows = m + n;
  std::vector<double> column_scale(n, 0.0);
  double damping = 1e-3;
  double growth = 2.0;
  bool small_gain = false;
  for (int iter = 0; iter < kMaxIterations; ++iter) {
    std::vector<double> jac;
    switch (term_jacobian(cur, lower, upper, floor, sample, jac, run.sloped)) {
      case Jacobian::Measured: break;
      case Jacobian::Limit: run.limit_hit = true; return run;
      case Jacobian::Unusable: return run;
    }
    for (std::size_t i = 0; i < n; ++i) {
      double norm = 0.0;
      for (std::size_t k = 0; k < m; ++k) norm = std::hypot(norm, jac[i * m + k]);
      // The scale keeps the largest column norm met so far, so a slope that fades later does not
      // loosen the damping on that variable.
      column_scale[i] = std::max(column_scale[i], norm);
    }
    run.curvature.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j <= i; ++j) {
        double sum = 0.0;
        for (std::size_t k = 0; k < m; ++k) sum += jac[i * m + k] * jac[j * m + k];
        // Twice JᵀJ approximates the second derivatives of a sum of squares. It belongs to the
        // point where this pass began, not to a step accepted afterwards.
        run.curvature[i * n + j] = run.curvature[j * n + i] = 2 * sum;
      }
    }
    bool accepted = false;
    for (int attempt = 0; attempt < kMaxDampings && !accepted; ++attempt) {
      // minimise ‖J d + r‖² + damping ‖D d‖² as one least-squares problem.
      std::vector<double> a(rows * n, 0.0);
      std::vector<double> b(rows, 0.0);
      for (std::size_t i = 0; i < n; ++i) {
        std::copy(jac.begin() + static_cast<std::ptrdiff_t>(i * m),
                  jac.begin() + static_cast<std::ptrdiff_t>((i + 1) * m),
                  a.begin() + static_cast<std::ptrdiff_t>(i * rows));
        const double scale = column_scale[i] > 0 ? column_scale[i] : 1.0;
        // The n extra rows below J carry the damping as a diagonal. A flat column gets scale 1, so
        // its row still holds a weight and its step comes out 0.
        a[i * rows + m + i] = std::sqrt(damping) * scale;
      }
      // Entries m and beyond of b stay 0, which is what pulls the step towards zero as damping
      // grows.
      for (std::size_t k = 0; k < m; ++k) b[k] = -cur.terms[k];
      std::vector<double> d = householder_least_squares(std::move(a), std::move(b), rows, n);
      for (double& di : d) {
        if (!std::isfinite(di)) di = 0.0;
      }
      double relative_step = 0.0;
      for (std::size_t i = 0; i < n; ++i) relative_step = std::max(relative_step, std::fabs(d[i]) / size_of(i, cur.x[i]));
      if (!(relative_step > 1e-14)) return run;
      // The whole step is shrunk, so its direction is kept: with x = 2 and d = 8 the ratio is 4,
      // and every component is divided by 4.
      if (relative_step > 1.0) {
        for (double& di : d) di /= relative_step;
      }
      std::vector<double> y(n);
      for (std::size_t i = 0; i < n; ++i) y[i] = std::clamp(cur.x[i] + d[i], lower[i], upper[i]);
      // The decrease the linear model predicts for the step taken.
      std::vector<double> model(cur.terms);
      for (std::size_t i = 0; i < n; ++i) {
        // Clamping may have shortened the move, so the model is fed the change really made;
        // otherwise the ratio below would compare two different steps.
        const double di = y[i] - cur.x[i];
        for (std::size_t k = 0; k < m; ++k) model[k] += jac[i * m + k] * di;
      }
      const double predicted = squared_norm(cur.terms) - squared_norm(model);
      std::optional<TermSample> p = sample(std::move(y));
      if (!p) {
        run.limit_hit = true;
        return run;
      }
      if (usable(p, m) && p->score < cur.score) {
        const double gain = cur.score - p->score;
        const double ratio = predicted > 0 ? gain / predicted : 0.0;
        // A ratio of 1 cuts damping to a third, 0.5 leaves it as it is, and 0 doubles it even
        // though the step is accepted.
        damping *= std::max(1.0 / 3.0, 1.0 - std::pow(2 * ratio - 1, 3));
        damping = std::max(damping, 1e-15);
        growth = 2.0;
        // Must be worked out before cur is overwritten, as it compares the gain with the old
        // score.
        small_gain = gain <= kSmallGain * std::fabs(cur.score);
        cur = std::move(*p);
        accepted = true;
      } else {
        // Successive rejections multiply by 2, 4, 8 and so on: 1e-3 becomes 2e-3, 8e-3, 6.4e-2.
        // Eleven in a row from 1e-3 pass 1e16 and end the search.
        damping *= growth;
        growth *= 2;
        if (damping > 1e16) return run;
      }
    }
    if (!accepted || small_gain || cur.score == 0.0) return run;
  }
  return run;
}

std::optional<GaussNewtonPromise> gauss_newton_promise(const TermSample& at, std::span<const double> lower,
                                                       std::span<const double> upper, std::span<const double> floor,
                                                       const TermSampler& sample) {
  const std::size_t n = at.x.size();
  const std::size_t m = at.terms.size();
  const double before = squared_norm(at.terms);
  // A zero promise tells the caller there is nothing to gain; an empty optional is kept for the
  // evaluation limit alone.
  if (m == 0 || n == 0 || !(before > 0)) return GaussNewtonPromise{};
  std::vector<double> jac;
  std::vector<bool> sloped(n, false);
  switch (term_jacobian(at, lower, upper, floor, sample, jac, sloped)) {
    case Jacobian::Measured: break;
    case Jacobian::Limit: return std::nullopt;
    case Jacobian::Unusable: return GaussNewtonPromise{};
  }
  // A variable on a bound keeps out of the step (the bound may be what
  // holds the optimum); the others' columns are scaled to one size.
  std::vector<double> a(m * n, 0.0);
  std::vector<double> scale(n, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double near = 1e-10 * std::max(std::fabs(at.x[i]), floor[i]);
    // A skipped variable leaves a zero column, for which the solver returns 0, so it adds nothing
    // to the gain or the step.
    if (at.x[i] - lower[i] <= near || upper[i] - at.x[i] <= near) continue;
    double norm = 0.0;
    for (std::size_t k = 0; k < m; ++k) norm = std::hypot(norm, jac[i * m + k]);
    if (norm > 0) scale[i] = norm;
    for (std::size_t k = 0; k < m; ++k) a[i * m + k] = jac[i * m + k] / scale[i];
  }
  std::vector<double> b(m);
  for (std::size_t k = 0; k < m; ++k) b[k] = -at.terms[k];
  // The matrix is passed as a copy because the solver overwrites its argument and the loop below
  // still needs the columns.
  const std::vector<double> z = householder_least_squares(a, std::move(b), m, n);
  GaussNewtonPromise out;
  std::vector<double> model(at.terms);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(z[i])) return GaussNewtonPromise{};
    for (std::size_t k = 0; k < m; ++k) model[k] += a[i * m + k] * z[i];
    // z is in scaled units, so dividing by the scale gives the variable's own change: z = 10 with
    // a column norm of 50 is a move of 0.2.
    out.step = std::max(out.step, std::fabs(z[i] / scale[i]) / std::max(std::fabs(at.x[i]), floor[i]));
  }
  // If the squares fall from 8 to 2 the gain is 0.75. Rounding can leave the model slightly above
  // the start, hence the floor at 0.
  out.gain = std::max(0.0, (before - squared_norm(model)) / before);
  return out;
}

}  // namespace tabloom::engine::solver
