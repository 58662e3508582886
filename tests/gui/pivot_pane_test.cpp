// The PivotTable Fields pane's model, menus and drops without a window, and
// the description asked for once per revision.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/panes/pivot_fields/internal/pivot_fields.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::object_of;

// Checks the pane's logic as plain data: a JSON description is read into a model of fields and
// areas, and menus, ticks and drops yield actions holding a command and its parameters. Only the
// last test runs such actions, against a real engine, and counts the commands that reading the
// model costs. Lists are compared as one string with "|" after each item, so an empty area gives
// "". In the model's areas, index 1 is columns and index 2 is rows.
std::string pane_items(const PivotPaneModel& m, std::size_t area) {
  std::string out;
  for (const std::string& item : m.areas[area].items) out += item + "|";
  return out;
}

// A separator is an action with an empty label and is written as "--", so the expected strings fix
// the grouping of the menu as well as its order.
std::string menu_labels(const std::vector<PivotAction>& menu) {
  std::string out;
  for (const PivotAction& a : menu) out += (a.label.empty() ? std::string("--") : a.label) + "|";
  return out;
}

TEST(PivotPane, TheDescriptionBecomesRowsAndAreas) {
  struct Case {
    const char* description;
    const char* columns;
    const char* rows;
  };
  // valuesPosition is an index among the area's fields: 1 puts the entry between Month and Year,
  // while 9, past the single field, puts it at the end.
  const Case cases[] = {
      // One value field: no values entry.
      {R"({"values":[{"name":"Sum of Qty"}],"columns":[{"field":"Month"}]})", "Month|", ""},
      // Two: at the end of Columns, or at its position, or on Rows.
      {R"({"values":[{"name":"A"},{"name":"B"}],"columns":[{"field":"Month"}]})", "Month|\xCE\xA3 Values|", ""},
      {R"({"values":["A","B"],"columns":["Month","Year"],"valuesPosition":1})", "Month|\xCE\xA3 Values|Year|", ""},
      {R"({"values":["A","B"],"columns":["Month"],"valuesPosition":9})", "Month|\xCE\xA3 Values|", ""},
      {R"({"values":["A","B"],"rows":[{"field":"Region"}],"valuesOnRows":true})", "", "Region|\xCE\xA3 Values|"},
      // Areas under `pivot` win; elements without a name are skipped.
      {R"({"pivot":{"rows":[{"sourceCol":"Team"},{"other":1},7]},"rows":["Ignored"]})", "", "Team|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const PivotPaneModel m = read_pivot_pane(object_of(c.description));
    EXPECT_EQ(pane_items(m, 1), c.columns);
    EXPECT_EQ(pane_items(m, 2), c.rows);
  }
  const PivotPaneModel m = read_pivot_pane(object_of(
      R"({"fields":[{"name":"Qty","numeric":true,"areas":["values"],"samples":["3",4,"12"]},{"name":"Fruit","areas":[1]}],"enableShowDetails":false})"));
  ASSERT_EQ(m.fields.size(), 2u);
  EXPECT_TRUE(m.fields[0].ticked);
  // Only text samples are joined, so the number 4 is dropped from "3", 4, "12".
  EXPECT_EQ(m.fields[0].samples, "3, 12");
  EXPECT_FALSE(m.fields[1].ticked) << "non-text areas do not tick";
  EXPECT_FALSE(m.enable_show_details);
  // Ticking a field sends a numeric one to values and any other to rows. Unticking names no area.
  EXPECT_EQ(pivot_field_toggle("P", m.fields[0], true).params.find("area")->as_string(), "values");
  EXPECT_EQ(pivot_field_toggle("P", m.fields[1], true).params.find("area")->as_string(), "rows");
  EXPECT_EQ(pivot_field_toggle("P", m.fields[0], false).params.find("area"), nullptr);
}

TEST(PivotPane, EachItemOffersItsMenu) {
  EXPECT_EQ(menu_labels(pivot_item_menu("P", "rows", "Region")),
            "Move to Column Labels|Move to Report Filter|Move to Values|--|Sort A to Z|Sort Z to A|Group by Years|"
            "Group by Quarters|Group by Months|Ungroup|--|Remove Field|");
  EXPECT_EQ(menu_labels(pivot_item_menu("P", "values", "Sum of Qty")),
            "Move to Row Labels|Move to Column Labels|Move to Report Filter|--|Summarize by Sum|Summarize by Count|"
            "Summarize by Average|Summarize by Max|Summarize by Min|Show as No Calculation|Show as % of Grand Total|"
            "Show as Running Total|Show as Rank|--|Remove Field|");
  // The values entry is no real field, so it can neither be removed nor moved to filters or
  // values; from Columns it can only go to Rows.
  EXPECT_EQ(menu_labels(pivot_item_menu("P", "columns", std::string(kPivotValuesEntry))), "Move to Row Labels|");
  const std::vector<PivotAction> menu = pivot_item_menu("P", "filters", "Region");
  EXPECT_EQ(menu.back().params.find("area")->as_string(), "filters") << "removed from the box it was opened from";
  EXPECT_EQ(menu.front().params.find("from")->as_string(), "filters");
}

TEST(PivotPane, DropsAddOrMove) {
  // Dropping a field on the area it came from yields no action, so no command would run.
  EXPECT_FALSE(pivot_drop("P", "Region", std::string_view("rows"), "rows").has_value());
  // An empty source area means that the field is not being dragged out of an area, so the drop
  // adds it instead of moving it.
  const std::optional<PivotAction> added = pivot_drop("P", "Region", std::nullopt, "columns");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->command, "pivot.addField");
  EXPECT_EQ(added->params.find("area")->as_string(), "columns");
  const std::optional<PivotAction> moved = pivot_drop("P", "Region", std::string_view("rows"), "filters");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->command, "pivot.moveField");
  EXPECT_EQ(moved->params.find("to")->as_string(), "filters");
  EXPECT_FALSE(pivot_drop("P", std::string(kPivotValuesEntry), std::string_view("columns"), "values").has_value());
}

