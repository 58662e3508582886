// The Solver against independent solvers: seeded random linear and
// mixed-integer models are built both as workbooks (solved by data.solver)
// and as LP files (solved by glpsol and cbc); the status and the optimal
// objective must agree (never the vertex: optima need not be unique).
// Convex nonlinear fixtures are checked against NLopt. Each oracle is a
// test-only program; the tests are skipped with a message when it is
// missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/general_number.h"
#include "platform/process.h"
#include "platform/run_program.h"
#include "solver_test_fixture.h"

namespace tabloom::engine::solver_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
// Stands for glpsol's +Inf and -Inf once a report is read; capped() later turns it into the 1e30
// that the Sensitivity report shows.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A maximisation. cost, upper and integer hold one entry per variable; rows, senses and rhs run in
// parallel, one entry per constraint. Costs, row coefficients and upper bounds must be whole
// numbers, because ours() writes them through number().
struct RandomModel {
  std::size_t n = 0;
  std::vector<double> cost;
  std::vector<std::vector<double>> rows;
  std::vector<std::string> senses;  // "<=", ">=", "="
  std::vector<double> rhs;
  std::vector<double> upper;
  std::vector<bool> integer;
  // A free model must have no integer variables: ours() skips the int constraints together with
  // the bounds, while lp_file() would still list them under General.
  bool free = false;  // every variable free: no bounds, not even 0
};

// The models depend on the exact sequence of draws, so adding, dropping or reordering one changes
// the models that follow for the same seed, and with them the counts the sensitivity tests expect.
RandomModel random_model(std::mt19937_64& rng, bool mixed_integer) {
  // Both ends are included: pick(-3, 7) takes the remainder by 11, which is 0 to 10, and shifts it
  // to -3 to 7. Plain remainders give the same models with any standard library, which the
  // standard distributions do not promise.
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1)); };
  RandomModel m;
  m.n = static_cast<std::size_t>(pick(2, 6));
  const int rows = pick(1, 5);
  std::vector<double> point(m.n);
  for (std::size_t j = 0; j < m.n; ++j) {
    m.cost.push_back(pick(-5, 9));
    m.upper.push_back(pick(1, 10));
    m.integer.push_back(mixed_integer && rng() % 2 == 0);
    // The known point lies within the bounds and is whole where the variable is integer. A
    // continuous one falls on an eighth of its bound, for example 10 * 3 / 8 = 3.75, which a
    // double holds exactly, so the row sums below are exact too.
    point[j] = m.integer[j] ? pick(0, static_cast<int>(m.upper[j])) : m.upper[j] * static_cast<double>(pick(0, 8)) / 8;
  }
  // Rows through a known point keep most models feasible; a contradictory
  // pair now and then makes some infeasible.
  for (int i = 0; i < rows; ++i) {
    std::vector<double> a(m.n);
    double at = 0;
    for (std::size_t j = 0; j < m.n; ++j) {
      a[j] = pick(-3, 7);
      at += a[j] * point[j];
    }
    // Seven kinds in ten give <=, two give >= and one gives =. The slack of 0 to 6 is added on the
    // side that keeps the known point feasible; a slack of 0 makes the row tight there.
    const int kind = pick(0, 9);
    m.rows.push_back(a);
    if (kind < 7) {
      m.senses.push_back("<=");
      m.rhs.push_back(at + pick(0, 6));
    } else if (kind < 9) {
      m.senses.push_back(">=");
      m.rhs.push_back(at - pick(0, 6));
    } else {
      m.senses.push_back("=");
      m.rhs.push_back(at);
    }
  }
  // About one model in seven asks the variables to sum to more than their upper bounds allow: with
  // bounds 3 and 5 the row is x1 + x2 >= 9, while 8 is the most possible. Without those bounds, in
  // a free model, the row can be met.
  if (rng() % 7 == 0) {
    std::vector<double> a(m.n, 1.0);
    double total = 0;
    for (double u : m.upper) total += u;
    m.rows.push_back(a);
    m.senses.push_back(">=");
    m.rhs.push_back(total + 1);
  }
  return m;
}

