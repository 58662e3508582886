// The bounded root finders of the financial family on functions made to
// test each stage: Newton's convergence and its pull-back above -1, the
// residual test that refuses a point that is no root, the bisection
// fallback when every Newton run fails, and "no root" without a hang.
#include "functions/internal/financial_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tabloom::functions::financial {
namespace financial_solvers_test {
namespace {

TEST(FinancialSolversTest, NewtonConvergesToASimpleRoot) {
  // (1 + r)^2 = 1.21 has the root 0.1 above -1.
  const auto f = [](double r) { return (1 + r) * (1 + r) - 1.21; };
  for (double start : {0.5, 0.01, 5.0, -0.5}) {
    const std::optional<double> x = newton_root(f, start);
    ASSERT_TRUE(x.has_value()) << start;
    EXPECT_NEAR(*x, 0.1, 1e-15) << start;
  }
}

TEST(FinancialSolversTest, NewtonGivesNoRootWhereTheFunctionFails) {
  const auto not_finite = [](double r) { return 1.0 / (r - 0.25) / 0.0; };
  EXPECT_FALSE(newton_root(not_finite, 0.1).has_value());
  // A flat function has no slope to follow.
  const auto flat = [](double) { return 3.0; };
  EXPECT_FALSE(newton_root(flat, 0.1).has_value());
  // x^2 + 1 has no real root: the run ends (slope zero or the step cap).
  const auto positive = [](double r) { return r * r + 1; };
  EXPECT_FALSE(newton_root(positive, 0.3).has_value());
}

TEST(FinancialSolversTest, StepsBelowMinusOneArePulledBackAndRefusedAsRoots) {
  // The only root is -5: Newton steps there are pulled back toward -1, the
  // run settles just above -1, and the residual test refuses that point.
  const auto f = [](double r) { return r + 5; };
  const std::optional<double> x = newton_root(f, 0.1);
  ASSERT_TRUE(x.has_value());
  EXPECT_GT(*x, -1.0);
  EXPECT_FALSE(root_accepted(f, 0.1, *x));
  EXPECT_FALSE(solve_cash_flow_rate(f, 0.1).has_value());
}

TEST(FinancialSolversTest, ResidualBoundScalesWithTheGuess) {
  const auto f = [](double r) { return 1000 * r; };
  EXPECT_DOUBLE_EQ(residual_bound(f, 2.0), 1e-7 * 2001);
  EXPECT_DOUBLE_EQ(residual_bound(f, 1e20), 1e-7 * (1 + 1e12));
  const auto nan_at_guess = [](double r) { return r < 0 ? std::nan("") : r; };
  EXPECT_DOUBLE_EQ(residual_bound(nan_at_guess, -1.0), 1e-7 * (1 + 1e12));
  EXPECT_TRUE(root_accepted(f, 1.0, 1e-8));
  EXPECT_FALSE(root_accepted(f, 1.0, 1e-3));
}

TEST(FinancialSolversTest, BisectionFindsTheRootWhenEveryNewtonRunFails) {
  // Newton diverges on a cube root from any point but the root itself.
  struct Case {
    double root;
    double sign;
  };
  for (const Case c : {Case{0.3, 1}, Case{0.3, -1}, Case{3.0, 1}, Case{-0.3, 1}, Case{250.0, -1}}) {
    const auto f = [c](double r) { return c.sign * std::cbrt(r - c.root); };
    for (double start : {0.1, 0.01, 0.5, -0.5, 1.0, 0.001, 5.0, -0.9, 10.0}) {
      const std::optional<double> x = newton_root(f, start);
      EXPECT_FALSE(x && root_accepted(f, 0.1, *x)) << start;
    }
    const std::optional<double> x = solve_cash_flow_rate(f, 0.1);
    ASSERT_TRUE(x.has_value()) << c.root;
    EXPECT_NEAR(*x, c.root, 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(c.root)));
  }
}

TEST(FinancialSolversTest, AGridRateThatIsARootIsKept) {
  // Not a number below 0, zero at 0 and positive above: every Newton run
  // fails, the first usable bracket is (0, 0.05) and 0 itself is the root.
  const auto f = [](double r) { return std::sqrt(r); };
  const std::optional<double> x = solve_cash_flow_rate(f, 0.1);
  ASSERT_TRUE(x.has_value());
  EXPECT_EQ(*x, 0.0);
}

TEST(FinancialSolversTest, NoSignChangeOnTheGridMeansNoRoot) {
  // Positive everywhere, with a minimum of 0.25 at 0.5.
  const auto f = [](double r) { return (r - 0.5) * (r - 0.5) + 0.25; };
  EXPECT_FALSE(solve_cash_flow_rate(f, 0.1).has_value());
  const auto nan = [](double) { return std::nan(""); };
  EXPECT_FALSE(solve_cash_flow_rate(nan, 0.1).has_value());
}

}  // namespace
}  // namespace financial_solvers_test
}  // namespace tabloom::functions::financial
