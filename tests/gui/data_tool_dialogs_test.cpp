// The data-tool dialogs without a window: each button's command and what the
// dialog does with the answer (Find and Replace, Go To, Sort, Goal Seek,
// the Solver, the Scenario Manager, Spelling, Data Analysis, Insert
// Function, Insert Chart), and the message box's close keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/dialogs/analysis/internal/state.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/find/internal/state.h"
#include "gui/dialogs/goal_seek/internal/state.h"
#include "gui/dialogs/goto/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/dialogs/insert_chart/internal/state.h"
#include "gui/dialogs/insert_function/internal/state.h"
#include "gui/dialogs/scenarios/internal/state.h"
#include "gui/dialogs/solver/internal/state.h"
#include "gui/dialogs/sort/internal/state.h"
#include "gui/i18n/language.h"
#include "gui/i18n/message_text.h"
#include "gui/internal/refusal_text.h"
#include "gui/dialogs/spelling/internal/state.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "languages_with_tables.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// The command goes straight to the engine, past the app's own command path, so it is journalled
// but not counted in clock.engine_commands_run. A failed ASSERT here ends this helper alone: the
// calling test is marked as failed and still runs on to its next line.
void run_on(Harness& h, std::string_view command, std::string_view json) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, command, object_of(json));
  ASSERT_TRUE(r.ok()) << command << ": " << r.error();
}

// The cell's text as the grid shows it.
std::string cell_text(Harness& h, std::string_view cell) {
  // A refused read comes back as text beginning with "error: ", so a comparison in a test fails
  // with the engine's reason in its output. An answer without a text member, or with one that is
  // no string, reads as an empty string.
  JsonValue p = JsonValue::object();
  p.set("cell", std::string(cell));
  core::Result<JsonValue> r = engine::execute(h.app.engine, "cell.get", p);
  if (!r.ok()) return "error: " + r.error();
  const JsonValue* text = r.value().find("text");
  return text != nullptr && text->is_string() ? text->as_string() : std::string();
}

// Counting by command id lets a test prove that a step was sent exactly once, or not at all, by
// comparing the count before and after an action.
std::size_t journal_count(const Harness& h, std::string_view id) {
  return static_cast<std::size_t>(std::count_if(h.app.engine.journal.begin(), h.app.engine.journal.end(),
                                                [&](const engine::JournalEntry& e) { return e.id == id; }));
}

// A long command's answer once its worker has ended and been taken in.
core::Result<JsonValue> dialogs_answered(GuiApp& app, core::Result<JsonValue> started) {
  // A start that was refused has no worker behind it, so its error is handed back at once.
  // Otherwise the wait drives the app's workers, window and clock until the run has ended, and its
  // final answer replaces the one from the start.
  if (!started.ok()) return started;
  return wait_for_long_run({app.workers, app.window, app.clock}, dialog_context_of(app));
}

// This serves dialogs whose kind is the same word as the command that opens them, because the id
// is compared with the kind. The parameters are a JSON object in text form and the default is an
// empty one. The dialog must be there before a test dereferences h.app.dialog.
void open(Harness& h, std::string_view id, std::string_view params = "{}") {
  h.app.run_command(id, object_of(params));
  ASSERT_TRUE(h.app.dialog.has_value()) << id;
  ASSERT_EQ(h.app.dialog->kind, id);
}

// The scope is worked out from the engine's selection and one flag. A single selected cell means
// the whole sheet, more than one cell means the selection, and the workbook flag wins over both.
TEST(DataToolDialogs, FindTakesItsScopeFromTheSelection) {
  struct Case {
    const char* selection;
    bool within_workbook;
    const char* scope;
  };
  // "B2,D4" is the edge case: two separate areas of one cell each still count as a selection. The
  // last case selects the same two cells as the second, so the flag alone changes the answer from
  // "selection" to "workbook".
  const Case cases[] = {
      {R"({"range":"B2"})", false, "sheet"},
      {R"({"range":"B2:C2"})", false, "selection"},
      {R"({"range":"B2,D4"})", false, "selection"},
      {R"({"range":"B2:C2"})", true, "workbook"},
  };
  // A new harness for each case keeps the selection of one case from reaching the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    Harness h;
    run_on(h, "selection.set", c.selection);
    EXPECT_EQ(find_scope(h.app.engine, c.within_workbook), c.scope);
  }
}

TEST(DataToolDialogs, ReplaceTellsItsCountAndItsRefusal) {
  Harness h;
  // Two of the three cells match "apple", one as its whole text and one as a part of it. That lets
  // the single replace and Replace All each have one cell to change.
  run_on(h, "range.setValues", R"({"range":"A1:A3","values":[["apple"],["pear"],["apple pie"]]})");
  run_on(h, "selection.set", R"({"range":"A1"})");
  open(h, "find", R"({"replace":true})");
  EXPECT_EQ(h.app.dialog->tab, "Replace");
  // The reference and the pointer taken from it stay usable through the test because neither a
  // replace nor a refusal closes this dialog.
  DialogState& d = *h.app.dialog;
  FindDialog* find = find_dialog_of(d);
  ASSERT_NE(find, nullptr);
  find->what = "apple";
  find->with = "plum";
  // The single replace acts on the active cell, A1, which matches. It reports through the toast
  // rather than the message box, which is kept for refusals.
  ASSERT_TRUE(replace_one(h.ctx(), d).ok());
  EXPECT_EQ(cell_text(h, "A1"), "plum");
  ASSERT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.messages.toast->first, "Replaced 1 cell.");
  // The next match is the active cell now: Replace All takes the rest.
  ASSERT_TRUE(replace_all(h.ctx(), d).ok());
  // Only the matched part of the text is exchanged: "apple pie" becomes "plum pie".
  EXPECT_EQ(cell_text(h, "A3"), "plum pie");
  // The count is 1 and not 2, since A1 already holds "plum" and no longer matches when Replace All
  // runs.
  EXPECT_EQ(h.app.messages.toast->first, "All done. We made 1 replacements.");
  // An empty Find what is refused, and the refusal is shown under the title.
  find->what.clear();
  EXPECT_FALSE(replace_one(h.ctx(), d).ok());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "Find and Replace");
  EXPECT_EQ(h.app.messages.message_box->text, "Type what to look for in Find what.")
      << h.app.messages.message_box->text;
}

// Find All and Find Next share the dialog's search text but answer differently: the first stores a
// list in the dialog's result, the second moves the active cell.
TEST(DataToolDialogs, FindAllListsAndFindNextMovesOverTheControlChannel) {
  Harness h;
  run_on(h, "range.setValues", R"({"range":"A1:A4","values":[["x"],["fig"],["y"],["fig"]]})");
  run_on(h, "selection.set", R"({"range":"A1"})");
  open(h, "find");
  ASSERT_NE(find_dialog_of(*h.app.dialog), nullptr);
  find_dialog_of(*h.app.dialog)->what = "fig";
  // The answer is kept in dialog->result, with the hits under "results" in sheet order here: A2
  // first, then A4.
  ASSERT_TRUE(find_all(h.app, h.app.engine, *h.app.dialog).ok());
  ASSERT_TRUE(h.app.dialog->result.has_value());
  EXPECT_EQ(h.app.dialog->result->find("results")->items().size(), 2u);
  // Confirming this dialog means Find Next. The search starts after the active cell, so from A1 it
  // lands on A2.
  ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok());
  ASSERT_TRUE(h.app.dialog.has_value()) << "Find stays open after Find Next";
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "A2");
  // Entry 1 is the second hit. Going to it moves the selection directly, without another search,
  // from A2 to A4.
  go_to_found(h.app, h.app.sheet_view, h.app.dialog->result->find("results")->items()[1]);
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "A4");
}

