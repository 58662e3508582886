// The selection and go-to commands where a case file cannot say it: a
// selection whose anchor no command sets, arrow moves from a cell inside a
// merged one, Enter/Tab inside a selection, Go To with names and tables
// built directly, Go To Special on a sheet built directly and its budgets,
// and the handlers without a workbook. The rest, the journal of a move and
// the request to edit a cell too, is selection.cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calc/state.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/validation.h"
#include "model/workbook.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace selection_cmds_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

JsonValue parse(std::string_view text) { return js(text); }

class SelectionCmdTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.new_workbook();
    edit([](model::Workbook& wb) {
      while (wb.sheet_count() < 2) wb.push_sheet(model::Sheet::new_named(wb.unused_sheet_name()));
    });
  }
  Document& doc() { return *engine.active_document_mut(); }

  // Sets up a case outside the commands.
  void edit(const std::function<void(model::Workbook&)>& change) {
    model::Workbook wb = doc().workbook->duplicate();
    change(wb);
    doc().workbook = make_workbook_ref(std::move(wb));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  void sheet(const std::function<void(model::Sheet&)>& change, std::uint64_t index = 0) {
    edit([&](model::Workbook& wb) { change(*wb.sheet_mut(index)); });
  }
  void put(std::string_view a1, Value v, std::uint64_t index = 0) {
    sheet([&](model::Sheet& s) { s.set_cell(at(a1).row, at(a1).col, model::Cell::from_value(std::move(v))); },
          index);
  }
  void merge(std::string_view range) {
    sheet([&](model::Sheet& s) { s.merges.push_back(rng(range)); });
  }
  void hide_rows(std::uint32_t first, std::uint32_t last) {
    sheet([&](model::Sheet& s) {
      for (std::uint32_t r = first; r <= last; ++r) s.rows[r].hidden = true;
    });
  }
  void select(std::vector<std::string_view> areas, std::string_view active, std::string_view anchor) {
    Selection s;
    for (std::string_view a : areas) s.ranges.push_back(rng(a));
    s.active = at(active);
    s.anchor = at(anchor);
    doc().selection = s;
  }

  JsonValue run(std::string_view id, std::string_view params = "{}") {
    CommandResult<JsonValue> r = dispatch_command(engine, id, parse(params));
    EXPECT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error().text());
    return r.ok() ? std::move(r).value() : JsonValue();
  }
  std::string failure(std::string_view id, std::string_view params = "{}") {
    CommandResult<JsonValue> r = dispatch_command(engine, id, parse(params));
    return r.ok() ? "succeeded" : r.error().text();
  }
  std::string text() const { return engine.active_document()->selection.to_a1_text(); }
  CellRef active() const { return engine.active_document()->selection.active; }
  CellRef anchor() const { return engine.active_document()->selection.anchor; }
  std::uint64_t active_sheet() const { return engine.active_document()->workbook->active_sheet; }
};

// ---- selection.set ----

TEST_F(SelectionCmdTest, SetWithoutParametersKeepsTheAreasAndMovesToTheLastOne) {
  select({"A1:B2", "D4:E6"}, "A1", "E6");
  run("selection.set");
  EXPECT_EQ(text(), "A1:B2,D4:E6");
  EXPECT_EQ(active(), at("D4"));
  EXPECT_EQ(anchor(), at("D4"));
}

// ---- selection.move ----

TEST_F(SelectionCmdTest, MoveStepsOverHiddenLinesAndOutOfMergedCells) {
  hide_rows(2, 4);  // rows 3 to 5
  merge("D2:E4");
  struct Case {
    const char* from;
    const char* params;
    const char* selection;
    const char* active;
  };
  const Case cases[] = {
      {"A1", R"({"dr": 1})", "A2", "A2"},
      {"A2", R"({"dr": 1})", "A6", "A6"},  // rows 3 to 5 hidden
      {"A6", R"({"dr": -1})", "A2", "A2"},
      {"A1", R"({"dr": -1, "dc": -1})", "A1", "A1"},  // clamped at the edge
      {"A1", R"({"dr": 99999999})", "A1048576", "A1048576"},
      {"D2", R"({"dr": 1})", "D5", "D5"},     // below the merged D2:E4
      {"D2", R"({"dr": -1})", "D1", "D1"},    // above the active cell
      {"D2", R"({"dc": 1})", "F2", "F2"},     // right of the merged cell
      {"C2", R"({"dc": 1})", "D2:E4", "D2"},  // landing in a merged cell selects it
      {"F2", R"({"dc": -1})", "D2:E4", "D2"},
      {"F3", R"({"dc": -1})", "A3", "A3"},              // along a hidden row to the edge
      {"A1", R"({"dr": 1.5, "dc": "1"})", "A1", "A1"},  // only integers count
      {"B2", R"({"dr": 2, "dc": -1})", "A6", "A6"},     // past the hidden rows, column held at A
  };
  for (const Case& c : cases) {
    doc().selection = Selection::at_cell(at(c.from).row, at(c.from).col);
    const JsonValue r = run("selection.move", c.params);
    EXPECT_EQ(text(), c.selection) << c.from << " " << c.params;
    EXPECT_EQ(active(), at(c.active)) << c.from << " " << c.params;
    EXPECT_EQ(r.find("active")->as_string(), c.active);
  }
}