// The cast cuts off any fraction (13.75 would become 13), so this suits whole values only;
// right-hand sides, which can have eighths, go through shortest_plain_decimal instead.
std::string number(double x) { return std::to_string(static_cast<long long>(x)); }

std::string lp_file(const RandomModel& m) {
  std::ostringstream out;
  out << "Maximize\n obj:";
  // Sign and magnitude are written apart, so a cost of -3 on the second variable becomes " - 3
  // x2". Zero costs are written as well: the objective then names all variables in order, and
  // column j of glpsol's report is variable j.
  for (std::size_t j = 0; j < m.n; ++j) out << (m.cost[j] < 0 ? " - " : " + ") << std::fabs(m.cost[j]) << " x" << j + 1;
  out << "\nSubject To\n";
  for (std::size_t i = 0; i < m.rows.size(); ++i) {
    out << " c" << i + 1 << ":";
    for (std::size_t j = 0; j < m.n; ++j) out << (m.rows[i][j] < 0 ? " - " : " + ") << std::fabs(m.rows[i][j]) << " x" << j + 1;
    // The stream's default six significant digits are enough here: a generated right-hand side is
    // at most 426 in size and a multiple of 1/8, so the longest look like 425.125.
    out << " " << m.senses[i] << " " << m.rhs[i] << "\n";
  }
  out << "Bounds\n";
  for (std::size_t j = 0; j < m.n; ++j) {
    // The LP format gives a variable a lower bound of 0 unless told otherwise, so a free variable
    // has to be declared.
    if (m.free) {
      out << " x" << j + 1 << " free\n";
    } else {
      out << " 0 <= x" << j + 1 << " <= " << m.upper[j] << "\n";
    }
  }
  bool any = false;
  for (bool b : m.integer) any = any || b;
  if (any) {
    out << "General\n";
    for (std::size_t j = 0; j < m.n; ++j) {
      if (m.integer[j]) out << " x" << j + 1 << "\n";
    }
  }
  out << "End\n";
  return out.str();
}

// status uses the words data.solver returns, so that answers compare directly; objective has a
// meaning only when the status is "optimal".
struct Answer {
  std::string status;
  double objective = 0;
};

