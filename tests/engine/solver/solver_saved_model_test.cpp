// Save Model, Load Model and Reset All: the block of formulas a model is
// saved as, loading it back into the sheet's hidden names (numbers survive
// exactly), the placement checks (fit, overlap, options area at the last
// columns, spills of other formulas) and masks of a workbook-level model.
#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/solver/saved_names.h"
#include "solver_test_fixture.h"

namespace tabloom::engine::solver_test {
namespace {

using core::json::JsonValue;

// Saves a model as a column of formulas, loads it back and resets it, checking both the results
// and the exact refusal texts. A block is one cell for the objective, one for the variables, one
// for each constraint and a last one whose options formula spills to the right. Its height
// therefore follows from the model: three rows without constraints, six with three. The tests use
// columns away from B, where SetUp places the model's own cells.
class SolverSavedModelTest : public SolverFixture {
 protected:
  void SetUp() override {
    SolverFixture::SetUp();
    set("B2", "1");
    set("B3", "2");
    set("B4", "=B2+B3");
    set("B10", "=3*B2+2*B3");
  }
  std::string formula(std::string_view a1) {
    std::optional<model::CellView> c = sheet().cell(at(a1));
    return c && c->has_formula() ? "=" + c->formula()->text() : "<none>";
  }
  // Success is returned as "<ok>", so one comparison can check for either outcome and a mismatch
  // prints the actual message.
  std::string error(std::string_view id, std::string_view params) {
    CommandResult<JsonValue> r = run(id, params);
    return r.ok() ? "<ok>" : r.error().text();
  }
};

TEST_F(SolverSavedModelTest, SaveWritesTheBlockAndLoadReadsItBackExactly) {
  // 0.30000000000000004 is the double that 0.1+0.2 gives, one that differs from 0.3. Writing it
  // with fewer digits would load a different number, so it tests the round trip for both the goal
  // value and a constraint.
  CommandResult<JsonValue> r = run("data.solverSaveModel", R"({"to":"H1","model":{"objective":"B10","goal":"value",
      "value":0.30000000000000004,"variables":"B2:B3","constraints":["B4 <= 0.30000000000000004","B2 int","B2:B3 dif"],
      "integerOptimality":1,"mutationRate":0.1}})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value(), "range"), "H1:H6");
  EXPECT_EQ(formula("H2"), "=COUNT($B$2:$B$3)");
  EXPECT_EQ(formula("H4"), "=AND($B$2=INT($B$2))");
  // All different is expressed as a count: the distinct values must be as many as the cells. For
  // B2=1 and B3=2 that is 2 = 2*1.
  EXPECT_EQ(formula("H5"), "=COUNTA(UNIQUE($B$2:$B$3))=ROWS($B$2:$B$3)*COLUMNS($B$2:$B$3)");
  EXPECT_EQ(num("Q6"), 1);  // the options row spills its ten values
  // Only the first cell is given; the loader walks down until it meets the options row.
  r = run("data.solverLoadModel", R"({"from":"H1"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Held as an object of its own because r is assigned again below, which would invalidate a
  // pointer into the old result.
  const JsonValue m = *r.value().find("model");
  EXPECT_EQ(field(m, "value"), 0.1 + 0.2);
  EXPECT_EQ(m.find("constraints")->items()[0].as_string(), "B4 <= 0.30000000000000004");
  EXPECT_EQ(m.find("constraints")->items()[2].as_string(), "B2:B3 dif");
  EXPECT_EQ(field(m, "mutationRate"), 0.1);
  EXPECT_EQ(field(m, "integerOptimality"), 1);
  EXPECT_EQ(text(m, "goal"), "value");
  // The range form reads the same model; a gap fails naming the cell.
  r = run("data.solverLoadModel", R"({"from":"H1:H9"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // H7:H9 are empty and lie after the options row, so they do no harm; an empty cell before that
  // row does.
  EXPECT_EQ(*r.value().find("model"), m);
  set("H3", "");
  EXPECT_EQ(error("data.solverLoadModel", R"({"from":"H1:H9"})"),
            "H3 holds no formula, so the range isn't a model saved with Save Model.");
}

TEST_F(SolverSavedModelTest, SaveWithoutOverwriteAndAgainWithIt) {
  // Left without its closing brace, so that each call can end the object or add `overwrite` first.
  const std::string params = R"({"to":"H1","model":{"objective":"B10","variables":"B2:B3"})";
  ASSERT_EQ(error("data.solverSaveModel", params + "}"), "<ok>");
  EXPECT_EQ(error("data.solverSaveModel", params + "}"),
            "The range H1:H3 already holds data (H1 isn't empty); pass overwrite: true to replace it.");
  EXPECT_EQ(error("data.solverSaveModel", params + R"(,"overwrite":true})"), "<ok>");
  set("I3", "x");
  // Overwriting is granted for the block H1:H3 alone. The cells to the right that the options
  // spill into must be empty even then.
  EXPECT_EQ(error("data.solverSaveModel", params + R"(,"overwrite":true})"),
            "The saved model's options fill I3:Q3, but I3 isn't empty; choose another place to save it.");
}

TEST_F(SolverSavedModelTest, PlacementChecks) {
  const std::string model = R"("model":{"objective":"B10","variables":"B2:B3"})";
  // XFD is the last column, so from XFA only 4 of the 10 cells exist. Three rows are needed, but
  // only two are left from row 1048575. The case for A1 fails through the spill alone, as A1:A3
  // itself is free. The last case gives no model and falls back on the sheet's saved one, so
  // nothing before it may store one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"to":"XFA1",)" + model + "}",
       "The saved model's options need 10 cells to the right from XFA3; choose another place to save it."},
      {R"({"to":"H1048575",)" + model + "}", "The saved model doesn't fit below that cell."},
      {R"({"to":"B9",)" + model + "}", "B9:B11 overlaps the model's cells; choose another place to save it."},
      {R"({"to":"A1",)" + model + "}",
       "The saved model's options fill B3:J3, but B3 is a cell of the model; choose another place to save it."},
      {R"({)" + model + "}", "invalid parameters for `data.solverSaveModel`: missing `to` (the first cell of the saved model)"},
      {R"({"to":"H1","model":{"objective":"B10","variables":"B2:B3","constraints":["B2,B3 <= 1"]}})",
       "Save Model needs each side of a constraint to be one range."},
      {R"({"to":"H1"})", "This sheet has no saved Solver model."},
  };
  for (const auto& [params, message] : cases) EXPECT_EQ(error("data.solverSaveModel", params), message) << params;
  // XEU to XFD is exactly ten columns, the last place where the options still fit.
  EXPECT_EQ(error("data.solverSaveModel", R"({"to":"XEU1",)" + model + "}"), "<ok>");
  set("D20", "=SEQUENCE(3)");
  // SEQUENCE(3) in D20 fills D20:D22, so D21 shows a value without holding a formula of its own.
  EXPECT_EQ(error("data.solverSaveModel", R"({"to":"D21",)" + model + "}"),
            "The saved model would cover D21, which holds the values of another formula; choose another place to save "
            "it.");
}

