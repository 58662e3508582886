// The local data query editor without a window: the step builder's typed
// values, the step limit, the saved names read once per revision, and the
// Refresh that asks before it writes over cells.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/executor.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/local_queries/internal/state.h"
#include "gui/i18n/message_text.h"
#include "gui/internal/refusal_text.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/views/internal/dialog_state.h"
#include "languages_with_tables.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// Runs one engine command for set-up, past the editor. ASSERT_TRUE returns from this helper alone,
// so after a failure the calling test still goes on; the helper must stay void for the macro to
// compile.
void query_run(Harness& h, std::string_view command, std::string_view json) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, command, object_of(json));
  ASSERT_TRUE(r.ok()) << command << ": " << r.error();
}

// The editor's state alone, as the opener would give it without a workbook.
DialogState query_dialog() {
  DialogState d = DialogState::custom("localQueries", "Local Data Queries", JsonValue::object());
  // The model has to be in place before the state is handed out: the tests dereference
  // local_queries_of(d) without a null check.
  d.model = std::make_unique<LocalQueriesDialog>();
  return d;
}

// Reads a cell's text through the engine. A refused command, a missing "text" member and one that
// is not a string all come back as an empty string, so a comparison with "mine" or "ann" then
// fails instead of crashing. The pointer looks into r, which lives until the copy is returned.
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
  // A typed value is read by its value_type: "1e3" becomes the number 1000, while "inf" is refused
  // although some number parsers take it. Booleans match in any of the cases tried here, but "yes"
  // and "1" do not count. The type "empty" ignores the typed text and gives null, and text keeps
  // its outer spaces.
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
    // A new dialog for each case, so that an error or a step left by one case cannot decide the
    // next.
    DialogState d = query_dialog();
    LocalQueriesDialog& q = *local_queries_of(d);
    q.operation = c.operation;
    q.value_type = c.value_type;
    q.match_value = c.match;
    q.column = "Qty";
    // Blank entries and outer spaces are there to be dropped: the trim case expects exactly
    // ["A","B"] from this list. The other cases name the single column Qty or none.
    q.columns = "A, ,  B ,,";
    const std::optional<JsonValue> step = built_query_step(q);
    if (c.step == nullptr) {
      EXPECT_FALSE(step.has_value());
      EXPECT_EQ(q.error, "Enter a valid value for the selected type.");
      // Adding goes through the same refusal as building: it returns false and must leave the list
      // of steps untouched.
      EXPECT_FALSE(add_query_step(d));
      EXPECT_TRUE(q.steps.empty());
    } else {
      ASSERT_TRUE(step.has_value());
      // Both sides are written out by the same function, so the spelling 1000.0 in the table need
      // not be the one the writer uses.
      EXPECT_EQ(core::json::to_string(*step), core::json::to_string(object_of(c.step)));
    }
  }
}

TEST(LocalQueriesDialog, AtMostSixtyFourSteps) {
  DialogState d = query_dialog();
  local_queries_of(d)->operation = "removeBlankRows";
  // Fills the list exactly to its limit, 64 accepted steps; the next one is refused and the size
  // stays at 64.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(add_query_step(d));
  EXPECT_FALSE(add_query_step(d));
  EXPECT_EQ(local_queries_of(d)->steps.size(), 64u);
  // The limit counts the steps held now, not those ever added: removing the first leaves 63, so
  // one more fits.
  remove_query_step(d, 0);
  EXPECT_TRUE(add_query_step(d));
  // The index counts from zero and the shown number from one, so 0 reads "1." and 2 reads "3.".
  EXPECT_EQ(query_step_text(0, object_of(R"({"op":"select","columns":["A","B"]})")), "1. Select columns A, B");
  // An op that the text has no wording for reads as the blank rows step.
  EXPECT_EQ(query_step_text(2, object_of(R"({"op":"odd"})")), "3. Remove blank rows");
}