class SolverOracleTest : public SolverFixture {
 protected:
  void SetUp() override {
    SolverFixture::SetUp();
    // The process id keeps test processes that run at the same time from sharing, and then
    // deleting, each other's files.
    dir_ = fs::temp_directory_path() / ("yxo-solver-oracle-" + std::to_string(platform::process_id()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Lays the model out with variables in B, row formulas in C and the objective in D1, then solves
  // it. The solved workbook stays in the engine afterwards, and compare_sensitivity asks for its
  // report from there.
  Answer ours(const RandomModel& m) {
    engine.new_workbook();
    std::string objective = "=0";
    for (std::size_t j = 0; j < m.n; ++j) {
      set("B" + std::to_string(j + 1), "0");
      // Starting from "=0" lets each term be appended with a plus, and the brackets carry negative
      // coefficients: costs -3 and 4 give "=0+(-3)*B1+(4)*B2".
      objective += "+(" + number(m.cost[j]) + ")*B" + std::to_string(j + 1);
    }
    JsonValue constraints = JsonValue::array();
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
      std::string f = "=0";
      for (std::size_t j = 0; j < m.n; ++j) f += "+(" + number(m.rows[i][j]) + ")*B" + std::to_string(j + 1);
      set("C" + std::to_string(i + 1), f);
      constraints.push_back("C" + std::to_string(i + 1) + " " + m.senses[i] + " " + core::shortest_plain_decimal(m.rhs[i]));
    }
    // For a free model the loop does not run at all, which leaves out the upper bounds that
    // lp_file() leaves out too.
    for (std::size_t j = 0; j < m.n && !m.free; ++j) {
      constraints.push_back("B" + std::to_string(j + 1) + " <= " + number(m.upper[j]));
      if (m.integer[j]) constraints.push_back("B" + std::to_string(j + 1) + " int");
    }
    set("D1", objective);
    JsonValue params = JsonValue::object();
    params.set("objective", "D1");
    params.set("variables", "B1:B" + std::to_string(m.n));
    params.set("method", "simplex");
    // Supplies the lower bound of 0 that lp_file() writes in its Bounds section.
    params.set("nonNegative", !m.free);
    params.set("constraints", std::move(constraints));
    CommandResult<JsonValue> r = dispatch_command(engine, "data.solver", params);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    // The empty status equals none of the oracles' words, so a failed command cannot pass for
    // agreement.
    if (!r.ok()) return {};
    return {text(r.value(), "status"), field(r.value(), "objective")};
  }

  std::string write_lp(const RandomModel& m, int k) {
    const std::string path = (dir_ / ("m" + std::to_string(k) + ".lp")).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a solver opens it.
    std::ofstream(path) << lp_file(m);
    return path;
  }

  Answer glpsol(const std::string& lp) {
    const std::string out = lp + ".out";
    const std::optional<platform::ProgramOutput> run = platform::run_program({"glpsol", "--lp", lp, "-o", out}, false);
    EXPECT_TRUE(run.has_value());
    std::ifstream in(out);
    std::string line;
    // "unknown" remains if the report is missing or has no status line, and it then fails the
    // comparison with our status.
    Answer a{"unknown", 0};
    while (std::getline(in, line)) {
      if (line.starts_with("Status:")) {
        // A search within the line, since a mixed-integer model is reported as INTEGER OPTIMAL and
        // a linear one as OPTIMAL.
        if (line.find("OPTIMAL") != std::string::npos) {
          a.status = "optimal";
        } else if (line.find("UNBOUNDED") != std::string::npos) {
          a.status = "unbounded";
        } else {
          a.status = "infeasible";  // INFEASIBLE, EMPTY, or UNDEFINED after an infeasible phase one
        }
      }
      // The line reads like "Objective:  obj = 155.375 (MAXimum)"; std::stod skips the blanks
      // after the equals sign and stops before the bracket.
      if (line.starts_with("Objective:")) a.objective = std::stod(line.substr(line.find('=') + 1));
    }
    return a;
  }

  // Without a zero gap and with its preprocessing cbc's defaults may stop
  // at a worse integer point (155.375 proved optimal by glpsol, 154 by cbc
  // on one of the seeded models), so the oracle runs it exactly.
  Answer cbc(const std::string& lp) {
    const std::string sol = lp + ".sol";
    const std::optional<platform::ProgramOutput> run = platform::run_program(
        {"cbc", lp, "ratioGap", "0", "allowableGap", "0", "preprocess", "off", "solve", "solu", sol}, false);
    EXPECT_TRUE(run.has_value());
    std::ifstream in(sol);
    std::string line;
    std::getline(in, line);
    Answer a{"unknown", 0};
    if (line.starts_with("Optimal")) a.status = "optimal";
    if (line.starts_with("Infeasible") || line.starts_with("Integer infeasible")) a.status = "infeasible";
    if (line.starts_with("Unbounded")) a.status = "unbounded";
    // The first line of cbc's solution file carries both the status and the objective; 15 is the
    // length of "objective value", so the number is read from just behind it.
    if (const std::size_t v = line.find("objective value"); v != std::string::npos) {
      a.objective = std::stod(line.substr(v + 15));
    }
    return a;
  }

  // Defined further down because it needs RangeEntry and the report reader. unlimited is added to,
  // not reset, so that a test can total it over several models.
  bool compare_sensitivity(const RandomModel& m, int k, bool rhs_ranges, int& unlimited);

  fs::path dir_;
};

// The tolerance is relative for large objectives and absolute near zero: at 155.375 it is about
// 1.6e-4. Objectives are compared only when both sides are optimal; differing statuses have
// already failed by then.
void expect_agree(const Answer& ours, const Answer& oracle, const std::string& what) {
  EXPECT_EQ(ours.status, oracle.status) << what;
  if (ours.status == "optimal" && oracle.status == "optimal") {
    EXPECT_NEAR(ours.objective, oracle.objective, 1e-6 * (1 + std::fabs(oracle.objective))) << what;
  }
}

TEST_F(SolverOracleTest, RandomLinearModelsAgreeWithGlpsol) {
  if (!platform::program_on_path("glpsol")) GTEST_SKIP() << "glpsol (glpk-utils) is not installed";
  std::mt19937_64 rng(56);
  int checked = 0;
  for (int k = 0; k < 60; ++k) {
    const RandomModel m = random_model(rng, false);
    const std::string lp = write_lp(m, k);
    expect_agree(ours(m), glpsol(lp), "linear model " + std::to_string(k) + "\n" + lp_file(m));
    ++checked;
  }
  RecordProperty("models", checked);
}

TEST_F(SolverOracleTest, RandomMixedIntegerModelsAgreeWithCbcAndGlpsol) {
  const bool have_cbc = platform::program_on_path("cbc");
  const bool have_glpsol = platform::program_on_path("glpsol");
  if (!have_cbc && !have_glpsol) GTEST_SKIP() << "neither cbc (coinor-cbc) nor glpsol (glpk-utils) is installed";
  std::mt19937_64 rng(5656);
  for (int k = 0; k < 60; ++k) {
    const RandomModel m = random_model(rng, true);
    const std::string lp = write_lp(m, k);
    // Solved once and held against whichever oracles are installed; one of the two is enough for
    // the test to run.
    const Answer mine = ours(m);
    if (have_glpsol) expect_agree(mine, glpsol(lp), "mixed model " + std::to_string(k) + " (glpsol)\n" + lp_file(m));
    if (have_cbc) {
      expect_agree(mine, cbc(lp), "mixed model " + std::to_string(k) + " (cbc)\n" + lp_file(m));
    }
  }
}

// glpsol's sensitivity analysis of one entry (a row or a column).
struct RangeEntry {
  // Basic, nonbasic at the lower bound, at the upper bound, fixed, and free. The code below only
  // tells BS from the rest.
  std::string status;  // BS, NL, NU, NS, NF
  double activity = 0, lower = 0, upper = 0, marginal = 0, cost_low = 0, cost_high = 0;
  double activity_low = 0, activity_high = 0;  // where the basis changes as the row's bound moves
};

// glpsol prints a lone dot for zero, which std::stod would reject with an exception.
double glpk_number(const std::string& t) {
  if (t == ".") return 0;
  if (t == "+Inf") return kInf;
  if (t == "-Inf") return -kInf;
  return std::stod(t);
}

// The rows (page 1) and columns (page 2) of a `glpsol --ranges` report.
std::pair<std::vector<RangeEntry>, std::vector<RangeEntry>> read_ranges(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    lines.push_back(std::move(w));
  }
  std::pair<std::vector<RangeEntry>, std::vector<RangeEntry>> out;
  // Pages are counted by their heading line, which starts with "GLPK". This relies on the rows
  // fitting on the first page, as they do with the six at most that random_model makes.
  int page = 0;
  // An entry takes two lines, so each line is looked at together with its successor. Writing the
  // test as i + 1 also keeps an empty file from wrapping the unsigned size below zero.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::vector<std::string>& a = lines[i];
    if (!a.empty() && a[0] == "GLPK") ++page;
    // An entry's first line begins with its number and has at least eight words; headings, rulers
    // and second lines are passed over.
    if (a.size() < 8 || a[0].find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string>& b = lines[i + 1];
    if (b.size() < 4) continue;
    // Filled by position, so this must follow the field order of RangeEntry. The first line gives
    // status, activity, lower bound and the low ends of the ranges; the second gives marginal,
    // upper bound and the high ends.
    RangeEntry e{a[2],           glpk_number(a[3]), glpk_number(a[5]), glpk_number(b[1]), glpk_number(b[0]),
                 glpk_number(a[7]), glpk_number(b[3]), glpk_number(a[6]), glpk_number(b[2])};
    (page == 1 ? out.first : out.second).push_back(e);
  }
  return out;
}

// At a degenerate optimum, prices and ranges may depend on the basis a solver ends in, so two
// correct solvers can differ. The signs are a basic entry sitting on one of its bounds, or a
// nonbasic one with a zero marginal. An infinite bound is never within the tolerance.
bool degenerate(const std::vector<RangeEntry>& entries) {
  for (const RangeEntry& e : entries) {
    const bool at_bound = std::fabs(e.activity - e.lower) < 1e-7 || std::fabs(e.activity - e.upper) < 1e-7;
    if (e.status == "BS" ? at_bound : std::fabs(e.marginal) < 1e-9) return true;
  }
  return false;
}

double capped(double x) { return std::isfinite(x) && std::fabs(x) < 1e30 ? x : 1e30; }
// glpsol writes its figures with six significant digits.
double close(double x) { return 1e-5 * (1 + std::fabs(x)); }

// The Sensitivity report of model k against glpsol's ranges of the same
// model: reduced costs, objective-coefficient ranges and shadow prices and,
// with `rhs_ranges`, the right-hand-side ranges of the binding rows (those
// infinite on a side are counted in `unlimited`). False when the model is
// degenerate or has no optimum, so nothing was compared.
bool SolverOracleTest::compare_sensitivity(const RandomModel& m, int k, bool rhs_ranges, int& unlimited) {
  const std::string lp = write_lp(m, k);
  const std::string rng_path = lp + ".rng";
  EXPECT_TRUE(platform::run_program({"glpsol", "--lp", lp, "--ranges", rng_path}, false).has_value());
  const auto [rows, columns] = read_ranges(rng_path);
  // If glpsol wrote no ranges, both lists are empty and the size check ends the comparison, as a
  // model has at least one row and two variables.
  if (rows.size() != m.rows.size() || columns.size() != m.n || degenerate(rows) || degenerate(columns)) return false;
  // This call also puts the solved model into the engine, so it must come before the report
  // command.
  if (ours(m).status != "optimal") return false;
  CommandResult<JsonValue> r = run("data.solverReport", R"({"reports":["sensitivity"]})");
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text()) << "\n" << lp_file(m);
  auto at = [&](std::uint32_t row, std::uint32_t col) {
    const core::Value v = sheet(0).value_at(row, col);
    // A cell without a number becomes NaN, which fails EXPECT_NEAR instead of passing as zero.
    return v.is_number() ? v.number_value() : std::nan("");
  };
  const std::string what = "model " + std::to_string(k) + "\n" + lp_file(m);
  for (std::size_t j = 0; j < m.n; ++j) {
    const std::uint32_t row = static_cast<std::uint32_t>(5 + j);
    // glpsol gives the ends of the range and the report gives distances from the present cost:
    // cost 4 with a range of 2.5 to 7 means an increase of 3 and a decrease of 1.5.
    const double increase = capped(columns[j].cost_high - m.cost[j]);
    const double decrease = capped(m.cost[j] - columns[j].cost_low);
    EXPECT_NEAR(at(row, 4), columns[j].marginal, close(columns[j].marginal)) << "reduced cost " << j << " " << what;
    EXPECT_NEAR(at(row, 6), increase, close(increase)) << "increase " << j << " " << what;
    EXPECT_NEAR(at(row, 7), decrease, close(decrease)) << "decrease " << j << " " << what;
  }
  // The constraint table follows the variable table, which starts at row 5 with one row per
  // variable, after three more rows; two variables put it at row 10.
  const std::uint32_t first = static_cast<std::uint32_t>(5 + m.n + 3);
  for (std::size_t i = 0; i < m.rows.size(); ++i) {
    const std::uint32_t row = first + static_cast<std::uint32_t>(i);
    EXPECT_NEAR(at(row, 4), rows[i].marginal, close(rows[i].marginal)) << "shadow price " << i << " " << what;
    // A basic row is not binding, so its right-hand-side range is left out, though its shadow
    // price has been checked above.
    if (!rhs_ranges || rows[i].status == "BS") continue;
    // glpsol ranges the row's activity, which equals the right-hand side while the row is binding,
    // so the difference is the change allowed.
    const double increase = capped(rows[i].activity_high - m.rhs[i]);
    const double decrease = capped(m.rhs[i] - rows[i].activity_low);
    // Counts a row once even if both sides are unlimited. The exact comparison holds because
    // capped() returns this very constant.
    if (increase == 1e30 || decrease == 1e30) ++unlimited;
    EXPECT_NEAR(at(row, 6), increase, close(increase)) << "rhs increase " << i << " " << what;
    EXPECT_NEAR(at(row, 7), decrease, close(decrease)) << "rhs decrease " << i << " " << what;
  }
  return true;
}

