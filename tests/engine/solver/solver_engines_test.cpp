// The Solver engines driven without a workbook: the simplex (pivots,
// phases, degenerate runs, budgets), branch and bound (node order, node
// limits, all-different groups), GRG Nonlinear (convergence, the damped
// Gauss–Newton steps on a sum of squares it sees, and never a point outside
// the tolerance reported as satisfying the constraints) and
// the Evolutionary search (seeded runs repeat exactly; duplicates in an
// all-different group are never feasible).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/solver/branch_bound.h"
#include "engine/solver/dispatch.h"
#include "engine/solver/evolutionary.h"
#include "engine/solver/grg.h"
#include "engine/solver/least_squares.h"
#include "engine/solver/qp.h"
#include "engine/solver/simplex.h"

namespace tabloom::engine::solver {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using Kind = SolveOutcome::Kind;

TEST(SimplexTest, TwoVariableMaximumUsesThirtyBudgetUnits) {
  const std::vector<double> costs = {-3, -2};
  const std::vector<LinearRow> rows = {{{1, 1}, RowSense::Le, 4}, {{1, 3}, RowSense::Le, 6}};
  std::uint64_t budget = 1000;
  const SimplexResult r = simplex_solve(costs, rows, std::vector<double>{0, 0}, std::vector<double>{kInf, kInf}, budget);
  ASSERT_EQ(r.outcome.kind, Kind::Solved);
  EXPECT_EQ(r.outcome.x, (std::vector<double>{4, 0}));
  EXPECT_EQ(r.outcome.score, -12);
  EXPECT_EQ(budget, 1000u - 30u);
  ASSERT_TRUE(r.tableau.has_value());
}

struct LpCase {
  const char* name;
  std::vector<double> costs;
  std::vector<LinearRow> rows;
  std::vector<double> lower, upper;
  Kind kind;
  std::vector<double> x;
};

TEST(SimplexTest, TableOfModels) {
  const std::vector<LpCase> cases = {
      {"no rows, zero costs", {0, 0}, {}, {-kInf, -kInf}, {kInf, kInf}, Kind::Solved, {0, 0}},
      {"free variable with a cost", {1}, {}, {-kInf}, {kInf}, Kind::Unbounded, {}},
      {"equal bounds", {1}, {}, {3}, {3}, Kind::Solved, {3}},
      {"upper bound only", {-1}, {}, {-kInf}, {5}, Kind::Solved, {5}},
      {"free variable below a row", {1}, {{{1}, RowSense::Ge, -2}}, {-kInf}, {kInf}, Kind::Solved, {-2}},
      {"negative rhs flips the sense", {1, 2}, {{{-1, -1}, RowSense::Le, -3}}, {0, 0}, {kInf, kInf}, Kind::Solved, {3, 0}},
      {"two identical equalities", {1, 2}, {{{1, 1}, RowSense::Eq, 2}, {{1, 1}, RowSense::Eq, 2}}, {0, 0},
       {kInf, kInf}, Kind::Solved, {2, 0}},
      {"contradictory rows", {1}, {{{1}, RowSense::Ge, 5}, {{1}, RowSense::Le, 3}}, {0}, {kInf}, Kind::Infeasible, {}},
      {"crossed bounds", {1}, {}, {5}, {3}, Kind::Infeasible, {}},
      {"unbounded ray", {-1, 0}, {{{1, -1}, RowSense::Le, 1}}, {0, 0}, {kInf, kInf}, Kind::Unbounded, {}},
  };
  for (const LpCase& c : cases) {
    std::uint64_t budget = simplex_work_budget(c.rows.size(), c.costs.size());
    const SolveOutcome o = simplex_relaxation(c.costs, c.rows, c.lower, c.upper, budget);
    EXPECT_EQ(o.kind, c.kind) << c.name;
    if (c.kind == Kind::Solved) {
      ASSERT_EQ(o.x.size(), c.x.size()) << c.name;
      for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(o.x[i], c.x[i], 1e-9) << c.name;
    }
  }
}

TEST(SimplexTest, TinyBudgetIsExhaustedEvenAtAnOptimalStart) {
  std::uint64_t budget = 1;
  const SolveOutcome o = simplex_relaxation(std::vector<double>{1}, std::vector<LinearRow>{{{1}, RowSense::Le, 1}},
                                            std::vector<double>{0}, std::vector<double>{kInf}, budget);
  EXPECT_EQ(o.kind, Kind::Exhausted);
}

TEST(SimplexTest, WorkBudgetHasItsFloorAndGrowsWithTheModel) {
  EXPECT_EQ(simplex_work_budget(3, 2), 2'000'000'000u);
  // 1,000 rows and 200 variables: (1000 + 400 + 1) × (2000 + 800 + 1).
  EXPECT_EQ(simplex_work_budget(1000, 200), 2'000'000'000u);
  EXPECT_EQ(simplex_work_budget(100000, 200), std::uint64_t{100401} * 200801);
}

// A degenerate vertex (many rows through the origin) that cycles under
// most-negative pricing without the switch to first-index pricing: the
// classic cycling example still ends optimal.
TEST(SimplexTest, DegenerateCyclingExampleTerminates) {
  const std::vector<double> costs = {-0.75, 20, -0.5, 6};
  const std::vector<LinearRow> rows = {{{0.25, -8, -1, 9}, RowSense::Le, 0},
                                       {{0.5, -12, -0.5, 3}, RowSense::Le, 0},
                                       {{0, 0, 1, 0}, RowSense::Le, 1}};
  std::uint64_t budget = simplex_work_budget(rows.size(), costs.size());
  const SolveOutcome o = simplex_relaxation(costs, rows, std::vector<double>(4, 0), std::vector<double>(4, kInf), budget);
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_NEAR(o.score, -1.25, 1e-9);
}

SolveOutcome lp_relax(const std::vector<double>& costs, const std::vector<LinearRow>& rows, std::span<const double> lo,
                      std::span<const double> hi) {
  std::uint64_t budget = simplex_work_budget(rows.size(), costs.size());
  return simplex_relaxation(costs, rows, lo, hi, budget);
}

TEST(BranchAndBoundTest, HalfFractionSolvesTheUpChildFirst) {
  // Maximise x with 2x <= 3, x integer.
  const std::vector<double> costs = {-1};
  const std::vector<LinearRow> rows = {{{2}, RowSense::Le, 3}};
  std::vector<std::vector<double>> order;
  const Relaxation relax = [&](std::span<const double> lo, std::span<const double> hi) {
    order.push_back({lo[0], hi[0]});
    return lp_relax(costs, rows, lo, hi);
  };
  BranchAndBoundStats stats;
  const std::vector<bool> integer = {true};
  const SolveOutcome o = branch_and_bound_solve(std::vector<double>{0}, std::vector<double>{kInf}, integer, {}, 10000,
                                                0.0, relax, &stats);
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_EQ(o.x, std::vector<double>{1});
  EXPECT_TRUE(o.complete);
  EXPECT_EQ(stats.nodes, 3u);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[1], (std::vector<double>{2, kInf}));  // the up child first
  EXPECT_EQ(order[2], (std::vector<double>{0, 1}));
}

// A search whose relaxations only stopped without proving their points
// says so, and a limit outweighs that; the status words follow.
TEST(BranchAndBoundTest, RelaxationsStoppedShortGiveTheirReason) {
  struct Case {
    const char* name;
    std::optional<std::uint8_t> relaxation_reason;
    std::uint64_t node_limit;
    std::optional<std::uint8_t> reason;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"stopped short", kStopNoImprovement, 100, kStopNoImprovement, "cannotImprove"},
      {"stopped short, then the node limit", kStopNoImprovement, 2, std::nullopt, "iterationLimit"},
      {"a relaxation at its limit", std::nullopt, 100, std::nullopt, "iterationLimit"},
  };
  for (const Case& c : cases) {
    // Integral points at the root and in both children of x = 1.5.
    const Relaxation relax = [&](std::span<const double> lo, std::span<const double> hi) {
      const double x = lo[0] == 0 && hi[0] == 3 ? 1.5 : lo[0];
      return SolveOutcome::solved({x}, -x, false, c.relaxation_reason);
    };
    const SolveOutcome o = branch_and_bound_solve(std::vector<double>{0}, std::vector<double>{3},
                                                  std::vector<bool>{true}, {}, c.node_limit, 0.0, relax);
    ASSERT_EQ(o.kind, Kind::Solved) << c.name;
    EXPECT_FALSE(o.complete) << c.name;
    EXPECT_EQ(o.stop_reason, c.reason) << c.name;
    EXPECT_EQ(outcome_status(SolveResult{o, false}, SolverMethod::GrgNonlinear).status, c.status) << c.name;
  }
}

TEST(BranchAndBoundTest, NodeLimitStopsAtItsEdge) {
  // A knapsack whose search needs many nodes; each limit is honoured exactly.
  const std::vector<double> costs = {-5, -4, -3, -7, -6, -2};
  const std::vector<LinearRow> rows = {{{2.1, 3.3, 1.7, 4.2, 3.9, 1.1}, RowSense::Le, 7.5}};
  const std::vector<bool> integer(6, true);
  const std::vector<double> lo(6, 0.0);
  const std::vector<double> hi(6, 1.0);
  const Relaxation relax = [&](std::span<const double> l, std::span<const double> h) { return lp_relax(costs, rows, l, h); };
  BranchAndBoundStats full;
  const SolveOutcome best = branch_and_bound_solve(lo, hi, integer, {}, 10000, 0.0, relax, &full);
  ASSERT_EQ(best.kind, Kind::Solved);
  ASSERT_TRUE(best.complete);
  ASSERT_GT(full.nodes, 3u);
  BranchAndBoundStats at_edge;
  EXPECT_TRUE(branch_and_bound_solve(lo, hi, integer, {}, full.nodes, 0.0, relax, &at_edge).complete);
  EXPECT_EQ(at_edge.nodes, full.nodes);
  BranchAndBoundStats short_by_one;
  const SolveOutcome cut = branch_and_bound_solve(lo, hi, integer, {}, full.nodes - 1, 0.0, relax, &short_by_one);
  EXPECT_EQ(short_by_one.nodes, full.nodes - 1);
  EXPECT_TRUE(cut.kind == Kind::Exhausted || (cut.kind == Kind::Solved && !cut.complete));
}

TEST(BranchAndBoundTest, AllDifferentGroupsAreExactEvenWithLargeRightSides) {
  // Two variables in [1, 3], minimise x + y, all different; a row whose
  // right side is 2,000,000 makes the scaled tolerance exceed 1.
  const std::vector<double> costs = {1, 1};
  const std::vector<LinearRow> rows = {{{1, 1}, RowSense::Le, 2'000'000}};
  const std::vector<bool> integer = {true, true};
  const std::vector<std::vector<std::size_t>> groups = {{0, 1}};
  const Relaxation relax = [&](std::span<const double> l, std::span<const double> h) { return lp_relax(costs, rows, l, h); };
  const SolveOutcome o =
      branch_and_bound_solve(std::vector<double>{1, 1}, std::vector<double>{3, 3}, integer, groups, 10000, 0.0, relax);
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_NE(o.x[0], o.x[1]);
  EXPECT_EQ(o.x[0] + o.x[1], 3);
}

// ---- evaluators over plain functions ----

FunctionEvaluator quadratic(std::uint64_t limit) {
  // Minimise (x - 3)^2 + (y + 1)^2, no rows.
  return FunctionEvaluator({}, {}, limit, [](std::span<const double> x) {
    return PointEvaluation{{}, (x[0] - 3) * (x[0] - 3) + (x[1] + 1) * (x[1] + 1)};
  });
}

TEST(EvaluatorTest, LimitRefusesTheNextEvaluation) {
  FunctionEvaluator e = quadratic(5);
  const std::vector<double> x = {0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(e.evaluate_point(x).has_value());
  EXPECT_FALSE(e.evaluate_point(x).has_value());
  EXPECT_EQ(e.evaluations(), 5u);
}

TEST(EvaluatorTest, ScoresViolationsAndTrialValues) {
  const std::vector<RowSense> senses = {RowSense::Ge, RowSense::Le, RowSense::Eq};
  const PointEvaluation p{{-3, -3, -0.5}, 7};
  const ScoredPoint s = score_point(p, senses, SolverGoal{GoalKind::Value, 10});
  EXPECT_EQ(s.score, 9);
  EXPECT_EQ(s.violations, (std::vector<double>{3, -3, -0.5}));
  EXPECT_EQ(max_violation(s.violations, senses), 3);
  // A constraint value that is not a number is the worst violation, not none.
  EXPECT_EQ(max_violation(std::vector<double>{std::nan("")}, senses), kInf);
  EXPECT_EQ(solver_trial_value(-0.0), core::Value::number(0));
  EXPECT_EQ(solver_trial_value(std::nan("")), core::Value::error(core::CellError::Num));
  EXPECT_EQ(solver_trial_value(kInf), core::Value::error(core::CellError::Num));
}

TEST(GrgTest, FindsTheMinimumOfAConvexQuadraticInsideBounds) {
  FunctionEvaluator e = quadratic(20000);
  const SolveOutcome o = grg_solve(e, std::vector<double>{0, 0}, std::vector<double>{-10, 0},
                                   std::vector<double>{10, 10}, SolverGoal{GoalKind::Min, 0});
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_TRUE(o.complete);
  EXPECT_NEAR(o.x[0], 3, 1e-4);
  EXPECT_NEAR(o.x[1], 0, 1e-9);  // on its lower bound
}

// A constant objective: the search stops where it started, short of an
// optimum, as the model gives it nothing to improve.
TEST(GrgTest, ZeroGradientAtTheStartEndsAtOnce) {
  FunctionEvaluator e({}, {}, 100, [](std::span<const double>) { return PointEvaluation{{}, 5}; });
  const SolveOutcome o = grg_solve(e, std::vector<double>{1}, std::vector<double>{-kInf}, std::vector<double>{kInf},
                                   SolverGoal{GoalKind::Min, 0});
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_FALSE(o.complete);
  EXPECT_EQ(o.stop_reason, kStopNoImprovement);
  EXPECT_LT(e.evaluations(), 100u);
  EXPECT_EQ(o.x, std::vector<double>{1});
}

TEST(GrgTest, NeverReportsAPointOutsideTheTolerance) {
  // x >= 1 and x <= 1 - 4e-6 cannot both hold: the closest points violate
  // by about 2e-6, above the tolerance 1e-6 but below ten times it.
  const std::vector<RowSense> senses = {RowSense::Ge, RowSense::Le};
  for (std::uint64_t limit : {40u, 20000u}) {
    FunctionEvaluator e(senses, {1, 1 - 4e-6}, limit, [](std::span<const double> x) {
      return PointEvaluation{{x[0] - 1, x[0] - (1 - 4e-6)}, x[0]};
    });
    const SolveOutcome o = grg_solve(e, std::vector<double>{0}, std::vector<double>{-kInf},
                                     std::vector<double>{kInf}, SolverGoal{GoalKind::Min, 0});
    EXPECT_NE(o.kind, Kind::Solved) << limit;
    EXPECT_EQ(o.kind, e.exhausted() ? Kind::Exhausted : Kind::Infeasible) << limit;
  }
}

TEST(GrgTest, ConstrainedMinimumMeetsItsRow) {
  // Minimise x^2 + y^2 with x + y >= 2.
  FunctionEvaluator e({RowSense::Ge}, {2}, 20000, [](std::span<const double> x) {
    return PointEvaluation{{x[0] + x[1] - 2}, x[0] * x[0] + x[1] * x[1]};
  });
  const SolveOutcome o = grg_solve(e, std::vector<double>{0, 0}, std::vector<double>{-kInf, -kInf},
                                   std::vector<double>{kInf, kInf}, SolverGoal{GoalKind::Min, 0});
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_NEAR(o.x[0], 1, 1e-3);
  EXPECT_NEAR(o.x[1], 1, 1e-3);
  EXPECT_GE(o.x[0] + o.x[1], 2 - 2e-6);
}

// A linear model given by costs and rows (a x <= b, >= b or = b), scored
// as the Solver scores a workbook's rows: violation = a x - b, negated for >=.
FunctionEvaluator linear_model(std::vector<double> costs, std::vector<LinearRow> rows, std::uint64_t limit) {
  std::vector<RowSense> senses;
  std::vector<double> constants;
  for (const LinearRow& r : rows) {
    senses.push_back(r.sense);
    constants.push_back(r.rhs);
  }
  return FunctionEvaluator(senses, constants, limit, [costs, rows](std::span<const double> x) {
    PointEvaluation p;
    for (std::size_t j = 0; j < costs.size(); ++j) p.objective += costs[j] * x[j];
    for (const LinearRow& r : rows) {
      double lhs = 0;
      for (std::size_t j = 0; j < r.coefficients.size(); ++j) lhs += r.coefficients[j] * x[j];
      p.residuals.push_back(lhs - r.rhs);
    }
    return p;
  });
}

// Linear models end on their optimal vertex, proven by the first-order
// conditions, not where the steps first grow small.
TEST(GrgTest, LinearModelsReachTheirOptimalVertex) {
  struct LinearCase {
    const char* name;
    std::vector<double> costs;
    std::vector<LinearRow> rows;
    GoalKind goal;
    double optimum;
  };
  const std::vector<LinearCase> cases = {
      {"diet: three rows, one active at the first boundary point",
       {0.6, 0.35, 0.8, 0.25},
       {{{8, 2, 6, 1}, RowSense::Ge, 20}, {{1, 5, 2, 1}, RowSense::Ge, 12}, {{2, 1, 1, 6}, RowSense::Ge, 15}},
       GoalKind::Min,
       2.1197674418604646},
      {"product mix",
       {75, 90, 120},
       {{{2, 3, 4}, RowSense::Le, 1200}, {{3, 2, 3}, RowSense::Le, 1000}, {{1, 2, 5}, RowSense::Le, 900}},
       GoalKind::Max,
       37800},
      {"an equality row", {1, 2}, {{{1, 1}, RowSense::Eq, 3}, {{1, -1}, RowSense::Le, 1}}, GoalKind::Min, 4},
  };
  for (const LinearCase& c : cases) {
    FunctionEvaluator e = linear_model(c.costs, c.rows, 20000);
    const std::size_t n = c.costs.size();
    const SolveOutcome o = grg_solve(e, std::vector<double>(n, 0.0), std::vector<double>(n, 0.0),
                                     std::vector<double>(n, kInf), SolverGoal{c.goal, 0});
    ASSERT_EQ(o.kind, Kind::Solved) << c.name;
    EXPECT_TRUE(o.complete) << c.name;
    const double objective = c.goal == GoalKind::Max ? -o.score : o.score;
    EXPECT_NEAR(objective, c.optimum, 1e-9 * std::max(1.0, c.optimum)) << c.name;
    EXPECT_LT(e.evaluations(), 1000u) << c.name;
  }
}

TEST(GrgTest, AnUnboundedLinearModelIsUnboundedFromAFeasibleStart) {
  // Maximise 3x + 2y with x - y <= 4 and y - 2x <= 3: the ray (1, 1) is
  // feasible from the start (1, 1).
  for (std::uint64_t limit : {20000u, 200000u}) {
    FunctionEvaluator e = linear_model({3, 2}, {{{1, -1}, RowSense::Le, 4}, {{-2, 1}, RowSense::Le, 3}}, limit);
    const SolveOutcome o = grg_solve(e, std::vector<double>{1, 1}, std::vector<double>{0, 0},
                                     std::vector<double>{kInf, kInf}, SolverGoal{GoalKind::Max, 0});
    EXPECT_EQ(o.kind, Kind::Unbounded) << limit;
    EXPECT_LT(e.evaluations(), 1000u) << limit;
  }
}

TEST(GrgTest, ContradictoryRowsAreInfeasible) {
  FunctionEvaluator e = linear_model({1, 1}, {{{1, 1}, RowSense::Le, 2}, {{1, 2}, RowSense::Ge, 6}}, 20000);
  const SolveOutcome o = grg_solve(e, std::vector<double>{0.5, 0.5}, std::vector<double>{0, 0},
                                   std::vector<double>{1, 1}, SolverGoal{GoalKind::Min, 0});
  EXPECT_EQ(o.kind, Kind::Infeasible);
  EXPECT_FALSE(e.exhausted());
}

// A limit that stops the search on its way gives the feasible point it
// reached, never marked as converged.
TEST(GrgTest, AStopShortOfTheOptimumIsNotConverged) {
  FunctionEvaluator e({}, {}, 40, [](std::span<const double> x) {
    const double a = x[1] - x[0] * x[0];
    return PointEvaluation{{}, 100 * a * a + (1 - x[0]) * (1 - x[0])};
  });
  const SolveOutcome o = grg_solve(e, std::vector<double>{-1.2, 1}, std::vector<double>{-kInf, -kInf},
                                   std::vector<double>{kInf, kInf}, SolverGoal{GoalKind::Min, 0});
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_FALSE(o.complete);
  EXPECT_GT(o.score, 1e-3);
}

// Minimising x where the sheet shows an error below 0.5: the search ends at
// the edge, whose slope is still 1, so it is not reported as converged.
TEST(GrgTest, TheEdgeOfAnErrorRegionIsNotAnOptimum) {
  FunctionEvaluator e({}, {}, 20000, [](std::span<const double> x) {
    return PointEvaluation{{}, x[0] < 0.5 ? std::nan("") : x[0]};
  });
  const SolveOutcome o = grg_solve(e, std::vector<double>{5}, std::vector<double>{-10}, std::vector<double>{10},
                                   SolverGoal{GoalKind::Min, 0});
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_FALSE(o.complete);
  EXPECT_EQ(o.stop_reason, kStopNoImprovement);  // not the evaluation limit
  EXPECT_NEAR(o.x[0], 0.5, 1e-5);
}

// Stationary starts that are no minimum: a maximum, a saddle along one
// variable and one along the diagonal of two (x·y at 0, whose slopes and
// curvatures along each variable are 0). The search leaves them and ends
// at the minimum inside the box.
TEST(GrgTest, StationaryStartsThatAreNoMinimumAreLeft) {
  struct Case {
    const char* name;
    double (*f)(std::span<const double>);
    double optimum;
  };
  const std::vector<Case> cases = {
      {"cos x at 0", [](std::span<const double> x) { return std::cos(x[0]) + 0 * x[1]; }, -1},
      {"x^2 - y^2 + y^4 at 0", [](std::span<const double> x) { return x[0] * x[0] - x[1] * x[1] + std::pow(x[1], 4); },
       -0.25},
      {"x y at 0", [](std::span<const double> x) { return x[0] * x[1]; }, -16},
  };
  for (const Case& c : cases) {
    FunctionEvaluator e({}, {}, 20000, [&c](std::span<const double> x) { return PointEvaluation{{}, c.f(x)}; });
    const SolveOutcome o = grg_solve(e, std::vector<double>{0, 0}, std::vector<double>{-4, -4},
                                     std::vector<double>{4, 4}, SolverGoal{GoalKind::Min, 0});
    ASSERT_EQ(o.kind, Kind::Solved) << c.name;
    EXPECT_TRUE(o.complete) << c.name;
    EXPECT_NEAR(o.score, c.optimum, 1e-8) << c.name;
  }
}

TEST(GrgTest, RosenbrockConvergesToItsMinimum) {
  FunctionEvaluator e({}, {}, 20000, [](std::span<const double> x) {
    const double a = x[1] - x[0] * x[0];
    return PointEvaluation{{}, 100 * a * a + (1 - x[0]) * (1 - x[0])};
  });
  const SolveOutcome o = grg_solve(e, std::vector<double>{-1.2, 1}, std::vector<double>{-kInf, -kInf},
                                   std::vector<double>{kInf, kInf}, SolverGoal{GoalKind::Min, 0});
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_TRUE(o.complete);
  EXPECT_NEAR(o.x[0], 1, 1e-5);
  EXPECT_NEAR(o.x[1], 1, 1e-5);
  EXPECT_LT(e.evaluations(), 1000u);
}

// Rosenbrock's function as the sum of the squares of 10 (y − x²) and 1 − x:
// with the terms in view the damped Gauss–Newton steps reach the minimum
// in far fewer evaluations than the general search (under 1,000 above);
// terms that do not square to the objective are ignored.
TEST(GrgTest, SeenSquaresAreFittedByGaussNewtonSteps) {
  struct Case {
    const char* name;
    double scale;  // of the terms handed over: 1 is right
    std::uint64_t most_evaluations;
  };
  for (const Case& c : {Case{"right terms", 1.0, 150}, Case{"wrong terms", 2.0, 1000}}) {
    FunctionEvaluator e({}, {}, 20000, [](std::span<const double> x) {
      const double a = x[1] - x[0] * x[0];
      return PointEvaluation{{}, 100 * a * a + (1 - x[0]) * (1 - x[0])};
    });
    e.set_terms([&c](std::span<const double> x) {
      return std::vector<double>{c.scale * 10 * (x[1] - x[0] * x[0]), c.scale * (1 - x[0])};
    });
    const SolveOutcome o = grg_solve(e, std::vector<double>{-1.2, 1}, std::vector<double>{-kInf, -kInf},
                                     std::vector<double>{kInf, kInf}, SolverGoal{GoalKind::Min, 0});
    ASSERT_EQ(o.kind, Kind::Solved) << c.name;
    EXPECT_TRUE(o.complete) << c.name;
    EXPECT_NEAR(o.x[0], 1, 1e-5) << c.name;
    EXPECT_NEAR(o.x[1], 1, 1e-5) << c.name;
    EXPECT_LE(e.evaluations(), c.most_evaluations) << c.name;
  }
}

// Least squares by Householder QR: the line through (0, 1), (1, 3), (2, 4)
// (slope 3/2, intercept 7/6 by the normal equations worked by hand), and a
// repeated column, whose copy gets no weight.
TEST(LeastSquaresTest, HouseholderSolvesOverdeterminedSystems) {
  const std::vector<double> line = householder_least_squares({1, 1, 1, 0, 1, 2}, {1, 3, 4}, 3, 2);
  EXPECT_NEAR(line[0], 7.0 / 6.0, 1e-14);
  EXPECT_NEAR(line[1], 1.5, 1e-14);
  const std::vector<double> twice = householder_least_squares({1, 2, 3, 1, 2, 3}, {2, 4, 6}, 3, 2);
  EXPECT_NEAR(twice[0] + twice[1], 2, 1e-14);
  EXPECT_EQ(twice[1], 0.0);
}

// The promise of one Gauss–Newton step: exact for terms linear in the
// variables (from 5 to the mean 3 of 1, 2, 6: 12 of the sum 26, a move of
// 2/5 of the variable), nothing for a variable held by its bound, and most
// of the sum at a point of MGH10's curved valley where damped steps creep
// to a stop (0.999538 there by a 250-digit computation, with a step of 14
// times b2); the certified parameters promise nothing.
TEST(LeastSquaresTest, TheGaussNewtonPromiseIsThePartOfTheSumOneStepRemoves) {
  const std::vector<double> a = {1, 2, 6};
  const auto linear = [&](std::vector<double> x) -> std::optional<TermSample> {
    TermSample s{x, 0.0, {}};
    for (double ak : a) s.terms.push_back(x[0] - ak);
    for (double t : s.terms) s.score += t * t;
    return s;
  };
  const std::vector<double> open = {-kInf}, high = {kInf}, floor = {1.0};
  EXPECT_NEAR(gauss_newton_promise(*linear({5.0}), open, high, floor, linear)->gain, 12.0 / 26.0, 1e-9);
  EXPECT_NEAR(gauss_newton_promise(*linear({5.0}), open, high, floor, linear)->step, 2.0 / 5.0, 1e-9);
  EXPECT_NEAR(gauss_newton_promise(*linear({3.0}), open, high, floor, linear)->gain, 0.0, 1e-12);
  const std::vector<double> at_five = {5.0};
  EXPECT_EQ(gauss_newton_promise(*linear({5.0}), at_five, high, floor, linear)->gain, 0.0);

  const std::vector<double> ys = {34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744,
                                  8261,  7030,  6005,  5147,  4427,  3820,  3307,  2872};
  const auto meyer = [&](std::vector<double> b) -> std::optional<TermSample> {
    TermSample s{b, 0.0, {}};
    for (std::size_t k = 0; k < ys.size(); ++k) {
      const double x = 50.0 + 5.0 * static_cast<double>(k);
      s.terms.push_back(ys[k] - b[0] * std::exp(b[1] / (x + b[2])));
      s.score += s.terms.back() * s.terms.back();
    }
    return s;
  };
  const std::vector<double> free3(3, -kInf), high3(3, kInf), floor3 = {1.0, 1.0, 1.0};
  const std::optional<GaussNewtonPromise> valley =
      gauss_newton_promise(*meyer({1.62455276870187539815e-47, 387512.321, 3229.06649}), free3, high3, floor3, meyer);
  ASSERT_TRUE(valley.has_value());
  EXPECT_NEAR(valley->gain, 0.999538, 1e-4);
  EXPECT_GT(valley->step, 1.0);
  const std::optional<GaussNewtonPromise> certified =
      gauss_newton_promise(*meyer({5.6096364710e-3, 6181.3463463, 345.22363462}), free3, high3, floor3, meyer);
  ASSERT_TRUE(certified.has_value());
  EXPECT_LT(certified->gain, 1e-9);
  // At the evaluation limit there is no answer.
  const auto spent = [](std::vector<double>) -> std::optional<TermSample> { return std::nullopt; };
  EXPECT_FALSE(gauss_newton_promise(*meyer({1e-2, 6000, 345}), free3, high3, floor3, spent).has_value());
}

TEST(QpTest, TableOfPrograms) {
  struct QpCase {
    const char* name;
    QpProblem qp;
    std::vector<double> start;
    std::vector<double> z;
    std::vector<double> multipliers;
  };
  const std::vector<QpCase> cases = {
      {"unconstrained", {2, {1, 0, 0, 1}, {-1, -2}, {}, {-kInf, -kInf}, {kInf, kInf}}, {0, 0}, {1, 2}, {}},
      {"upper bound", {2, {1, 0, 0, 1}, {-1, -2}, {}, {-kInf, -kInf}, {kInf, 1}}, {0, 0}, {1, 1}, {}},
      {"row z1 + z2 >= 2",
       {2, {2, 0, 0, 2}, {0, 0}, {{{1, 1}, 2, false}}, {-kInf, -kInf}, {kInf, kInf}},
       {2, 0},
       {1, 1},
       {2}},
      {"equality z1 + z2 = 1", {2, {1, 0, 0, 3}, {0, 0}, {{{1, 1}, 1, true}}, {-kInf, -kInf}, {kInf, kInf}},
       {1, 0}, {0.75, 0.25}, {0.75}},
      {"inactive row and a lower bound",
       {2, {1, 0, 0, 1}, {1, -1}, {{{-1, -1}, -5, false}}, {0, 0}, {kInf, kInf}},
       {0, 0},
       {0, 1},
       {0}},
      {"started on two rows, one stays active",
       {2, {1, 0, 0, 1}, {-4, -4}, {{{-1, 0}, -3, false}, {{0, 1}, 0, false}}, {-kInf, -kInf}, {kInf, kInf}},
       {3, 0},
       {3, 4},
       {1, 0}},
  };
  for (const QpCase& c : cases) {
    const QpSolution s = solve_convex_qp(c.qp, c.start);
    EXPECT_TRUE(s.optimal) << c.name;
    ASSERT_EQ(s.z.size(), c.z.size()) << c.name;
    for (std::size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(s.z[i], c.z[i], 1e-12) << c.name << " z" << i;
    ASSERT_EQ(s.multipliers.size(), c.multipliers.size()) << c.name;
    for (std::size_t j = 0; j < c.multipliers.size(); ++j) {
      EXPECT_NEAR(s.multipliers[j], c.multipliers[j], 1e-12) << c.name << " multiplier " << j;
    }
  }
}

TEST(EvolutionaryTest, SameSeedRepeatsExactlyAndAnotherSeedDiffers) {
  auto run = [](std::uint64_t seed) {
    FunctionEvaluator e = quadratic(3000);
    SolverOptions options;
    options.random_seed = seed;
    SolveOutcome o = evolutionary_solve(e, std::vector<double>{0, 0}, std::vector<double>{-10, -10},
                                        std::vector<double>{10, 10}, {}, {}, SolverGoal{GoalKind::Min, 0}, options);
    return std::pair{o, e.evaluations()};
  };
  const auto [a, ea] = run(7);
  const auto [b, eb] = run(7);
  const auto [c, ec] = run(8);
  ASSERT_EQ(a.kind, Kind::Solved);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(ea, eb);
  EXPECT_NE(a.x, c.x);
  EXPECT_NEAR(a.x[0], 3, 1e-2);
  EXPECT_NEAR(a.x[1], -1, 1e-2);
}

TEST(EvolutionaryTest, RandomStreamStartsFromTheSeed) {
  SolverRandom r(0);
  SolverRandom again(0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.next(), again.next());
  SolverRandom other(1);
  EXPECT_NE(SolverRandom(0).next(), other.next());
  EXPECT_EQ(SolverRandom(5).index(0), 0u);
}

TEST(EvolutionaryTest, DuplicatesInAnAllDifferentGroupAreNeverFeasible) {
  // Two integer variables in [1, 2] that must differ; the row's right side
  // of 5,000,000 makes the tolerance 5, far above a violation of 1.
  const std::vector<RowSense> senses = {RowSense::Le};
  FunctionEvaluator e(senses, {5'000'000}, 5000, [](std::span<const double> x) {
    return PointEvaluation{{x[0] + x[1] - 5'000'000}, x[0] + x[1]};
  });
  const std::vector<bool> integer = {true, true};
  const std::vector<std::vector<std::size_t>> groups = {{0, 1}};
  const SolveOutcome o = evolutionary_solve(e, std::vector<double>{1, 1}, std::vector<double>{1, 1},
                                            std::vector<double>{2, 2}, integer, groups, SolverGoal{GoalKind::Min, 0},
                                            SolverOptions{});
  ASSERT_EQ(o.kind, Kind::Solved);
  EXPECT_NE(o.x[0], o.x[1]);
}

TEST(EvolutionaryTest, IntegerBoxWithoutAnIntegerIsInfeasibleWithoutEvaluating) {
  FunctionEvaluator e = quadratic(100);
  const std::vector<bool> integer = {true, false};
  const SolveOutcome o = evolutionary_solve(e, std::vector<double>{0, 0}, std::vector<double>{0.5, 0},
                                            std::vector<double>{0.7, 1}, integer, {}, SolverGoal{GoalKind::Min, 0},
                                            SolverOptions{});
  EXPECT_EQ(o.kind, Kind::Infeasible);
  EXPECT_EQ(e.evaluations(), 0u);
}

TEST(DispatchTest, ProbeCountsAndFailures) {
  struct ProbeCase {
    const char* name;
    std::size_t n;
    FunctionEvaluator::Fn fn;
    bool linear;
    std::uint64_t evaluations;
  };
  const std::vector<ProbeCase> cases = {
      {"linear, three variables", 3,
       [](std::span<const double> x) { return PointEvaluation{{}, 2 * x[0] - x[1] + 4 * x[2] + 1}; }, true, 5},
      {"product", 2, [](std::span<const double> x) { return PointEvaluation{{}, x[0] * x[1]}; }, false, 4},
      {"square", 1, [](std::span<const double> x) { return PointEvaluation{{}, x[0] * x[0]}; }, false, 3},
      {"error at the start", 2, [](std::span<const double>) { return PointEvaluation{{}, std::nan("")}; }, false, 1},
  };
  for (const ProbeCase& c : cases) {
    FunctionEvaluator e({}, {}, 100, c.fn);
    const auto probe = check_model_linear(e, std::vector<double>(c.n, 0.0));
    EXPECT_EQ(std::holds_alternative<LinearModel>(probe), c.linear) << c.name;
    EXPECT_EQ(e.evaluations(), c.evaluations) << c.name;
  }
  FunctionEvaluator short_budget({}, {}, 3, cases[1].fn);
  EXPECT_EQ(std::get<ProbeFailure>(check_model_linear(short_budget, std::vector<double>{0, 0})),
            ProbeFailure::BudgetExhausted);
}

TEST(DispatchTest, ValueGoalAddsATargetRow) {
  LinearModel lm{{3}, 5, {}};
  auto [costs, rows] = linear_program(lm, {}, SolverGoal{GoalKind::Value, 50});
  EXPECT_EQ(costs, std::vector<double>{0});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sense, RowSense::Eq);
  EXPECT_EQ(rows[0].rhs, 45);
}

}  // namespace
}  // namespace tabloom::engine::solver