// ---- selection.next ----

TEST_F(SelectionCmdTest, NextStepsInsideTheSelectionSkippingMergedParts) {
  merge("A1:B1");
  merge("D1:E3");
  merge("G5:H6");
  struct Case {
    std::vector<std::string_view> areas;
    const char* active;
    const char* params;
    const char* expected;
  };
  const Case cases[] = {
      {{"J9"}, "J9", "{}", "J9"},                     // a single cell stays
      {{"J1:K2"}, "K2", R"({"byRow": true})", "J1"},  // Tab wraps
      {{"J1:K2"}, "J1", R"({"byRow": true, "forward": false})", "K2"},
      {{"J1:K2"}, "J1", "{}", "J2"},  // Enter goes down
      {{"J1:K2"}, "J2", "{}", "K1"},
      {{"A1:B3"}, "A1", R"({"byRow": true})", "A2"},  // B1 is inside A1:B1
      {{"C1:E3"}, "C3", "{}", "D1"},                  // top-left of D1:E3
      {{"D2:E3"}, "J9", "{}", "J9"},                  // only covered cells: stays
      {{"G5:H6"}, "G5", "{}", "G7"},                  // a lone merged cell: arrow move
      {{"G5:H6"}, "G5", R"({"byRow": true})", "I5"},
      {{"G5:H6"}, "G5", R"({"forward": false})", "G4"},
      {{"A5", "J1:J3"}, "J3", "{}", "J1"},  // the primary range is the last
  };
  for (const Case& c : cases) {
    select(c.areas, c.active, c.active);
    const JsonValue r = run("selection.next", c.params);
    EXPECT_EQ(active(), at(c.expected)) << c.areas.back() << " " << c.active << " " << c.params;
    EXPECT_EQ(core::json::to_string(r), std::string(R"({"active":")") + c.expected + "\"}");
  }
}

TEST_F(SelectionCmdTest, NextFindsTheFirstFreeCellPastManyMergedRows) {
  // Every row of C1:Z2000 is one merged range; Tab from C1 passes the covered
  // cells of each row and stops on the next row's first cell.
  sheet([](model::Sheet& s) {
    for (std::uint32_t r = 0; r < 2000; ++r) s.merges.push_back(RangeRef::make(r, 2, r, 25));
  });
  select({"C1:AA2000"}, "C1", "C1");
  run("selection.next", R"({"byRow": true})");
  EXPECT_EQ(active(), at("AA1"));
  select({"C1:Z2000"}, "D1", "D1");
  run("selection.next", "{}");  // down column D, all covered, then column E ... to C1 again
  EXPECT_EQ(active(), at("C1"));
}

// ---- select all, current region, rows and columns ----

// ---- edit.goTo ----

TEST_F(SelectionCmdTest, GoToReferencesNamesAndTables) {
  edit([](model::Workbook& wb) {
    wb.names.push_back(model::DefinedName{"Prices", std::nullopt, "Sheet1!$C$2:$D$3", {}, false});
    wb.names.push_back(model::DefinedName{"Spot", std::nullopt, "=Sheet2!$E$5", {}, false});
    wb.names.push_back(model::DefinedName{"Local", std::nullopt, "Sheet1!A1", {}, false});
    wb.names.push_back(model::DefinedName{"local", 0, "Sheet1!$B$7", {}, false});
    model::Table sales;
    sales.name = "Sales";
    sales.range = rng("B2:C10");
    wb.sheet_mut(1)->tables.push_back(sales);
    model::Table bare;
    bare.name = "Bare";
    bare.range = rng("F1:G1");
    wb.sheet_mut(0)->tables.push_back(bare);
  });
  struct Case {
    const char* params;
    const char* selection;
    std::uint64_t sheet;
  };
  const Case cases[] = {
      {R"({"reference": "$B$5"})", "B5", 0},
      {R"({"range": "C3:D4"})", "C3:D4", 0},
      {R"({"reference": "Sheet2!A1:C3"})", "A1:C3", 1},
      {R"({"reference": "prices"})", "C2:D3", 0},
      {R"({"reference": "Spot"})", "E5", 1},       // a stored leading "=" is dropped
      {R"({"reference": "LOCAL"})", "B7", 0},      // the sheet's own name first
      {R"({"reference": "sales"})", "B3:C10", 1},  // the data rows, on the table's sheet
      {R"({"reference": "Bare"})", "F1:G1", 0},    // no data rows: the whole table
  };
  for (const Case& c : cases) {
    run("selection.set", R"({"sheet": 0, "range": "A1"})");
    const JsonValue r = run("edit.goTo", c.params);
    EXPECT_EQ(text(), c.selection) << c.params;
    EXPECT_EQ(active_sheet(), c.sheet) << c.params;
    EXPECT_EQ(r.find("selection")->as_string(), c.selection);
  }
}

