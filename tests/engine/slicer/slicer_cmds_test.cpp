// Slicer commands: inserting with defaults and clamped sizes, the items of
// a column, toggling in single and multiple mode with the rows the
// AutoFilter then hides, clearing, deleting with the other criteria kept,
// the slicer chosen without an id, undo, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/slicer/internal/slicer.h"
#include "../engine_test_util.h"
#include "model/autofilter.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace slicer_cmds_test {
namespace {

using namespace test_util;

using core::Value;
using core::json::JsonValue;

model::TableColumn column_named(std::string name) {
  model::TableColumn c;
  c.name = std::move(name);
  return c;
}

// Sales on A1:C7: Region | Product | Amount, six data rows (row 5 has no
// region); the active cell is A2.
class SlicerTest : public ::testing::Test {
 protected:
  Engine engine;

  // Also called directly by SelectAllAndClearBehaveAlike to start over: a new workbook becomes the
  // active document, which the helpers below look up on each call.
  void SetUp() override {
    engine.new_workbook();
    // The edit is made on a duplicate that then replaces the document's workbook. No command runs,
    // so the undo stack stays empty and tests can count entries from zero.
    model::Workbook w = doc().workbook->duplicate();
    model::Sheet& s = *w.sheet_mut(0);
    const std::vector<std::vector<std::string>> rows = {
        {"Region", "Product", "Amount"}, {"East", "Tea", "1"}, {"West", "Tea", "2"},
        {"East", "Cake", "3"},           {"", "Cake", "4"},    {"east", "Tea", "5"},
        {"North", "Pie", "6"},
    };
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
      for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
        // An empty string leaves the cell unset, which makes A5 a true blank. The amounts are
        // stored as text too.
        if (!rows[r][c].empty()) s.set_cell(r, c, model::Cell::from_value(Value::text(rows[r][c])));
      }
    }
    model::Table t;
    // The insert tests depend on this number: the first slicer gets id 8, the next one 9.
    t.id = 7;
    t.name = "Sales";
    t.range = rng("A1:C7");
    t.columns = {column_named("Region"), column_named("Product"), column_named("Amount")};
    s.tables.push_back(t);
    doc().workbook = make_workbook_ref(std::move(w));
    // The workbook was replaced without a command, so the calculation state is synced by hand,
    // after the new workbook is in place.
    doc().calc->sync_dependencies(*doc().workbook);
    // Inside the table and in its first column, so an insert without parameters picks Sales and
    // Region.
    doc().selection = Selection::at_cell(1, 0);
  }

  Document& doc() { return *engine.active_document_mut(); }
  // Reads the first sheet whichever one is active. Commands can put a new workbook in place, so
  // fetch it again after each command instead of keeping the reference.
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }
  CommandResult<JsonValue> run(std::string_view id, std::string_view params) {
    return dispatch_command(engine, id, js(params));
  }
  // Returns the new slicer's id, or 0 after recording a failure, so the caller carries on either
  // way.
  std::uint32_t insert(std::string_view params = "{}") {
    CommandResult<JsonValue> r = run("insert.slicer", params);
    EXPECT_TRUE(r.ok()) << r.error().text();
    return r.ok() ? static_cast<std::uint32_t>(r.value().find("slicer")->as_number().u) : 0;
  }
  // The 1-based rows 2..7 hidden, as a string of '.' (shown) and 'h' (hidden).
  std::string hidden_rows() {
    // The loop index is 0-based and skips the header, so the first character is sheet row 2. For
    // example \".h.h.h\" means that rows 3, 5 and 7 are hidden.
    std::string out;
    for (std::uint32_t r = 1; r <= 6; ++r) out += sheet().row_hidden(r) ? 'h' : '.';
    return out;
  }
  // Looks at the last slicer, so at least one must exist. No value means that nothing is filtered,
  // which differs from a list of chosen items.
  std::optional<std::vector<std::string>> selected() { return sheet().slicers.back().selected; }
  void expect_ok(std::string_view id, std::string_view params) {
    // An ASSERT failure here leaves only this helper; the calling test goes on.
    CommandResult<JsonValue> r = run(id, params);
    ASSERT_TRUE(r.ok()) << id << " " << params << ": " << r.error().text();
    EXPECT_TRUE(r.value().is_null());
  }
};