// Each case opens a dialog, sets one field by name, compares what the dialog then reports, and
// finally tries a value of the wrong kind and an unknown name. The refusals come last so that the
// accepted value is there to be left alone.
TEST(DataToolDialogs, TheControlChannelReadsAndSetsEachDialogsValuesByName) {
  struct Case {
    const char* open;     // ui.dialog's parameters
    const char* values;   // what ui.dialog.set reports after setting `key`, in this order
    const char* key;
    const char* value;
    const char* refused;  // a value of the wrong kind for `key`
  };
  // The reports also pin down which keys are present. In the first two cases, for example,
  // matchCase is listed only once it has been set, while empty texts such as "with" are listed
  // from the start.
  const Case cases[] = {
      {R"({"name":"find","replace":true})", R"({"what":"fig","with":"","within":"sheet","lookIn":"formulas"})", "what",
       R"("fig")", "5"},
      {R"({"name":"find"})", R"({"what":"","with":"","within":"sheet","lookIn":"formulas","matchCase":true})",
       "matchCase", "true", R"("yes")"},
      {R"({"name":"goTo","reference":"B2"})", R"({"reference":"Prices"})", "reference", R"("Prices")", "[]"},
      {R"({"name":"goalSeek","to":"7"})", R"({"set":"A1","to":"7","changing":"B1"})", "changing", R"("B1")", "1"},
      {R"({"name":"analysisToolPak"})", R"({"tool":"","pick":"histogram"})", "pick", R"("histogram")", "2"},
      {R"({"name":"analysisToolPak","tool":"sampling"})", nullptr, "method", R"("random")", "true"},
      {R"({"name":"spelling"})", R"({"pick":"the"})", "pick", R"("the")", "{}"},
      {R"({"name":"recommendedCharts","tab":"All Charts"})", R"({"type":"bar","subtype":""})", "type", R"("bar")", "3"},
      {R"({"name":"invalidDraftClose","action":"quit","reason":"Bad."})",
       R"({"action":"quit","reason":"Bad.","choice":"edit"})", "choice", R"("edit")", "false"},
  };
  // The cells and the selection are set before the dialog opens, because some fields are filled
  // from them: Goal Seek reports "set":"A1" although the case never gives it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    Harness h;
    run_on(h, "range.setValues", R"({"range":"A1:B3","values":[[1,2],[3,4],[5,6]]})");
    run_on(h, "selection.set", R"({"range":"A1"})");
    ASSERT_TRUE(test::reply_ok(h.call("ui.dialog", object_of(c.open))));
    ASSERT_TRUE(h.app.dialog.has_value());
    ASSERT_NE(h.app.dialog->model, nullptr) << "the dialog's state is typed";
    JsonValue set = JsonValue::object();
    set.set("field", std::string(c.key));
    // The value need not be an object: the helper is used here to parse plain strings, booleans,
    // numbers and arrays as well.
    set.set("value", object_of(c.value));
    const JsonValue reply = h.call("ui.dialog.set", set);
    ASSERT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
    const JsonValue* values = reply.find("result");
    ASSERT_NE(values, nullptr);
    if (c.values != nullptr) {
      // The comparison is made on the written JSON, so the order of the keys counts as well as
      // their values.
      EXPECT_EQ(core::json::to_string(*values), core::json::to_string(object_of(c.values)));
    } else {
      // Where the case lists no values, only the field that was just set is looked up in the
      // reply.
      ASSERT_NE(values->find(c.key), nullptr);
      EXPECT_EQ(*values->find(c.key), object_of(c.value));
    }
    // A value of the wrong kind is refused and leaves the value as it was;
    // so is a name the dialog does not hold.
    set.set("value", object_of(c.refused));
    EXPECT_NE(test::reply_error(h.call("ui.dialog.set", set)).find("not of its kind"), std::string::npos);
    // The value is read from the dialog itself and not from the refused call's reply, which shows
    // that the stored state was not touched.
    EXPECT_EQ(JsonValue(dialog_value(*h.app.dialog, c.key)), object_of(c.value));
    const JsonValue unknown = h.call("ui.dialog.set", object_of(R"({"field":"noSuchField","value":1})"));
    EXPECT_NE(test::reply_error(unknown).find("no field"), std::string::npos);
  }
}

// A reference field takes part in three steps that must come in this order: the edit of the field
// begins, the grid selection changes, and the selection is offered to the dialog. F4 then works on
// the reference that was picked.
TEST(DataToolDialogs, AGridPickAndF4WriteIntoTheTypedReferenceFields) {
  struct Case {
    const char* open;
    const char* key;
    const char* values;  // the dialog's values after the pick of C3:D4 and one F4
  };
  const Case cases[] = {
      {R"({"name":"goalSeek"})", "changing", R"({"set":"A1","to":"0","changing":"$C$3:$D$4"})"},
      {R"({"name":"analysisToolPak","tool":"histogram"})", "bins", nullptr},
      // The output range's pick also chooses the output to a range.
      {R"({"name":"analysisToolPak","tool":"histogram"})", "output", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Harness h;
    run_on(h, "selection.set", R"({"range":"A1"})");
    ASSERT_TRUE(test::reply_ok(h.call("ui.dialog", object_of(c.open))));
    ASSERT_TRUE(h.app.dialog.has_value());
    DialogState& d = *h.app.dialog;
    // This names the field that receives the next pick. The selection must move after it, because
    // the pick being tested is the new range and not the A1 that was selected on opening.
    ASSERT_TRUE(begin_reference_edit(h.app.engine, d, c.key));
    run_on(h, "selection.set", R"({"range":"C3:D4"})");
    offer_grid_selection(h.app.engine, d);
    EXPECT_EQ(JsonValue(dialog_value(d, c.key)), JsonValue("C3:D4"));
    // One F4 makes both corners of the range absolute in row and column, so C3:D4 becomes
    // $C$3:$D$4.
    ASSERT_TRUE(cycle_picked_reference(d));
    EXPECT_EQ(JsonValue(dialog_value(d, c.key)), JsonValue("$C$3:$D$4"));
    if (c.values != nullptr) {
      EXPECT_EQ(core::json::to_string(dialog_values(d)), core::json::to_string(object_of(c.values)));
    }
    // Goal Seek has no analysis state, so the accessor gives null and the block is skipped for it.
    // Of the two histogram cases, the pick for "bins" must leave the output at "newSheet", and the
    // pick for "output" must turn it to "range".
    if (const AnalysisDialog* analysis = analysis_dialog_of(d)) {
      ASSERT_TRUE(analysis->form.has_value());
      EXPECT_EQ(analysis->form->output.output_to, std::string_view(c.key) == "output" ? "range" : "newSheet");
    }
  }
}

// A failed move must leave the typed text in place so that it can be corrected, and a successful
// one closes the dialog. Both go through the same confirm call.
TEST(DataToolDialogs, GoToKeepsTheDialogAndTheInputWhenTheMoveFails) {
  Harness h;
  run_on(h, "formulas.defineName", R"({"name":"Prices","refersTo":"=Sheet1!$C$3:$C$5"})");
  open(h, "goTo");
  ASSERT_NE(go_to_dialog_of(*h.app.dialog), nullptr);
  go_to_dialog_of(*h.app.dialog)->reference = "NoSuchName";
  EXPECT_FALSE(confirm_open_dialog(h.ctx()).ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  // The state is fetched again after each confirm instead of through a kept pointer, because a
  // confirm can close the dialog that owns it.
  ASSERT_NE(go_to_dialog_of(*h.app.dialog), nullptr);
  EXPECT_EQ(go_to_dialog_of(*h.app.dialog)->reference, "NoSuchName");
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "Go To");
  h.app.messages.message_box.reset();
  GoToNames names;
  const std::vector<std::string>& listed = go_to_names(names, h.app.engine.active_document());
  ASSERT_EQ(listed.size(), 1u);
  // An entry of the list is used as the reference just as it stands, so the listed form of a name
  // must be one that the move can read.
  go_to_dialog_of(*h.app.dialog)->reference = listed[0];
  ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  // The name refers to C3:C5, and the active cell becomes the first cell of that range.
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "C3");
}

// A level is read from JSON, normalised against the number of custom lists, and written back.
// Normalising never refuses: it replaces what it cannot use with a default.
TEST(DataToolDialogs, SortLevelsAreWrittenAsTheDialogShowsThem) {
  struct Case {
    const char* level;
    std::size_t lists;
    const char* written;
  };
  // The defaults are column A, "values" and "asc", and column letters are put in capitals. A
  // custom list number survives only when the level sorts by values and the number is whole and
  // within the lists. With two lists, 2 is kept, while 3 and 1.5 are dropped, as is 1 on a level
  // that sorts by cell colour.
  const Case cases[] = {
      {R"({"column":"ab"})", 0, R"({"column":"AB","by":"values","order":"asc"})"},
      {R"({})", 0, R"({"column":"A","by":"values","order":"asc"})"},
      {R"({"column":"c","by":"cellColor","customList":1,"order":"desc"})", 2,
       R"({"column":"C","by":"cellColor","order":"desc"})"},
      {R"({"column":"B","by":"values","customList":2,"order":"up"})", 2,
       R"({"column":"B","by":"values","customList":2,"order":"asc"})"},
      {R"({"column":"B","customList":3})", 2, R"({"column":"B","by":"values","order":"asc"})"},
      {R"({"column":"B","customList":1.5})", 2, R"({"column":"B","by":"values","order":"asc"})"},
      {R"({"column":"B","by":"shape"})", 0, R"({"column":"B","by":"values","order":"asc"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SortLevel read;
    ASSERT_TRUE(from_json(object_of(c.level), read));
    normalise_sort_level(read, c.lists);
    const JsonValue level = to_json(read);
    JsonValue want = object_of(c.written);
    // Checking each wanted member and then the number of members gives equality without regard to
    // the order of keys. The count is what catches a customList that should have been dropped.
    for (const JsonValue::Member& m : want.members()) {
      const JsonValue* got = level.find(m.first);
      ASSERT_NE(got, nullptr) << m.first;
      EXPECT_EQ(*got, m.second) << m.first;
    }
    EXPECT_EQ(level.members().size(), want.members().size()) << core::json::to_string(level);
  }
  // Entry 0 is the plain choice, so list number n sits at index n. Two lists therefore give three
  // entries, and no lists still give one.
  const std::vector<CustomListChoice> choices = custom_list_choices({{"Low", "High"}, {"N", "S"}});
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].label, "Cell Values");
  EXPECT_EQ(choices[2].label, "Custom List 2");
  EXPECT_EQ(choices[1].hover, "Low, High");
  EXPECT_EQ(custom_list_choices({}).size(), 1u);
}

