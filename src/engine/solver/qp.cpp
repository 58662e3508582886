// The dense convex quadratic program solver of the Solver.
#include "engine/solver/qp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace tabloom::engine::solver {

// Works on its own copy of m and leaves the solution in rhs; after a false return rhs holds partly
// reduced values. For m = [0 1; 2 0] and rhs = [3, 4] the rows are swapped to [2 0; 0 1] and [4,
// 3], giving [2, 3].
bool solve_dense(std::vector<double> m, std::vector<double>& rhs, std::size_t n) {
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::fabs(m[r * n + c]) > std::fabs(m[pivot * n + c])) pivot = r;
    }
    const double p = m[pivot * n + c];
    // Only an exact zero or a non-finite pivot stops the elimination; a division that overflows
    // later is caught in the back substitution.
    if (p == 0.0 || !std::isfinite(p)) return false;
    if (pivot != c) {
      for (std::size_t k = 0; k < n; ++k) std::swap(m[c * n + k], m[pivot * n + k]);
      std::swap(rhs[c], rhs[pivot]);
    }
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = m[r * n + c] / p;
      if (f == 0.0) continue;
      for (std::size_t k = c; k < n; ++k) m[r * n + k] -= f * m[c * n + k];
      rhs[r] -= f * rhs[c];
    }
  }
  // Runs from the last row up, so rhs[k] for k > c already holds solved unknowns.
  for (std::size_t c = n; c-- > 0;) {
    double v = rhs[c];
    for (std::size_t k = c + 1; k < n; ++k) v -= m[c * n + k] * rhs[k];
    rhs[c] = v / m[c * n + c];
    if (!std::isfinite(rhs[c])) return false;
  }
  return true;
}

namespace {

enum class Fixed : std::uint8_t { No, AtLower, AtUpper };

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

}  // namespace

// A coefficient vector shorter than the point acts as if padded with zeros.
double dot_product(std::span<const double> a, std::span<const double> b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) s += a[i] * b[i];
  return s;
}