TEST_F(SlicerTest, InsertUsesTheActiveColumnAndTheDefaults) {
  doc().selection = Selection::at_cell(3, 1);  // B4: Product
  const std::uint32_t id = insert();
  EXPECT_EQ(id, 8u);  // one past the table's id
  ASSERT_EQ(sheet().slicers.size(), 1u);
  const model::Slicer& s = sheet().slicers[0];
  EXPECT_EQ(s.table, "Sales");
  EXPECT_EQ(s.column, "Product");
  EXPECT_EQ(s.caption, "Product");
  EXPECT_EQ(s.anchor.cell, at("E1"));  // two columns right of C, first row
  EXPECT_EQ(s.anchor.dx, 4.0f);
  EXPECT_EQ(s.anchor.dy, 4.0f);
  EXPECT_EQ(s.anchor.width, 168.0f);
  EXPECT_EQ(s.anchor.height, 200.0f);
  EXPECT_EQ(s.anchor.mode, model::AnchorMode::MoveOnly);
  EXPECT_EQ(s.columns, 1u);
  // A new slicer has no selection, so inserting it hides no rows.
  EXPECT_FALSE(s.selected.has_value());
  EXPECT_EQ(hidden_rows(), "......");
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Slicer");
}

TEST_F(SlicerTest, InsertClampsSizesAndTakesNamedTableColumnAndPlace) {
  struct Case {
    std::string params;
    std::uint32_t columns;
    float width, height;
  };
  // Columns are held to 1 through 10 (0 becomes 1, 25 becomes 10), a width of 20 is raised to 60
  // and a height of 1e9 is cut to 10000. Values within the limits, such as 500.5, stay as they
  // are, and omitted ones take the defaults.
  const std::vector<Case> cases = {
      {R"({"columns": 0, "width": 20, "height": 1e9})", 1, 60.0f, 10000.0f},
      {R"({"columns": 25, "width": 500.5, "height": 60})", 10, 500.5f, 60.0f},
      {R"({"columns": 3})", 3, 168.0f, 200.0f},
  };
  for (const Case& c : cases) {
    // The slicers pile up on one sheet: these three rows take ids 8, 9 and 10, which is why the
    // insert after the loop expects 11.
    insert(c.params);
    const model::Slicer& s = sheet().slicers.back();
    EXPECT_EQ(s.columns, c.columns) << c.params;
    EXPECT_EQ(s.anchor.width, c.width) << c.params;
    EXPECT_EQ(s.anchor.height, c.height) << c.params;
  }
  doc().selection = Selection::at_cell(20, 20);  // outside the table
  insert(R"({"table": "Sales", "column": "Amount", "at": "K3"})");
  EXPECT_EQ(sheet().slicers.back().column, "Amount");
  EXPECT_EQ(sheet().slicers.back().anchor.cell, at("K3"));
  // Ids keep increasing in the workbook's one object-id space.
  EXPECT_EQ(sheet().slicers.back().id, 11u);
  // table.insertSlicer is the same command under another id.
  ASSERT_TRUE(run("table.insertSlicer", R"({"table": "Sales"})").ok());
  EXPECT_EQ(sheet().slicers.back().column, "Region");  // outside the table: the first column
}

TEST_F(SlicerTest, InsertRefusalsChangeNothing) {
  struct Case {
    std::string params;
    std::string error;
  };
  // A2 is active here, inside Sales. The unknown table name is still refused, so a wrong `table`
  // does not fall back to the active cell, while the unknown column is looked up in the table
  // found from that cell.
  const std::vector<Case> cases = {
      // Names match ignoring ASCII case (sales finds Sales), so these name nothing.
      {R"({"table": "sale"})", "Select a cell inside a table first, or pass `table`."},
      {R"({"column": "regions"})", "invalid parameters for `insert.slicer`: table has no column `regions`"},
      {R"({"at": "nowhere"})", "invalid parameters for `cell`: invalid cell reference `nowhere` for `at`"},
      {R"({"sheet": 3})", "invalid parameters for `sheet`: no such sheet"},
  };
  const WorkbookRef before = doc().workbook;
  for (const Case& c : cases) {
    CommandResult<JsonValue> r = run("insert.slicer", c.params);
    ASSERT_FALSE(r.ok()) << c.params;
    EXPECT_EQ(r.error().text(), c.error) << c.params;
  }
  // A11 lies below A1:C7, so neither a parameter nor the active cell names a table.
  doc().selection = Selection::at_cell(10, 0);
  CommandResult<JsonValue> r = run("insert.slicer", "{}");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "Select a cell inside a table first, or pass `table`.");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(SlicerTest, ItemsSkipBlanksAndRepeatsButKeepCaseVariants) {
  // Items come in order of first appearance. East in rows 2 and 4 is listed once, blank A5 is
  // dropped, and east in row 6 stays because items are compared exactly, although the column name
  // `region` matches ignoring case.
  EXPECT_EQ(slicer_values(*doc().workbook, 0, "Sales", "region"),
            (std::vector<std::string>{"East", "West", "east", "North"}));
  // An unknown column or table gives an empty list, not an error.
  EXPECT_EQ(slicer_values(*doc().workbook, 0, "Sales", "Nope"), std::vector<std::string>{});
  EXPECT_EQ(slicer_values(*doc().workbook, 0, "Other", "Region"), std::vector<std::string>{});
}