// The sort runs over a table with a header row, first with a column that is refused and then with
// a valid one, to show that the same levels serve the second try.
TEST(DataToolDialogs, SortRunsTwoLevelsAndKeepsTheDialogWhenRefused) {
  Harness h;
  run_on(h, "range.setValues",
         R"({"range":"A1:B5","values":[["Team","Score"],["b",1],["a",2],["b",3],["a",1]]})");
  // One cell inside the table is enough: the sort has to find the whole block around A2 and leave
  // the header out.
  run_on(h, "selection.set", R"({"range":"A2"})");
  open(h, "sort");
  SortDialog* sort = sort_dialog_of(*h.app.dialog);
  ASSERT_NE(sort, nullptr);
  add_sort_level(*sort);
  // An index past the last level is refused and removes nothing, so the two levels are still there
  // for the next check.
  EXPECT_FALSE(delete_sort_level(*sort, 5));
  ASSERT_EQ(sort->levels.size(), 2u);
  // Only the direction of the second level is set. The expected b3 before b1 also needs that level
  // to be on column B, so the added level must come with that column already chosen.
  sort->levels[1].order = "desc";
  // A column that is none: refused, the dialog and its levels stay.
  sort->levels[0].column = "1";
  EXPECT_FALSE(confirm_open_dialog(h.ctx()).ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  // The pointer is fetched again because the confirm between may have replaced or closed the
  // dialog.
  sort = sort_dialog_of(*h.app.dialog);
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(sort->levels.size(), 2u);
  h.app.messages.message_box.reset();
  sort->levels[0].column = "A";
  ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  std::string order;
  // Rows 2 to 5 hold b1, a2, b3, a1 before the sort. Team ascending brings the a rows first, and
  // Score descending orders each team, which gives a2 a1 b3 b1. Row 1 is left out of the loop
  // because it is the header.
  for (int row = 2; row <= 5; ++row)
    order += cell_text(h, "A" + std::to_string(row)) + cell_text(h, "B" + std::to_string(row)) + " ";
  EXPECT_EQ(order, "a2 a1 b3 b1 ");
  // The last level cannot be deleted.
  open(h, "sort");
  // A newly opened dialog has one level, so index 0 is both valid and the last one left. The
  // refusal comes from that rule and not from the range of the index.
  EXPECT_FALSE(delete_sort_level(*sort_dialog_of(*h.app.dialog), 0));
}

// The test covers the three ways a Goal Seek can end: a target that cannot be read, a target that
// is reached, and a target that no input can reach. The dialog closes only for the second.
TEST(DataToolDialogs, GoalSeekReadsTheTargetAndSaysWhetherItConverged) {
  // Spaces around the number are ignored, but the rest of the text must be a number to its end. An
  // empty text, a trailing letter as in "5x" and a comma as in "1,5" give no value.
  EXPECT_EQ(goal_seek_target(" 5"), 5.0);
  EXPECT_EQ(goal_seek_target("12.5 "), 12.5);
  for (const char* bad : {"", "abc", "5x", "1,5"}) EXPECT_FALSE(goal_seek_target(bad).has_value()) << bad;

  Harness h;
  run_on(h, "range.setValues", R"({"range":"A1","values":[[1]]})");
  run_on(h, "cell.set", R"({"cell":"B1","input":"=A1*3"})");
  open(h, "goalSeek");
  GoalSeekDialog* seek = goal_seek_dialog_of(*h.app.dialog);
  ASSERT_NE(seek, nullptr);
  EXPECT_EQ(seek->set_cell, "A1");
  seek->set_cell = "B1";
  seek->changing = "A1";
  seek->to = "abc";
  // The size is taken just before the confirm so that the comparison shows whether any journalled
  // step, of whatever command, was sent.
  const std::size_t journal = h.app.engine.journal.size();
  EXPECT_FALSE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_EQ(h.app.engine.journal.size(), journal) << "nothing is sent for a target that is no number";
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text,
            "To value: \u201c"
            "abc"
            "\u201d is not a number.");
  ASSERT_TRUE(h.app.dialog.has_value());
  h.app.messages.message_box.reset();
  ASSERT_NE(goal_seek_dialog_of(*h.app.dialog), nullptr);
  // The leading space is let through here too, by way of the dialog. B1 is A1*3, so the target 36
  // is reached with A1 at 12, which is the value that the cell and the toast must both show.
  goal_seek_dialog_of(*h.app.dialog)->to = " 36";
  ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  EXPECT_EQ(cell_text(h, "A1"), "12");
  ASSERT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.messages.toast->first, "Goal Seeking found a solution: 12");

  // A formula that never reaches the target: told, and the dialog stays.
  run_on(h, "cell.set", R"({"cell":"C1","input":"=A1*A1"})");
  // C1 is the square of A1 and cannot be negative, so -4 is out of reach whatever the search does.
  // The parameters fill the form on opening, and nothing needs to be typed.
  open(h, "goalSeek", R"({"set":"C1","to":"-4","changing":"A1"})");
  // A search that ends without reaching the target counts as a refused confirm, which is why the
  // dialog stays open and the message box is used instead of the toast.
  EXPECT_FALSE(confirm_open_dialog(h.ctx()).ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_NE(h.app.messages.message_box->text.find("may not have found a solution"), std::string::npos)
      << h.app.messages.message_box->text;
}

// The list may hold constraints in two forms, objects and plain text, and the dialog shows both as
// text. Adding and deleting must work by position without rewriting the entries that are already
// there.
TEST(DataToolDialogs, SolverConstraintsKeepTheirFormThroughAddAndDelete) {
  SolverDialog s;
  // The list starts with one entry of each form, an object at index 0 and a text at index 1.
  s.constraints = object_of(R"({"c":[{"lhs":"B6","op":"=","rhs":3},"B1 <= 10"]})").find("c")->items();
  struct Add {
    const char* lhs;
    const char* op;
    const char* rhs;
    const char* entry;  // null: nothing added
  };
  // Spaces around both sides are trimmed. The relation "bin" takes no right side, so the 9 is left
  // out of the entry. An empty right side is still added, as "B3 <= ", but a left side that is
  // blank after trimming adds nothing.
  const Add adds[] = {
      {" B2 ", "bin", "9", "B2 bin"},
      {"B3", "<=", "", "B3 <= "},
      {"B4", ">=", " C4 ", "B4 >= C4"},
      {"  ", "<=", "1", nullptr},
  };
  std::size_t count = 2;
  for (const Add& a : adds) {
    SCOPED_TRACE(a.lhs);
    s.new_lhs = a.lhs;
    s.new_op = a.op;
    s.new_rhs = a.rhs;
    // The return value tells whether an entry was added. After a success the left side is emptied
    // for the next entry.
    EXPECT_EQ(add_solver_constraint(s), a.entry != nullptr);
    const std::vector<std::string> texts = solver_constraint_texts(s);
    if (a.entry != nullptr) {
      ++count;
      EXPECT_EQ(texts.back(), a.entry);
      EXPECT_EQ(s.new_lhs, std::optional<std::string>(""));
    }
    // The count is checked in both branches: it goes from 2 to 5 over the three accepted additions
    // and must stay at 5 for the blank one.
    ASSERT_EQ(texts.size(), count);
  }
  // The loaded object stays an object for the engine to read.
  EXPECT_TRUE(s.constraints[0].is_object());
  // Deleting index 1 removes the text "B1 <= 10", and the later entries move up by one, so "B2
  // bin" takes its place at index 1.
  ASSERT_TRUE(delete_solver_constraint(s, 1));
  EXPECT_TRUE(s.constraints[0].is_object());
  EXPECT_EQ(solver_constraint_texts(s)[1], "B2 bin");
  // Four entries remain with indexes 0 to 3, so 4 is the first index past the end and is refused.
  EXPECT_FALSE(delete_solver_constraint(s, 4));
}