double max_abs(std::span<const double> v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Each pass either steps towards the minimiser of the current working set, or, when already there,
// releases one constraint or finishes. For ½z² − 3z with z ≤ 2 from z = 0, the step is 3, the
// bound cuts it to 2/3 of that, and z is fixed at 2; the next pass finds gradient −1 at an upper
// bound, which is the right sign, and stops.
QpSolution solve_convex_qp(const QpProblem& qp, std::span<const double> start) {
  const std::size_t n = qp.size;
  QpSolution out;
  out.z.assign(start.begin(), start.end());
  out.z.resize(n, 0.0);
  out.multipliers.assign(qp.rows.size(), 0.0);
  std::vector<double>& z = out.z;
  std::vector<Fixed> fixed(n, Fixed::No);
  // Row indices now treated as equalities; in_working holds the same set by row and must change
  // with it. Equality rows enter here and are never released.
  std::vector<std::size_t> working;
  std::vector<bool> in_working(qp.rows.size(), false);
  for (std::size_t j = 0; j < qp.rows.size(); ++j) {
    if (qp.rows[j].equality) {
      working.push_back(j);
      in_working[j] = true;
    }
  }
  const std::size_t cap = 100 + 5 * (n + qp.rows.size());
  std::vector<double> grad(n);
  std::vector<std::size_t> free_vars;
  for (std::size_t iter = 0; iter < cap; ++iter) {
    for (std::size_t i = 0; i < n; ++i) {
      double g = qp.linear[i];
      for (std::size_t k = 0; k < n; ++k) g += qp.hessian[i * n + k] * z[k];
      grad[i] = g;
    }
    free_vars.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (fixed[i] == Fixed::No) free_vars.push_back(i);
    }
    const std::size_t k = free_vars.size();
    const std::size_t w = working.size();
    const std::size_t size = k + w;
    // [H_FF  −A_Wᵀ; A_W  0] [p; λ] = [−∇; 0] over the free variables.
    std::vector<double> kkt(size * size, 0.0);
    std::vector<double> rhs(size, 0.0);
    for (std::size_t r = 0; r < k; ++r) {
      for (std::size_t c = 0; c < k; ++c) kkt[r * size + c] = qp.hessian[free_vars[r] * n + free_vars[c]];
      for (std::size_t j = 0; j < w; ++j) {
        const std::vector<double>& a = qp.rows[working[j]].a;
        const double v = free_vars[r] < a.size() ? a[free_vars[r]] : 0.0;
        // The minus sign makes λ satisfy H·p + ∇ = Aᵀλ, so an active aᵀz ≥ b row has λ ≥ 0 at an
        // optimum.
        kkt[r * size + k + j] = -v;
        kkt[(k + j) * size + r] = v;
      }
      rhs[r] = -grad[free_vars[r]];
    }
    // A singular system, which linearly dependent working rows can cause, ends the search with
    // optimal still false and z at the last point reached.
    if (!solve_dense(std::move(kkt), rhs, size)) return out;
    std::vector<double> p(n, 0.0);
    for (std::size_t r = 0; r < k; ++r) p[free_vars[r]] = rhs[r];
    const double scale = std::max(1.0, max_abs(z));
    if (max_abs(p) <= 1e-14 * scale) {
      // A stationary point of the working set: optimal unless some active
      // inequality or bound has a multiplier of the wrong sign.
      std::vector<double> lambda(rhs.begin() + static_cast<std::ptrdiff_t>(k), rhs.end());
      const double tol = 1e-12 * std::max(1.0, max_abs(grad));
      // Rows and bounds compete for the same `worst`, so one pass releases at most one constraint:
      // the one with the most negative multiplier.
      double worst = -tol;
      std::size_t drop_row = kNone;
      std::size_t drop_var = kNone;
      for (std::size_t j = 0; j < w; ++j) {
        if (!qp.rows[working[j]].equality && lambda[j] < worst) {
          worst = lambda[j];
          drop_row = j;
        }
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i] == Fixed::No) continue;
        double mu = grad[i];
        for (std::size_t j = 0; j < w; ++j) {
          const std::vector<double>& a = qp.rows[working[j]].a;
          if (i < a.size()) mu -= a[i] * lambda[j];
        }
        // At a lower bound the gradient left after the rows must be ≥ 0, at an upper bound ≤ 0;
        // flipping the latter lets one test serve both.
        const double signed_mu = fixed[i] == Fixed::AtLower ? mu : -mu;
        if (signed_mu < worst) {
          worst = signed_mu;
          drop_var = i;
          drop_row = kNone;
        }
      }
      if (drop_var != kNone) {
        fixed[drop_var] = Fixed::No;
      } else if (drop_row != kNone) {
        in_working[working[drop_row]] = false;
        working.erase(working.begin() + static_cast<std::ptrdiff_t>(drop_row));
      } else {
        for (std::size_t j = 0; j < w; ++j) {
          // An inequality multiplier may be negative within tol, so it is raised to 0; an equality
          // multiplier keeps its sign.
          out.multipliers[working[j]] = qp.rows[working[j]].equality ? lambda[j] : std::max(0.0, lambda[j]);
        }
        out.optimal = true;
        return out;
      }
      continue;
    }
    // Move along p until a row or bound outside the working set blocks.
    double alpha = 1.0;
    std::size_t block_row = kNone;
    std::size_t block_var = kNone;
    const double pn = max_abs(p);
    for (std::size_t j = 0; j < qp.rows.size(); ++j) {
      if (in_working[j]) continue;
      const QpRow& row = qp.rows[j];
      const double ap = dot_product(row.a, p);
      if (ap >= -1e-15 * std::max(1.0, max_abs(row.a)) * pn) continue;
      // Slack over the rate at which it shrinks: slack 2 and ap = −4 give t = 0.5. Slack that
      // rounding made negative counts as 0, so a step never runs backwards.
      const double t = std::max(0.0, dot_product(row.a, z) - row.b) / -ap;
      if (t < alpha) {
        alpha = t;
        block_row = j;
        block_var = kNone;
      }
    }
    for (std::size_t i : free_vars) {
      double t = std::numeric_limits<double>::infinity();
      if (p[i] < 0 && std::isfinite(qp.lower[i])) t = std::max(0.0, z[i] - qp.lower[i]) / -p[i];
      if (p[i] > 0 && std::isfinite(qp.upper[i])) t = std::max(0.0, qp.upper[i] - z[i]) / p[i];
      if (t < alpha) {
        alpha = t;
        block_var = i;
        block_row = kNone;
      }
    }
    for (std::size_t i : free_vars) z[i] += alpha * p[i];
    if (block_var != kNone) {
      const std::size_t i = block_var;
      fixed[i] = p[i] < 0 ? Fixed::AtLower : Fixed::AtUpper;
      // Set to the bound itself, so that rounding in the step does not leave the variable slightly
      // off it.
      z[i] = fixed[i] == Fixed::AtLower ? qp.lower[i] : qp.upper[i];
    } else if (block_row != kNone) {
      working.push_back(block_row);
      in_working[block_row] = true;
    }
  }
  return out;
}

}  // namespace tabloom::engine::solver