// Non-degenerate random linear models: the Sensitivity report's reduced
// costs, objective-coefficient ranges and shadow prices against glpsol's.
TEST_F(SolverOracleTest, SensitivityAgreesWithGlpsolRanges) {
  if (!platform::program_on_path("glpsol")) GTEST_SKIP() << "glpsol (glpk-utils) is not installed";
  std::mt19937_64 rng(133);
  int compared = 0;
  int unlimited = 0;
  for (int k = 0; k < 80 && compared < 15; ++k) {
    if (compare_sensitivity(random_model(rng, false), k, false, unlimited)) ++compared;
  }
  // Degenerate models and those without an optimum are skipped silently, so this floor keeps the
  // test from passing with almost nothing compared.
  EXPECT_GE(compared, 5);
  RecordProperty("models", compared);
}

// Models whose variables are all free (nonNegative false): the Sensitivity
// report against glpsol's on the same model with free bounds, the
// right-hand-side ranges of the binding rows included. The first model is
// maximise y with y - x <= 1 and y + x <= 3, whose two rows glpsol ranges
// from -Inf to +Inf; the others are seeded random models.
TEST_F(SolverOracleTest, SensitivityOfFreeVariablesAgreesWithGlpsolRanges) {
  if (!platform::program_on_path("glpsol")) GTEST_SKIP() << "glpsol (glpk-utils) is not installed";
  RandomModel first;
  first.n = 2;
  first.cost = {0, 1};
  // Adding the rows gives 2y <= 4, so the optimum is y = 2 at x = 1. One more unit on either
  // right-hand side raises y by a half, the shadow price expected below.
  first.rows = {{-1, 1}, {1, 1}};
  first.senses = {"<=", "<="};
  first.rhs = {1, 3};
  first.upper = {0, 0};
  first.integer = {false, false};
  first.free = true;
  int unlimited = 0;
  // Must succeed before going on, since the cells read below belong to the report this call leaves
  // behind.
  ASSERT_TRUE(compare_sensitivity(first, 0, true, unlimited));
  EXPECT_EQ(unlimited, 2);
  const std::uint32_t rows_at = 5 + 2 + 3;
  for (std::uint32_t row : {rows_at, rows_at + 1}) {
    EXPECT_EQ(sheet(0).value_at(row, 4), core::Value::number(0.5));  // the shadow price
    EXPECT_EQ(sheet(0).value_at(row, 6), core::Value::number(1e30));
    EXPECT_EQ(sheet(0).value_at(row, 7), core::Value::number(1e30));
  }
  std::mt19937_64 rng(4242);
  int compared = 1;
  for (int k = 1; k < 300 && compared < 12; ++k) {
    RandomModel m = random_model(rng, false);
    // With fewer rows than variables and no bounds, the rows cannot pin down a single optimal
    // point, so the comparison would be refused anyway; this saves the solver runs.
    if (m.rows.size() < m.n) continue;
    m.free = true;
    if (compare_sensitivity(m, k, true, unlimited)) ++compared;
  }
  EXPECT_GE(compared, 6);
  // The first model contributed two of these, so at least one random model must have an unlimited
  // range as well.
  EXPECT_GE(unlimited, 3);
  RecordProperty("models", compared);
}