TEST(DataToolDialogs, SolverOptionsViewCancelPutsTheValuesBack) {
  // The dialog state is built by hand, without an app or an engine. The typed model has to be
  // attached before any value is set, since the values live in it.
  DialogState d = DialogState::custom("solver", "Solver Parameters", JsonValue::object());
  d.model = std::make_unique<SolverDialog>();
  ASSERT_TRUE(set_dialog_value(d, "maxEvaluations", 500).ok());
  // Opening the options switches the same dialog to another view with its own title. Options that
  // have no value yet are given their defaults, as the convergence of "0.0001" shows.
  open_solver_options(d);
  EXPECT_TRUE(is_solver_options_view(d));
  EXPECT_EQ(d.title, "Solver Options");
  EXPECT_EQ(JsonValue(dialog_value(d, "convergence")), JsonValue("0.0001"));
  // The field takes text as well as a number: it held the number 500 and now holds the text "9".
  // The later check therefore also proves that the original kind comes back.
  ASSERT_TRUE(set_dialog_value(d, "maxEvaluations", "9").ok());
  ASSERT_TRUE(set_dialog_value(d, "requireBounds", false).ok());
  leave_solver_options_view(d);
  EXPECT_FALSE(is_solver_options_view(d));
  EXPECT_EQ(d.title, "Solver Parameters");
  const JsonValue back = dialog_values(d);
  // The restored value is the number 500, neither the text "9" nor a text form of 500.
  EXPECT_EQ(*back.find("maxEvaluations"), JsonValue(500));
  // This option had no value before the view was opened. It comes back as the default true, so the
  // values put back include the defaults and not only what was set earlier.
  EXPECT_EQ(*back.find("requireBounds"), JsonValue(true));
  // The copy kept for the way back is dropped with the view, so it does not appear among the
  // dialog's values afterwards.
  EXPECT_EQ(back.find("optionsBackup"), nullptr);
  // An id that is not known falls back to the GRG entry instead of giving none.
  EXPECT_EQ(solver_method("other").label, "GRG Nonlinear");
  EXPECT_EQ(solver_method("simplex").label, "Simplex LP");
}

// max 3x + 2y with x + y <= 4 and x <= 3: x = 3, y = 1, objective 11.
void linear_model(Harness& h) {
  // Both variable cells start at 0, which differs from the solution 3 and 1, so a solve and a
  // restore can each be told from the values in the cells.
  run_on(h, "range.setValues", R"({"range":"B1:B2","values":[[0],[0]]})");
  run_on(h, "cell.set", R"({"cell":"B3","input":"=3*B1+2*B2"})");
  run_on(h, "cell.set", R"({"cell":"B4","input":"=B1+B2"})");
  // The Solver takes its objective from the active cell when it opens, so B3 has to be selected
  // last.
  run_on(h, "selection.set", R"({"range":"B3"})");
}

// The model is entered through the same fields and the same add step as a person would use. The
// dialog must be the Solver's own, otherwise the accessor gives null and the helper stops.
void state_linear_model(DialogState& d) {
  SolverDialog* s = solver_dialog_of(d);
  ASSERT_NE(s, nullptr);
  s->objective = "B3";
  s->variables = "B1:B2";
  s->method = "simplex";
  // The left side is the text up to the first space and the right side is what follows the last
  // one. The relation is fixed at "<=" and not read from the text, so an entry with another
  // relation would need a change here.
  for (const char* c : {"B4 <= 4", "B1 <= 3"}) {
    const std::string text(c);
    const std::size_t sp = text.find(' ');
    s->new_lhs = text.substr(0, sp);
    s->new_op = "<=";
    s->new_rhs = text.substr(text.rfind(' ') + 1);
    ASSERT_TRUE(add_solver_constraint(*s));
  }
}

// Restore is tried twice, once with another step after the solve and once without. It must give
// back the values from before the solve and never undo a step that is not the solve.
TEST(DataToolDialogs, SolverSolvesALinearModelAndRestoresOnlyItsOwnStep) {
  Harness h;
  linear_model(h);
  open(h, "solver");
  ASSERT_NE(solver_dialog_of(*h.app.dialog), nullptr);
  EXPECT_EQ(solver_dialog_of(*h.app.dialog)->objective, "B3");
  state_linear_model(*h.app.dialog);
  // The solve runs on a worker, so the confirm only starts it. The results dialog takes the place
  // of the parameters once the worker's answer has been taken in.
  ASSERT_TRUE(dialogs_answered(h.app, confirm_open_dialog(h.ctx())).ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_EQ(h.app.dialog->kind, "solverResults");
  EXPECT_EQ(cell_text(h, "B1"), "3");
  EXPECT_EQ(cell_text(h, "B2"), "1");
  EXPECT_EQ(cell_text(h, "B3"), "11");
  // Another step since the solve: Restore refuses and undoes nothing.
  run_on(h, "range.setValues", R"({"range":"D1","values":[["later"]]})");
  // The results dialog has a state of its own, so the Solver's accessor cannot be used from here
  // on.
  SolverResultsDialog* results = solver_results_dialog_of(*h.app.dialog);
  ASSERT_NE(results, nullptr);
  results->restore = true;
  // The edit of D1 is now the latest step. Undoing one step would remove "later" and leave the
  // solution in place, so Restore has to refuse, and both cells are checked for that.
  EXPECT_FALSE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_EQ(cell_text(h, "D1"), "later");
  EXPECT_EQ(cell_text(h, "B1"), "3");
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  h.app.messages.message_box.reset();
  (void)cancel_open_dialog(h.ctx());

  // Solved again with nothing after it: Restore undoes the solve alone.
  open(h, "solver");
  // The model is not entered again. The reopened dialog has to bring the earlier variables and
  // constraints back, or there would be nothing to solve.
  ASSERT_TRUE(dialogs_answered(h.app, confirm_open_dialog(h.ctx())).ok());
  ASSERT_EQ(h.app.dialog->kind, "solverResults");
  // Setting the cells back to 0 gives the third solve a starting state that differs from its
  // solution. Otherwise a restore to 3 and 1 could not be told from no restore at all.
  run_on(h, "range.setValues", R"({"range":"B1:B2","values":[[0],[0]]})");
  (void)cancel_open_dialog(h.ctx());
  open(h, "solver");
  ASSERT_TRUE(dialogs_answered(h.app, confirm_open_dialog(h.ctx())).ok());
  results = solver_results_dialog_of(*h.app.dialog);
  ASSERT_NE(results, nullptr);
  results->restore = true;
  // Restoring and asking for a report are combined on purpose: the cells go back to 0, yet the
  // report's sheet must remain, so the restore may not take the report away with the solve.
  results->answer_report = true;
  // The number of sheets is taken before the confirm, as that is the step that adds the report.
  const std::size_t sheets = h.app.engine.active_document()->workbook->sheets.size();
  ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  EXPECT_EQ(cell_text(h, "B1"), "0");
  EXPECT_EQ(h.app.engine.active_document()->workbook->sheets.size(), sheets + 1) << "the Answer report";
}

// The control channel reads and sets the Solver's state under the keys of
// `data.solver`: a key no step has filled in yet is absent, a value of the
// wrong kind or a key the dialog lacks is refused and changes nothing.
TEST(DataToolDialogs, SolverValuesAreReadAndSetByTheirKeys) {
  Harness h;
  linear_model(h);
  open(h, "solver");
  DialogState& d = *h.app.dialog;
  // This is the state right after opening, before any step has set a value, so it shows which keys
  // have a value from the start.
  const JsonValue opened = dialog_values(d);
  // The objective comes from the selected cell B3, and "value" is the text "0", not a number.
  // Comparing the written JSON makes that difference count.
  for (const auto& [key, json] : std::initializer_list<std::pair<const char*, const char*>>{
           {"objective", R"("B3")"}, {"goal", R"("max")"}, {"value", R"("0")"}, {"variables", R"("")"},
           {"constraints", "[]"}, {"nonNegative", "true"}, {"newOp", R"("<=")"}}) {
    SCOPED_TRACE(key);
    ASSERT_NE(opened.find(key), nullptr);
    EXPECT_EQ(core::json::to_string(*opened.find(key)), json);
  }
  // A key without a value is left out altogether and not written as null or as an empty text. The
  // options belong here too, since they are filled in when their view is opened.
  for (const char* key : {"newLhs", "newRhs", "saveAt", "loadFrom", "optionsView", "optionsBackup",
                          "saveOverwriteConfirm", "maxEvaluations", "requireBounds"}) {
    EXPECT_EQ(opened.find(key), nullptr) << key;
  }
  struct Set {
    const char* key;
    const char* value;
    bool accepted;
  };
  // An accepted value is reported back in the kind it was sent in: 12 stays a number although
  // "value" was a text before, and the constraint list keeps its mix of a text and an object.
  // Among the refusals, 1 is not taken as true for requireBounds.
  const Set sets[] = {
      {"constraints", R"(["B4 <= 4",{"lhs":"B1","op":"<=","rhs":3}])", true},
      {"maxEvaluations", "200000", true},
      {"convergence", R"("0.001")", true},
      {"value", "12", true},
      {"newLhs", R"("B2")", true},
      {"optionsBackup", R"({"maxEvaluations":"5","requireBounds":false})", true},
      {"nonNegative", R"("yes")", false},
      {"constraints", R"("B4 <= 4")", false},
      {"requireBounds", "1", false},
      {"noSuchKey", "1", false},
  };
  // The sets run one after another on the same dialog, so the state before each one is read inside
  // the loop.
  for (const Set& c : sets) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    const JsonValue before = dialog_values(d);
    const JsonValue value = core::json::parse(c.value).value();
    EXPECT_EQ(set_dialog_value(d, c.key, value).ok(), c.accepted);
    const JsonValue after = dialog_values(d);
    if (c.accepted) {
      ASSERT_NE(after.find(c.key), nullptr);
      EXPECT_EQ(core::json::to_string(*after.find(c.key)), core::json::to_string(value));
    } else {
      // The whole set of values is compared, not just the key in question, so a refused call that
      // changed some other field would be noticed as well.
      EXPECT_EQ(core::json::to_string(after), core::json::to_string(before));
    }
  }
}

