// The side panes: the PivotTable under the active cell, which task pane
// shows and how it moves in and out of the comments flag, the watch
// reference, and pane queries that idle frames do not repeat.
#include "gui/panes/internal/task_panes.h"

#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/executor.h"

namespace tabloom::gui {
namespace {

using test::Harness;
using test::object_of;

void run_in(Harness& h, std::string_view id, std::string_view params) {
  core::Result<core::json::JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

TEST(TaskPanes, PivotUnderTheActiveCell) {
  Harness h;
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Region"}, {"B1", "Sales"}, {"A2", "North"}, {"B2", "5"}, {"A3", "South"}, {"B3", "7"}}) {
    run_in(h, "cell.set", R"({"cell":")" + cell + R"(","input":")" + input + R"("})");
  }
  run_in(h, "insert.pivotTable",
         R"({"source":"Sheet1!A1:B3","destination":"Sheet1!E3","name":"Sales by region","rows":["Region"],"values":["Sales"]})");
  run_in(h, "selection.set", R"({"range":"E3"})");
  EXPECT_EQ(pivot_at_active_cell(h.app.engine), "Sales by region");
  run_in(h, "selection.set", R"({"range":"E4"})");
  EXPECT_EQ(pivot_at_active_cell(h.app.engine), "Sales by region");  // inside its output
  run_in(h, "selection.set", R"({"range":"A1"})");
  EXPECT_FALSE(pivot_at_active_cell(h.app.engine));
}

TEST(TaskPanes, WhichPaneShows) {
  Harness h;
  EXPECT_FALSE(decide_task_pane(h.app.panes, h.app.engine, h.app));
  // Opening Comments moves into the comments flag.
  h.app.panes.open_pane = "comments";
  EXPECT_EQ(decide_task_pane(h.app.panes, h.app.engine, h.app), "comments");
  EXPECT_FALSE(h.app.panes.open_pane);
  EXPECT_TRUE(h.app.engine.show_comments);
  EXPECT_EQ(decide_task_pane(h.app.panes, h.app.engine, h.app), "comments");
  // Another pane hides the comments.
  h.app.panes.open_pane = "selection";
  EXPECT_EQ(decide_task_pane(h.app.panes, h.app.engine, h.app), "selection");
  EXPECT_FALSE(h.app.engine.show_comments);
  EXPECT_FALSE(h.app.messages.message_box.has_value());
}

TEST(TaskPanes, WatchReferenceQuotesTheSheet) {
  Harness h;
  run_in(h, "home.insertSheet", R"({"name":"My Sheet"})");
  run_in(h, "selection.set", R"({"range":"B2"})");
  EXPECT_EQ(watch_reference(h.app.engine), "'My Sheet'!B2");
}

TEST(TaskPanes, IdleFramesRepeatNoQuery) {
  Harness h;
  const std::uint64_t before = h.app.clock.engine_commands_run;
  const core::json::JsonValue& first =
      pane_query(h.app.panes, h.app.engine, h.app, "arrange.selectionPane", core::json::JsonValue::object());
  EXPECT_TRUE(first.is_array());
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 1);
  for (int i = 0; i < 5; ++i)
    (void)pane_query(h.app.panes, h.app.engine, h.app, "arrange.selectionPane", core::json::JsonValue::object());
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 1);
  // A change of the document asks again.
  run_in(h, "cell.set", R"({"cell":"A1","input":"1"})");
  (void)pane_query(h.app.panes, h.app.engine, h.app, "arrange.selectionPane", core::json::JsonValue::object());
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 2);
  // A failing command answers null.
  EXPECT_TRUE(pane_query(h.app.panes, h.app.engine, h.app, "pivot.fields", object_of(R"({"pivot":"none"})")).is_null());
}

}  // namespace
}  // namespace tabloom::gui
