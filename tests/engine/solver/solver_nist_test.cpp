// GRG Nonlinear on the NIST nonlinear regression datasets: each model is
// built as a user would (data in columns, parameters in cells, the residual
// sum of squares in one cell), solved from both certified starts with the
// default options, and compared with the certified minimum. The sum of
// squares is written in forms the Solver sees as one (SUMPRODUCT of a
// square, SUMSQ of a column of residuals, SUMXMY2 of the observations and
// the model's values) and in one it does not (a product of the residuals
// with themselves). "converged" is only ever said
// at the certified minimum, a stop at the evaluation limit uses the whole
// limit, and at least a floor of runs reach the minimum. A flat objective
// is never said to be optimal.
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
// The problems the shared folder lacks, kept with the tests.
const std::string kMoreFolder = std::string(YXO_MORE_NIST_DIR) + "/";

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
  const std::string folder = std::ifstream(kFolder + name + ".json").good() ? kFolder : kMoreFolder;
  core::Result<JsonValue> parsed = core::json::parse(read_file(folder + name + ".json"));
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
  std::istringstream csv(read_file(folder + name + ".csv"));
  std::string line;
  std::getline(csv, line);  // y,x
  while (std::getline(csv, line)) {
    if (line.empty()) continue;
    const std::size_t comma = line.find(',');
    d.yx.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
  }
  return d;
}

// How the objective cell sums the squared residuals.
enum class Form { SquaredProduct, ResidualColumn, PredictionColumn, SelfProduct };