// Saving takes two calls when cells are occupied: the first sets a confirmation flag and fails,
// and the second, with the flag set, writes the model. Loading replaces the form only once a model
// has been read.
TEST(DataToolDialogs, SolverModelSaveAsksBeforeReplacingAndLoadNeedsAModel) {
  Harness h;
  linear_model(h);
  open(h, "solver");
  DialogState& d = *h.app.dialog;
  state_linear_model(d);
  SolverDialog& s = *solver_dialog_of(d);
  s.save_at = "H1";
  // H1 itself is empty, but the saved model runs down from it and would cover H2. One occupied
  // cell anywhere in that area is enough to make the dialog ask.
  run_on(h, "range.setValues", R"({"range":"H2","values":[["busy"]]})");
  EXPECT_FALSE(solver_save_model(h.ctx(), d).ok());
  EXPECT_TRUE(s.save_overwrite_confirm.value_or(false));
  EXPECT_FALSE(h.app.messages.message_box.has_value())
      << "the occupied cells are asked about, not shown as a failure";
  ASSERT_TRUE(solver_save_model(h.ctx(), d).ok());
  // The confirmation is used up by the save, so a later save over occupied cells would have to ask
  // again.
  EXPECT_FALSE(s.save_overwrite_confirm.value_or(false));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Model saved beginning at H1.");
  h.app.messages.message_box.reset();
  // Loading from cells that hold no model.
  s.load_from = "Z50";
  // The cell is empty, so there is no model to read. The form must keep its objective, because
  // nothing may be replaced before the model is known to be readable.
  EXPECT_FALSE(solver_load_model(h.ctx(), d).ok());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "Solver");
  EXPECT_EQ(s.objective, "B3") << "nothing replaced";
  h.app.messages.message_box.reset();
  s.load_from = "H1";
  // A false objective is put in first, so that the successful load can be seen to overwrite it.
  s.objective = "B9";
  ASSERT_TRUE(solver_load_model(h.ctx(), d).ok());
  EXPECT_EQ(h.app.messages.message_box->text, "Saved model loaded into Solver Parameters.");
  // The check is only that B9 is gone, not how the saved reference is written when it comes back.
  EXPECT_NE(s.objective, "B9");
}

// What Solver refuses in its own boxes is said as a sentence that names the
// box to fill, never the command's parameter, and reads in every language.
TEST(DataToolDialogs, SolverRefusalsNameTheBoxToFillInEveryLanguage) {
  Harness h;
  linear_model(h);
  open(h, "solver");
  DialogState& d = *h.app.dialog;
  state_linear_model(d);
  SolverDialog& s = *solver_dialog_of(d);
  struct Case {
    const char* what;
    // Each action changes the form and then runs one of the three operations below. The actions
    // capture the dialog by reference, so the changes made by one case are still there in the
    // next.
    std::function<void()> act;
    const char* said;
  };
  // The results are dropped because the message box is what is under test. The solve goes through
  // the wait as well, since its refusal could come from the start or from the worker.
  const auto save = [&] { (void)solver_save_model(h.ctx(), d); };
  const auto load = [&] { (void)solver_load_model(h.ctx(), d); };
  const auto solve = [&] { (void)dialogs_answered(h.app, solver_solve(h.ctx(), d)); };
  // The order of the cases matters, as the form carries over: the objective B1 is put back to B3
  // before the variable cells are tested, and the goal goes back to "max" after the Value Of case.
  // B1 holds a constant and B4 a formula, so each is wrong in just the role it is given.
  const Case cases[] = {
      {"Save at left empty", [&] { s.save_at = ""; save(); }, "Enter a cell in Save at."},
      {"Save at not a cell", [&] { s.save_at = "xyz"; save(); }, "Enter a cell in Save at."},
      {"Save at on another sheet", [&] { s.save_at = "Other!H1"; save(); },
       "Enter a cell of the objective cell's sheet in Save at."},
      {"Load from left empty", [&] { s.load_from = ""; load(); }, "Enter the saved model's range in Load from."},
      {"Load from not a range", [&] { s.load_from = "xyz"; load(); }, "Enter the saved model's range in Load from."},
      {"Value Of not a number", [&] { s.goal = "value"; s.value = std::string("abc"); solve(); },
       "Enter the number the objective should reach in Value Of."},
      {"an objective without a formula", [&] { s.goal = "max"; s.objective = "B1"; solve(); },
       "The objective cell must contain a formula."},
      {"variable cells holding a formula", [&] { s.objective = "B3"; s.variables = "B4"; solve(); },
       "Variable cells must hold constants, not formulas."},
      {"variable cells that are no reference", [&] { s.variables = "xyz"; solve(); },
       "The variable cells must be a reference like B2:B4."},
  };
  // The sheet must exist, so that "Other!H1" is a real cell and is refused for being on another
  // sheet and not for being unreadable.
  run_on(h, "home.insertSheet", R"({"name":"Other"})");
  // The first sheet, which holds the model, is made active again so that the plain references in
  // the form are read there.
  run_on(h, "sheet.activate", R"({"sheet":0})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the box first makes sure that the text read below comes from this case and not from
    // the one before.
    h.app.messages.message_box.reset();
    c.act();
    ASSERT_TRUE(h.app.messages.message_box.has_value());
    const std::string said = h.app.messages.message_box->text;
    EXPECT_EQ(said, c.said);
    // The engine puts parameter names between backquotes, so finding one would mean that its own
    // wording had reached the person.
    EXPECT_EQ(said.find('`'), std::string::npos);
    for (const i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage shown = i18n::translate_message(language, said);
      // The translation must cover the whole sentence and must also differ from the English. The
      // first check finds a piece without a translation, and the second finds a table entry that
      // merely repeats the original.
      EXPECT_TRUE(shown.whole) << i18n::code(language) << ": \u201c" << said << "\u201d stays English";
      EXPECT_NE(shown.text, said) << i18n::code(language);
    }
  }
}

