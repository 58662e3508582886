// The bound analysis and the trial-point evaluation of the Solver.
#include "engine/solver/evaluator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/document.h"
#include "formula/ast.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::solver {

namespace {

// Minimum and maximum that ignore a NaN operand.
double min_ignoring_nan(double a, double b) { return std::isnan(b) ? a : std::isnan(a) ? b : std::min(a, b); }
double max_ignoring_nan(double a, double b) { return std::isnan(b) ? a : std::isnan(a) ? b : std::max(a, b); }

}  // namespace

// Sorts constraints into two kinds. A variable compared with a constant tightens that variable's
// bounds and costs no row; any other comparison becomes a row whose sides are read at each trial
// point. Repeated bounds intersect: x <= 5 and x <= 3 leave an upper bound of 3.
BoundAnalysis analyse_bounds(const SolverModel& model) {
  const std::size_t n = model.variables.size();
  BoundAnalysis b;
  b.lower.assign(n, -kInf);
  b.upper.assign(n, kInf);
  b.integer.assign(n, false);
  std::vector<bool> has_lower(n, false);
  // None means the cell is not a variable. The index found here is the position used in lower,
  // upper, integer and the all-different groups.
  auto index_of = [&](const core::CellRef& cell) -> std::optional<std::size_t> {
    auto it = std::find(model.variables.begin(), model.variables.end(), cell);
    if (it == model.variables.end()) return std::nullopt;
    return static_cast<std::size_t>(it - model.variables.begin());
  };
  for (const SolverConstraint& c : model.constraints) {
    std::vector<std::size_t> group;
    for (std::size_t k = 0; k < c.lhs.size(); ++k) {
      const std::optional<std::size_t> i = index_of(c.lhs[k]);
      switch (c.relation) {
        case SolverRelation::Le:
        case SolverRelation::Eq:
        case SolverRelation::Ge: {
          const RowSense sense = c.relation == SolverRelation::Le   ? RowSense::Le
                                 : c.relation == SolverRelation::Ge ? RowSense::Ge
                                                                    : RowSense::Eq;
          const bool cells = c.rhs.kind == ConstraintRhs::Kind::Cells && !c.rhs.cells.empty();
          const double v = c.rhs.kind == ConstraintRhs::Kind::Number ? c.rhs.number : 0.0;
          // An equality passes both tests below and so fixes the variable with lower equal to
          // upper. A NaN constant leaves the bounds unchanged.
          if (i && !cells) {
            if (sense != RowSense::Ge) b.upper[*i] = min_ignoring_nan(b.upper[*i], v);
            if (sense != RowSense::Le) {
              b.lower[*i] = max_ignoring_nan(b.lower[*i], v);
              has_lower[*i] = true;
            }
          } else {
            ConstraintRow row{c.lhs[k], v, std::nullopt, sense};
            // Left and right cells pair up by position. Once the right side runs out, its first
            // cell is used, so three cells compared with the single cell B1 are all compared with
            // B1.
            if (cells) row.rhs_cell = k < c.rhs.cells.size() ? c.rhs.cells[k] : c.rhs.cells.front();
            b.rows.push_back(row);
          }
          break;
        }
        case SolverRelation::Int:
        case SolverRelation::Bin:
        case SolverRelation::Dif:
          // Integer, binary and all-different demands on a cell that isn't a variable are dropped
          // without a row.
          if (!i) break;
          // Set for all three relations. For all-different this is also what makes solve_model
          // choose branch and bound.
          b.integer[*i] = true;
          if (c.relation == SolverRelation::Bin) {
            b.lower[*i] = max_ignoring_nan(b.lower[*i], 0.0);
            b.upper[*i] = min_ignoring_nan(b.upper[*i], 1.0);
            has_lower[*i] = true;
          }
          if (c.relation == SolverRelation::Dif) group.push_back(*i);
          break;
      }
    }
    // A group needs two members before it can restrict anything.
    if (c.relation == SolverRelation::Dif && group.size() >= 2) b.all_different.push_back(std::move(group));
  }
  if (model.non_negative) {
    for (std::size_t i = 0; i < n; ++i) {
      // An explicit lower bound wins even when negative: x >= -5 stays at -5. A variable with only
      // x <= -1 gets a lower bound of 0, and solve_model then reports the crossed pair as
      // infeasible.
      if (!has_lower[i]) b.lower[i] = max_ignoring_nan(b.lower[i], 0.0);
    }
  }
  return b;
}