TEST_F(SolverSavedModelTest, LoadErrors) {
  // A whole column is refused by its size. K5 is empty, so the walk down from it ends at its first
  // cell.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({})", "invalid parameters for `data.solverLoadModel`: missing `from` (the saved model's range)"},
      {R"({"from":"Sheet9!H1"})", "Load Model reads a model saved on the active sheet."},
      {R"({"from":"H:H"})", "The range is too large for a saved model (at most 1003 cells)."},
      {R"({"from":"K5"})",
       "K5 holds no formula before the model's options row, so K5 doesn't start a complete model saved with Save Model."},
      {R"({"from":"B4:B4x"})", "invalid parameters for `data.solverLoadModel`: not a range: `B4:B4x`"},
  };
  for (const auto& [params, message] : cases) EXPECT_EQ(error("data.solverLoadModel", params), message) << params;
  set("K1", "=SUM($B$10)");
  set("K2", "=COUNT($B$2)");
  set("K3", "={1,1,100,0.075,0,1,0.0001}");
  // The options row below has only seven numbers too, so this message shows that the objective's
  // formula is judged before the options.
  EXPECT_EQ(error("data.solverLoadModel", R"({"from":"K1"})"),
            "The range doesn't hold a Solver model saved with Save Model.");
  set("K1", "=MAX($B$10)");
  EXPECT_EQ(error("data.solverLoadModel", R"({"from":"K1"})"),
            "The model's options row doesn't hold the 8 or more numbers Save Model writes, so the range isn't a "
            "complete model saved with Save Model.");
  set("K3", "={2.9;2;100;0.075;0;1;0.0001;50;20000;0;11;12}");
  // The twelve numbers are stacked with semicolons, not laid out in a row, and the first is not
  // whole. The block still loads: eight is a minimum, extra numbers are accepted and either
  // direction will do.
  CommandResult<JsonValue> r = run("data.solverLoadModel", R"({"from":"K1"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(*r.value().find("model"), "method"), "simplex");
  EXPECT_FALSE(r.value().find("model")->find("nonNegative")->as_bool());
}

TEST_F(SolverSavedModelTest, ResetRemovesAndMasks) {
  // With keep false the solver's result is not kept in the cells, but the model is still stored in
  // the sheet's names, which gives the reset something to remove.
  ASSERT_TRUE(run("data.solver", R"({"objective":"B10","variables":"B2:B3","constraints":["B4 <= 4"],"keep":false})").ok());
  CommandResult<JsonValue> r = run("data.solverReset");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(field(r.value(), "removed"), 19);  // 16 names and one constraint triple
  EXPECT_FALSE(r.value().find("masked")->as_bool());
  const std::size_t undo = doc().undo.size();
  r = run("data.solverReset");
  EXPECT_EQ(field(r.value(), "removed"), 0);
  // A reset that finds nothing must not leave an empty step in the undo history.
  EXPECT_EQ(doc().undo.size(), undo);
  model::Workbook wb = book().duplicate();
  // No scope means a name of the whole workbook. Reset leaves it in place and masks it for this
  // sheet, so the model no longer shows here.
  wb.names.push_back(model::DefinedName{"solver_opt", std::nullopt, "Sheet1!$B$10", {}, true});
  doc().workbook = make_workbook_ref(std::move(wb));
  r = run("data.solverReset");
  EXPECT_EQ(field(r.value(), "removed"), 0);
  EXPECT_TRUE(r.value().find("masked")->as_bool());
  EXPECT_FALSE(solver::saved_solver_params(book(), 0).has_value());
  r = run("data.solverReset");
  // The one name removed is the mask from the previous reset. The workbook's name is still there,
  // so a new mask is needed.
  EXPECT_EQ(field(r.value(), "removed"), 1);
  EXPECT_TRUE(r.value().find("masked")->as_bool());
}

}  // namespace
}  // namespace tabloom::engine::solver_test