// What only a script can hand the Solver (a constraint that is none, a
// relation, goal, method or report it does not know, a report's model or
// values in a shape it does not read) reaches the person as a sentence of
// the catalogue in every language, while the engine's own words for
// scripts stay as they were and read in the language where the script
// editor shows them.
TEST(DataToolDialogs, SolverRefusalsOnlyScriptsCauseAreSentencesInEveryLanguage) {
  Harness h;
  linear_model(h);
  // These are pieces of JSON without outer braces, so that a case can append one more member. The
  // braces are added when the case runs.
  const std::string model = R"("objective":"B3","variables":"B1:B2")";
  const std::string report = R"("reports":["answer"],"model":{)" + model + "}";
  struct Case {
    const char* command;
    std::string params;
    const char* engine;  // what the engine tells a script, unchanged
    const char* said;
  };
  // These two strings must live as long as the list of cases, because the cases hold pointers from
  // c_str() into them.
  const std::string constraint = "A constraint must be written like B5 <= 10.";
  const std::string values = "The values must pair variable cells with numbers.";
  // Several engine messages lead to the same sentence, so the engine's text is checked separately
  // to show which refusal was really hit. The range C1:C1001 has 1001 cells, one more than the
  // limit of 1000.
  const std::vector<Case> cases = {
      {"data.solver", model + R"(,"constraints":["B4 10"])", "not a constraint: `B4 10`", constraint.c_str()},
      {"data.solver", model + R"(,"constraints":[5])", "a constraint is a string like", constraint.c_str()},
      {"data.solver", model + R"(,"constraints":[{"lhs":"B4","op":"~","rhs":1}])",
       "unknown constraint relation `~`", "A constraint's relation must be <=, =, >=, int, bin or dif."},
      {"data.solver", model + R"(,"constraints":"B4 <= 4")", "`constraints` must be an array",
       "The constraints must be given as a list."},
      {"data.solver", model + R"(,"constraints":["C1:C1001 <= 1"])", "too many cells (at most 1000)",
       "A constraint can cover at most 1000 cells."},
      {"data.solver", model + R"(,"goal":"up")", "unknown goal `up`", "The goal must be Max, Min or Value Of."},
      {"data.solver", model + R"(,"method":"fast")", "unknown method `fast`",
       "The solving method must be GRG Nonlinear, Simplex LP or Evolutionary."},
      {"data.solver", model + R"(,"reports":"answer")", "`reports` must be an array",
       "The reports must be Answer, Sensitivity or Limits."},
      {"data.solver", model + R"(,"reports":["everything"])", "unknown report \"everything\"",
       "The reports must be Answer, Sensitivity or Limits."},
      {"data.solverReport", R"("model":{)" + model + "}", "missing `reports`",
       "Choose at least one report: Answer, Sensitivity or Limits."},
      {"data.solverReport", R"("reports":[],"model":{)" + model + "}", "`reports` is empty",
       "Choose at least one report: Answer, Sensitivity or Limits."},
      {"data.solverReport", R"("reports":["answer"],"model":5)", "`model` must be data.solver params",
       "The model must be a set of Solver settings."},
      {"data.solverReport", report + R"(,"values":3)", "`values` must map cells to numbers", values.c_str()},
      {"data.solverReport", report + R"(,"values":{"B1!":1})", "not a cell: `B1!`", values.c_str()},
      {"data.solverReport", report + R"(,"values":{"D9":1})", "`D9` is not a variable cell", values.c_str()},
      {"data.solverReport", report + R"(,"original":{"B1":"x"})", "`original.B1` must be a number", values.c_str()},
  };
  for (const Case& c : cases) {
    const std::string params = "{" + c.params + "}";
    SCOPED_TRACE(std::string(c.command) + " " + params);
    // The first run goes to the engine directly and reads its raw error, the one that scripts see.
    // The same command is run again through the app further down, where the person's sentence is
    // expected.
    const core::Result<JsonValue> ran = engine::execute(h.app.engine, c.command, object_of(params));
    ASSERT_FALSE(ran.ok());
    EXPECT_NE(ran.error().find(c.engine), std::string::npos) << ran.error();
    // As the script editor shows a script's step refused, in the engine's
    // words for scripts: those words read in the interface language too.
    const std::string failed = "Failed: invalid parameters for `automate.runScript`: step 1 (" + std::string(c.command) +
                               ") failed; no changes were applied: " + ran.error();
    // The engine's error is wrapped in the text of a failed script step before it is translated,
    // so the frame and the error inside it both have to be found in the tables.
    for (const i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage shown = i18n::translate_message(language, failed);
      EXPECT_TRUE(shown.whole) << i18n::code(language) << ": " << shown.text;
      // Even a translation reported as whole could carry the engine's phrase along untouched, so
      // the phrase itself must not appear in the result.
      EXPECT_EQ(shown.text.find(c.engine), std::string::npos) << i18n::code(language) << " keeps English: " << shown.text;
    }
    // As the window tells it when a script run by its shortcut is refused
    // at that step: the step, and the same sentence.
    const std::string step_said =
        user_error_text(engine::CommandError::invalid_params("automate.runScript", failed.substr(failed.find("step 1"))));
    // The text from "step 1" on is turned into a sentence about the step followed by the person's
    // sentence for the error. The command's name and the engine's wording are both gone from it.
    EXPECT_EQ(step_said, "Step 1 of the script was refused, so nothing was changed: " + std::string(c.said));
    for (const i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage shown = i18n::translate_message(language, step_said);
      EXPECT_TRUE(shown.whole) << i18n::code(language) << ": " << shown.text;
      // The translated step must contain the sentence exactly as it is translated on its own, so
      // that one refusal reads the same in both places.
      EXPECT_NE(shown.text.find(i18n::translate_message(language, c.said).text), std::string::npos)
          << i18n::code(language) << ": " << shown.text;
    }
    // As the desktop program runs it for a macro: the person is told.
    h.app.messages.message_box.reset();
    h.app.execute_and_report(c.command, object_of(params));
    ASSERT_TRUE(h.app.messages.message_box.has_value());
    const std::string said = h.app.messages.message_box->text;
    EXPECT_EQ(said, c.said);
    for (const i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage shown = i18n::translate_message(language, said);
      EXPECT_TRUE(shown.whole) << i18n::code(language) << ": \u201c" << said << "\u201d stays English";
      EXPECT_NE(shown.text, said) << i18n::code(language);
      // The limit is part of the message, so the number has to survive the translation in plain
      // digits.
      if (said.find("1000") != std::string::npos) {
        EXPECT_NE(shown.text.find("1000"), std::string::npos) << i18n::code(language) << ": " << shown.text;
      }
    }
  }
}

// The Scenario Manager's add form: its value rows follow the changing cells
// (a cell still listed keeps its typed value, a new one shows what it holds,
// a text that does not read says why), and OK adds the scenario and selects
// it in the list.
TEST(DataToolDialogs, ScenarioValueRowsFollowTheChangingCells) {
  Harness h;
  // B3 holds a text while the others hold numbers, which shows that a new row takes what the cell
  // holds even when that is no number.
  run_on(h, "range.setValues", R"({"range":"B1:B3","values":[[10],[20],["x"]]})");
  run_on(h, "selection.set", R"({"range":"B1:B2"})");
  open(h, "scenarioManager");
  DialogState& d = *h.app.dialog;
  ScenarioDialog* s = scenario_dialog_of(d);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(scenario_stage(d), "list");
  EXPECT_FALSE(s->selected.has_value());
  // The form is another stage of the same dialog and not a new one, so the state pointer taken
  // above stays in use. The changing cells come from the selection and the values from those
  // cells.
  begin_scenario_add(h.app.engine, d);
  EXPECT_EQ(scenario_stage(d), "add");
  EXPECT_EQ(d.title, "Add Scenario");
  EXPECT_EQ(s->changing, std::optional<std::string>("B1:B2"));
  EXPECT_EQ(scenario_value_cells(*s), (std::vector<std::string>{"B1", "B2"}));
  ASSERT_TRUE(s->cell_values.has_value());
  EXPECT_EQ(*s->cell_values, (std::vector<std::string>{"10", "20"}));
  (*s->cell_values)[1] = "7";
  struct Step {
    const char* changing;
    std::vector<std::string> cells;
    std::vector<std::string> values;
    bool problem;
  };
  // The steps build on each other and on the "7" typed for B2. Moving to B2:B3 keeps that 7 and
  // reads "x" for B3. Going back to B1:B2 keeps the 7 again, but B1 had left the list and shows
  // its own 10. A text that is no reference empties the rows and sets the problem, and the next
  // valid one clears it.
  const Step steps[] = {
      {"B2:B3", {"B2", "B3"}, {"7", "x"}, false},
      {"B1:B2", {"B1", "B2"}, {"10", "7"}, false},
      {"not cells", {}, {}, true},
      {"B1", {"B1"}, {"10"}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.changing);
    s->changing = step.changing;
    // The rows do not change by themselves when the field does. This call brings them in line and
    // must follow every change of the changing cells.
    follow_scenario_cells(h.app.engine, *s);
    EXPECT_EQ(scenario_value_cells(*s), step.cells);
    EXPECT_EQ(s->cell_values.value_or(std::vector<std::string>{}), step.values);
    EXPECT_EQ(!s->cells_problem.value_or("").empty(), step.problem);
  }
  s->name = "Low";
  (*s->cell_values)[0] = "1";
  // By now the form lists B1 alone, with the value "1" typed over the 10. OK returns the dialog to
  // its list stage, gives it back the first title and selects the new entry by its name.
  ASSERT_TRUE(scenario_form_ok(h.ctx(), d).ok());
  EXPECT_EQ(scenario_stage(d), "list");
  EXPECT_EQ(d.title, "Scenario Manager");
  ASSERT_EQ(scenario_entries(d).size(), 1u);
  EXPECT_EQ(scenario_entries(d)[0].changing, "B1");
  EXPECT_EQ(s->selected, std::optional<std::string>("Low"));
  // The selection is stored as a name, and its position in the list is looked up from that name.
  EXPECT_EQ(selected_scenario(d), std::optional<std::size_t>(0));
}

