// The Solver's report sheets: where they go and what they are called, the
// Answer report's layout and statuses (a violated <=, = or >= constraint
// says so with its true slack), the Sensitivity report's worked example,
// the Limits report, and data.solverReport's parameter errors.
#include <gtest/gtest.h>

#include "core/general_number.h"
#include "engine/solver/reports.h"
#include "solver_test_fixture.h"

namespace tabloom::engine::solver_test {
namespace {

using core::json::JsonValue;

// Runs data.solverReport on a model small enough to solve by hand and reads the written sheets
// back cell by cell. The model maximises 3*B2+2*B3 with B2+B3 <= 4 and B2 <= 3, so its best point
// is B2=3, B3=1, which gives 11 in B10. SetUp types that point into the cells, and the Sensitivity
// report insists on finding the optimum there. Reports go in front of the model's sheet, so after
// a run sheet(0) is the first report and the model's sheet has a higher index.
class SolverReportsTest : public SolverFixture {
 protected:
  void SetUp() override {
    SolverFixture::SetUp();
    set("A2", "Chairs");
    set("A3", "Tables");
    set("B1", "Made");
    set("B2", "3");
    set("B3", "1");
    set("B4", "=B2+B3");
    set("B10", "=3*B2+2*B3");
  }
  // Numbers come back in general format, which is why tests compare against text such as "1E+30".
  // A value that is not text, number or error gives an empty string, the same as a blank cell.
  std::string cell(std::uint64_t s, std::string_view a1) {
    const core::Value v = sheet(s).value_at(at(a1).row, at(a1).col);
    if (v.is_text()) return std::string(v.text_value());
    if (v.is_number()) return core::format_general_number(v.number_value());
    if (v.is_error()) return std::string(core::as_str(v.error_value()));
    return "";
  }
  // Both column bounds are included, so 1 to 7 yields seven strings.
  std::vector<std::string> row(std::uint64_t s, std::uint32_t r, std::uint32_t from, std::uint32_t to) {
    std::vector<std::string> out;
    for (std::uint32_t c = from; c <= to; ++c) out.push_back(cell(s, core::CellRef{r, c}.to_a1()));
    return out;
  }
  // Returns only the "model" member, with its own closing brace but no outer braces, so callers
  // add the surrounding object and a comma after any member before it. No goal is given, and the
  // Answer report then shows Max.
  static std::string model(std::string_view constraints = R"(["B4 <= 4","B2 <= 3"])") {
    return R"("model":{"objective":"B10","variables":"B2:B3","method":"simplex","constraints":)" +
           std::string(constraints) + "}";
  }
  using Row = std::vector<std::string>;
};

TEST_F(SolverReportsTest, SensitivityWorkedExample) {
  CommandResult<JsonValue> r = run("data.solverReport", "{\"reports\":[\"sensitivity\"]," + model() + "}");
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(book().sheet_count(), 2u);
  EXPECT_EQ(sheet(0).name, "Sensitivity Report 1");
  // The report took index 0 and pushed the model's sheet to 1; the active index moved along, so
  // the user stays on the model.
  EXPECT_EQ(book().active_sheet, 1u);
  EXPECT_EQ(cell(0, "A1"), "YXO Sheets Sensitivity Report");
  EXPECT_EQ(cell(0, "A2"), "Worksheet: Sheet1");
  EXPECT_EQ(cell(0, "A4"), "Variable Cells");
  // The columns are final value, reduced cost, coefficient, allowable increase and allowable
  // decrease. B2 rests on its bound of 3, so its coefficient may grow without limit (1E+30) but
  // fall only by 1, to the 2 that B3 earns.
  EXPECT_EQ(row(0, 5, 1, 7), (Row{"$B$2", "Chairs Made", "3", "1", "3", "1E+30", "1"}));
  // B3 lies between its limits, so its reduced cost is 0. Its coefficient 2 may rise by 1 to match
  // B2's 3, or fall by 2 to 0, before another vertex is as good.
  EXPECT_EQ(row(0, 6, 1, 7), (Row{"$B$3", "Tables Made", "1", "0", "2", "1", "2"}));
  EXPECT_EQ(cell(0, "A9"), "Constraints");
  // One more unit in B4 goes to B3 and earns 2. The right side may fall by 1, to 3, where B3
  // reaches 0.
  EXPECT_EQ(row(0, 10, 1, 7), (Row{"$B$4", "Made", "4", "2", "4", "1E+30", "1"}));
  // The limit on B2 is a bound on a variable, yet it gets a row of its own. Raising it by one
  // swaps a unit of B3 for one of B2, a gain of 3-2=1; that works up to 4, where B3 is 0, and down
  // to 0.
  EXPECT_EQ(row(0, 11, 1, 7), (Row{"$B$2 upper bound", "Chairs Made upper bound", "3", "1", "3", "1", "3"}));
}

// A binding >= row: raising its right side raises the minimum, so its
// shadow price is positive, and it may fall to 0 (where y reaches 0) or
// rise without limit.
TEST_F(SolverReportsTest, SensitivityOfAGreaterOrEqualRow) {
  set("B2", "0");
  set("B3", "4");
  // The cheapest way to reach 4 is B3 alone, at a cost of 8. A right side of 5 would cost 10,
  // hence the shadow price of 2.
  CommandResult<JsonValue> r = run(
      "data.solverReport",
      R"({"reports":["sensitivity"],"model":{"objective":"B10","goal":"min","variables":"B2:B3","method":"simplex","constraints":["B4 >= 4"]}})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(row(0, 10, 1, 7), (Row{"$B$4", "Made", "4", "2", "4", "1E+30", "4"}));
}

// The `values` member stands in for the cell's own value: B3=0 with B2=3 is feasible but gives 9
// rather than 11, so it is not the optimal vertex.
TEST_F(SolverReportsTest, SensitivityRefusesOtherVertices) {
  EXPECT_EQ(run("data.solverReport", "{\"reports\":[\"sensitivity\"],\"values\":{\"B3\":0}," + model() + "}")
                .error()
                .text(),
            "The Sensitivity report requires the same optimal vertex returned by Solver.");
}

// The constraints contradict each other (B5 >= 5 and B6 = 2 need a sum of 7, while B4 allows 4),
// yet the report is written, since it judges the given values and does not need a feasible model.
TEST_F(SolverReportsTest, AnswerLayoutAndStatuses) {
  set("B5", "=B2");
  set("B6", "=B3");
  // Report names are trimmed and matched without regard to case, and a repeat is dropped, so these
  // two entries make one sheet. Keys of `original` may be written with or without dollar signs.
  const std::string params = R"({"reports":[" Answer ","answer"],"original":{"$B$2":0,"B3":0},"message":"done",)" +
                             model(R"(["B4 <= 4","B5 >= 5","B6 = 2","B6 <= 9","B2:B3 dif"])") + "}";
  CommandResult<JsonValue> r = run("data.solverReport", params);
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r.value().find("sheets")->items().size(), 1u);
  EXPECT_EQ(sheet(0).name, "Answer Report 1");
  EXPECT_EQ(cell(0, "A4"), "Result: done");
  EXPECT_EQ(cell(0, "A5"), "Engine: Simplex LP");
  EXPECT_EQ(cell(0, "A7"), "Objective Cell (Max)");
  // The original objective is worked out from the `original` values, 3*0+2*0=0, not from what B10
  // held.
  EXPECT_EQ(row(0, 8, 1, 4), (Row{"$B$10", "Made", "0", "11"}));
  EXPECT_EQ(cell(0, "A11"), "Variable Cells");
  // No constraint says int, so the Integer type comes from the dif constraint.
  EXPECT_EQ(row(0, 12, 1, 5), (Row{"$B$2", "Chairs Made", "0", "3", "Integer"}));
  EXPECT_EQ(cell(0, "A16"), "Constraints");
  EXPECT_EQ(row(0, 17, 1, 6), (Row{"$B$4", "Made", "4", "$B$4<=4", "Binding", "0"}));
  // For a violated row the last column is the distance still missing, as a positive number: 5-3=2
  // here and 2-1=1 in the next row.
  EXPECT_EQ(row(0, 18, 1, 6), (Row{"$B$5", "Made", "3", "$B$5>=5", "Violated", "2"}));
  EXPECT_EQ(row(0, 19, 1, 6), (Row{"$B$6", "Made", "1", "$B$6=2", "Violated", "1"}));
  EXPECT_EQ(row(0, 20, 1, 6), (Row{"$B$6", "Made", "1", "$B$6<=9", "Not Binding", "8"}));
  // A dif constraint covers the whole range but is listed under its first cell, with that cell's
  // name and value; 3 and 1 differ, so it holds.
  EXPECT_EQ(row(0, 21, 1, 6), (Row{"$B$2", "Chairs Made", "3", "$B$2=AllDifferent", "Satisfied", "0"}));
}

TEST_F(SolverReportsTest, LimitsReport) {
  CommandResult<JsonValue> r = run("data.solverReport", "{\"reports\":[\"Limits\",\"answer\"]," + model() + "}");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Sheets stand in the order in which the reports were requested.
  EXPECT_EQ(sheet(0).name, "Limits Report 1");
  EXPECT_EQ(sheet(1).name, "Answer Report 1");
  EXPECT_EQ(r.value().find("sheets")->items()[0].as_string(), "Limits Report 1");
  EXPECT_EQ(row(0, 3, 1, 3), (Row{"Objective Cell", "Name", "Value"}));
  EXPECT_EQ(row(0, 4, 1, 3), (Row{"$B$10", "Made", "11"}));
  // B2 moves in [0, 3] with B3 at 1 (B4 <= 4 allows up to 3); B3 in [0, 1].
  EXPECT_EQ(row(0, 7, 1, 7), (Row{"$B$2", "Chairs Made", "3", "0", "2", "3", "11"}));
  // The fourth and fifth strings are the lower limit and the objective there, the last two the
  // same for the upper limit. With B2 kept at 3, B3=0 gives 9 and B3=1 gives 11.
  EXPECT_EQ(row(0, 8, 1, 7), (Row{"$B$3", "Tables Made", "1", "0", "9", "1", "11"}));
  EXPECT_EQ(run("data.solverReport", R"({"reports":["limits"],"model":{"objective":"B10","variables":"B2:B3","constraints":["B2 int"]}})")
                .error()
                .text(),
            "The Limits report doesn't apply to models with integer, binary, or AllDifferent constraints.");
}

TEST_F(SolverReportsTest, ParameterErrorsWriteNothing) {
  // Taken once before all the cases, so the comparison at the end covers them together.
  const WorkbookRef before = doc().workbook;
  // The first two cases lack a model as well, which shows that `reports` is complained about
  // first. A number in quotes is refused, not converted.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({})", "invalid parameters for `data.solverReport`: missing `reports` (answer, limits)"},
      {R"({"reports":[]})", "invalid parameters for `data.solverReport`: `reports` is empty (answer, limits)"},
      {"{\"reports\":[\"answer\"],\"values\":{\"B2\":\"5\"}," + model() + "}",
       "invalid parameters for `data.solverReport`: `values.B2` must be a number"},
      {"{\"reports\":[\"answer\"],\"values\":{\"Z99\":5}," + model() + "}",
       "invalid parameters for `data.solverReport`: `Z99` is not a variable cell"},
      {"{\"reports\":[\"answer\"],\"original\":[]," + model() + "}",
       "invalid parameters for `data.solverReport`: `original` must map cells to numbers"},
      {R"({"reports":["answer"],"model":3})", "invalid parameters for `data.solverReport`: `model` must be data.solver params"},
  };
  for (const auto& [params, message] : cases) EXPECT_EQ(run("data.solverReport", params).error().text(), message) << params;
  EXPECT_EQ(doc().workbook, before);
}

// Taken names are compared without regard to case, so "answer report 2" blocks number 2 and the
// new sheet becomes 3.
TEST_F(SolverReportsTest, NamesSkipTakenOnesAndScopesFollowTheirSheet) {
  ASSERT_TRUE(run("sheet.rename", R"({"name":"Answer Report 1"})").ok());
  ASSERT_TRUE(run("home.insertSheet", R"({"name":"answer report 2"})").ok());
  ASSERT_TRUE(run("sheet.activate", R"({"sheet":"Answer Report 1"})").ok());
  model::Workbook wb = book().duplicate();
  // The name is scoped to sheet index 0. Scopes are indexes, so inserting a report in front must
  // raise this one to 1, or the name would belong to the report.
  wb.names.push_back(model::DefinedName{"local", 0, "=$B$2", {}, false});
  doc().workbook = make_workbook_ref(std::move(wb));
  CommandResult<JsonValue> r = run("data.solverReport", "{\"reports\":[\"answer\"]," + model() + "}");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(sheet(0).name, "Answer Report 3");
  EXPECT_EQ(sheet(1).name, "Answer Report 1");
  for (const model::DefinedName& n : book().names) {
    if (n.name == "local") {
      EXPECT_EQ(n.scope, 1u);
    }
  }
}

// Calls the writer directly with a sheet index that the one-sheet workbook lacks; the writer has
// to return an error before it reads any cell of that sheet.
TEST_F(SolverReportsTest, MissingModelSheetIsNamed) {
  solver::ReportInputs inputs;
  inputs.model.sheet = 7;
  EXPECT_EQ(solver::write_solver_reports(engine, {solver::SolverReportKind::Answer}, inputs).error().text(),
            "no such sheet");
}

}  // namespace
}  // namespace tabloom::engine::solver_test