double value_as_solver_number(const core::Value& value) {
  if (value.is_empty()) return 0.0;
  if (value.is_number()) return value.number_value();
  if (value.is_bool()) return value.bool_value() ? 1.0 : 0.0;
  // NaN carries on through the residual, and max_violation turns it into an infinite violation, so
  // text or an error in a constraint cell can't pass as satisfied.
  return kNaN;
}

core::Value solver_trial_value(double x) { return core::Value::number(x); }

// The order matters. A refused call neither counts nor clears the terms of the last point, while
// an accepted one counts before compute runs. The stop check receives the number of evaluations
// already made.
std::optional<PointEvaluation> Evaluator::evaluate_point(std::span<const double> x) {
  if (evaluations_ >= limit_) return std::nullopt;
  if (stop_check_ && stop_check_(evaluations_)) {
    stopped_ = true;
    limit_ = evaluations_;  // every later call is refused too
    return std::nullopt;
  }
  ++evaluations_;
  // Cleared first because compute fills the terms only when it knows them; otherwise those of an
  // earlier point would be taken for this one's.
  terms_.clear();
  PointEvaluation p = compute(x);
  // The model is still computed in full, since the residuals are needed; only the objective is
  // replaced. An index past the end of x gives NaN.
  if (override_) p.objective = *override_ < x.size() ? x[*override_] : kNaN;
  return p;
}

double Evaluator::constant_scale() const {
  double scale = 1.0;
  for (double c : constants_) {
    if (std::isfinite(c)) scale = std::max(scale, std::fabs(c));
  }
  return scale;
}

namespace {

std::vector<RowSense> senses_of(const std::vector<ConstraintRow>& rows) {
  std::vector<RowSense> s;
  for (const ConstraintRow& r : rows) s.push_back(r.sense);
  return s;
}

std::vector<double> constants_of(const std::vector<ConstraintRow>& rows) {
  std::vector<double> c;
  // A row with a right-hand cell contributes 0, which can't lift constant_scale above its floor of
  // 1.
  for (const ConstraintRow& r : rows) c.push_back(r.rhs_cell ? 0.0 : r.constant);
  return c;
}

// Ignores case for ASCII letters only. The sizes are compared first, which keeps std::equal from
// reading past the end of b.
bool names_function(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return (p >= 'a' && p <= 'z' ? p - 32 : p) == (q >= 'a' && q <= 'z' ? q - 32 : q);
         });
}

const formula::Expr* skip_objective_parentheses(const formula::Expr* e) {
  while (const auto* paren = e->get_if<formula::ParenNode>()) e = paren->inner.get();
  return e;
}

// The expression whose elements the formula squares and sums, when it reads
// SUMSQ(x), SUMPRODUCT(x^2) or SUMXMY2(x, y) (whose terms are x - y); null
// otherwise.
std::shared_ptr<const formula::Expr> squared_terms(const formula::Expr& formula) {
  const auto* call = skip_objective_parentheses(&formula)->get_if<formula::FunctionNode>();
  if (call != nullptr && call->args.size() == 2 && names_function(call->name, "SUMXMY2")) {
    // Builds the difference x - y as a new expression, so evaluating it yields the values that
    // SUMXMY2 squares.
    return std::make_shared<const formula::Expr>(
        formula::Expr::binary(formula::BinaryOp::Sub, call->args[0], call->args[1]));
  }
  // The remaining forms are recognised with one argument only; SUMSQ(A1:A3, B1:B3) gives null.
  if (call == nullptr || call->args.size() != 1) return nullptr;
  const formula::Expr* arg = &call->args.front();
  if (names_function(call->name, "SUMSQ")) return std::make_shared<const formula::Expr>(*arg);
  if (!names_function(call->name, "SUMPRODUCT")) return nullptr;
  const auto* power = skip_objective_parentheses(arg)->get_if<formula::BinaryNode>();
  if (power == nullptr || power->op != formula::BinaryOp::Pow) return nullptr;
  const auto* two = skip_objective_parentheses(power->right.get())->get_if<formula::NumberNode>();
  // The exponent must be the literal 2. A cell that happens to hold 2 doesn't qualify, because its
  // value could change between trials.
  if (two == nullptr || two->value != 2.0) return nullptr;
  return std::make_shared<const formula::Expr>(*power->left);
}