// Convex fixtures: minimise Σ w_i (x_i − t_i)² subject to Σ x_i <= S and
// 0 <= x_i <= 10; GRG's objective must match NLopt's SLSQP.
TEST_F(SolverOracleTest, ConvexModelsAgreeWithNlopt) {
  const std::string python = "/usr/bin/python3";
  const std::optional<platform::ProgramOutput> probe = platform::run_program({python, "-c", "import nlopt"}, true);
  if (!probe || probe->status != 0) GTEST_SKIP() << "NLopt for Python (python3-nlopt) is not installed";
  std::mt19937_64 rng(122);
  for (int k = 0; k < 8; ++k) {
    const std::size_t n = 2 + rng() % 4;
    std::vector<int> w(n);
    std::vector<int> t(n);
    int total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = 1 + static_cast<int>(rng() % 5);
      t[i] = 1 + static_cast<int>(rng() % 9);
      total += t[i];
    }
    // Whenever the targets add up to 3 or more, S is below their sum, so x = t is not allowed and
    // the constraint shapes the answer: targets 4 and 7 add up to 11 and S is 6.
    const int S = total / 2 + 1;
    auto list = [](const std::vector<int>& v) {
      std::string out = "[";
      for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
      return out + "]";
    };
    // The gradients are assigned through g[:] because NLopt reads the array it passed in;
    // rebinding g would leave it unchanged. The constraint is written as sum(x) - S, which NLopt
    // keeps at or below zero, and repr prints enough digits to recover the double.
    const std::string script =
        "import nlopt\nw=" + list(w) + "\nt=" + list(t) + "\nS=" + std::to_string(S) + "\nn=len(w)\n"
        "def f(x,g):\n"
        "  if g.size>0: g[:]=[2*w[i]*(x[i]-t[i]) for i in range(n)]\n"
        "  return sum(w[i]*(x[i]-t[i])**2 for i in range(n))\n"
        "def c(x,g):\n"
        "  if g.size>0: g[:]=[1]*n\n"
        "  return sum(x)-S\n"
        "o=nlopt.opt(nlopt.LD_SLSQP,n)\no.set_min_objective(f)\no.add_inequality_constraint(c,1e-12)\n"
        "o.set_lower_bounds([0]*n)\no.set_upper_bounds([10]*n)\no.set_xtol_rel(1e-13)\no.set_ftol_abs(1e-15)\n"
        "o.optimize([0.0]*n)\nprint(repr(o.last_optimum_value()))\n";
    const std::optional<platform::ProgramOutput> run = platform::run_program({python, "-c", script}, false);
    ASSERT_TRUE(run && run->status == 0);
    const double expected = std::stod(run->output);

    engine.new_workbook();
    std::string objective = "=0";
    std::string sum = "=0";
    for (std::size_t i = 0; i < n; ++i) {
      const std::string cell = "B" + std::to_string(i + 1);
      set(cell, "0");
      objective += "+" + std::to_string(w[i]) + "*(" + cell + "-" + std::to_string(t[i]) + ")^2";
      sum += "+" + cell;
    }
    set("C1", objective);
    set("C2", sum);
    // Neither method nor nonNegative is given, so this test also depends on the command's defaults
    // for both.
    JsonValue params = JsonValue::object();
    params.set("objective", "C1");
    params.set("goal", "min");
    params.set("variables", "B1:B" + std::to_string(n));
    JsonValue constraints = JsonValue::array();
    constraints.push_back("C2 <= " + std::to_string(S));
    constraints.push_back("B1:B" + std::to_string(n) + " <= 10");
    params.set("constraints", std::move(constraints));
    CommandResult<JsonValue> r = dispatch_command(engine, "data.solver", params);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(text(r.value(), "status"), "converged") << k;
    // Looser than for the linear models, since a nonlinear search approaches its minimum step by
    // step: an expected value of 12.5 allows a difference of 0.00135.
    EXPECT_NEAR(field(r.value(), "objective"), expected, 1e-4 * (1 + std::fabs(expected))) << k;
  }
}

}  // namespace
}  // namespace tabloom::engine::solver_test
