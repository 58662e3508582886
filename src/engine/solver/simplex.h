// The Solver's engines share one outcome type; the Simplex LP engine is a
// dense two-phase tableau simplex over a linear model (costs to minimise,
// linear rows, per-variable bounds) that never touches a workbook. All
// pivots of one solve draw on one work budget of tableau cell updates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/solver/evaluator.h"

namespace tabloom::engine::solver {

// Stop reasons carried in the Solved outcome. GRG Nonlinear gives
// kStopNoImprovement to a point it could not improve on although the
// optimality conditions do not hold there.
inline constexpr std::uint8_t kStopConverged = 0;
inline constexpr std::uint8_t kStopNoImprovement = 1;
inline constexpr std::uint8_t kStopEvaluationLimit = 2;

struct SolveOutcome {
  enum class Kind : std::uint8_t { Solved, Infeasible, Unbounded, Exhausted };
  Kind kind = Kind::Infeasible;
  std::vector<double> x;
  double score = 0.0;
  bool complete = false;
  std::optional<std::uint8_t> stop_reason;

  static SolveOutcome solved(std::vector<double> x, double score, bool complete,
                             std::optional<std::uint8_t> reason = std::nullopt) {
    return SolveOutcome{Kind::Solved, std::move(x), score, complete, reason};
  }
  static SolveOutcome infeasible() { return SolveOutcome{Kind::Infeasible, {}, 0.0, false, std::nullopt}; }
  static SolveOutcome unbounded() { return SolveOutcome{Kind::Unbounded, {}, 0.0, false, std::nullopt}; }
  static SolveOutcome exhausted() { return SolveOutcome{Kind::Exhausted, {}, 0.0, false, std::nullopt}; }
};

struct LinearRow {
  std::vector<double> coefficients;
  RowSense sense = RowSense::Le;
  double rhs = 0.0;
};

struct LpTableau {
  std::vector<std::pair<std::size_t, double>> column_map;  // (variable, sign) per structural column
  std::vector<std::size_t> basis;
  std::vector<std::vector<double>> rows;
  std::vector<double> reduced_costs;
  std::vector<double> costs;
  std::vector<double> row_signs;
  std::vector<std::size_t> row_columns;
  // The entry of each row in its row column: −1 for a surplus column (a >=
  // row), else +1; it turns the column's figures into those of the row.
  std::vector<double> row_column_signs;
  std::vector<bool> eligible;
  std::vector<std::optional<std::size_t>> upper_bound_rows;
  std::size_t column_count = 0;  // T: the index of the right-hand side
};

enum class IterateStatus : std::uint8_t { Optimal, Unbounded, BudgetExhausted };

// The work budget of one solve: max(2e9, (m + 2n + 1) × (2m + 4n + 1)).
std::uint64_t simplex_work_budget(std::size_t rows, std::size_t variables);

struct SimplexResult {
  SolveOutcome outcome;
  std::optional<LpTableau> tableau;  // when Solved
};

SimplexResult simplex_solve(std::span<const double> costs, std::span<const LinearRow> rows,
                            std::span<const double> lower, std::span<const double> upper, std::uint64_t& budget);
SolveOutcome simplex_relaxation(std::span<const double> costs, std::span<const LinearRow> rows,
                                std::span<const double> lower, std::span<const double> upper, std::uint64_t& budget);
IterateStatus simplex_iterate(std::vector<std::vector<double>>& rows, std::vector<std::size_t>& basis,
                              std::vector<double>& objective, const std::vector<bool>& eligible,
                              std::uint64_t& budget);
void simplex_pivot(std::vector<std::vector<double>>& rows, std::vector<double>& objective, std::size_t r,
                   std::size_t k);

}  // namespace tabloom::engine::solver