TEST_F(SlicerTest, SingleToggleFiltersAndTogglingAgainClears) {
  insert();  // Region
  expect_ok("slicer.toggle", R"({"value": "East"})");
  EXPECT_EQ(selected(), (std::vector<std::string>{"East"}));
  ASSERT_TRUE(sheet().autofilter.has_value());
  EXPECT_EQ(sheet().autofilter->range, rng("A1:C7"));
  ASSERT_EQ(sheet().autofilter->criteria.size(), 1u);
  // Criteria are keyed by column number: 0 is Region here, and 1 is Product in the delete test.
  EXPECT_EQ(sheet().autofilter->criteria[0].first, 0u);
  const model::ValuesFilter* values = sheet().autofilter->criteria[0].second.get_if<model::ValuesFilter>();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->values, std::vector<std::string>{"East"});
  // Blanks are not let through, so row 5 is hidden along with West and North.
  EXPECT_FALSE(values->blanks);
  EXPECT_EQ(hidden_rows(), ".h.h.h");  // the filter ignores ASCII case

  // Without `multi` a different value replaces the selection instead of joining it, leaving only
  // row 3 shown.
  expect_ok("slicer.toggle", R"({"value": "West"})");
  EXPECT_EQ(selected(), std::vector<std::string>{"West"});
  EXPECT_EQ(hidden_rows(), "h.hhhh");

  // Toggling the only selected value removes the selection and its criterion, but the AutoFilter
  // itself stays on the sheet with no criteria.
  expect_ok("slicer.toggle", R"({"value": "West"})");
  EXPECT_FALSE(selected().has_value());
  EXPECT_TRUE(sheet().autofilter->criteria.empty());
  EXPECT_EQ(hidden_rows(), "......");
}

TEST_F(SlicerTest, MultiToggleStartsFromEveryItemAndClearsWhenAllAreBack) {
  insert();
  // No selection counts as every item being on, so the first multiple toggle takes West out of
  // East, West, east, North. Row 5 is hidden as well, because a blank is never one of the items.
  expect_ok("slicer.toggle", R"({"value": "West", "multi": true})");
  EXPECT_EQ(selected(), (std::vector<std::string>{"East", "east", "North"}));
  EXPECT_EQ(hidden_rows(), ".h.h..");
  expect_ok("slicer.toggle", R"({"value": "North", "multi": true})");
  EXPECT_EQ(selected(), (std::vector<std::string>{"East", "east"}));
  expect_ok("slicer.toggle", R"({"value": "North", "multi": true})");
  // West completes the four items again. The full list is stored as no selection, which also
  // brings blank row 5 back; a filter on all four values would keep it hidden.
  expect_ok("slicer.toggle", R"({"value": "West", "multi": true})");
  EXPECT_FALSE(selected().has_value());
  EXPECT_EQ(hidden_rows(), "......");
}

