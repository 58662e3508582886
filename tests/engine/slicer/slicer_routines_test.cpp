// The small rules behind the slicer, search and inspection commands: table
// and column names matched ignoring ASCII case only, the default anchor at
// the sheet's last column, the selected state of slicer items, a toggle that
// covers every item in another letter case, the command search's ASCII
// lower-casing, and an empty sheet's used range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/inspect.h"
#include "engine/slicer/internal/slicer.h"
#include "../engine_test_util.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace slicer_routines_test {
namespace {

using namespace test_util;
using core::Value;

model::Table table(std::string name, std::string_view range, std::vector<std::string> columns) {
  model::Table t;
  t.name = std::move(name);
  t.range = rng(range);
  for (std::string& c : columns) {
    model::TableColumn col;
    col.name = std::move(c);
    t.columns.push_back(std::move(col));
  }
  return t;
}

class SlicerRoutinesTest : public CommandTest {
 protected:
  // Region over A1:A5 (East, west, East, North) in a table named Sales.
  void SetUp() override {
    CommandTest::SetUp();
    prepare([](model::Workbook&, model::Sheet& s) {
      const char* cells[] = {"Region", "East", "west", "East", "North"};
      for (std::uint32_t r = 0; r < 5; ++r) s.set_cell(r, 0, model::Cell::from_value(Value::text(cells[r])));
      s.tables.push_back(table("Sales", "A1:A5", {"Region"}));
      s.tables.back().id = 1;
    });
  }
  const model::Slicer& last_slicer() { return sheet().slicers.back(); }
};

TEST_F(SlicerRoutinesTest, NamesMatchIgnoringAsciiCaseOnly) {
  prepare([](model::Workbook&, model::Sheet& s) {
    s.tables.push_back(table("\xC3\xA4ra", "D1:D3", {"X"}));  // "ära"
    s.tables.back().id = 2;
    s.tables.push_back(table("\xC3\x84ra", "F1:F3", {"Y"}));  // "Ära"
    s.tables.back().id = 3;
  });
  EXPECT_EQ(run("insert.slicer", R"({"table":"SALES","column":"region"})"), R"({"slicer":4})");
  EXPECT_EQ(last_slicer().table, "Sales");
  EXPECT_EQ(last_slicer().column, "Region");
  ASSERT_EQ(run("insert.slicer", R"({"table":"\u00c4RA"})").substr(0, 10), R"({"slicer":)");
  EXPECT_EQ(last_slicer().table, "\xC3\x84ra");
  EXPECT_EQ(run("insert.slicer", R"({"table":"SALES","column":"Regio"})"),
            "error: invalid parameters for `insert.slicer`: table has no column `Regio`");
}

TEST_F(SlicerRoutinesTest, DefaultAnchorStaysOnTheSheet) {
  prepare([](model::Workbook&, model::Sheet& s) {
    s.tables.push_back(table("Edge", "XFB1:XFC3", {"P", "Q"}));
    s.tables.back().id = 2;
  });
  ASSERT_EQ(run("insert.slicer", R"({"table":"edge"})").substr(0, 10), R"({"slicer":)");
  EXPECT_EQ(last_slicer().anchor.cell, at("XFD1"));
  EXPECT_EQ(last_slicer().column, "P");  // the active cell A1 is left of the table
}

TEST_F(SlicerRoutinesTest, ItemStatesFollowTheSelectionList) {
  ASSERT_EQ(run("insert.slicer", R"({"table":"Sales"})"), R"({"slicer":2})");
  auto states = [&] {
    std::string out;
    for (const SlicerItem& item :
         slicer_item_states(*doc().workbook, 0, last_slicer())) {
      out += item.text + (item.selected ? "+ " : "- ");
    }
    return out;
  };
  EXPECT_EQ(states(), "East+ west+ North+ ");
  prepare([](model::Workbook&, model::Sheet& s) { s.slicers.back().selected = std::vector<std::string>{}; });
  EXPECT_EQ(states(), "East- west- North- ");
  prepare([](model::Workbook&, model::Sheet& s) {
    s.slicers.back().selected = std::vector<std::string>{"east", "NORTH"};
  });
  EXPECT_EQ(states(), "East+ west- North+ ");
  // Adding the last item in another letter case covers every item: the
  // slicer then filters nothing.
  EXPECT_EQ(run("slicer.toggle", R"({"value":"west","multi":true})"), "null");
  EXPECT_FALSE(last_slicer().selected.has_value());
}

TEST_F(SlicerRoutinesTest, CommandSearchLowerCasesAsciiOnly) {
  EXPECT_TRUE(command_matches_search("insert.slicer", "Slicer", "slicer"));
  EXPECT_TRUE(command_matches_search("x.y", "Insert Slicer", "t sli"));
  EXPECT_TRUE(command_matches_search("x.y", "", ""));
  // "Ü" is not an ASCII capital: it never matches "ü".
  EXPECT_FALSE(command_matches_search("x.y", "\xC3\x9C" "ber", "\xC3\xBC" "ber"));
  const core::json::JsonValue listed = js(run("app.commands", R"({"search":"SLICER"})"));
  std::vector<std::string> ids;
  for (const core::json::JsonValue& c : listed.items()) ids.push_back(c.find("id")->as_string());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "insert.slicer"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "slicer.toggle"), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "cell.set"), ids.end());
}

TEST_F(SlicerRoutinesTest, EmptySheetHasNoUsedRange) {
  prepare([](model::Workbook& w, model::Sheet&) { w.push_sheet(model::Sheet::new_named("Empty")); });
  const model::Workbook& wb = *doc().workbook;
  const core::json::JsonValue described = describe_sheet(wb, *wb.sheet(1));
  EXPECT_TRUE(described.find("usedRange")->is_null());
  EXPECT_EQ(core::json::to_string(*describe_sheet(wb, *wb.sheet(0)).find("usedRange")), R"("A1:A5")");
}

}  // namespace
}  // namespace slicer_routines_test
}  // namespace tabloom::engine
