// Solve dispatch and the linearity probe of the Solver.
#include "engine/solver/dispatch.h"

#include <cmath>
#include <limits>

#include "engine/solver/branch_bound.h"
#include "engine/solver/evolutionary.h"
#include "engine/solver/grg.h"

namespace tabloom::engine::solver {

namespace {

// A NaN prediction also counts as disagreement, because the comparison is then false. The
// tolerance grows with scale, the summed size of the terms: when terms near 1e9 cancel to a result
// near 0, rounding error is judged against 1e9 and not against the tiny result.
bool agrees(double actual, double predicted, double scale) {
  return std::isfinite(actual) && std::fabs(actual - predicted) <= 1e-6 * (1 + std::fabs(actual) + scale);
}

}  // namespace

// Fits an affine model from differences and then tests it at one further point. A full probe costs
// n + 2 evaluations from the evaluator's limit: the start, one step per variable and the check
// point.
std::variant<LinearModel, ProbeFailure> check_model_linear(Evaluator& evaluator, std::span<const double> start) {
  const std::size_t n = start.size();
  std::optional<PointEvaluation> base = evaluator.evaluate_point(start);
  if (!base) return ProbeFailure::BudgetExhausted;
  if (!std::isfinite(base->objective)) return ProbeFailure::NotFinite;
  for (double r : base->residuals) {
    if (!std::isfinite(r)) return ProbeFailure::NotFinite;
  }
  const std::size_t m = base->residuals.size();
  LinearModel lm;
  lm.objective.assign(n, 0.0);
  lm.rows.assign(m, AffineRow{std::vector<double>(n, 0.0), 0.0});
  std::vector<double> x(start.begin(), start.end());
  for (std::size_t j = 0; j < n; ++j) {
    // With a step of exactly 1 the difference from the base is the coefficient itself, so nothing
    // is divided. The entry is put back before the next pass, so only one variable is ever
    // displaced.
    x[j] = start[j] + 1.0;
    std::optional<PointEvaluation> p = evaluator.evaluate_point(x);
    if (!p) return ProbeFailure::BudgetExhausted;
    x[j] = start[j];
    lm.objective[j] = p->objective - base->objective;
    for (std::size_t i = 0; i < m; ++i) lm.rows[i].coefficients[j] = p->residuals[i] - base->residuals[i];
  }
  lm.constant = base->objective;
  // Carries the intercept back from the start to the origin. For 3x + 5 probed at x = 2 the base
  // is 11 and the coefficient 3, which leaves 11 - 3 * 2 = 5.
  for (std::size_t j = 0; j < n; ++j) lm.constant -= lm.objective[j] * start[j];
  for (std::size_t i = 0; i < m; ++i) {
    lm.rows[i].constant = base->residuals[i];
    for (std::size_t j = 0; j < n; ++j) lm.rows[i].constant -= lm.rows[i].coefficients[j] * start[j];
  }
  std::vector<double> check(n);
  for (std::size_t j = 0; j < n; ++j) {
    // Moves all variables at once by uneven amounts of both signs: 1.7, -0.8, 2.3, -0.6 for the
    // first four. This exposes products that single steps miss: x * y probed from (0, 0) gets two
    // zero coefficients, but at (1.7, -0.8) it yields -1.36 where the fit predicts 0.
    const double d = j % 2 == 1 ? -0.6 - 0.2 * static_cast<double>(j % 3) : 1.7 + 0.3 * static_cast<double>(j % 5);
    check[j] = start[j] + d;
  }
  std::optional<PointEvaluation> p = evaluator.evaluate_point(check);
  if (!p) return ProbeFailure::BudgetExhausted;
  auto predict = [&](const std::vector<double>& coefficients, double constant, double& scale) {
    double value = constant;
    scale = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      value += coefficients[j] * check[j];
      scale += std::fabs(coefficients[j] * check[j]);
    }
    return value;
  };
  double scale = 0.0;
  double predicted = predict(lm.objective, lm.constant, scale);
  if (!agrees(p->objective, predicted, scale)) return ProbeFailure::NotLinear;
  for (std::size_t i = 0; i < m; ++i) {
    predicted = predict(lm.rows[i].coefficients, lm.rows[i].constant, scale);
    if (!agrees(p->residuals[i], predicted, scale)) return ProbeFailure::NotLinear;
  }
  return lm;
}

// The costs are to be minimised, so a maximum is sought by negating them. The objective's constant
// is left out of the costs, since it doesn't change which point is best.
std::pair<std::vector<double>, std::vector<LinearRow>> linear_program(const LinearModel& linear,
                                                                      std::span<const RowSense> senses,
                                                                      const SolverGoal& goal) {
  std::vector<LinearRow> rows;
  for (std::size_t i = 0; i < linear.rows.size(); ++i) {
    // A probed row states c·x + k against 0, so k changes sides: x - 10 <= 0 becomes x <= 10. A
    // row without a sense is read as Le.
    rows.push_back(LinearRow{linear.rows[i].coefficients, i < senses.size() ? senses[i] : RowSense::Le,
                             -linear.rows[i].constant});
  }
  std::vector<double> costs(linear.objective.size(), 0.0);
  switch (goal.kind) {
    case GoalKind::Max:
      for (std::size_t j = 0; j < costs.size(); ++j) costs[j] = -linear.objective[j];
      break;
    case GoalKind::Min: costs = linear.objective; break;
    case GoalKind::Value:
      // Reaching a target is a matter of feasibility: the costs stay zero and an equality row pins
      // the objective. For 3x + 5 and a target of 20 the row is 3x = 15.
      rows.push_back(LinearRow{linear.objective, RowSense::Eq, goal.target - linear.constant});
      break;
  }
  return {std::move(costs), std::move(rows)};
}