// Null at any step just means that no terms are offered; the objective cell is still read as
// usual.
std::shared_ptr<const formula::Expr> objective_terms(const Document& document, const SolverModel& model) {
  const model::Sheet* sheet = document.workbook ? document.workbook->sheet(model.sheet) : nullptr;
  if (sheet == nullptr) return nullptr;
  const std::optional<model::CellView> cell = sheet->cell(model.objective.row, model.objective.col);
  if (!cell || !cell->has_formula()) return nullptr;
  const model::ExprRef tree = cell->formula()->expr_view();
  return tree ? squared_terms(*tree) : nullptr;
}

// The numbers of a term value (empty cells skipped); none when some element
// is not a number, or when there are more than a million.
std::vector<double> term_numbers(const core::Value& v) {
  std::vector<double> out;
  auto add = [&](const core::Value& e) {
    if (e.is_empty()) return true;
    if (!e.is_number() || !std::isfinite(e.number_value())) return false;
    out.push_back(e.number_value());
    return true;
  };
  if (!v.is_array()) {
    // A lone value that isn't a finite number gives an empty list, the same answer as for a bad
    // array element.
    if (!add(v)) out.clear();
    return out;
  }
  // A whole column reads as its stored cells and empty ones beyond them.
  const core::Array& a = v.array_value();
  // Only stored elements are visited, so a fill that isn't empty would stand for values this loop
  // never sees.
  if (a.is_lazy() && !a.fill().is_empty()) return {};
  if (a.stored().size() > (std::size_t{1} << 20)) return {};
  for (const core::Value& e : a.stored()) {
    if (!add(e)) return {};
  }
  return out;
}

// Keeps the order of model.variables, so x[i] in compute is written to the cell of variable i.
std::vector<TrialCell> variable_cells(const SolverModel& model) {
  std::vector<TrialCell> cells;
  for (const core::CellRef& c : model.variables) cells.push_back({model.sheet, c.row, c.col});
  return cells;
}

}  // namespace

SolverEvaluator::SolverEvaluator(const Document& document, const SolverModel& model, const BoundAnalysis& bounds)
    : Evaluator(senses_of(bounds.rows), constants_of(bounds.rows), model.max_evaluations),
      context_(document, variable_cells(model)),
      objective_{model.sheet, model.objective.row, model.objective.col},
      rows_(bounds.rows) {
  // Terms are sought only when minimising without constraint rows. Bounds on variables don't rule
  // them out, as they never become rows.
  if (bounds.rows.empty() && model.goal.kind == GoalKind::Min) squared_ = objective_terms(document, model);
  // This order is a contract with compute: the objective, then for each row its left cell and, if
  // there is one, its right cell. With two rows of which only the first has a right cell, the
  // reads are objective, left 1, right 1, left 2.
  reads_.push_back({model.sheet, model.objective.row, model.objective.col});
  for (const ConstraintRow& r : rows_) {
    reads_.push_back({model.sheet, r.cell.row, r.cell.col});
    if (r.rhs_cell) reads_.push_back({model.sheet, r.rhs_cell->row, r.rhs_cell->col});
  }
}

