// Between the data.solver handler and the engines: the choice of engine,
// the linearity probe Simplex LP needs, the linear program and its work
// budget, the relaxations branch and bound receives, and the status words
// and messages of the outcomes.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/solver/simplex.h"

namespace tabloom::engine::solver {

struct AffineRow {
  std::vector<double> coefficients;
  double constant = 0.0;
};

struct LinearModel {
  std::vector<double> objective;
  double constant = 0.0;
  std::vector<AffineRow> rows;
};

enum class ProbeFailure : std::uint8_t { BudgetExhausted, NotFinite, NotLinear };

std::variant<LinearModel, ProbeFailure> check_model_linear(Evaluator& evaluator, std::span<const double> start);

struct SolveResult {
  SolveOutcome outcome;
  bool not_linear = false;
};

struct SolveInputs {
  SolverGoal goal;
  std::span<const double> start;
  std::span<const double> lower;
  std::span<const double> upper;
  const std::vector<bool>& integer;
  std::span<const std::vector<std::size_t>> all_different;
};

inline constexpr std::uint64_t kSimplexNodeLimit = 10000;
inline constexpr std::uint64_t kGrgNodeLimit = 200;

SolveResult solve_model(Evaluator& evaluator, const SolverModel& model, const SolveInputs& inputs);

// The linear program of a probed model for a goal: costs, rows (with the
// target row of a "value of" goal last).
std::pair<std::vector<double>, std::vector<LinearRow>> linear_program(const LinearModel& linear,
                                                                      std::span<const RowSense> senses,
                                                                      const SolverGoal& goal);

// The objective at x, allowed one evaluation past the limit.
std::optional<double> evaluate_final_objective(Evaluator& evaluator, std::span<const double> x);

struct OutcomeStatus {
  std::string_view status;
  std::string_view message;
};
OutcomeStatus outcome_status(const SolveResult& result, SolverMethod method);

}  // namespace tabloom::engine::solver