SolveResult solve_model(Evaluator& evaluator, const SolverModel& model, const SolveInputs& in) {
  bool has_integer = false;
  for (bool b : in.integer) has_integer = has_integer || b;
  for (std::size_t i = 0; i < std::min(in.lower.size(), in.upper.size()); ++i) {
    // Crossed bounds leave no point to try, so this returns before any evaluation is spent.
    if (in.lower[i] > in.upper[i]) return {SolveOutcome::infeasible(), false};
  }
  switch (model.method) {
    case SolverMethod::GrgNonlinear: {
      // Looking at the integer flags alone is enough for all-different groups too, because
      // analyse_bounds marks each member of a group as integer.
      if (!has_integer) return {grg_solve(evaluator, in.start, in.lower, in.upper, in.goal), false};
      const Relaxation relax = [&](std::span<const double> lo, std::span<const double> hi) {
        // Each node narrows the box, so the original start may lie outside it. A fresh copy is
        // clamped per node, and in.start stays as it was for the next one.
        std::vector<double> x0(in.start.begin(), in.start.end());
        clamp_to_bounds(x0, lo, hi);
        return grg_solve(evaluator, x0, lo, hi, in.goal);
      };
      return {branch_and_bound_solve(in.lower, in.upper, in.integer, in.all_different, kGrgNodeLimit,
                                     model.integer_optimality, relax),
              false};
    }
    case SolverMethod::Evolutionary:
      return {evolutionary_solve(evaluator, in.start, in.lower, in.upper, in.integer, in.all_different, in.goal,
                                 model.options),
              false};
    case SolverMethod::SimplexLp: break;
  }
  std::variant<LinearModel, ProbeFailure> probe = check_model_linear(evaluator, in.start);
  if (const ProbeFailure* failure = std::get_if<ProbeFailure>(&probe)) {
    if (*failure == ProbeFailure::BudgetExhausted) return {SolveOutcome::exhausted(), false};
    // NotFinite and NotLinear share this result. The infeasible outcome is only a filler;
    // outcome_status looks at the not_linear flag first.
    return {SolveOutcome::infeasible(), true};
  }
  auto [costs, rows] = linear_program(std::get<LinearModel>(probe), evaluator.senses(), in.goal);
  std::uint64_t budget = simplex_work_budget(rows.size(), costs.size());
  // Captured by reference below, so all nodes of the tree pass the same budget variable instead of
  // a fresh copy each.
  if (!has_integer) return {simplex_relaxation(costs, rows, in.lower, in.upper, budget), false};
  // Named captures: clang before 16 cannot capture structured bindings.
  const Relaxation relax = [&costs = costs, &rows = rows, &budget](std::span<const double> lo,
                                                                  std::span<const double> hi) {
    return simplex_relaxation(costs, rows, lo, hi, budget);
  };
  return {branch_and_bound_solve(in.lower, in.upper, in.integer, in.all_different, kSimplexNodeLimit,
                                 model.integer_optimality, relax),
          false};
}

std::optional<double> evaluate_final_objective(Evaluator& evaluator, std::span<const double> x) {
  const std::uint64_t limit = evaluator.limit();
  // The largest limit is kept as it is, since adding one would wrap to 0 and refuse the call. The
  // raised limit stays in force afterwards. The result can still be none when the stop check asks
  // to stop.
  evaluator.set_limit(limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1);
  std::optional<PointEvaluation> p = evaluator.evaluate_point(x);
  if (!p) return std::nullopt;
  return p->objective;
}

OutcomeStatus outcome_status(const SolveResult& result, SolverMethod method) {
  // Must come before the switch: solve_model pairs this flag with an infeasible outcome, which
  // would otherwise be reported as unsatisfiable constraints.
  if (result.not_linear && method == SolverMethod::SimplexLp) {
    return {"notLinear", "The model isn't linear in the variable cells, so Simplex LP can't solve it. Try GRG Nonlinear."};
  }
  const SolveOutcome& o = result.outcome;
  switch (o.kind) {
    case SolveOutcome::Kind::Infeasible:
      return {"infeasible", "Solver could not find a solution that satisfies all constraints."};
    case SolveOutcome::Kind::Unbounded:
      return {"unbounded", "The objective can grow without limit: the problem is unbounded."};
    case SolveOutcome::Kind::Exhausted:
      return {"iterationLimit", "Solver stopped at its evaluation limit without finding a feasible solution."};
    case SolveOutcome::Kind::Solved: break;
  }
  // Tested ahead of the general incomplete case, which would report the same outcome as an
  // evaluation limit.
  if (!o.complete && o.stop_reason == kStopNoImprovement) {
    return {"cannotImprove", "Solver stopped when the best solution stopped improving. All constraints are satisfied."};
  }
  if (!o.complete) {
    return {"iterationLimit",
            "Solver stopped at its evaluation limit; the best solution found satisfies the constraints."};
  }
  switch (method) {
    case SolverMethod::SimplexLp:
      return {"optimal", "Solver found an optimal solution. All constraints are satisfied."};
    case SolverMethod::GrgNonlinear:
      return {"converged", "Solver converged to a locally optimal solution. All constraints are satisfied."};
    case SolverMethod::Evolutionary: break;
  }
  // Only the evolutionary method gets here, as the other two return inside the switch. A complete
  // run may also carry this stop reason.
  if (o.stop_reason == kStopNoImprovement) {
    return {"cannotImprove", "Solver stopped when the best solution stopped improving. All constraints are satisfied."};
  }
  return {"converged", "The population converged. The best solution found satisfies all constraints."};
}

}  // namespace tabloom::engine::solver
