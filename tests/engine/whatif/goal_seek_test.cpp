// Goal Seek: the search on residual functions with known roots, its step
// caps and bracketing, and the command on a workbook within a tolerance.
// Refused arguments are in whatif.cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/document.h"
#include "engine/whatif/goal_seek.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

struct RootCase {
  const char* label;
  std::function<double(double)> f;
  double start;
  double root;
};

TEST(GoalSeekSearch, FindsKnownRoots) {
  const std::vector<RootCase> cases = {
      {"linear", [](double x) { return 2 * x + 1 - 3; }, 0, 1},
      {"square root of two", [](double x) { return x * x - 2; }, 1, std::sqrt(2.0)},
      {"cube far away", [](double x) { return x * x * x - 1e6; }, 1, 100},
      {"exponential", [](double x) { return std::exp(x) - 10; }, 0, std::log(10.0)},
      {"negative root", [](double x) { return x + 250; }, 3, -250},
      {"steep from the right", [](double x) { return std::atan(x - 5) * 10; }, 7, 5},
  };
  for (const RootCase& c : cases) {
    const GoalSeekOutcome out = goal_seek_search(c.start, c.f, 100, 0.001);
    EXPECT_TRUE(out.converged) << c.label;
    EXPECT_LE(std::fabs(c.f(out.x)), 0.001) << c.label;
    EXPECT_NEAR(out.x, c.root, 1e-2 * (1 + std::fabs(c.root))) << c.label;
  }
}

TEST(GoalSeekSearch, LinearFromZeroTakesTwoPoints) {
  std::vector<double> xs;
  const GoalSeekOutcome out = goal_seek_search(0, [&](double x) { xs.push_back(x); return 2 * x + 1 - 3; }, 100, 0.001);
  EXPECT_EQ(out.iterations, 2u);
  EXPECT_TRUE(out.converged);
  EXPECT_NEAR(out.x, 1.0, 1e-12);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_DOUBLE_EQ(xs[1], 0.01);
}

TEST(GoalSeekSearch, UnbracketedStepsAreCut) {
  // A nearly flat line whose root lies at 1,000: the secant points straight
  // at it, but each step is cut to 100 times the last one plus 1.
  std::vector<double> xs;
  const GoalSeekOutcome out =
      goal_seek_search(0, [&](double x) { xs.push_back(x); return (x - 1000) * 1e-3; }, 100, 1e-9);
  ASSERT_GE(xs.size(), 4u);
  EXPECT_DOUBLE_EQ(xs[1], 0.01);
  EXPECT_NEAR(xs[2] - xs[1], 2.0, 1e-12);
  EXPECT_NEAR(xs[3] - xs[2], 201.0, 1e-9);
  EXPECT_TRUE(out.converged);
  EXPECT_NEAR(out.x, 1000, 1e-6);
}

TEST(GoalSeekSearch, StartAlreadyMeetsTarget) {
  const GoalSeekOutcome out = goal_seek_search(4, [](double x) { return x - 4.0005; }, 100, 0.001);
  EXPECT_EQ(out.iterations, 0u);
  EXPECT_TRUE(out.converged);
  EXPECT_EQ(out.x, 4);
}

TEST(GoalSeekSearch, NoNumberAnywhere) {
  int calls = 0;
  const GoalSeekOutcome out = goal_seek_search(7, [&](double) { ++calls; return std::nan(""); }, 50, 0.001);
  EXPECT_FALSE(out.converged);
  EXPECT_EQ(out.iterations, 50u);
  EXPECT_EQ(calls, 51);
  EXPECT_EQ(out.x, 7);
  EXPECT_TRUE(std::isnan(out.residual));
}

TEST(GoalSeekSearch, CapsAndTolerancesAreClamped) {
  struct Case {
    std::uint32_t cap;
    int evaluations;
  };
  for (const Case c : {Case{0, 2}, Case{1, 2}, Case{32767, 10001}, Case{10000, 10001}}) {
    int calls = 0;
    // No root: the residual never reaches the target.
    const GoalSeekOutcome out = goal_seek_search(0, [&](double x) { ++calls; return x * x + 1; }, c.cap, 0.001);
    EXPECT_EQ(calls, c.evaluations) << c.cap;
    EXPECT_FALSE(out.converged);
  }
  for (const double tolerance : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
    const GoalSeekOutcome out = goal_seek_search(0, [](double x) { return x - 0.0005; }, 100, tolerance);
    EXPECT_EQ(out.iterations, 0u) << tolerance;  // 0.001 applies
  }
}

TEST(GoalSeekSearch, BracketHoldsAgainstHolesAndStalls) {
  // A root at 3 with no numbers left of 2.5: the bracket narrows past the
  // holes and the search still converges.
  const auto f = [](double x) { return x < 2.5 ? std::nan("") : (x - 3) * (x - 3) * (x - 3); };
  const GoalSeekOutcome out = goal_seek_search(10, f, 1000, 1e-9);
  EXPECT_TRUE(out.converged);
  EXPECT_NEAR(out.x, 3, 1e-2);
  // A sign change between the first two points brackets at once: every
  // later point stays between them.
  std::vector<double> xs;
  const auto cubic = [&](double x) { xs.push_back(x); return 1e6 * std::pow(x - 0.9995, 3); };
  const GoalSeekOutcome step = goal_seek_search(0.999, cubic, 200, 1e-12);
  ASSERT_GE(xs.size(), 3u);
  for (std::size_t i = 2; i < xs.size(); ++i) {
    EXPECT_GE(xs[i], xs[0]);
    EXPECT_LE(xs[i], xs[1]);
  }
  EXPECT_TRUE(step.converged);
}

class GoalSeekCommand : public WhatIfFixture {};

TEST_F(GoalSeekCommand, SolvesAndWritesTheValue) {
  set("B5", "=2*B2+1");
  const JsonValue r = ok("data.goalSeek", R"({"set": "B5", "to": 3, "changing": "B2"})");
  EXPECT_EQ(r.find("converged")->as_bool(), true);
  EXPECT_EQ(r.find("iterations")->as_number().as_f64(), 2);
  EXPECT_NEAR(field(r, "value"), 1, 1e-9);
  EXPECT_NEAR(field(r, "result"), 3, 1e-6);
  EXPECT_NEAR(num("B2"), 1, 1e-9);
  EXPECT_EQ(r.find("value")->as_number().kind, core::json::Number::Kind::F64);
  // One undo step puts the input back.
  ASSERT_TRUE(run("edit.undo").ok());
  EXPECT_TRUE(value("B2").is_empty());
}

TEST_F(GoalSeekCommand, AcrossSheetsAndTextTargets) {
  add_sheet("Model");
  set("A1", "=Model!C3^2", "");
  set("C3", "1", "Model");
  const JsonValue r = ok("data.goalSeek", R"({"set": "A1", "to": "12", "changing": "Model!C3"})");
  EXPECT_TRUE(r.find("converged")->as_bool());
  EXPECT_NEAR(num("C3", 1), std::sqrt(12.0), 1e-3);
}

TEST_F(GoalSeekCommand, NoNumericTrialLeavesTheCellAlone) {
  set("B2", "'keep me");
  set("B5", "=IF(ISNUMBER(B2),\"text\",\"still text\")");
  const std::uint64_t revision = doc().revision;
  const JsonValue r = ok("data.goalSeek", R"({"set": "B5", "to": 3, "changing": "B2"})");
  EXPECT_FALSE(r.find("converged")->as_bool());
  EXPECT_EQ(shown("B2"), "keep me");
  EXPECT_EQ(doc().revision, revision);
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