TEST_F(SlicerTest, ToggleRefusals) {
  struct Case {
    std::string params;
    std::string error;
  };
  // Needed first, or the rows below would meet the refusal for a sheet without slicers. The
  // workbook to compare with is taken after this insert.
  insert();
  // EAST is refused because a value must match an item exactly, even though the resulting filter
  // ignores case. A number counts as a missing `value`.
  const std::vector<Case> cases = {
      {R"({"value": "EAST"})", "invalid parameters for `slicer.toggle`: value is not in the column"},
      {R"({"value": ""})", "invalid parameters for `slicer.toggle`: value is not in the column"},
      {R"({})", "invalid parameters for `slicer.toggle`: missing `value`"},
      {R"({"value": 3})", "invalid parameters for `slicer.toggle`: missing `value`"},
      {R"({"slicer": 99, "value": "East"})", "invalid parameters for `slicer`: no slicer on this sheet"},
  };
  const WorkbookRef before = doc().workbook;
  for (const Case& c : cases) {
    CommandResult<JsonValue> r = run("slicer.toggle", c.params);
    ASSERT_FALSE(r.ok()) << c.params;
    EXPECT_EQ(r.error().text(), c.error) << c.params;
  }
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(SlicerTest, CommandsWithoutASlicerAreRefused) {
  for (std::string_view id : {"slicer.toggle", "slicer.selectAll", "slicer.clear", "slicer.delete"}) {
    // The toggle gets a value that is in the column, so the absent slicer is the only reason left
    // to refuse it.
    CommandResult<JsonValue> r = run(id, id == "slicer.toggle" ? R"({"value": "East"})" : "{}");
    ASSERT_FALSE(r.ok()) << id;
    EXPECT_EQ(r.error().text(), "invalid parameters for `slicer`: no slicer on this sheet") << id;
  }
}

TEST_F(SlicerTest, SelectAllAndClearBehaveAlike) {
  for (std::string_view id : {"slicer.selectAll", "slicer.clear"}) {
    // Starts the second command from a fresh workbook, without the slicer, selection and extra
    // criterion of the first pass.
    SetUp();
    insert();
    expect_ok("slicer.toggle", R"({"value": "North"})");
    EXPECT_EQ(hidden_rows(), "hhhhh.");
    expect_ok(id, "{}");
    EXPECT_FALSE(selected().has_value()) << id;
    EXPECT_EQ(hidden_rows(), "......") << id;
    // Without a selection it still re-applies the filter: a row hidden by
    // another criterion written directly is hidden now.
    model::Workbook w = doc().workbook->duplicate();
    // Clearing has left the AutoFilter in place, so it can be dereferenced. The new criterion lets
    // only Tea through in column 1, Product.
    w.sheet_mut(0)->autofilter->criteria.emplace_back(
        1, model::FilterCriterion(model::ValuesFilter{{"Tea"}, false, {}}));
    // Replacing the workbook hides nothing by itself; the command that follows applies the
    // criterion. Tea is in rows 2, 3 and 6, so rows 4, 5 and 7 become hidden.
    doc().workbook = make_workbook_ref(std::move(w));
    expect_ok(id, "{}");
    EXPECT_EQ(hidden_rows(), "..hh.h") << id;
  }
}

TEST_F(SlicerTest, DeleteDropsOnlyItsCriterionAndKeepsTheFilter) {
  const std::uint32_t region = insert();
  const std::uint32_t product = insert(R"({"column": "Product"})");
  // Region needs its id because Product was inserted later and is the one chosen by default.
  expect_ok("slicer.toggle", R"({"slicer": )" + std::to_string(region) + R"(, "value": "East"})");
  expect_ok("slicer.toggle", R"({"value": "Tea"})");  // the last slicer: Product
  // Both criteria must hold: rows 2, 4 and 6 match East, rows 2, 3 and 6 match Tea, so only 2 and
  // 6 remain.
  EXPECT_EQ(hidden_rows(), ".hhh.h");
  expect_ok("slicer.delete", R"({"slicer": )" + std::to_string(region) + "}");
  ASSERT_EQ(sheet().slicers.size(), 1u);
  EXPECT_EQ(sheet().slicers[0].id, product);
  ASSERT_TRUE(sheet().autofilter.has_value());
  ASSERT_EQ(sheet().autofilter->criteria.size(), 1u);
  EXPECT_EQ(sheet().autofilter->criteria[0].first, 1u);
  EXPECT_EQ(hidden_rows(), "..hh.h");
  // Removing the last slicer takes away the last criterion and shows the rows again, yet the
  // AutoFilter stays.
  expect_ok("slicer.delete", "{}");
  EXPECT_TRUE(sheet().slicers.empty());
  EXPECT_TRUE(sheet().autofilter.has_value());
  EXPECT_EQ(hidden_rows(), "......");
}

TEST_F(SlicerTest, UndoRestoresTheRowsAndTheSelection) {
  insert();
  expect_ok("slicer.toggle", R"({"value": "East"})");
  EXPECT_EQ(hidden_rows(), ".h.h.h");  // the filter ignores ASCII case
  ASSERT_EQ(doc().undo.size(), 2u);
  EXPECT_EQ(doc().undo.back().label, "Toggle Slicer Value");
  // One undo takes back the selection and the hidden rows together; the second removes the slicer.
  ASSERT_TRUE(run("edit.undo", "{}").ok());
  EXPECT_EQ(hidden_rows(), "......");
  EXPECT_FALSE(selected().has_value());
  ASSERT_TRUE(run("edit.undo", "{}").ok());
  EXPECT_TRUE(sheet().slicers.empty());
}

TEST_F(SlicerTest, AFilteredTableOnAnotherSheetIsFilteredThere) {
  // The slicer on Sheet2 lists Sales from Sheet1 (found by name in the workbook).
  model::Workbook w = doc().workbook->duplicate();
  w.push_sheet(model::Sheet("Sheet2"));
  model::Slicer s;
  s.id = 50;
  s.table = "Sales";
  s.column = "Region";
  w.sheet_mut(1)->slicers.push_back(s);
  // The toggle below passes no `sheet`, so the active sheet decides where the slicer is looked up.
  w.active_sheet = 1;
  doc().workbook = make_workbook_ref(std::move(w));
  expect_ok("slicer.toggle", R"({"value": "West"})");
  // The filter goes to the sheet that holds the table, not the one that holds the slicer. The row
  // check below reads Sheet1, since the helper uses the first sheet.
  EXPECT_FALSE(doc().workbook->sheet(1)->autofilter.has_value());
  EXPECT_EQ(hidden_rows(), "h.hhhh");
}

}  // namespace
}  // namespace slicer_cmds_test
}  // namespace tabloom::engine