// Extra entries of x beyond the context's inputs are ignored. The value and read buffers are
// members, so they are reused from one trial to the next.
PointEvaluation SolverEvaluator::compute(std::span<const double> x) {
  const std::size_t n = std::min(x.size(), context_.inputs().size());
  values_.resize(context_.inputs().size());
  for (std::size_t i = 0; i < values_.size(); ++i) {
    values_[i] = i < n ? solver_trial_value(x[i]) : core::Value::number(0.0);
  }
  // Inputs without a trial value keep what the cell holds.
  std::span<const core::Value> written(values_.data(), n);
  context_.evaluate_into(written, reads_, read_buffer_);
  auto read = [&](std::size_t k) { return k < read_buffer_.size() ? value_as_solver_number(read_buffer_[k]) : kNaN; };
  PointEvaluation p;
  std::size_t k = 0;
  p.objective = read(k++);
  p.residuals.reserve(rows_.size());
  for (const ConstraintRow& r : rows_) {
    const double lhs = read(k++);
    // k advances only when the row has a right cell, just as the constructor queued the reads.
    // Breaking that match would shift the sides of all later rows.
    const double rhs = r.rhs_cell ? read(k++) : r.constant;
    p.residuals.push_back(lhs - rhs);
  }
  // Has to follow evaluate_into, which writes the trial values the expression depends on.
  if (squared_) terms_ = term_numbers(context_.evaluate_expression(objective_, *squared_));
  return p;
}

// Puts goals and rows on one footing: a lower score is better, and a positive violation means a
// broken inequality. With a target of 10, an objective of 7 scores 9. Equality rows keep their
// sign here, and max_violation takes the magnitude.
ScoredPoint score_point(const PointEvaluation& point, std::span<const RowSense> senses, const SolverGoal& goal) {
  ScoredPoint s;
  switch (goal.kind) {
    case GoalKind::Max: s.score = -point.objective; break;
    case GoalKind::Min: s.score = point.objective; break;
    case GoalKind::Value: {
      const double d = point.objective - goal.target;
      s.score = d * d;
      break;
    }
  }
  s.violations.reserve(point.residuals.size());
  for (std::size_t i = 0; i < point.residuals.size(); ++i) {
    const bool ge = i < senses.size() && senses[i] == RowSense::Ge;
    // For 3 >= 5 the residual is -2 and the violation 2; for 7 >= 5 it is -2, which is satisfied.
    s.violations.push_back(ge ? -point.residuals[i] : point.residuals[i]);
  }
  return s;
}

// Slack never offsets a breach, as the maximum starts at 0: violations of -4 and 1 on two Le rows
// give 1, while -4 on an Eq row gives 4. NaN needs its own test because std::max(v, NaN) returns v
// and would hide it.
double max_violation(std::span<const double> violations, std::span<const RowSense> senses) {
  double v = 0.0;
  for (std::size_t i = 0; i < violations.size(); ++i) {
    const bool eq = i < senses.size() && senses[i] == RowSense::Eq;
    const double term = eq ? std::fabs(violations[i]) : violations[i];
    // A NaN violation is the worst there is.
    if (std::isnan(term)) return kInf;
    v = std::max(v, term);
  }
  return v;
}

// The upper bound is applied last and wins if the two cross. A NaN entry fails both comparisons
// and stays NaN.
void clamp_to_bounds(std::vector<double>& x, std::span<const double> lower, std::span<const double> upper) {
  const std::size_t n = std::min({x.size(), lower.size(), upper.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] < lower[i]) x[i] = lower[i];
    if (x[i] > upper[i]) x[i] = upper[i];
  }
}

bool all_different_satisfied(std::span<const double> x, std::span<const std::vector<std::size_t>> groups) {
  for (const std::vector<std::size_t>& g : groups) {
    for (std::size_t a = 0; a < g.size(); ++a) {
      for (std::size_t b = a + 1; b < g.size(); ++b) {
        // Values are compared exactly, so 2 and 2.0000001 count as different. Pairs with an index
        // outside x are skipped.
        if (g[a] < x.size() && g[b] < x.size() && x[g[a]] == x[g[b]]) return false;
      }
    }
  }
  return true;
}

}  // namespace tabloom::engine::solver
