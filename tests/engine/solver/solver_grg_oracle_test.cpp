// GRG Nonlinear against SciPy on small models (LP, QP, Rosenbrock, a
// portfolio, constrained quadratics, an unbounded and an infeasible one):
// the models and the oracle's outcomes are committed in
// tests/fixtures/solver/grg_oracle.json, written by
// scripts/oracle/solver_oracle.py. Every model is built as a workbook and
// solved by data.solver with its default evaluation limit; the status and the
// objective must agree, and a smooth model of at most twenty variables must
// converge well inside that limit. When SciPy is installed the script is
// rerun, and a drift of the committed values fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/general_number.h"
#include "platform/run_program.h"
#include "solver_test_fixture.h"

namespace tabloom::engine::solver_test {
namespace {

using core::json::JsonValue;

const std::string kScript = std::string(YXO_FIXTURES_DIR) + "/../../scripts/oracle/solver_oracle.py";
const std::string kExpected = std::string(YXO_FIXTURES_DIR) + "/solver/grg_oracle.json";
const std::string kPython = "/usr/bin/python3";

JsonValue load_expected() {
  std::ifstream in(kExpected, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  core::Result<JsonValue> parsed = core::json::parse(text.str());
  EXPECT_TRUE(parsed.ok()) << kExpected;
  return parsed.ok() ? std::move(parsed).value() : JsonValue();
}

// x_k of the model is the variable cell B<k>.
std::string cells(const std::string& expression) {
  static const std::regex variable("x([0-9]+)");
  return "=" + std::regex_replace(expression, variable, "B$1");
}

std::string decimal(const JsonValue& v) { return core::shortest_plain_decimal(v.as_number().as_f64()); }

class GrgOracleTest : public SolverFixture {
 protected:
  CommandResult<JsonValue> solve(const JsonValue& model) {
    engine.new_workbook();
    const std::vector<JsonValue>& start = model.find("start")->items();
    const std::size_t n = start.size();
    for (std::size_t i = 0; i < n; ++i) set("B" + std::to_string(i + 1), decimal(start[i]));
    set("C1", cells(model.find("objective")->as_string()));
    JsonValue constraints = JsonValue::array();
    const std::vector<JsonValue>& rows = model.find("rows")->items();
    for (std::size_t j = 0; j < rows.size(); ++j) {
      const std::string cell = "D" + std::to_string(j + 1);
      set(cell, cells(rows[j].find("lhs")->as_string()));
      constraints.push_back(cell + " " + rows[j].find("op")->as_string() + " " + decimal(*rows[j].find("rhs")));
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::string cell = "B" + std::to_string(i + 1);
      const JsonValue& lo = model.find("lower")->items()[i];
      const JsonValue& hi = model.find("upper")->items()[i];
      if (lo.is_number()) constraints.push_back(cell + " >= " + decimal(lo));
      if (hi.is_number()) constraints.push_back(cell + " <= " + decimal(hi));
    }
    JsonValue params = JsonValue::object();
    params.set("objective", "C1");
    params.set("goal", model.find("goal")->as_string());
    params.set("variables", "B1:B" + std::to_string(n));
    params.set("nonNegative", false);
    params.set("method", "grg");
    params.set("constraints", std::move(constraints));
    return dispatch_command(engine, "data.solver", params);
  }
};

TEST_F(GrgOracleTest, StatusAndObjectiveAgreeWithScipy) {
  const JsonValue expected = load_expected();
  const JsonValue* models = expected.find("models");
  ASSERT_NE(models, nullptr);
  ASSERT_GE(models->items().size(), 10u);
  const double tolerance = expected.find("tolerance")->as_number().as_f64();
  for (std::size_t k = 0; k < models->items().size(); ++k) {
    const JsonValue& model = models->items()[k];
    const std::string name = model.find("name")->as_string();
    const JsonValue& want = *model.find("expected");
    CommandResult<JsonValue> r = solve(model);
    ASSERT_TRUE(r.ok()) << name << ": " << r.error().text();
    const std::string status = want.find("status")->as_string();
    EXPECT_EQ(text(r.value(), "status"), status) << name << ": " << text(r.value(), "message");
    const double evaluations = field(r.value(), "evaluations");
    if (status == "converged") {
      const double goal = want.find("objective")->as_number().as_f64();
      // Relative to the optimum; an optimum of 0 is met to 1e-12.
      EXPECT_NEAR(field(r.value(), "objective"), goal, tolerance * std::fabs(goal) + 1e-12) << name;
      // Well inside the default limit of 20,000.
      EXPECT_LE(evaluations, 2000) << name;
    }
    RecordProperty(name, std::to_string(static_cast<long long>(evaluations)));
    std::cout << name << ": " << text(r.value(), "status") << ", " << evaluations << " evaluations, objective " << std::setprecision(17) << field(r.value(), "objective") << "\n";
  }
}

// Badly scaled models started far from their optimum, and starts at a
// stationary point that is not a minimum. The optima are SciPy 1.10's
// (scipy.optimize.minimize with method="trust-constr" from the same starts,
// Nelder-Mead where trust-constr stays at a stationary start): 0 at (1, 1),
// 0 at (3000, 2), 0 at (3000, 0.002), -1 at x = pi, -0.25 at (0, ±0.7071).
// Maximising the negated objective must behave the same.
TEST_F(GrgOracleTest, BadlyScaledAndStationaryStartsReachTheOptimum) {
  struct Case {
    const char* name;
    const char* objective;  // in B1 and B2
    double b1, b2;
    double optimum;  // of the minimisation
    double x1, x2;   // the optimal point (x1 NaN: not compared); x2 is compared by size
  };
  const std::vector<Case> cases = {
      {"(x-1)^2 + 1e6 (y-1)^2 from (0, 1000)", "(B1-1)^2+1000000*(B2-1)^2", 0, 1000, 0, 1, 1},
      {"1e-6 (x-3000)^2 + (y-2)^2 from (1, 1000)", "0.000001*(B1-3000)^2+(B2-2)^2", 1, 1000, 0, 3000, 2},
      {"(x/1000-3)^2 + (1000y-2)^2 from (1, 1)", "(B1/1000-3)^2+(1000*B2-2)^2", 1, 1, 0, 3000, 0.002},
      {"cos x from its maximum 0", "COS(B1)+0*B2", 0, 0, -1, std::nan(""), 0},  // any odd multiple of pi
      {"x^2 - y^2 + y^4 from the saddle (0, 0)", "B1^2-B2^2+B2^4", 0, 0, -0.25, 0, 0.7071067811865476},
  };
  for (const Case& c : cases) {
    for (const bool maximise : {false, true}) {
      engine.new_workbook();
      set("B1", core::shortest_plain_decimal(c.b1));
      set("B2", core::shortest_plain_decimal(c.b2));
      set("C1", std::string(maximise ? "=-(" : "=(") + c.objective + ")");
      JsonValue params = JsonValue::object();
      params.set("objective", "C1");
      params.set("goal", maximise ? "max" : "min");
      params.set("variables", "B1:B2");
      params.set("nonNegative", false);
      CommandResult<JsonValue> r = dispatch_command(engine, "data.solver", params);
      ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text();
      const std::string what = std::string(c.name) + (maximise ? " (maximising the negation)" : "");
      EXPECT_EQ(text(r.value(), "status"), "converged") << what << ": " << text(r.value(), "message");
      const double objective = maximise ? -field(r.value(), "objective") : field(r.value(), "objective");
      EXPECT_NEAR(objective, c.optimum, 1e-6) << what;
      const JsonValue& values = *r.value().find("values");
      if (!std::isnan(c.x1)) {
        EXPECT_NEAR(field(values, "B1"), c.x1, 1e-4 * (1 + std::fabs(c.x1))) << what;
      }
      EXPECT_NEAR(std::fabs(field(values, "B2")), c.x2, 1e-4 * (1 + std::fabs(c.x2))) << what;
      std::cout << what << ": " << text(r.value(), "status") << ", " << field(r.value(), "evaluations")
                << " evaluations, objective " << std::setprecision(17) << field(r.value(), "objective") << "\n";
    }
  }
}

// A stop where the search cannot improve its point, although the slope
// there is not 0 (the edge of a region where the sheet shows #N/A), is
// reported as a stop, never as converged.
TEST_F(GrgOracleTest, AStopWithoutTheConditionsIsNotConverged) {
  set("B1", "5");
  set("C1", "=IF(B1<0.5,NA(),B1)");
  CommandResult<JsonValue> r =
      run("data.solver", R"({"objective":"C1","goal":"min","variables":"B1","constraints":["B1 >= -10"]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value(), "status"), "cannotImprove");
  EXPECT_EQ(text(r.value(), "message"),
            "Solver stopped when the best solution stopped improving. All constraints are satisfied.");
  EXPECT_NEAR(field(r.value(), "objective"), 0.5, 1e-5);
  EXPECT_TRUE(r.value().find("changed")->as_bool());
}

TEST_F(GrgOracleTest, CommittedValuesMatchTheScript) {
  const std::optional<platform::ProgramOutput> probe =
      platform::run_program({kPython, "-c", "import scipy.optimize"}, true);
  if (!probe || probe->status != 0) GTEST_SKIP() << "SciPy for Python (python3-scipy) is not installed";
  const std::optional<platform::ProgramOutput> run = platform::run_program({kPython, kScript, "--check"}, true);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->status, 0) << run->output;
}

}  // namespace
}  // namespace tabloom::engine::solver_test