// The opener's values replace the dialog's (a value of the wrong kind is
// left out), and the control channel sees the builder's only once set.
TEST(LocalQueriesDialog, TheOpenersValuesReplaceTheDialogsOwn) {
  Harness h;
  h.app.run_command("localQueries",
                    object_of(R"({"name":"localQueries","at":"K5","steps":[{"op":"removeBlankRows"}],"operation":7})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  LocalQueriesDialog* q = local_queries_of(*h.app.dialog);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->at, "K5");
  ASSERT_EQ(q->steps.size(), 1u);
  EXPECT_EQ(query_step_text(0, q->steps[0]), "1. Remove blank rows");
  // The 7 is not text, so the field stays unset instead of taking a converted value.
  EXPECT_FALSE(q->operation.has_value());
  std::vector<std::string> keys;
  const JsonValue shown = dialog_values(*h.app.dialog);
  for (const JsonValue::Member& m : shown.members()) keys.push_back(m.first);
  // The builder's own fields, such as matchValue, are missing from this list while unset, yet the
  // next call may still set one by its key.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "sourceSheet", "range", "destinationSheet", "at", "steps"}));
  ASSERT_TRUE(set_dialog_value(*h.app.dialog, "matchValue", JsonValue("3")).ok());
  EXPECT_EQ(q->match_value, "3");
  // The definition carries only what the query runs on: the matchValue just set and the query's
  // name stay out of it. No cells were written in this test, and the range is A1 alone; with data
  // around A1 the next test gets the whole block.
  EXPECT_EQ(query_definition(*q), object_of(R"({"sourceSheet":"Sheet1","range":"A1","destinationSheet":"Sheet1",)"
                                            R"("at":"K5","steps":[{"op":"removeBlankRows"}]})"));
}

TEST(LocalQueriesDialog, RefreshAsksBeforeWritingOverCells) {
  Harness h;
  // The spaces around "ann" give the trim step something to change, so the final check can tell
  // the query's output from a plain copy.
  query_run(h, "range.setValues", R"({"range":"A1:B3","values":[["Name","Qty"],[" ann ",3],["bob",4]]})");
  // Stands in the way of the output: three rows by two columns from J1 cover J1:K3, and J2 is
  // where the first name lands.
  query_run(h, "range.setValues", R"({"range":"J2","values":[["mine"]]})");
  // Must come before the dialog opens, since the range it starts with, A1:B3, is the block around
  // the selected cell.
  query_run(h, "selection.set", R"({"range":"A1"})");
  h.app.run_command("localQueries", object_of(R"({"name":"localQueries"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  DialogState& d = *h.app.dialog;
  LocalQueriesDialog* q = local_queries_of(d);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->range, "A1:B3");
  EXPECT_EQ(q->at, "J1");
  EXPECT_EQ(q->name, "Query1") << "the opener's `name` is the dialog's id";
  q->operation = "trim";
  q->columns = "Name";
  ASSERT_TRUE(add_query_step(d));
  ASSERT_TRUE(query_preview(h.app, d).ok());
  ASSERT_TRUE(query_save(h.app, d).ok());
  // The refresh below works from the saved query, so the save has to come first.
  EXPECT_EQ(saved_query_names(h.ctx()), std::vector<std::string>{"Query1"});
  // The refresh would write over J2: asked, nothing written, no `replace` sent.
  core::Result<JsonValue> refreshed = query_refresh(h.app, *h.app.dialog);
  ASSERT_TRUE(refreshed.ok()) << "the refresh starts";
  // A good result above means only that the run began. That the output would cover cells shows
  // when the run has ended, so the question can be looked for only after this wait.
  EXPECT_FALSE(wait_for_long_run({h.app.workers, h.app.window, h.app.clock}, h.ctx()).ok());
  ASSERT_TRUE(query_replace_question(*h.app.dialog).has_value());
  EXPECT_EQ(*query_replace_question(*h.app.dialog),
            "The output of Query1 would overwrite existing cells. Replace them?");
  EXPECT_EQ(query_cell(h, "J2"), "mine");
  // Taken before the first frame, so none of the hundred draws, the first included, may add to the
  // count.
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  HeadlessToolkit toolkit(900, 800);
  for (int i = 0; i < 100; ++i) toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  EXPECT_EQ(h.app.clock.engine_commands_run, commands) << "the saved names are read once per revision";
  EXPECT_EQ(query_cell(h, "J2"), "mine");
  // Has to run before the agreed replacement below. An entry with no `replace`, one that is not a
  // boolean, or false passes; only a refresh sent with true fails.
  for (const engine::JournalEntry& e : h.app.engine.journal) {
    const JsonValue* replace = e.args.is_object() ? e.args.find("replace") : nullptr;
    EXPECT_FALSE(e.id == "data.refreshQuery" && replace != nullptr && replace->is_bool() && replace->as_bool());
  }
  // This is the user's yes. It starts a second run, which needs its own wait; afterwards the
  // question is gone and J2 holds the trimmed name.
  ASSERT_TRUE(query_refresh_replace(h.app, *h.app.dialog).ok());
  ASSERT_TRUE(wait_for_long_run({h.app.workers, h.app.window, h.app.clock}, h.ctx()).ok());
  EXPECT_FALSE(query_replace_question(*h.app.dialog).has_value());
  EXPECT_EQ(query_cell(h, "J2"), "ann");
}

// What the engine refuses a query for reaches the editor's error line as a
// sentence every table translates, the user's column name kept as typed.
TEST(LocalQueriesDialog, TheEnginesRefusalsAreSaidInEveryLanguage) {
  Harness h;
  query_run(h, "range.setValues", R"({"range":"A1:B3","values":[["Name","Qty"],[" ann ",3],["bob",4]]})");
  query_run(h, "selection.set", R"({"range":"A1"})");
  h.app.run_command("localQueries", object_of(R"({"name":"localQueries"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  DialogState& d = *h.app.dialog;
  LocalQueriesDialog* q = local_queries_of(d);
  ASSERT_NE(q, nullptr);
  // The run's result is dropped on purpose: these cases judge what reached q->error, and a refresh
  // puts it there only once its run has ended.
  const auto finished = [&] { (void)wait_for_long_run({h.app.workers, h.app.window, h.app.clock}, h.ctx()); };
  struct Case {
    const char* what;
    std::function<void()> act;
    // An empty string is found in every text, so this check bites only for the case that names a
    // column, "Missing".
    const char* kept;  // a part of the message that every language shows as it came
    const char* said = nullptr;  // the English sentence, where the case names it
  };
  // The cases share one dialog and run in order, each building on the fields the earlier ones
  // left. Moving or removing one can change what a later one is refused for: the cell limit case
  // leaves A:A as the range, for example, and the next sets A1:B3 again.
  const Case cases[] = {
      {"a number that is not one", [&] {
         q->operation = "filter";
         q->value_type = "number";
         q->match_value = "abc";
         EXPECT_FALSE(add_query_step(d));
       }, ""},
      {"a missing column", [&] {
         q->operation = "sort";
         q->column = "Missing";
         // The builder takes a column that the source lacks; only the preview, which reads the
         // header row, refuses it.
         ASSERT_TRUE(add_query_step(d));
         (void)query_preview(h.app, d);
       }, "Missing"},
      {"a missing source sheet", [&] {
         q->steps.clear();
         q->source_sheet = "Nope";
         (void)query_preview(h.app, d);
       }, ""},
      {"too many cells", [&] {
         q->source_sheet = "Sheet1";
         // A whole column is 1,048,576 cells.
         q->range = "A:A";
         (void)query_preview(h.app, d);
       }, ""},
      {"a name with a space", [&] {
         q->range = "A1:B3";
         q->name = "bad name";
         (void)query_save(h.app, d);
       }, ""},
      {"an output over its source", [&] {
         q->name = "Query1";
         q->at = "A2";
         // Saving accepts an output that starts inside the source A1:B3; the refresh is what
         // refuses it.
         ASSERT_TRUE(query_save(h.app, d).ok());
         (void)query_refresh(h.app, d);
         finished();
       }, ""},
      {"no saved query", [&] {
         q->name = "Gone";
         (void)query_refresh(h.app, d);
         finished();
       }, ""},
      {"an output below the last row", [&] {
         q->name = "Tall";
         // The last row of the sheet. With no steps the output has three rows, so it would need
         // two rows below this one.
         q->at = "A1048576";
         ASSERT_TRUE(query_save(h.app, d).ok());
         (void)query_refresh(h.app, d);
         finished();
       }, "", "Query output exceeds sheet rows."},
      {"an output past the last column", [&] {
         q->name = "Wide";
         // XFD is the last column, and the output is two columns wide.
         q->at = "XFD1";
         ASSERT_TRUE(query_save(h.app, d).ok());
         (void)query_refresh(h.app, d);
         finished();
       }, "", "Query output exceeds sheet columns."},
      {"a web address for a source", [&] {
         // Puts the output back on the sheet, so that the address is the only thing wrong.
         q->at = "J1";
         q->source_sheet = "https://example.com/sales";
         (void)query_preview(h.app, d);
       }, "", "A local query reads only the sheets of this workbook; a web address cannot be its source."},
      {"a source sheet name past the limit", [&] {
         q->source_sheet = std::string(129, 'S');
         (void)query_preview(h.app, d);
       }, "", "The query exceeds its definition limits."},
      {"a definition past 8192 bytes", [&] {
         q->source_sheet = "Sheet1";
         q->steps.clear();
         q->operation = "replace";
         q->column = "Name";
         q->value_type = "text";
         q->match_value = "x";
         q->replacement = std::string(150, 'r');
         // Sixty-four steps are still allowed, but their replacements alone take 64 × 150 = 9600
         // bytes, more than 8192, so it is the size that is refused and not the count.
         for (int i = 0; i < 64; ++i) ASSERT_TRUE(add_query_step(d));
         q->name = "Long";
         (void)query_save(h.app, d);
       }, "", "The saved query exceeds the 8192-byte definition limit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, an error left by the case before would pass for this one's.
    q->error.reset();
    c.act();
    const std::string error = q->error.value_or("");
    ASSERT_FALSE(error.empty()) << "the editor shows no error";
    if (c.said != nullptr) {
      EXPECT_EQ(error, c.said);
    }
    for (const i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage shown = i18n::translate_message(language, error);
      EXPECT_TRUE(shown.whole) << i18n::code(language) << ": \u201c" << error << "\u201d stays English";
      // Holds only because the list leaves out languages without a table, for which the text could
      // stay as it was.
      EXPECT_NE(shown.text, error) << i18n::code(language);
      EXPECT_NE(shown.text.find(c.kept), std::string::npos) << i18n::code(language) << ": " << shown.text;
    }
  }
}

// The refusals a script meets and the editor never sends, and a saved query
// that is not one, are said in every language too.
TEST(LocalQueriesDialog, TheQueryCommandsRefusalsAreSaidInEveryLanguage) {
  Harness h;
  query_run(h, "range.setValues", R"({"range":"A1:B3","values":[["Name","Qty"],[" ann ",3],["bob",4]]})");
  // The name has the prefix of a saved query, but it refers to a number and not to a quoted text,
  // so there is no definition to read.
  query_run(h, "formulas.defineName", R"({"name":"_yxo_query_Odd","refersTo":"=1"})");
  // A saved query as the workbook holds it: its definition in a hidden
  // name's text, quotes doubled.
  const auto saved = [&](std::string_view name, std::string_view json) {
    // Builds a formula that is one text literal: {"a":1} becomes ="{""a"":1}". A single quote mark
    // left undoubled would end the literal early.
    std::string text = "=\"";
    for (const char ch : json) text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    text += '"';
    JsonValue p = JsonValue::object();
    p.set("name", "_yxo_query_" + std::string(name));
    p.set("refersTo", text);
    core::Result<JsonValue> r = engine::execute(h.app.engine, "formulas.defineName", p);
    ASSERT_TRUE(r.ok()) << name << ": " << r.error();
  };
  // Left without its closing brace, so that each use below can append an outputRange and close the
  // object itself.
  const std::string definition = R"({"sourceSheet":"Sheet1","range":"A1:B3","destinationSheet":"Sheet1","at":"J1","steps":[])";
  saved("BadOut", definition + R"(,"outputRange":"J1:"})");
  // Unlike "J1:", this reads as a range, but it starts at J2 while the query's output is placed at
  // J1.
  saved("FarOut", definition + R"(,"outputRange":"J2:K4"})");
  struct Case {
    const char* command;
    const char* params;
    const char* said;
  };
  // Refreshes take the bare name, without the prefix that the workbook's hidden name carries.
  const Case cases[] = {
      {"data.saveQuery", R"({"definition":{"sourceSheet":"Sheet1","range":"A1:B3","destinationSheet":"Sheet1","at":"J1","steps":[]}})",
       "Supply a query name."},
      {"data.queryPreview", R"({})", "Supply a query definition."},
      {"data.refreshQuery", R"({"name":"Odd"})", "Invalid saved query."},
      {"data.refreshQuery", R"({"name":"BadOut"})", "Invalid saved query output range."},
      {"data.refreshQuery", R"({"name":"FarOut"})", "The saved query output range exceeds its limits."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    core::Result<JsonValue> r = engine::execute(h.app.engine, c.command, object_of(c.params));
    ASSERT_FALSE(r.ok());
    // The engine's error is turned into the user's sentence first, since that sentence, not the
    // raw error, is what the tables are asked to translate.
    const std::string error = user_error_text(r.error());
    EXPECT_EQ(error, c.said);
    for (const i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage shown = i18n::translate_message(language, error);
      EXPECT_TRUE(shown.whole) << i18n::code(language) << ": \u201c" << error << "\u201d stays English";
      EXPECT_NE(shown.text, error) << i18n::code(language);
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
