// GRG Nonlinear on the NIST nonlinear regression datasets: each model is
// built as a user would (data in columns, parameters in cells, the residual
// sum of squares in one cell), solved from both certified starts with the
// default options, and compared with the certified minimum. "converged" is
// only ever said at the certified minimum, a stop at the evaluation limit
// uses the whole limit, and at least a floor of runs reach the minimum.
// A flat objective is never said to be optimal.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/general_number.h"
#include "solver_test_fixture.h"

namespace tabloom::engine::solver_test {
namespace {

using core::json::JsonValue;

const std::string kFolder = std::string(YXO_NIST_DIR) + "/nonlinear/";

// The certified relative accuracy of the residual sum of squares.
constexpr double kRelative = 1e-6;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Dataset {
  std::string name;
  std::string model;
  std::vector<std::pair<double, double>> yx;
  std::vector<double> start1, start2, certified;
  double ssr = 0.0;
};

Dataset load(const std::string& name) {
  Dataset d;
  d.name = name;
  core::Result<JsonValue> parsed = core::json::parse(read_file(kFolder + name + ".json"));
  EXPECT_TRUE(parsed.ok()) << name;
  if (!parsed.ok()) return d;
  const JsonValue& j = parsed.value();
  d.model = j.find("model")->as_string();
  d.ssr = j.find("certified_residual_sum_of_squares")->as_number().as_f64();
  for (const JsonValue& p : j.find("parameters")->items()) {
    d.start1.push_back(p.find("start1")->as_number().as_f64());
    d.start2.push_back(p.find("start2")->as_number().as_f64());
    d.certified.push_back(p.find("certified")->as_number().as_f64());
  }
  std::istringstream csv(read_file(kFolder + name + ".csv"));
  std::string line;
  std::getline(csv, line);  // y,x
  while (std::getline(csv, line)) {
    if (line.empty()) continue;
    const std::size_t comma = line.find(',');
    d.yx.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
  }
  return d;
}

class NistSolverTest : public SolverFixture {
 protected:
  // Data y in A, x in B (from row 2), parameter b_k in D<k>, and
  // E1 = SUMPRODUCT((y - model)^2) as the objective.
  void build(const Dataset& d, const std::vector<double>& start) {
    engine.new_workbook();
    set("A1", "y");
    set("B1", "x");
    for (std::size_t r = 0; r < d.yx.size(); ++r) {
      set("A" + std::to_string(r + 2), core::shortest_plain_decimal(d.yx[r].first));
      set("B" + std::to_string(r + 2), core::shortest_plain_decimal(d.yx[r].second));
    }
    for (std::size_t k = 0; k < start.size(); ++k) {
      set("D" + std::to_string(k + 1), core::shortest_plain_decimal(start[k]));
    }
    const std::string last = std::to_string(d.yx.size() + 1);
    std::string f = std::regex_replace(d.model.substr(d.model.find('=') + 1), std::regex("\\bb([0-9])\\b"), "$$D$$$1");
    f = std::regex_replace(f, std::regex("\\bx\\b"), "$$B$$2:$$B$$" + last);
    set("E1", "=SUMPRODUCT(($A$2:$A$" + last + "-(" + f + "))^2)");
  }