// The test counts journal entries and commands to show that drawing has no side effects, and that
// a picked suggestion belongs to the one word it was chosen for.
TEST(DataToolDialogs, SpellingSelectsOncePerWordAndNeverSendsAStalePick) {
  Harness h;
  run_on(h, "range.setValues", R"({"range":"A1:A2","values":[["teh"],["recieve"]]})");
  open(h, "spelling");
  ASSERT_TRUE(spelling_issue(*h.app.dialog).has_value());
  EXPECT_EQ(spelling_issue(*h.app.dialog)->cell, "A1");
  // Opening the dialog has already selected the cell of the first issue, which is the one entry
  // counted here.
  EXPECT_EQ(journal_count(h, "selection.set"), 1u);
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  HeadlessToolkit toolkit(900, 700);
  // Drawing the dialog a hundred times must run no command. If the cell were selected while
  // drawing, the journal would grow with every frame.
  for (int i = 0; i < 100; ++i) toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  EXPECT_EQ(journal_count(h, "selection.set"), 1u);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  DialogState& d = *h.app.dialog;
  SpellingDialog* spelling = d.typed<SpellingDialog>();
  ASSERT_NE(spelling, nullptr);
  // The list is copied, since the current issue changes as soon as the word is ignored.
  const std::vector<std::string> first = spelling_issue(d)->suggestions;
  ASSERT_FALSE(first.empty());
  spelling->pick = first[0];
  ASSERT_TRUE(spelling_pick(d).has_value());
  // Ignoring moves on to the next word and selects its cell, the second selection in the journal.
  // The pick made for "teh" must not be offered for "recieve".
  spelling_ignore(h.ctx(), d);
  EXPECT_EQ(spelling_issue(d)->cell, "A2");
  EXPECT_EQ(journal_count(h, "selection.set"), 2u);
  EXPECT_FALSE(spelling_pick(d).has_value()) << "the last word's pick is gone";
  // A pick that is not this word's suggestion is never sent.
  spelling->pick = "teh-fix";
  // The count is taken after the false pick is set and before the change is tried, so that
  // equality below means no change command was sent.
  const std::size_t changes = journal_count(h, "review.changeSpelling");
  spelling_change(h.ctx(), d, false);
  EXPECT_EQ(journal_count(h, "review.changeSpelling"), changes);
  EXPECT_EQ(cell_text(h, "A2"), "recieve");
  const std::vector<std::string> second = spelling_issue(d)->suggestions;
  ASSERT_FALSE(second.empty());
  spelling->pick = second[0];
  // With a suggestion that belongs to the current word, the same call does change the cell. No
  // issue is left afterwards, as the first word was ignored and the second corrected.
  spelling_change(h.ctx(), d, false);
  EXPECT_EQ(cell_text(h, "A2"), second[0]);
  EXPECT_FALSE(spelling_issue(d).has_value());
}

// Permission to overwrite is given for one run at a time. The first run asks and is then allowed,
// and a second run onto the same place has to ask anew.
TEST(DataToolDialogs, DataAnalysisAsksBeforeEveryOverwritingRun) {
  Harness h;
  run_on(h, "range.setValues", R"({"range":"A1:A5","values":[[1],[2],[3],[4],[5]]})");
  run_on(h, "range.setValues", R"({"range":"D1","values":[["keep?"]]})");
  run_on(h, "selection.set", R"({"range":"A1:A5"})");
  open(h, "analysisToolPak", R"({"tool":"descriptive"})");
  DialogState& d = *h.app.dialog;
  AnalysisDialog* analysis = analysis_dialog_of(d);
  ASSERT_NE(analysis, nullptr);
  ASSERT_TRUE(analysis->form.has_value());
  // The input range is filled from the selection made before the dialog was opened.
  EXPECT_EQ(analysis->form->inputs.range, "A1:A5");
  analysis->form->output.output_to = "range";
  analysis->form->output.output = "D1";
  // The run ends without writing because D1 is occupied. The question is shown in the dialog
  // through ask_overwrite, and the message box stays empty because this is not an error.
  EXPECT_FALSE(dialogs_answered(h.app, analysis_run(h.ctx(), d)).ok());
  EXPECT_EQ(analysis->ask_overwrite, true);
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(cell_text(h, "D1"), "keep?");
  ASSERT_TRUE(analysis_replace(h.ctx(), d).ok());
  // This is read before the wait below, because the finished run closes the dialog and the pointer
  // is not valid after that.
  EXPECT_FALSE(analysis->overwrite.has_value()) << "a Replace allows its own run only";
  ASSERT_TRUE(wait_for_long_run({h.app.workers, h.app.window, h.app.clock}, h.ctx()).ok());
  EXPECT_NE(cell_text(h, "D1"), "keep?");
  EXPECT_FALSE(h.app.dialog.has_value()) << "the finished run closes the dialog";
  // The next run over the report asks again.
  open(h, "analysisToolPak", R"({"tool":"descriptive"})");
  // This is a new dialog with a new state, so the pointer is fetched again and the output has to
  // be set again. D1 now holds the first report, which is what the run would overwrite.
  analysis = analysis_dialog_of(*h.app.dialog);
  ASSERT_NE(analysis, nullptr);
  ASSERT_TRUE(analysis->form.has_value());
  analysis->form->output.output_to = "range";
  analysis->form->output.output = "D1";
  EXPECT_FALSE(dialogs_answered(h.app, analysis_run(h.ctx(), *h.app.dialog)).ok());
  EXPECT_EQ(analysis_dialog_of(*h.app.dialog)->ask_overwrite, true);
}

TEST(DataToolDialogs, DataAnalysisFormsFollowTheirChoices) {
  // The form with its values as the control channel would set them.
  auto form_of = [](std::string_view json) {
    // The form is created before any value is set, and the values go in one by one through the
    // same setter that takes them by name. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    AnalysisDialog analysis;
    analysis.form.emplace();
    const JsonValue values = object_of(json);
    for (const JsonValue::Member& m : values.members()) EXPECT_TRUE(analysis.set(m.first, m.second).ok()) << m.first;
    return *analysis.form;
  };
  // The visible fields are joined into one string in their order, with "(note)" for a field that
  // has no key. One comparison thus covers which fields are shown and where.
  auto keys = [&](std::string_view tool, std::string_view json) {
    std::string out;
    for (const DialogField& f : analysis_tool_form_fields(tool, form_of(json)))
      out += (f.key.empty() ? "(note)" : f.key) + " ";
    return out;
  };
  // The choice of distribution decides the fields: a uniform one asks for a count and a seed,
  // while a patterned one asks for a step and repeats instead. Both have from and to.
  EXPECT_EQ(keys("randomNumberGeneration", R"({"distribution":"uniform"})"), "variables count distribution from to seed ");
  EXPECT_EQ(keys("randomNumberGeneration", R"({"distribution":"patterned"})"),
            "variables distribution (note) from to step repeatEach repeatSequence ");
  EXPECT_EQ(keys("sampling", R"({"method":"random"})"), "range labels method samples seed ");
  EXPECT_EQ(keys("sampling", R"({"method":"periodic"})"), "range labels method period ");
  EXPECT_EQ(analysis_tools().size(), 19u);
  // Each tool must offer at least one field even when its form holds nothing but the defaults.
  for (const AnalysisTool& t : analysis_tools())
    EXPECT_FALSE(analysis_tool_form_fields(t.id, form_of("{}")).empty()) << t.id;
  // The selected range goes to the field that suits the tool, which for a regression is the Y
  // input. The confidence level is given as "95" there and left empty for the descriptive tool.
  const AnalysisToolForm regression = analysis_tool_defaults("B2:B9", "regression");
  EXPECT_EQ(regression.inputs.input_y, "B2:B9");
  EXPECT_EQ(regression.settings.confidence, "95");
  EXPECT_EQ(analysis_tool_defaults("B2:B9", "descriptive").settings.confidence, "");
}

TEST(DataToolDialogs, InsertFunctionEntriesPadTheNameToEighteen) {
  struct Case {
    const char* shown;
    const char* category;
    const char* text;
  };
  // The name is padded to 18 characters and one space follows, so SUM gets 15 for the padding and
  // 1 more, 16 in all. A name of 18 characters or more gets the single space and is not cut. The
  // name with the umlaut has 6 characters in 7 bytes and gets 12 and 1: counting bytes would put
  // its category one place too far left.
  const Case cases[] = {
      {"SUM", "Math & Trig", "SUM                Math & Trig"},
      {"FORECAST.ETS.CONFINT", "Statistical", "FORECAST.ETS.CONFINT Statistical"},
      {"EIGHTEEN_CHARS_XYZ", "Text", "EIGHTEEN_CHARS_XYZ Text"},
      {"SUMME", "", "SUMME              "},
      {"\xC3\x84NDERN", "Text", "\xC3\x84NDERN             Text"},  // counted in characters
  };
  for (const Case& c : cases) {
    FunctionRow row;
    row.shown = c.shown;
    row.category = c.category;
    EXPECT_EQ(function_entry_text(row), c.text) << c.shown;
  }
}

