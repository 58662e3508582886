// The local data query editor without a window: the step builder's typed
// values, the step limit, the saved names read once per revision, and the
// Refresh that asks before it writes over cells.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/executor.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/local_queries/internal/state.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

void query_run(Harness& h, std::string_view command, std::string_view json) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, command, object_of(json));
  ASSERT_TRUE(r.ok()) << command << ": " << r.error();
}

std::string query_cell(Harness& h, std::string_view cell) {
  JsonValue p = JsonValue::object();
  p.set("cell", std::string(cell));
  core::Result<JsonValue> r = engine::execute(h.app.engine, "cell.get", p);
  const JsonValue* text = r.ok() ? r.value().find("text") : nullptr;
  return text != nullptr && text->is_string() ? text->as_string() : std::string();
}

TEST(LocalQueriesDialog, TheBuilderReadsTypedValues) {
  struct Case {
    const char* operation;
    const char* value_type;
    const char* match;
    const char* step;  // null: refused
  };
  const Case cases[] = {
      {"filter", "number", "abc", nullptr},
      {"filter", "number", "1e3", R"({"op":"filter","column":"Qty","comparison":"eq","value":1000.0})"},
      {"filter", "number", "inf", nullptr},
      {"filter", "boolean", "TRUE", R"({"op":"filter","column":"Qty","comparison":"eq","value":true})"},
      {"filter", "boolean", "False", R"({"op":"filter","column":"Qty","comparison":"eq","value":false})"},
      {"filter", "boolean", "yes", nullptr},
      {"filter", "boolean", "1", nullptr},
      {"replace", "empty", "anything", R"({"op":"replace","column":"Qty","from":null,"to":""})"},
      {"replace", "text", " x ", R"({"op":"replace","column":"Qty","from":" x ","to":""})"},
      {"sort", "text", "", R"({"op":"sort","column":"Qty","descending":false})"},
      {"trim", "text", "", R"({"op":"trim","columns":["A","B"]})"},
      {"removeBlankRows", "text", "", R"({"op":"removeBlankRows"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.value_type + " " + c.match);
    DialogState d = DialogState::custom("localQueries", "Local Data Queries", JsonValue::object());
    d.values.set("operation", c.operation);
    d.values.set("valueType", c.value_type);
    d.values.set("matchValue", c.match);
    d.values.set("column", "Qty");
    d.values.set("columns", "A, ,  B ,,");
    const std::optional<JsonValue> step = built_query_step(d);
    if (c.step == nullptr) {
      EXPECT_FALSE(step.has_value());
      EXPECT_EQ(d.values.find("error")->as_string(), "Enter a valid value for the selected type.");
      EXPECT_FALSE(add_query_step(d));
      EXPECT_TRUE(query_steps(d).empty());
    } else {
      ASSERT_TRUE(step.has_value());
      EXPECT_EQ(core::json::to_string(*step), core::json::to_string(object_of(c.step)));
    }
  }
}

TEST(LocalQueriesDialog, AtMostSixtyFourSteps) {
  DialogState d = DialogState::custom("localQueries", "Local Data Queries", JsonValue::object());
  d.values.set("operation", "removeBlankRows");
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(add_query_step(d));
  EXPECT_FALSE(add_query_step(d));
  EXPECT_EQ(query_steps(d).size(), 64u);
  remove_query_step(d, 0);
  EXPECT_TRUE(add_query_step(d));
  EXPECT_EQ(query_step_text(0, object_of(R"({"op":"select","columns":["A","B"]})")), "1. Select columns A, B");
  EXPECT_EQ(query_step_text(2, object_of(R"({"op":"odd"})")), "3. Remove blank rows ");
}

TEST(LocalQueriesDialog, RefreshAsksBeforeWritingOverCells) {
  Harness h;
  query_run(h, "range.setValues", R"({"range":"A1:B3","values":[["Name","Qty"],[" ann ",3],["bob",4]]})");
  query_run(h, "range.setValues", R"({"range":"J2","values":[["mine"]]})");
  query_run(h, "selection.set", R"({"range":"A1"})");
  h.app.run_command("localQueries", object_of(R"({"name":"localQueries"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  DialogState& d = *h.app.dialog;
  EXPECT_EQ(d.values.find("range")->as_string(), "A1:B3");
  EXPECT_EQ(d.values.find("at")->as_string(), "J1");
  EXPECT_EQ(d.values.find("name")->as_string(), "Query1") << "the opener's `name` is the dialog's id";
  d.values.set("operation", "trim");
  d.values.set("columns", "Name");
  ASSERT_TRUE(add_query_step(d));
  ASSERT_TRUE(query_preview(h.app, d).ok());
  ASSERT_TRUE(query_save(h.app, d).ok());
  EXPECT_EQ(saved_query_names(h.app), std::vector<std::string>{"Query1"});
  // The refresh would write over J2: asked, nothing written, no `replace` sent.
  core::Result<JsonValue> refreshed = query_refresh(h.app, *h.app.dialog);
  ASSERT_TRUE(refreshed.ok()) << "the refresh starts";
  EXPECT_FALSE(wait_for_long_run(h.app).ok());
  ASSERT_TRUE(query_replace_question(*h.app.dialog).has_value());
  EXPECT_EQ(*query_replace_question(*h.app.dialog),
            "The output of Query1 would overwrite existing cells. Replace them?");
  EXPECT_EQ(query_cell(h, "J2"), "mine");
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  HeadlessToolkit toolkit(900, 800);
  for (int i = 0; i < 100; ++i) toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  EXPECT_EQ(h.app.clock.engine_commands_run, commands) << "the saved names are read once per revision";
  EXPECT_EQ(query_cell(h, "J2"), "mine");
  for (const engine::JournalEntry& e : h.app.engine.journal) {
    const JsonValue* replace = e.args.is_object() ? e.args.find("replace") : nullptr;
    EXPECT_FALSE(e.id == "data.refreshQuery" && replace != nullptr && replace->is_bool() && replace->as_bool());
  }
  ASSERT_TRUE(query_refresh_replace(h.app, *h.app.dialog).ok());
  ASSERT_TRUE(wait_for_long_run(h.app).ok());
  EXPECT_FALSE(query_replace_question(*h.app.dialog).has_value());
  EXPECT_EQ(query_cell(h, "J2"), "ann");
}

}  // namespace
}  // namespace tabloom::gui