TEST(PivotPane, TheDescriptionIsAskedForOncePerRevision) {
  test::Harness h;
  // ASSERT_TRUE returns only from the lambda, so a failed setup command marks the test as failed
  // but does not stop it here.
  auto run = [&h](std::string_view command, std::string_view json) {
    core::Result<JsonValue> r = engine::execute(h.app.engine, command, object_of(json));
    ASSERT_TRUE(r.ok()) << r.error();
  };
  run("range.setValues", R"({"range":"A1:B4","values":[["Fruit","Qty"],["apple",3],["pear",4],["apple",5]]})");
  run("insert.pivotTable", R"({"range":"A1:B4","destination":"Sheet1!D2","rows":["Fruit"],"values":["Qty"]})");
  const std::string pivot = "PivotTable1";
  // Read after the setup commands, so the difference counts only what the pane itself runs: one
  // command for the first read and none for the 100 repeats.
  const std::uint64_t before = h.app.clock.engine_commands_run;
  const PivotPaneModel* m = pivot_pane_model(h.app, h.app.engine, pivot);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pane_items(*m, 2), "Fruit|");
  for (int i = 0; i < 100; ++i) (void)pivot_pane_model(h.app, h.app.engine, pivot);
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 1);
  // A drop on Columns is one command, and the next read shows it.
  ASSERT_TRUE(
      run_pivot_action(h.app, h.app.messages, *pivot_drop(pivot, "Fruit", std::string_view("rows"), "columns")).ok());
  // The model is fetched again because the move changed the workbook; the earlier pointer should
  // not be relied on for the new layout.
  m = pivot_pane_model(h.app, h.app.engine, pivot);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pane_items(*m, 1), "Fruit|");
  EXPECT_EQ(pane_items(*m, 2), "");
  // A refusal goes to the message box under "PivotTable".
  EXPECT_FALSE(run_pivot_action(h.app, h.app.messages, *pivot_drop(pivot, "NoField", std::nullopt, "rows")).ok());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "PivotTable");
}

}  // namespace
}  // namespace tabloom::gui