  CommandResult<JsonValue> solve(std::size_t parameters, std::optional<double> max_evaluations = std::nullopt) {
    JsonValue params = JsonValue::object();
    params.set("objective", "E1");
    params.set("goal", "min");
    params.set("variables", "D1:D" + std::to_string(parameters));
    params.set("nonNegative", false);
    params.set("method", "grg");
    if (max_evaluations) params.set("maxEvaluations", *max_evaluations);
    return dispatch_command(engine, "data.solver", params);
  }
};

const std::vector<std::string> kDatasets = {"Misra1a", "Chwirut2", "DanWood", "Misra1b", "Kirby2",
                                            "ENSO",    "Gauss1",   "Gauss3",  "BoxBOD",  "Lanczos3",
                                            "MGH09",   "Rat42",    "Bennett5", "Roszman1"};

TEST_F(NistSolverTest, ConvergedOnlyAtTheCertifiedMinimum) {
  int reached = 0;
  for (const std::string& name : kDatasets) {
    const Dataset d = load(name);
    ASSERT_FALSE(d.yx.empty()) << name;
    for (int s = 1; s <= 2; ++s) {
      build(d, s == 1 ? d.start1 : d.start2);
      CommandResult<JsonValue> r = solve(d.certified.size());
      const std::string run = name + " from start " + std::to_string(s);
      ASSERT_TRUE(r.ok()) << run << ": " << r.error().text();
      const std::string status = text(r.value(), "status");
      const double ssr = field(r.value(), "objective");
      const double relative = std::fabs(ssr - d.ssr) / d.ssr;
      const double evaluations = field(r.value(), "evaluations");
      const bool at_minimum = relative <= kRelative;
      if (at_minimum) ++reached;
      if (status == "converged") {
        EXPECT_TRUE(at_minimum) << run << " said converged at " << ssr << ", certified " << d.ssr;
      } else if (status == "iterationLimit") {
        EXPECT_EQ(evaluations, 20000) << run << " stopped at the evaluation limit before it";
      } else {
        EXPECT_EQ(status, "cannotImprove") << run << ": " << text(r.value(), "message");
      }
      std::cout << std::left << std::setw(22) << run << std::setw(15) << status << std::setw(7) << evaluations
                << " SSR " << std::setprecision(11) << ssr << " (relative error " << std::setprecision(2)
                << relative << ")\n";
    }
  }
  std::cout << reached << " of " << 2 * kDatasets.size() << " runs reach the certified minimum\n";
  EXPECT_GE(reached, 24);
}

// The evaluation limit given is the one the search stops at, and a search
// that needs fewer ends before it.
TEST_F(NistSolverTest, TheEvaluationLimitIsTheOneGiven) {
  const Dataset d = load("Misra1a");
  for (const double limit : {150.0, 5000.0, 200000.0}) {
    build(d, d.start1);
    CommandResult<JsonValue> r = solve(2, limit);
    ASSERT_TRUE(r.ok()) << r.error().text();
    const std::string status = text(r.value(), "status");
    const double evaluations = field(r.value(), "evaluations");
    std::cout << "limit " << limit << ": " << status << " after " << evaluations << "\n";
    if (status == "iterationLimit") {
      EXPECT_EQ(evaluations, limit);
      EXPECT_EQ(text(r.value(), "message"),
                "Solver stopped at its evaluation limit; the best solution found satisfies the constraints.");
    } else {
      EXPECT_LT(evaluations, limit);
    }
  }
  build(d, d.start1);
  CommandResult<JsonValue> r = solve(2, 150.0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(text(r.value(), "status"), "iterationLimit");
  // A search that needs more than any of these limits (the narrow valley
  // of Bennett5) uses each of them whole.
  const Dataset hard = load("Bennett5");
  for (const double limit : {4000.0, 6000.0}) {
    build(hard, hard.start2);
    CommandResult<JsonValue> run = solve(3, limit);
    ASSERT_TRUE(run.ok()) << run.error().text();
    EXPECT_EQ(text(run.value(), "status"), "iterationLimit") << limit;
    EXPECT_EQ(field(run.value(), "evaluations"), limit);
  }
}

// Objectives that do not change around the point the search reaches (a
// constant, a step of a staircase, a plateau of MAX) are never reported
// as an optimum.
TEST_F(NistSolverTest, AFlatObjectiveIsNotAnOptimum) {
  struct Case {
    const char* formula;
    const char* start;
  };
  const std::vector<Case> cases = {
      {"=5", "1"},
      {"=ROUND(D1,0)^2+D2*0", "3.2"},
      {"=MAX(0,D1+D2)^2", "-3"},
  };
  for (const Case& c : cases) {
    engine.new_workbook();
    set("D1", c.start);
    set("D2", c.start);
    set("E1", c.formula);
    CommandResult<JsonValue> r = solve(2);
    ASSERT_TRUE(r.ok()) << c.formula << ": " << r.error().text();
    EXPECT_EQ(text(r.value(), "status"), "cannotImprove") << c.formula;
    EXPECT_EQ(text(r.value(), "message"),
              "Solver stopped when the best solution stopped improving. All constraints are satisfied.")
        << c.formula;
  }
}

}  // namespace
}  // namespace tabloom::engine::solver_test
