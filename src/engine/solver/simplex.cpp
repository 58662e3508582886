// The two-phase tableau simplex of the Solver's Simplex LP method.
#include "engine/solver/simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabloom::engine::solver {

namespace {

// Minimises a linear cost under row constraints and variable bounds with a dense two-phase
// tableau. simplex_solve rewrites the variables as nonnegative columns, makes the right sides
// nonnegative and adds slack and artificial columns. Phase one drives the artificials to zero, and
// phase two optimises the real costs from the basis that leaves. Both phases run simplex_iterate,
// which chooses a column and a row for simplex_pivot and charges one budget shared through a
// reference. On success the final tableau is returned beside the solution, with the maps and signs
// that relate it to the model.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

// Lets bounds and coefficient lists be shorter than the variable count; missing entries read as
// the fallback.
double at(std::span<const double> v, std::size_t i, double fallback) { return i < v.size() ? v[i] : fallback; }

}  // namespace

std::uint64_t simplex_work_budget(std::size_t rows, std::size_t variables) {
  const std::uint64_t m = rows;
  const std::uint64_t n = variables;
  // The product is at least the cost of one iteration: bounds add at most n rows, and the width
  // stays within 2m + 4n + 1. For 1000 rows and 1000 variables it is 3001 * 6001, about 18
  // million, so the floor of two billion applies.
  return std::max<std::uint64_t>(2'000'000'000ULL, saturating_mul(m + 2 * n + 1, 2 * m + 4 * n + 1));
}

// Scales row r so that its entry in column k is 1, then clears column k from the other rows and
// the objective. With k = 0, the row [2, 4, 8] becomes [1, 2, 4] and a row [3, 1, 5] becomes [0,
// -5, -7]. The caller must update basis[r] itself.
void simplex_pivot(std::vector<std::vector<double>>& rows, std::vector<double>& objective, std::size_t r,
                   std::size_t k) {
  const double p = rows[r][k];
  if (p == 0.0) return;
  std::vector<double>& pivot = rows[r];
  for (double& v : pivot) v /= p;
  auto eliminate = [&](std::vector<double>& row) {
    // Copied first, since the loop overwrites row[k] while the factor is still needed.
    const double f = row[k];
    if (f == 0.0) return;  // NaN is not 0, so it is eliminated too
    for (std::size_t j = 0; j < row.size(); ++j) row[j] -= f * pivot[j];
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i != r) eliminate(rows[i]);
  }
  eliminate(objective);
}

IterateStatus simplex_iterate(std::vector<std::vector<double>>& rows, std::vector<std::size_t>& basis,
                              std::vector<double>& objective, const std::vector<bool>& eligible,
                              std::uint64_t& budget) {
  const std::size_t w = objective.size();
  // One iteration is charged as the whole tableau, objective row included, since a pivot may touch
  // every entry.
  const std::uint64_t cost = std::max<std::uint64_t>(1, saturating_mul(rows.size() + 1, std::max<std::size_t>(w, 1)));
  std::size_t degenerate = 0;
  for (;;) {
    if (budget < cost) return IterateStatus::BudgetExhausted;
    budget -= cost;
    std::optional<std::size_t> enter;
    // The last column is the right side and never enters.
    for (std::size_t j = 0; j + 1 < w; ++j) {
      if (j >= eligible.size() || !eligible[j] || !(objective[j] < -1e-9)) continue;
      // Normally the most negative reduced cost enters. After more than 50 degenerate pivots in a
      // row the lowest eligible index is taken instead (Bland's rule), which guards against
      // cycling.
      if (degenerate > 50) {
        enter = j;
        break;
      }
      if (!enter || objective[j] < objective[*enter]) enter = j;
    }
    if (!enter) return IterateStatus::Optimal;
    const std::size_t k = *enter;
    std::optional<std::size_t> leave;
    double best = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double e = rows[i][k];
      if (!(e > 1e-9)) continue;
      const double ratio = rows[i][w - 1] / e;
      // The smallest ratio leaves, so no basic value turns negative: right sides 8 and 3 over
      // entries 2 and 1 give 4 and 3, and the second row leaves. Near ties go to the lower basis
      // index, which Bland's rule also needs.
      if (!leave || ratio < best - 1e-12 || (std::fabs(ratio - best) <= 1e-12 && basis[i] < basis[*leave])) {
        leave = i;
        best = ratio;
      }
    }
    // No row limits the entering column, so it can grow without end while the cost falls.
    if (!leave) return IterateStatus::Unbounded;
    // A step of about zero leaves the objective unchanged and counts as degenerate; a real step
    // resets the count.
    degenerate = best <= 1e-9 ? degenerate + 1 : 0;
    simplex_pivot(rows, objective, *leave, k);
    basis[*leave] = k;
  }
}