class NistSolverTest : public SolverFixture {
 protected:
  // Data y in A, x in B (from row 2), parameter b_k in D<k>, and the sum of
  // squares of y - model in E1.
  void build(const Dataset& d, const std::vector<double>& start, Form form = Form::SquaredProduct) {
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
    const std::string body = std::regex_replace(d.model.substr(d.model.find('=') + 1),
                                                std::regex("\\bb([0-9])\\b"), "$$D$$$1");
    // The model with x replaced by `x` ("$" doubled, as the replacement format asks).
    auto model_of = [&](const std::string& x) {
      return std::regex_replace(body, std::regex("\\bx\\b"), std::regex_replace(x, std::regex("\\$"), "$$$$"));
    };
    const std::string residuals = "($A$2:$A$" + last + "-(" + model_of("$B$2:$B$" + last) + "))";
    switch (form) {
      case Form::SquaredProduct: set("E1", "=SUMPRODUCT(" + residuals + "^2)"); break;
      case Form::SelfProduct: set("E1", "=SUMPRODUCT(" + residuals + "," + residuals + ")"); break;
      case Form::ResidualColumn:
        for (std::size_t r = 0; r < d.yx.size(); ++r) {
          const std::string row = std::to_string(r + 2);
          set("C" + row, "=A" + row + "-(" + model_of("B" + row) + ")");
        }
        set("E1", "=SUMSQ(C:C)");
        break;
      case Form::PredictionColumn:
        for (std::size_t r = 0; r < d.yx.size(); ++r) {
          const std::string row = std::to_string(r + 2);
          set("C" + row, "=" + model_of("B" + row));
        }
        set("E1", "=SUMXMY2(A2:A" + last + ",C2:C" + last + ")");
        break;
    }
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

  // Solves every dataset from both starts with the objective in `form`;
  // returns how many runs reach the certified minimum. A run said to have
  // converged must be at it; any other stop is the evaluation limit, used
  // whole, or the stop where the search could not improve.
  int reached_minimum(const std::vector<std::string>& datasets, Form form) {
    int reached = 0;
    for (const std::string& name : datasets) {
      const Dataset d = load(name);
      EXPECT_FALSE(d.yx.empty()) << name;
      if (d.yx.empty()) continue;
      for (int s = 1; s <= 2; ++s) {
        build(d, s == 1 ? d.start1 : d.start2, form);
        CommandResult<JsonValue> r = solve(d.certified.size());
        const std::string run = name + " from start " + std::to_string(s);
        EXPECT_TRUE(r.ok()) << run << ": " << r.error().text();
        if (!r.ok()) continue;
        const std::string status = text(r.value(), "status");
        const double ssr = field(r.value(), "objective");
        const double relative = std::fabs(ssr - d.ssr) / d.ssr;
        const double evaluations = field(r.value(), "evaluations");
        // No point lies below the certified minimum: a sum under it by more
        // than the accuracy is the rounding of a sum near the limits of
        // double precision (Lanczos1's 1.4e-25), and it counts where the
        // parameters are the certified ones.
        bool at_minimum = relative <= kRelative;
        if (ssr < d.ssr && !at_minimum) {
          at_minimum = true;
          for (std::size_t k = 0; k < d.certified.size(); ++k) {
            const double b = num("D" + std::to_string(k + 1));
            at_minimum = at_minimum && std::fabs(b - d.certified[k]) <= kRelative * std::fabs(d.certified[k]);
          }
        }
        if (at_minimum) ++reached;
        if (status == "converged") {
          EXPECT_TRUE(at_minimum) << run << " said converged at " << ssr << ", certified " << d.ssr;
        } else if (status == "iterationLimit") {
          EXPECT_EQ(evaluations, 20000) << run << " stopped at the evaluation limit before it";
        } else {
          EXPECT_EQ(status, "cannotImprove") << run << ": " << text(r.value(), "message");
        }
        std::cout << std::left << std::setw(22) << run << std::setw(15) << status << std::setw(7)
                  << static_cast<long long>(evaluations) << " SSR " << std::setprecision(11) << ssr
                  << " (relative error " << std::setprecision(2) << relative << ")\n";
      }
    }
    std::cout << reached << " of " << 2 * datasets.size() << " runs reach the certified minimum\n";
    return reached;
  }
};

const std::vector<std::string> kDatasets = {"Misra1a", "Chwirut2", "DanWood", "Misra1b", "Kirby2",
                                            "ENSO",    "Gauss1",   "Gauss3",  "BoxBOD",  "Lanczos3",
                                            "MGH09",   "Rat42",    "Bennett5", "Roszman1"};

TEST_F(NistSolverTest, ConvergedOnlyAtTheCertifiedMinimum) {
  EXPECT_GE(reached_minimum(kDatasets, Form::SquaredProduct), 28);
}

// The problems the shared folder lacks: harder ones among them (MGH10's
// starts are orders of magnitude off, Lanczos1's minimum is 1.4e-25).
const std::vector<std::string> kMoreDatasets = {"Misra1c", "Misra1d", "MGH10",   "MGH17",   "Rat43",
                                                "Eckerle4", "Thurber", "Lanczos1", "Lanczos2"};

TEST_F(NistSolverTest, TheOtherProblemsConvergeOnlyAtTheCertifiedMinimum) {
  EXPECT_GE(reached_minimum(kMoreDatasets, Form::SquaredProduct), 16);
}

// A column of residuals summed by SUMSQ (over the whole column) is seen as
// a sum of squares too.
TEST_F(NistSolverTest, AResidualColumnSummedBySumsq) {
  EXPECT_GE(reached_minimum({"Misra1a", "Kirby2", "BoxBOD"}, Form::ResidualColumn), 6);
}

// So is SUMXMY2 of the observations and a column of the model's values.
TEST_F(NistSolverTest, AColumnOfPredictionsSummedBySumxmy2) {
  EXPECT_GE(reached_minimum({"DanWood", "Rat42", "Bennett5"}, Form::PredictionColumn), 6);
}

// Where the Solver cannot see the squares, the general search still stops
// honestly and reaches most minima.
TEST_F(NistSolverTest, ASumOfSquaresTheSolverCannotSee) {
  EXPECT_GE(reached_minimum(kDatasets, Form::SelfProduct), 27);
  EXPECT_GE(reached_minimum(kMoreDatasets, Form::SelfProduct), 14);
}

// The evaluation limit given is the one the search stops at, and a search
// that needs fewer ends before it.
TEST_F(NistSolverTest, TheEvaluationLimitIsTheOneGiven) {
  const Dataset d = load("Misra1a");
  for (const double limit : {40.0, 5000.0, 200000.0}) {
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
  CommandResult<JsonValue> r = solve(2, 40.0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(text(r.value(), "status"), "iterationLimit");
  // A search that needs more than any of these limits (the narrow valley
  // of Bennett5) uses each of them whole.
  const Dataset hard = load("Bennett5");
  for (const double limit : {300.0, 600.0}) {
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