// ---- edit.goToSpecial ----

TEST_F(SelectionCmdTest, GoToSpecialKinds) {
  put("A1", Value::number(1));
  put("B1", Value::text("x"));
  put("C1", Value::error(core::CellError::Div0));
  sheet([](model::Sheet& s) {
    model::Cell f = model::Cell::with_formula(model::SavedFormula::from_text("1+1"));
    f.value = Value::number(2);
    s.set_cell(1, 1, f);                                              // B2
    s.set_cell(3, 2, model::Cell::from_value(Value::boolean(true)));  // C4
    s.comments.emplace(at("A3"), model::Comment::note("me", "hi"));
    s.rows[2].hidden = true;  // row 3
    model::CondFormat cf;
    cf.ranges = {rng("C2:C3"), rng("Z99")};
    s.cond_formats.push_back(cf);
    model::Validation v;
    v.ranges = {rng("A4")};
    s.validations.push_back(v);
  });
  // Used range A1:C4; a single selected cell scans all of it.
  struct Case {
    const char* kind;
    const char* selection;
    const char* active;
    std::uint64_t count;
  };
  const Case cases[] = {
      {"blanks", "A2:A4,B3:B4,C2:C3", "A2", 7},
      {"constants", "A1,B1,C1,C4", "A1", 4},
      {"formulas", "B2", "B2", 1},
      {"comments", "A3", "A3", 1},
      {"notes", "A3", "A3", 1},
      {"errors", "C1", "C1", 1},
      {"numbers", "A1,B2", "A1", 2},
      {"text", "B1", "B1", 1},
      {"visible", "A1:A2,A4,B1:B2,B4,C1:C2,C4", "A1", 9},
      {"conditionalFormats", "C2:C3", "C2", 2},
      {"dataValidation", "A4", "A4", 1},
  };
  for (const Case& c : cases) {
    select({"B2"}, "B2", "B2");
    const JsonValue r = run("edit.goToSpecial", std::string(R"({"kind": ")") + c.kind + "\"}");
    EXPECT_EQ(text(), c.selection) << c.kind;
    EXPECT_EQ(active(), at(c.active)) << c.kind;
    EXPECT_EQ(anchor(), at(c.active)) << c.kind;
    ASSERT_NE(r.find("count"), nullptr);
    EXPECT_EQ(r.find("count")->as_number().u, c.count) << c.kind;
  }
}

TEST_F(SelectionCmdTest, GoToSpecialLimits) {
  select({"A1", "B2"}, "A1", "A1");
  EXPECT_EQ(failure("edit.goToSpecial", R"({"kind": "bogus"})"),
            "invalid parameters for `edit.goToSpecial`: unknown kind `bogus`");
  EXPECT_EQ(text(), "A1,B2");

  // 2,001 rows by 2,000 columns is past the scan budget; 2,000 by 2,000 is not.
  select({"A1", "BXX2001"}, "A1", "A1");
  EXPECT_EQ(failure("edit.goToSpecial"), "invalid parameters for `edit.goToSpecial`: range too large");
  select({"A1", "BXX2000"}, "A1", "A1");
  const JsonValue r = run("edit.goToSpecial");
  EXPECT_EQ(r.find("count")->as_number().u, 4'000'000u);
  ASSERT_EQ(doc().selection.ranges.size(), 2000u);  // one run per column
  EXPECT_EQ(doc().selection.ranges.back(), rng("BXX1:BXX2000"));

  // More than 2,000 runs keep the first 2,000.
  sheet([](model::Sheet& s) {
    for (std::uint32_t r = 0; r < 4004; r += 2) s.set_cell(r, 0, model::Cell::from_value(Value::number(1)));
  });
  select({"A1", "A4004"}, "A1", "A1");
  EXPECT_EQ(run("edit.goToSpecial", R"({"kind": "constants"})").find("count")->as_number().u, 2002u);
  ASSERT_EQ(doc().selection.ranges.size(), 2000u);
  EXPECT_EQ(doc().selection.ranges.back(), rng("A3999"));
}

// ---- the handlers without a workbook ----

TEST_F(SelectionCmdTest, HandlersWithoutAWorkbook) {
  Engine empty;
  for (std::string_view id :
       {"selection.set", "selection.move", "selection.next", "edit.selectAll", "selection.currentRegion",
        "selection.row", "selection.column", "edit.goTo", "edit.goToSpecial"}) {
    const CommandDescriptor* command = find_command(id);
    ASSERT_NE(command, nullptr) << id;
    const CommandResult<JsonValue> r = command->handler(empty, JsonValue::object());
    ASSERT_FALSE(r.ok()) << id;
    EXPECT_EQ(r.error().text(), "no workbook open") << id;
  }
  // Asking the host to edit needs no document of its own.
  EXPECT_TRUE(find_command("edit.beginEdit")->handler(empty, JsonValue::object()).ok());
}

}  // namespace
}  // namespace selection_cmds_test
}  // namespace tabloom::engine