SimplexResult simplex_solve(std::span<const double> costs, std::span<const LinearRow> model_rows,
                            std::span<const double> lower, std::span<const double> upper, std::uint64_t& budget) {
  const std::size_t n = costs.size();
  for (std::size_t i = 0; i < std::min(lower.size(), upper.size()); ++i) {
    // Crossed bounds end here, so hi - lo below cannot be negative.
    if (lower[i] > upper[i]) return {SolveOutcome::infeasible(), std::nullopt};
  }
  // 1. Shifts and structural columns.
  std::vector<double> shift(n, 0.0);
  std::vector<std::pair<std::size_t, double>> column_map;
  struct BoundRow {
    std::size_t column;
    double rhs;
  };
  std::vector<BoundRow> bound_rows;
  std::vector<std::optional<std::size_t>> upper_rows(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double lo = at(lower, i, -std::numeric_limits<double>::infinity());
    const double hi = at(upper, i, std::numeric_limits<double>::infinity());
    if (std::isfinite(lo)) {
      // With a finite lower bound, x = lo + y. Bounds 2 and 5 give a shift of 2 and an extra row y
      // <= 3.
      shift[i] = lo;
      column_map.push_back({i, 1.0});
      if (std::isfinite(hi)) {
        // Bound rows follow all model rows, so this is the row's index in the final tableau.
        upper_rows[i] = model_rows.size() + bound_rows.size();
        bound_rows.push_back({column_map.size() - 1, hi - lo});
      }
    } else if (std::isfinite(hi)) {
      // With only an upper bound the variable is mirrored, x = hi - y, which needs no extra row.
      shift[i] = hi;
      column_map.push_back({i, -1.0});
    } else {
      // A free variable is the difference of two nonnegative columns.
      column_map.push_back({i, 1.0});
      column_map.push_back({i, -1.0});
    }
  }
  const std::size_t N = column_map.size();
  // 2. Dense rows over the structural columns.
  struct DenseRow {
    std::vector<double> a;
    RowSense sense;
    double rhs;
  };
  std::vector<DenseRow> dense;
  for (const LinearRow& row : model_rows) {
    DenseRow d{std::vector<double>(N, 0.0), row.sense, row.rhs};
    for (std::size_t q = 0; q < N; ++q) {
      const auto [var, sign] = column_map[q];
      d.a[q] = at(row.coefficients, var, 0.0) * sign;
    }
    // Moves the constant part of the shift to the right side: 3x <= 12 with a lower bound of 2
    // becomes 3y <= 6.
    for (std::size_t i = 0; i < n; ++i) d.rhs -= at(row.coefficients, i, 0.0) * shift[i];
    dense.push_back(std::move(d));
  }
  for (const BoundRow& b : bound_rows) {
    DenseRow d{std::vector<double>(N, 0.0), RowSense::Le, b.rhs};
    d.a[b.column] = 1.0;
    dense.push_back(std::move(d));
  }
  const std::size_t R = dense.size();
  // 3, 4. Row signs and normalised rows.
  std::vector<double> row_signs(R, 1.0);
  double scale = 1.0;
  for (std::size_t r = 0; r < R; ++r) {
    DenseRow& d = dense[r];
    // The starting basis takes its values from the right sides, so they must not be negative. -x
    // <= -4 becomes x >= 4, and the flip is kept in row_signs.
    if (d.rhs < 0) {
      row_signs[r] = -1.0;
      for (double& v : d.a) v = -v;
      d.rhs = -d.rhs;
      if (d.sense == RowSense::Le) {
        d.sense = RowSense::Ge;
      } else if (d.sense == RowSense::Ge) {
        d.sense = RowSense::Le;
      }
    }
    scale = std::max(scale, std::fabs(d.rhs));
  }
  // 5. Column layout.
  std::size_t S = 0;
  std::size_t A = 0;
  for (const DenseRow& d : dense) {
    if (d.sense != RowSense::Eq) ++S;
    if (d.sense != RowSense::Le) ++A;
  }
  // Columns run structural, slack, artificial, with the right side at T. is_artificial and the
  // eligible mask depend on this order.
  const std::size_t T = N + S + A;
  // 6. Tableau, basis and row columns.
  std::vector<std::vector<double>> rows(R, std::vector<double>(T + 1, 0.0));
  std::vector<std::size_t> basis(R, 0);
  std::vector<std::size_t> row_columns(R, 0);
  std::vector<double> row_column_signs(R, 1.0);
  std::size_t next_slack = N;
  std::size_t next_art = N + S;
  for (std::size_t r = 0; r < R; ++r) {
    std::copy(dense[r].a.begin(), dense[r].a.end(), rows[r].begin());
    switch (dense[r].sense) {
      case RowSense::Le:
        rows[r][next_slack] = 1.0;
        basis[r] = row_columns[r] = next_slack++;
        break;
      case RowSense::Ge:
        // A surplus column would start negative, so an artificial column serves as the starting
        // basis instead.
        rows[r][next_slack] = -1.0;
        row_column_signs[r] = -1.0;
        row_columns[r] = next_slack++;
        rows[r][next_art] = 1.0;
        basis[r] = next_art++;
        break;
      case RowSense::Eq:
        rows[r][next_art] = 1.0;
        basis[r] = row_columns[r] = next_art++;
        break;
    }
    rows[r][T] = dense[r].rhs;
  }
  auto is_artificial = [&](std::size_t col) { return col >= N + S && col < T; };
  // Phase one.
  if (A > 0) {
    std::vector<double> phase1(T + 1, 0.0);
    for (std::size_t j = N + S; j < T; ++j) phase1[j] = 1.0;
    // Subtracting the rows with a basic artificial gives the basic columns a reduced cost of zero;
    // phase1[T] then holds the negated sum of the artificials.
    for (std::size_t r = 0; r < R; ++r) {
      if (!is_artificial(basis[r])) continue;
      for (std::size_t j = 0; j <= T; ++j) phase1[j] -= rows[r][j];
    }
    const std::vector<bool> all(T, true);
    // Unbounded needs no branch, because a sum of nonnegative artificials cannot fall below zero.
    if (simplex_iterate(rows, basis, phase1, all, budget) == IterateStatus::BudgetExhausted) {
      return {SolveOutcome::exhausted(), std::nullopt};
    }
    // The tolerance grows with the largest right side, so rounding in large models is not taken
    // for infeasibility.
    if (-phase1[T] > 1e-7 * scale) return {SolveOutcome::infeasible(), std::nullopt};
    for (std::size_t r = 0; r < R; ++r) {
      if (!is_artificial(basis[r])) continue;
      for (std::size_t j = 0; j < N + S; ++j) {
        // Swaps an artificial left in the basis at about zero for a real column. If the row has no
        // usable entry it is redundant, and the artificial stays.
        if (std::fabs(rows[r][j]) > 1e-9) {
          simplex_pivot(rows, phase1, r, j);
          basis[r] = j;
          break;
        }
      }
    }
  }
  // Phase two.
  std::vector<double> cost_row(T + 1, 0.0);
  for (std::size_t q = 0; q < N; ++q) cost_row[q] = at(costs, column_map[q].first, 0.0) * column_map[q].second;
  std::vector<double> objective = cost_row;
  for (std::size_t r = 0; r < R; ++r) {
    // Removes the cost of the basic columns, as phase two must also start with their reduced costs
    // at zero; cost_row keeps the unreduced costs.
    const double cb = objective.size() > basis[r] ? cost_row[basis[r]] : 0.0;
    if (cb == 0.0) continue;
    for (std::size_t j = 0; j <= T; ++j) objective[j] -= cb * rows[r][j];
  }
  std::vector<bool> eligible(T, false);
  // Artificials stay in the tableau but may not enter again, which would break the constraints.
  for (std::size_t j = 0; j < N + S; ++j) eligible[j] = true;
  switch (simplex_iterate(rows, basis, objective, eligible, budget)) {
    case IterateStatus::Unbounded: return {SolveOutcome::unbounded(), std::nullopt};
    case IterateStatus::BudgetExhausted: return {SolveOutcome::exhausted(), std::nullopt};
    case IterateStatus::Optimal: break;
  }
  std::vector<double> column_value(T, 0.0);
  for (std::size_t r = 0; r < R; ++r) column_value[basis[r]] = rows[r][T];
  std::vector<double> x = shift;
  // Undoes the shifts and mirroring; both halves of a free variable add into the same x.
  for (std::size_t q = 0; q < N; ++q) x[column_map[q].first] += column_map[q].second * column_value[q];
  double score = 0.0;
  for (std::size_t i = 0; i < n; ++i) score += costs[i] * x[i];
  // The vectors are moved out here, so x and the score have to be computed first.
  LpTableau tableau{std::move(column_map), std::move(basis), std::move(rows), std::move(objective),
                    std::move(cost_row),   std::move(row_signs), std::move(row_columns), std::move(row_column_signs),
                    std::move(eligible),
                    std::move(upper_rows), T};
  return {SolveOutcome::solved(std::move(x), score, true), std::move(tableau)};
}

SolveOutcome simplex_relaxation(std::span<const double> costs, std::span<const LinearRow> rows,
                                std::span<const double> lower, std::span<const double> upper, std::uint64_t& budget) {
  return simplex_solve(costs, rows, lower, upper, budget).outcome;
}

}  // namespace tabloom::engine::solver
