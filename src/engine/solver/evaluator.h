// What the Solver engines see of a model: per-variable bounds, integer
// flags, all-different groups and the constraint rows whose sides are read
// at every trial point (the bound analysis), and the evaluator through
// which every trial point of one solve is evaluated and counted. The
// engines only know the abstract evaluator, so tests and benchmarks drive
// them with plain functions; the workbook evaluator writes the trial into a
// private working copy of the document (TrialContext) and reads the cells.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/addr.h"
#include "core/value.h"
#include "engine/solver/model.h"
#include "engine/trial/trial_context.h"

namespace tabloom::engine::solver {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class RowSense : std::uint8_t { Le = 0, Ge = 1, Eq = 2 };

struct ConstraintRow {
  core::CellRef cell;
  double constant = 0.0;  // the right side when it is a number, else 0
  std::optional<core::CellRef> rhs_cell;
  RowSense sense = RowSense::Le;
  bool operator==(const ConstraintRow&) const = default;
};

struct BoundAnalysis {
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<bool> integer;
  std::vector<ConstraintRow> rows;
  std::vector<std::vector<std::size_t>> all_different;
};

BoundAnalysis analyse_bounds(const SolverModel& model);

// Empty 0, a number itself, a boolean 1 or 0, anything else NaN.
double value_as_solver_number(const core::Value& value);
// The value a trial writes into a variable cell: a number, -0 as 0, NaN or
// an infinity as #NUM!.
core::Value solver_trial_value(double x);

struct PointEvaluation {
  std::vector<double> residuals;  // lhs − rhs per row
  double objective = 0.0;
};

struct ScoredPoint {
  double score = 0.0;
  std::vector<double> violations;
};

// Counts and caps the trial evaluations of one solve; what the engines call.
class Evaluator {
 public:
  explicit Evaluator(std::vector<RowSense> senses, std::vector<double> constants, std::uint64_t limit)
      : senses_(std::move(senses)), constants_(std::move(constants)), limit_(limit) {}
  virtual ~Evaluator() = default;

  // None when the evaluation limit was reached or the host asked to stop;
  // otherwise the count grows by one and the point is evaluated.
  std::optional<PointEvaluation> evaluate_point(std::span<const double> x);
  bool exhausted() const { return evaluations_ >= limit_; }
  // True once a request to stop ended an evaluation.
  bool stopped() const { return stopped_; }

  std::uint64_t evaluations() const { return evaluations_; }
  std::uint64_t limit() const { return limit_; }
  void set_evaluations(std::uint64_t n) { evaluations_ = n; }
  void set_limit(std::uint64_t n) { limit_ = n; }
  // When set, variable k's proposed value stands in for the objective.
  void set_objective_override(std::optional<std::size_t> k) { override_ = k; }
  // Polled before each evaluation; true ends the solve as stopped.
  void set_stop_check(std::function<bool(std::uint64_t evaluations)> check) { stop_check_ = std::move(check); }

  std::span<const RowSense> senses() const { return senses_; }
  // When the objective is seen to be a sum of squares: the terms it squared
  // at the last point evaluated, in order (empty when it is not, or when
  // some term is no number).
  std::span<const double> last_terms() const { return terms_; }
  // max(1, the largest |constant| among rows whose right side is a number).
  double constant_scale() const;

 protected:
  virtual PointEvaluation compute(std::span<const double> x) = 0;

  std::vector<double> terms_;  // written by compute when known

 private:
  std::vector<RowSense> senses_;
  std::vector<double> constants_;  // NaN for a row whose right side is a cell
  std::uint64_t evaluations_ = 0;
  std::uint64_t limit_ = 0;
  std::optional<std::size_t> override_;
  std::function<bool(std::uint64_t)> stop_check_;
  bool stopped_ = false;
};

// An evaluator over a plain function, for tests and benchmarks.
class FunctionEvaluator final : public Evaluator {
 public:
  using Fn = std::function<PointEvaluation(std::span<const double>)>;
  using TermsFn = std::function<std::vector<double>(std::span<const double>)>;
  FunctionEvaluator(std::vector<RowSense> senses, std::vector<double> constants, std::uint64_t limit, Fn fn)
      : Evaluator(std::move(senses), std::move(constants), limit), fn_(std::move(fn)) {}
  // The terms whose squares the function's objective sums.
  void set_terms(TermsFn terms) { terms_fn_ = std::move(terms); }

 protected:
  PointEvaluation compute(std::span<const double> x) override {
    if (terms_fn_) terms_ = terms_fn_(x);
    return fn_(x);
  }

 private:
  Fn fn_;
  TermsFn terms_fn_;
};

// The evaluator of a workbook model: each trial writes the variable cells
// into the context's working copy and reads the objective cell and, per
// row, its left cell and right cell.
class SolverEvaluator final : public Evaluator {
 public:
  SolverEvaluator(const Document& document, const SolverModel& model, const BoundAnalysis& bounds);

  TrialContext& context() { return context_; }

 protected:
  PointEvaluation compute(std::span<const double> x) override;

 private:
  TrialContext context_;
  TrialCell objective_;
  // The expression whose elements the objective formula squares and sums.
  std::shared_ptr<const formula::Expr> squared_;
  std::vector<ConstraintRow> rows_;
  std::vector<TrialCell> reads_;
  std::vector<core::Value> values_;
  std::vector<core::Value> read_buffer_;
};

ScoredPoint score_point(const PointEvaluation& point, std::span<const RowSense> senses, const SolverGoal& goal);
double max_violation(std::span<const double> violations, std::span<const RowSense> senses);
void clamp_to_bounds(std::vector<double>& x, std::span<const double> lower, std::span<const double> upper);
bool all_different_satisfied(std::span<const double> x, std::span<const std::vector<std::size_t>> groups);

}  // namespace tabloom::engine::solver
