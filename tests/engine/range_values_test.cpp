// range.setValues and range.fill where a case file cannot say it: the row
// budget, in-cell sparklines, and a fill that recalculates a stale result.
// The rest, a failed edit leaving the journal alone too, is
// range_values.cases.
#include <gtest/gtest.h>

#include <string>

#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/sparkline.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace range_values_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

// Runs range.setValues and range.fill through dispatch_command and checks the error text, the JSON
// reply or the resulting sheet. Each test starts from a new workbook. The helpers look up the
// active document on every call, so they follow a workbook that has been replaced.
class RangeValuesTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  // Changes a copy of the workbook and swaps it in without running a command, so stored results
  // stay exactly as the test sets them. The sync comes last because it must read the new workbook.
  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }

  CommandResult<JsonValue> run(std::string_view id, std::string_view params) {
    return dispatch_command(engine, id, js(params));
  }
  Value shown(std::string_view a1) { return sheet().value_at(at(a1).row, at(a1).col); }
};

// ---- range.setValues ----

TEST_F(RangeValuesTest, SetValuesRefusesBadValuesAndTooManyRows) {
  EXPECT_EQ(run("range.setValues", R"j({"range":"A1"})j").error().text(),
            "invalid parameters for `range.setValues`: missing `values` (array of rows)");
  // A `values` that is present but not an array gets the same message as a missing one.
  EXPECT_EQ(run("range.setValues", R"j({"values":{"a":1}})j").error().text(),
            "invalid parameters for `range.setValues`: missing `values` (array of rows)");

  // A budget of 10 lets 11 rows go over it, so the test needs no huge input.
  engine.limits.max_set_values_rows = 10;
  auto rows_of = [](std::size_t n, std::string_view anchor) {
    JsonValue params = JsonValue::object();
    params.set("range", std::string(anchor));
    params.set("values", JsonValue::array());
    params.find("values")->items().resize(n);
    return params;
  };
  EXPECT_EQ(dispatch_command(engine, "range.setValues", rows_of(11, "A1")).error().text(),
            "invalid parameters for `range.setValues`: too many rows");
  // The limit itself is accepted: rows wholly below the sheet write nothing.
  CommandResult<JsonValue> r = dispatch_command(engine, "range.setValues", rows_of(10, "A1048576"));
  ASSERT_TRUE(r.ok());
  // Row 1048576 is the sheet's last, so nine of the ten rows fall below it and the reply counts
  // one cell.
  EXPECT_EQ(core::json::to_string(r.value()), R"j({"cells":1})j");
}

TEST_F(RangeValuesTest, SetValuesKeepsInCellSparklines) {
  ASSERT_TRUE(run("range.setValues", R"j({"range":"B1","values":[["=SPARKLINE(A1:A3)"]]})j").ok());
  ASSERT_EQ(sheet().sparklines.size(), 1u);
  EXPECT_EQ(sheet().sparklines[0].cell, at("B1"));
  // Overwriting the formula with a plain 4 must also remove the sparkline tied to B1.
  ASSERT_TRUE(run("range.setValues", R"j({"range":"B1","values":[[4]]})j").ok());
  EXPECT_TRUE(sheet().sparklines.empty());
}

// ---- range.fill ----

// A formula with a stale stored result shows whether the whole workbook was recalculated.
TEST_F(RangeValuesTest, FillingAFormulaRecalculatesEverythingWhileASpillExists) {
  auto with_stale_formula = [this](bool spill) {
    prepare([spill](model::Workbook& w) {
      model::Sheet& s = *w.sheet_mut(0);
      // The formula gives 42 but the stored result is 0, so E1 tells whether it was recalculated.
      model::Cell stale = model::Cell::with_formula(model::SavedFormula::from_text("40+2"));
      stale.value = Value::number(0);
      s.set_cell(0, 4, stale);  // E1
      if (spill) s.spill_ranges.insert_or_assign(at("G1"), rng("G1:G2"));
    });
  };
  // Only a formula entered while a spill exists gives 42. The leading space in the first input
  // does not stop it being a formula, while "1" and a literal "=1" are not formulas and leave E1
  // at 0.
  const struct {
    bool spill;
    const char* params;
    double e1;
  } cases[] = {
      {true, R"j({"range":"A1","input":" =1"})j", 42},
      {false, R"j({"range":"A1","input":"=1"})j", 0},
      {true, R"j({"range":"A1","input":"1"})j", 0},
      {true, R"j({"range":"A1","input":"=1","literal":true})j", 0},
  };
  for (const auto& c : cases) {
    // The cases share one engine, so E1 must be made stale again each time; the first case leaves
    // it at 42.
    with_stale_formula(c.spill);
    ASSERT_TRUE(run("range.fill", c.params).ok()) << c.params;
    EXPECT_EQ(shown("E1"), Value::number(c.e1)) << c.params;
  }
}

}  // namespace
}  // namespace range_values_test
}  // namespace tabloom::engine