// Filtering works on rows that are already loaded, so typing in the search box costs no engine
// command. The choice is then confirmed by its position in the filtered list.
TEST(DataToolDialogs, InsertFunctionFiltersWithoutCommands) {
  Harness h;
  open(h, "insertFunction");
  // The counter is read after opening, so that any commands the opening needs are left out of the
  // comparison.
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  const std::vector<FunctionRow>& rows = insert_function_rows(h.app.ui_state, *h.app.dialog);
  ASSERT_GT(rows.size(), 300u);
  // The filter returns at most 300 rows. The check above, that there are more than 300, is needed
  // for this one to show the limit.
  EXPECT_EQ(filter_function_rows(rows, "").size(), 300u);
  EXPECT_EQ(filter_function_rows(rows, "LOOKUP"), filter_function_rows(rows, "lookup"));
  const std::vector<std::size_t> sum = filter_function_rows(rows, "sumif");
  ASSERT_FALSE(sum.empty());
  // The filter gives indexes into the full list. A row may match by its name or by its
  // description, and both are compared in lower case.
  for (std::size_t i : sum) {
    const bool in_name = rows[i].lower_shown.find("sumif") != std::string::npos;
    const bool in_text = rows[i].lower_description.find("sumif") != std::string::npos;
    EXPECT_TRUE(in_name || in_text) << rows[i].name;
  }
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  h.app.dialog->search = "sum";
  const std::vector<std::size_t> shown = filter_function_rows(rows, "sum");
  // This looks for the exact name among the hits, since SUM need not be the first of them when
  // other names and descriptions contain the same letters.
  std::size_t at = 0;
  while (at < shown.size() && rows[shown[at]].name != "SUM") ++at;
  ASSERT_LT(at, shown.size());
  // The index counts within the filtered list, not within all rows, so the search text set above
  // has to match the one used to find it.
  h.app.dialog->list_index = at;
  ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  // Confirming runs no finished formula. It opens the cell editor with the function's name and its
  // opening bracket, ready for the arguments.
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(");
}

// Type, subtype and list position have to move together whenever the tab or the choice changes,
// since the confirm at the end builds the chart from them.
TEST(DataToolDialogs, InsertChartSwitchesTabsAndSelectsTheNewChart) {
  Harness h;
  run_on(h, "range.setValues", R"({"range":"A1:B3","values":[["Region","Sales"],["North",3],["South",12]]})");
  run_on(h, "selection.set", R"({"range":"A1:B3"})");
  open(h, "recommendedCharts");
  DialogState& d = *h.app.dialog;
  // The pointer is to const because the test changes the state only through the dialog's own
  // functions and reads the outcome here.
  const InsertChartDialog* chart = d.typed<InsertChartDialog>();
  ASSERT_NE(chart, nullptr);
  switch_chart_tab(d, "All Charts");
  EXPECT_EQ(chart->type, "column");
  EXPECT_EQ(chart->subtype, "");
  // Position 4 stands for a type and a subtype at once, here "bar" and "stacked".
  select_chart_choice(d, 4);
  EXPECT_EQ(chart->type, "bar");
  EXPECT_EQ(chart->subtype, "stacked");
  // A position past the end of the list is ignored, and the earlier choice of 4 stays.
  select_chart_choice(d, 99);
  EXPECT_EQ(d.list_index, 4u);
  // Changing the tab sets the position back to 0, as a position from one list means nothing in the
  // other. That is why the choice is made again before the confirm.
  switch_chart_tab(d, "Recommended Charts");
  EXPECT_EQ(d.list_index, 0u);
  switch_chart_tab(d, "All Charts");
  select_chart_choice(d, 4);
  ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  ASSERT_TRUE(h.app.sheet_view.selected_chart.has_value());
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->charts.size(), 1u);
}

TEST(DataToolDialogs, TheMessageBoxTakesEnterAndEscapeOnlyOnceOnTop) {
  for (Key key : {Key::Enter, Key::Escape}) {
    Harness h;
    h.app.messages.message_box = MessageBox{"Sort", "Refused."};
    InputEvent press;
    press.kind = InputEvent::Kind::Key;
    press.key = key;
    press.pressed = true;
    // The key arrives before the box has been drawn once. Without this rule, the Enter that
    // confirms a dialog could also dismiss the refusal it has just caused, before anyone had read
    // it.
    h.app.handle_input({press});
    EXPECT_TRUE(h.app.messages.message_box.has_value()) << "the key that made the box does not close it";
    h.frame();  // on top for a whole frame
    h.app.handle_input({press});
    EXPECT_FALSE(h.app.messages.message_box.has_value());
  }
}

TEST(DataToolDialogs, InsertChartPreviewsEachChoiceOverTheSelectionWithoutTouchingTheWorkbook) {
  Harness h;
  run_on(h, "range.setValues", R"({"range":"A1:B4","values":[["Fruit","Qty"],["apple",1],["pear",2],["fig",3]]})");
  run_on(h, "selection.set", R"({"range":"A1:B4"})");
  open(h, "recommendedCharts", R"({"tab":"All Charts"})");
  ASSERT_TRUE(h.app.dialog.has_value());
  DialogState& d = *h.app.dialog;
  // Both counters are read after opening. The journal shows steps that were recorded, and the
  // clock shows commands run through the app, so a preview that used either way would be noticed.
  const std::size_t journal = h.app.engine.journal.size();
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  struct Case {
    const char* label;
    model::ChartKind kind;
  };
  for (const Case c : {Case{"Clustered Column", model::ChartKind::ColumnClustered}, Case{"Stacked Bar", model::ChartKind::BarStacked},
                       Case{"Pie", model::ChartKind::Pie}, Case{"Line with Markers", model::ChartKind::LineMarkers}}) {
    SCOPED_TRACE(c.label);
    const std::vector<ChartChoice>& all = all_chart_choices();
    // The choice is looked up by its label, so the test does not depend on the order of the list.
    // The position found is the same index that select_chart_choice takes.
    const auto at = std::find_if(all.begin(), all.end(), [&](const ChartChoice& x) { return x.label == c.label; });
    ASSERT_NE(at, all.end());
    select_chart_choice(d, static_cast<std::size_t>(at - all.begin()));
    const std::shared_ptr<const ChartPreview> p = insert_chart_preview(h.app.engine, d);
    ASSERT_TRUE(p != nullptr);
    EXPECT_EQ(p->chart.kind, c.kind);
    // The first row gives the name of the series and the first column the categories, which leaves
    // one series with three values.
    ASSERT_EQ(p->resolved.series.size(), 1u);
    EXPECT_EQ(p->resolved.series[0].name, "Qty");
    EXPECT_EQ(p->resolved.series[0].values, (std::vector<std::optional<double>>{1, 2, 3}));
    EXPECT_EQ(p->resolved.categories, (std::vector<std::string>{"apple", "pear", "fig"}));
    // The pointers are compared, not the contents: a second request with the same choice and the
    // same data must return the same object and not build an equal one.
    EXPECT_EQ(insert_chart_preview(h.app.engine, d), p) << "kept while nothing changes";
  }
  // The data change: the preview follows the new revision.
  run_on(h, "range.setValues", R"({"range":"B2","values":[[7]]})");
  // The choice is still the last one from the loop. Only the data differ, so a preview kept
  // without regard to the data would still show 1 instead of 7.
  const std::shared_ptr<const ChartPreview> after = insert_chart_preview(h.app.engine, d);
  ASSERT_TRUE(after != nullptr);
  EXPECT_EQ(after->resolved.series[0].values[0], std::optional<double>(7));
  EXPECT_EQ(h.app.engine.journal.size(), journal + 1) << "only the edit was journalled";
  // The edit above went straight to the engine and does not count here, so an unchanged number
  // means that none of the previews ran a command through the app.
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  EXPECT_TRUE(h.app.engine.active_document()->workbook->active()->charts.empty()) << "no chart was inserted";
  // Area charts share the line icon, and a family without an icon of its own, such as "waterfall",
  // gets the general chart icon.
  EXPECT_EQ(chart_family_icon("pie"), Icon::PieChart);
  EXPECT_EQ(chart_family_icon("area"), Icon::LineChart);
  EXPECT_EQ(chart_family_icon("scatter"), Icon::Scatter);
  EXPECT_EQ(chart_family_icon("waterfall"), Icon::Chart);
}

}  // namespace
}  // namespace tabloom::gui
