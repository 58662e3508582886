// The script section of the Macros dialog in process: its actions and the
// one command a frame, the mends that keep work (asking before a draft is
// replaced, a failed refresh keeping the list, a draft saved to its own
// workbook), the debugger addressing the paused script, the dry run, the
// typed inputs kept secret, and the limited runner's opt-in bound to what
// was reviewed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <tuple>

#include "../package/vba/vba_test_support.h"
#include "app_harness.h"
#include "engine/document.h"
#include "io/builtin_codecs.h"
#include "languages_with_tables.h"
#include "scratch_dir.h"
#include "source_sentences.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/workbook.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/envelope.h"
#include "gui/dialogs/macros/script_editor/internal/section.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/message_text.h"
#include "gui/i18n/shown_text.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui::script_editor {
namespace {

using test::Harness;
using test::object_of;

// Sets one of the Macros dialog's values by its name, as the control channel does.
void ss_put(DialogState& d, std::string_view key, JsonValue value) {
  EXPECT_TRUE(set_dialog_value(d, key, std::move(value)).ok()) << key;
}

// The Macros dialog opened in the harness's app, and driven as its view would.
class MacrosSection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
    ASSERT_TRUE(h.app.dialog.has_value());
  }
  DialogState& dialog() { return *h.app.dialog; }
  // The dialog's values as the control channel reports them.
  JsonValue values() { return dialog_values(*h.app.dialog); }
  std::string status() { return text_value(values(), "scriptStatus"); }
  // One frame of the section with the command a button stored.
  void send(Pending pending) { run_pending(h.ctx(), dialog(), std::move(pending)); }
  JsonValue run(std::string_view id, std::string_view params) {
    core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
    EXPECT_TRUE(r.ok()) << id << ": " << (r.ok() ? "" : r.error());
    return r.ok() ? std::move(r).value() : JsonValue();
  }
  std::string cell(std::string_view a1) {
    JsonValue p = JsonValue::object();
    p.set("cell", a1);
    core::Result<JsonValue> r = engine::execute(h.app.engine, "cell.get", std::move(p));
    if (!r.ok()) return "error: " + r.error();
    const JsonValue* v = r.value().find("input");
    return v != nullptr && v->is_string() ? v->as_string() : core::json::to_string(r.value());
  }
  void save_draft(std::string_view name, std::string_view steps) {
    ss_put(dialog(), "scriptName", name);
    ss_put(dialog(), "scriptEditor", steps);
    Pending p;
    press_save_script(dialog(), p);
    ASSERT_TRUE(p.has_value()) << status();
    send(std::move(p));
    ASSERT_TRUE(status().starts_with("Completed: ")) << status();
  }

  Harness h;
};

// The opener's values go into the typed state where the dialog holds them:
// the opener's "name" is the view's own, and a value of the wrong kind or a
// name the dialog lacks is left out.
TEST(MacrosOpener, TheOpenersValuesGoIntoTheTypedStateTheyFit) {
  Harness h;
  ASSERT_TRUE(open_view(h.ctx(), "macros",
                        object_of(R"({"name":"macros","scriptName":"From the opener","scriptSelectedStep":"two",)"
                                  R"("scriptWatchInput":"A1","notAField":1})"))
                  .ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  const MacrosDialog* m = h.app.dialog->typed<MacrosDialog>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->draft.name, "From the opener");
  EXPECT_EQ(m->run.watch_input, "A1");
  EXPECT_FALSE(m->draft.selected_step.has_value());
  EXPECT_EQ(m->draft.owner, h.app.engine.active_document()->id);
  const JsonValue values = dialog_values(*h.app.dialog);
  EXPECT_EQ(values.find("name"), nullptr);
  EXPECT_EQ(values.find("notAField"), nullptr);
  EXPECT_EQ(values.find("scriptSelectedStep"), nullptr);
}

TEST_F(MacrosSection, ReplacingAnUnsavedDraftAsksFirst) {
  EXPECT_EQ(index_value(values(), "scriptOwnerUid", 0), h.app.engine.active_document()->id);
  press_new_script(h.ctx(), dialog());
  EXPECT_EQ(text_value(values(), "scriptEditor"), kNewScriptTemplate);
  EXPECT_FALSE(script_draft_is_dirty(dialog(), h.app.engine.active_document()->id));
  save_draft("Kept", R"([{"command":"cell.set","params":{"cell":"A1","input":"kept"}}])");
  // An edit after the save makes the draft dirty: New script and Edit ask.
  ss_put(dialog(), "scriptEditor", "[]");
  press_new_script(h.ctx(), dialog());
  ASSERT_NE(values().find("scriptConfirmReplace"), nullptr);
  EXPECT_EQ(text_value(values(), "scriptEditor"), "[]");
  answer_replace_draft(h.ctx(), dialog(), false);
  EXPECT_EQ(values().find("scriptConfirmReplace"), nullptr);
  EXPECT_EQ(text_value(values(), "scriptEditor"), "[]");
  press_edit_script(h.ctx(), dialog(), "Kept");
  EXPECT_EQ(text_value(values(), "scriptEditor"), "[]");
  answer_replace_draft(h.ctx(), dialog(), true);
  EXPECT_NE(text_value(values(), "scriptEditor").find("kept"), std::string::npos);
  EXPECT_EQ(text_value(values(), "scriptName"), "Kept");
  // A draft just loaded replaces without asking.
  press_new_script(h.ctx(), dialog());
  EXPECT_EQ(text_value(values(), "scriptEditor"), kNewScriptTemplate);
}

TEST_F(MacrosSection, AFailedRefreshKeepsTheListAndSaysWhy) {
  save_draft("One", R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}}])");
  EXPECT_EQ(listed_script_names(dialog()), std::vector<std::string>{"One"});
  // No workbook open: the listing query fails.
  h.app.engine.documents_mut().clear();
  refresh_script_list(h.ctx(), dialog());
  EXPECT_EQ(listed_script_names(dialog()), std::vector<std::string>{"One"});
  EXPECT_TRUE(status().starts_with("Could not refresh the script list: ")) << status();
}

TEST_F(MacrosSection, SaveChecksRepeatLimitsAndRunsOnTheOwnerOnly) {
  ss_put(dialog(), "scriptEditor", R"([{"control":"repeat","count":1000,"commands":[)" +
                                   std::string(R"({"command":"cell.set","params":{"cell":"A1","input":"x"}},)") +
                                   std::string(R"({"command":"cell.set","params":{"cell":"A2","input":"x"}}]}])"));
  Pending p;
  press_save_script(dialog(), p);
  EXPECT_TRUE(p.has_value()) << status();
  // Eleven commands a pass are refused before anything is sent.
  std::string eleven = R"([{"control":"repeat","count":1000,"commands":[)";
  for (int i = 0; i < 11; ++i) eleven += std::string(i ? "," : "") + R"({"command":"cell.set","params":{"cell":"A1","input":"x"}})";
  ss_put(dialog(), "scriptEditor", eleven + "]}]");
  Pending refused;
  press_save_script(dialog(), refused);
  EXPECT_FALSE(refused.has_value());
  EXPECT_EQ(status(), "Step 1: a Repeat block may expand to at most 10,000 commands.");
  // Another workbook active: nothing is sent.
  (void)run("file.new", "{}");
  send(std::move(p));
  EXPECT_EQ(status(), "Failed: the workbook that owns this script editor is no longer active.");
}

TEST_F(MacrosSection, TheDebuggerPausesStepsAndStopsTheScriptThatRuns) {
  const std::string steps =
      R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}},)"
      R"({"command":"cell.set","params":{"cell":"A2","input":"2"}},)"
      R"({"breakpoint":true,"command":"cell.set","params":{"cell":"A3","input":"3"}},)"
      R"({"command":"cell.set","params":{"cell":"A4","input":"4"}}])";
  save_draft("Four", steps);
  ss_put(dialog(), "scriptWatchInput", "A1, A2,\nA3");
  ss_put(dialog(), "scriptSelectedStep", 0);
  Pending start;
  press_debug(dialog(), DebugButton::Start, debugger_step(dialog(), 4), start);
  send(std::move(start));
  ASSERT_TRUE(flag_value(values(), "scriptDebuggerPaused")) << status();
  EXPECT_EQ(index_value(values(), "scriptPausedAt"), 3u);
  EXPECT_EQ(index_value(values(), "scriptSelectedStep"), 2u);
  EXPECT_TRUE(status().starts_with("Paused before breakpoint at step 3: ")) << status();
  EXPECT_EQ(cell("A2"), "2");
  EXPECT_EQ(cell("A3"), "");
  const JsonValue shown = values();
  const JsonValue* watches = shown.find("scriptWatchResults");
  ASSERT_TRUE(watches != nullptr && watches->is_array());
  ASSERT_EQ(watches->items().size(), 3u);
  EXPECT_EQ(text_value(watches->items()[1], "text"), "2");
  // Step runs step 3.
  Pending step;
  press_debug(dialog(), DebugButton::Step, debugger_step(dialog(), 4), step);
  send(std::move(step));
  EXPECT_EQ(cell("A3"), "3") << status();
  // A renamed draft: the stop buttons still address the paused script.
  ss_put(dialog(), "scriptName", "Renamed");
  // Marks of a draft that is not the running script are not sent.
  ss_put(dialog(), "scriptEditor", R"([{"command":"cell.set","params":{"cell":"B1","input":"other"}}])");
  Pending marks;
  press_breakpoint(dialog(), 0, marks);
  EXPECT_FALSE(marks.has_value());
  EXPECT_TRUE(status().starts_with("Breakpoints were not sent")) << status();
  ss_put(dialog(), "scriptEditor", steps);
  press_breakpoint(dialog(), 0, marks);
  ASSERT_TRUE(marks.has_value());
  EXPECT_EQ(text_value(marks->params, "name"), "Four");
  EXPECT_EQ(marks->params.find("breakpoints")->items().size(), 4u);
  send(std::move(marks));
  EXPECT_TRUE(status().starts_with("Completed: ")) << status();
  Pending stop;
  press_debug(dialog(), DebugButton::StopUndo, 1, stop);
  EXPECT_EQ(text_value(stop->params, "name"), "Four");
  send(std::move(stop));
  EXPECT_FALSE(flag_value(values(), "scriptDebuggerPaused")) << status();
  EXPECT_EQ(cell("A1"), "");  // undone with the session
}

TEST_F(MacrosSection, ADryRunShowsItsImpactUntilTheWorkbookChanges) {
  save_draft("Dry", R"([{"command":"cell.set","params":{"cell":"B2","input":"5"}}])");
  Pending p;
  press_validate(dialog(), "Dry", p);
  send(std::move(p));
  const JsonValue dry = values();
  const JsonValue* effects = dry.find("scriptEffects");
  ASSERT_NE(effects, nullptr) << status();
  EXPECT_TRUE(flag_value(*effects, "workbookChanged"));
  const JsonValue* sheets = effects->find("affectedSheets");
  ASSERT_TRUE(sheets != nullptr && sheets->is_array() && sheets->items().size() == 1);
  EXPECT_EQ(cell("B2"), "");  // nothing ran
  (void)run("cell.set", R"({"cell":"C3","input":"x"})");
  send(std::nullopt);
  EXPECT_EQ(values().find("scriptEffects"), nullptr);
}

TEST_F(MacrosSection, PasswordInputsStayOutOfTheShownTextAndTheJournal) {
  ss_put(dialog(), "scriptNewInputName", "dbPassword");
  ss_put(dialog(), "scriptNewInputPassword", "s3cret");
  press_save_input(dialog());
  EXPECT_EQ(text_value(values(), "scriptInputStatus"), "Saved typed input `dbPassword`.");
  EXPECT_EQ(text_value(values(), "scriptInputJson", "{}").find("s3cret"), std::string::npos);
  EXPECT_EQ(text_value(values(), "scriptNewInputPassword"), "");
  const JsonValue inspected = h.call("ui.inspect");
  EXPECT_EQ(core::json::to_string(inspected).find("s3cret"), std::string::npos);
  // A run gets the input; the journal does not.
  save_draft("Secret", R"([{"command":"cell.set","params":{"cell":"A1","input":{"$input":"dbPassword"}}}])");
  Pending p;
  press_run(dialog(), "Secret", p);
  send(std::move(p));
  EXPECT_EQ(cell("A1"), "s3cret") << status();
  for (const engine::JournalEntry& e : h.app.engine.journal) {
    EXPECT_EQ(core::json::to_string(e.args).find("s3cret"), std::string::npos) << e.id;
  }
  // Closing the dialog drops it.
  DialogState closed = dialog();
  closed.clear_passwords();
  EXPECT_EQ(core::json::to_string(dialog_values(closed)).find("s3cret"), std::string::npos)
      << core::json::to_string(dialog_values(closed));
  EXPECT_EQ(masked_inputs_text(R"({"aPassword":"x","b":1})").find("\"x\""), std::string::npos);
}

TEST_F(MacrosSection, ADraftIsSavedToItsOwnWorkbookFromTheBackground) {
  const std::uint64_t owner = h.app.engine.active_document()->id;
  ss_put(dialog(), "scriptName", "Background");
  ss_put(dialog(), "scriptEditor", R"([{"command":"cell.set","params":{"cell":"A1","input":"bg"}}])");
  (void)run("file.new", "{}");
  const std::uint64_t other = h.app.engine.active_document()->id;
  ASSERT_NE(other, owner);
  EXPECT_EQ(save_script_draft(h.ctx(), dialog(), other).error(),
            "The macro draft belongs to a different workbook. It was not saved.");
  ASSERT_TRUE(save_script_draft(h.ctx(), dialog(), owner).ok());
  EXPECT_EQ(h.app.engine.active_document()->id, other);  // the active one stays
  EXPECT_FALSE(script_draft_is_dirty(dialog(), owner));
  (void)run("window.activate", R"({"index":0})");
  EXPECT_EQ(run("automate.getScript", R"({"name":"Background"})").find("commands")->items().size(), 1u);
  (void)run("window.activate", R"({"index":1})");
  core::Result<JsonValue> missing = engine::execute(h.app.engine, "automate.getScript", object_of(R"({"name":"Background"})"));
  EXPECT_FALSE(missing.ok());
}

// Reference parameters as the editor writes them (an A1 text, or an
// offset token from the active cell at run start), saved through the
// section and run around B2, A1 and XFD1048576.
TEST(MacrosReferences, TokensResolveAroundTheActiveCellAtRunStart) {
  struct Case {
    const char* anchor;
    const char* key;  // "cell" (cell.set) or "range" (home.bold)
    std::array<std::int32_t, 4> offsets;
    const char* fixed;     // an A1 text instead of the token ("" uses the token)
    const char* expected;  // the cell or range the step changed; "" refused
  };
  const Case cases[] = {
      {"B2", "cell", {0, 0, 0, 0}, "", "B2"},
      {"B2", "cell", {1, 2, 0, 0}, "", "D3"},
      {"B2", "cell", {-1, -1, 0, 0}, "", "A1"},
      {"B2", "cell", {-2, 0, 0, 0}, "", ""},
      {"B2", "cell", {0, -2, 0, 0}, "", ""},
      {"B2", "range", {0, 0, 2, 1}, "", "B2:C4"},
      {"B2", "range", {-1, -1, 0, 0}, "", "A1:B2"},
      {"B2", "range", {1, 1, -1, -1}, "", "A1:C3"},  // ends in either order
      {"B2", "range", {0, 0, -2, 0}, "", ""},
      {"A1", "cell", {0, 0, 0, 0}, "", "A1"},
      {"A1", "cell", {0, -1, 0, 0}, "", ""},
      {"A1", "cell", {1048575, 16383, 0, 0}, "", "XFD1048576"},
      {"A1", "cell", {1048576, 0, 0, 0}, "", ""},
      {"A1", "range", {0, 0, 1048575, 0}, "", "A1:A1048576"},
      {"XFD1048576", "cell", {0, 0, 0, 0}, "", "XFD1048576"},
      {"XFD1048576", "cell", {0, 1, 0, 0}, "", ""},
      {"XFD1048576", "cell", {1, 0, 0, 0}, "", ""},
      {"XFD1048576", "cell", {-1048575, -16383, 0, 0}, "", "A1"},
      {"XFD1048576", "range", {-1, -1, 0, 0}, "", "XFC1048575:XFD1048576"},
      {"XFD1048576", "range", {-1, -1, 0, 1}, "", ""},
      {"XFD1048576", "cell", {INT32_MIN, INT32_MAX, 0, 0}, "", ""},
      // A fixed reference stays where it is, wherever the run starts,
      // anchored or not.
      {"XFD1048576", "cell", {}, "C3", "C3"},
      {"B2", "cell", {}, "$D$4", "D4"},
      {"XFD1048576", "range", {}, "A$1:$B2", "A1:B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.anchor) + " " + c.key + " " + std::to_string(c.offsets[0]) + "," +
                 std::to_string(c.offsets[1]) + " " + std::to_string(c.offsets[2]) + "," +
                 std::to_string(c.offsets[3]) + " " + c.fixed);
    Harness h;
    ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
    DialogState& d = *h.app.dialog;
    JsonValue steps = JsonValue::array();
    const bool cell = std::string_view(c.key) == "cell";
    ASSERT_TRUE(append_picker_step(steps, cell ? "cell.set" : "home.bold").has_value());
    JsonValue& step = steps.items()[0];
    const JsonValue param = *c.fixed != '\0' ? JsonValue(c.fixed) : reference_token(c.key, c.offsets);
    ASSERT_TRUE(set_script_step_param(step, cell ? "cell" : "range", param));
    if (cell) {
      ASSERT_TRUE(set_script_step_param(step, "input", JsonValue("here")));
    }
    ss_put(d, "scriptName", "Around");
    ss_put(d, "scriptEditor", core::json::to_string(steps));
    Pending save;
    press_save_script(d, save);
    ASSERT_TRUE(save.has_value());
    run_pending(h.ctx(), d, std::move(save));
    const std::string saved = text_value(dialog_values(d), "scriptStatus");
    ASSERT_TRUE(saved.starts_with("Completed: ")) << saved;
    JsonValue sel = JsonValue::object();
    sel.set("range", c.anchor);
    ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", sel).ok());
    const std::uint64_t revision = h.app.engine.active_document()->revision;
    core::Result<JsonValue> ran = engine::execute(h.app.engine, "automate.runScript", object_of(R"({"name":"Around"})"));
    const engine::Document& doc = *h.app.engine.active_document();
    if (*c.expected == '\0') {
      ASSERT_FALSE(ran.ok());
      EXPECT_NE(ran.error().find("offset leaves the worksheet bounds"), std::string::npos) << ran.error();
      EXPECT_EQ(doc.revision, revision);  // nothing ran
      continue;
    }
    ASSERT_TRUE(ran.ok()) << ran.error();
    const model::Sheet& sheet = *doc.workbook->active();
    if (cell) {
      JsonValue at = JsonValue::object();
      at.set("cell", c.expected);
      core::Result<JsonValue> got = engine::execute(h.app.engine, "cell.get", at);
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(text_value(got.value(), "input"), "here");
      continue;
    }
    // The range's corners are bold, the cells just outside them are not.
    const std::optional<core::RangeRef> r = core::RangeRef::parse_a1(c.expected);
    ASSERT_TRUE(r.has_value());
    const core::RangeRef& range = *r;
    auto bold = [&](std::uint32_t row, std::uint32_t col) {
      return doc.workbook->styles.get(sheet.style_at(row, col)).font.bold;
    };
    EXPECT_TRUE(bold(range.start.row, range.start.col));
    EXPECT_TRUE(bold(range.end.row, range.end.col));
    EXPECT_FALSE(range.start.row > 0 && bold(range.start.row - 1, range.start.col));
    EXPECT_FALSE(range.start.col > 0 && bold(range.start.row, range.start.col - 1));
    EXPECT_FALSE(range.end.row < core::kLastRow && bold(range.end.row + 1, range.end.col));
    EXPECT_FALSE(range.end.col < core::kLastCol && bold(range.end.row, range.end.col + 1));
  }
}

TEST(MacrosRunner, TheOptInHoldsOnlyForTheReviewedProcedure) {
  Harness h;
  auto project = [](const std::string& body) {
    const std::string source = "Attribute VB_Name = \"Module1\"\r\nSub Go()\r\n" + body + "\r\nEnd Sub\r\n";
    return std::make_shared<const std::vector<std::uint8_t>>(package::testing::one_module_project("Module1", source));
  };
  auto set_project = [&h](model::SharedBytes bytes) {
    engine::Document& doc = h.app.engine.documents_mut()[0];
    model::Workbook w = *doc.workbook;
    w.vba_project = std::move(bytes);
    doc.workbook = std::make_shared<const model::Workbook>(std::move(w));
  };
  set_project(project("Range(\"A1\").Value = 7"));
  ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
  DialogState& d = *h.app.dialog;
  inspect_vba_source(h.app, d);
  EXPECT_EQ(vba_module_names(d), std::vector<std::string>{"Module1"});
  pick_vba_module(h.app, d, "Module1");
  EXPECT_NE(vba_source_preview(d).text.find("Sub Go()"), std::string::npos);
  ss_put(d, "vbaRunProcedure", "  Go ");
  EXPECT_FALSE(vba_run_enabled(d));
  set_vba_opt_in(h.ctx(), d, true);
  ASSERT_TRUE(vba_run_enabled(d)) << text_value(dialog_values(d), "vbaRunResult");
  // Another procedure name clears the tick; so does another module.
  ss_put(d, "vbaRunProcedure", "Other");
  check_vba_opt_in(h.ctx(), d);
  EXPECT_FALSE(flag_value(dialog_values(d), "vbaRunOptIn"));
  ss_put(d, "vbaRunProcedure", "  Go ");
  set_vba_opt_in(h.ctx(), d, true);
  press_run_vba(h.ctx(), d);
  EXPECT_EQ(text_value(dialog_values(d), "vbaRunResult"),
            "Ran Module1.Go: 1 supported assignments. One Undo step is available.");
  EXPECT_FALSE(flag_value(dialog_values(d), "vbaRunOptIn"));
  // Reviewed, then the procedure changes: the run is refused and nothing changes.
  set_vba_opt_in(h.ctx(), d, true);
  set_project(project("Range(\"A1\").Value = 99"));
  press_run_vba(h.ctx(), d);
  EXPECT_EQ(text_value(dialog_values(d), "vbaRunResult"),
            "The procedure's source changed since it was reviewed. Nothing was run; review it and opt in again.");
  EXPECT_FALSE(flag_value(dialog_values(d), "vbaRunOptIn"));
  core::Result<JsonValue> a1 = engine::execute(h.app.engine, "cell.get", object_of(R"({"cell":"A1"})"));
  ASSERT_TRUE(a1.ok());
  EXPECT_EQ(text_value(a1.value(), "input"), "7");
  // The Sub's own lines are what the digest covers.
  EXPECT_EQ(vba_procedure_source("Sub A()\r\nx\r\nEnd Sub\r\nPublic Sub B()\r\ny\r\nEnd Sub\r\n", "b"),
            "Public Sub B()\ny\nEnd Sub\n");
  EXPECT_FALSE(vba_procedure_source("Sub A()\nEnd Sub\n", "Ab"));
}

}  // namespace
}  // namespace tabloom::gui::script_editor

namespace tabloom::gui::script_editor {
namespace {

// A Macros dialog with an unsaved draft, then the changed workbook closed:
// the Save Changes prompt opens with the dialog waiting behind it.
void close_with_waiting_draft(Harness& h, std::string_view steps) {
  ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
  ss_put(*h.app.dialog, "scriptName", "Waiting");
  ss_put(*h.app.dialog, "scriptEditor", steps);
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"B1","input":"dirty"})")).ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "file.close", JsonValue::object()).ok());
  h.app.drain_host_requests();
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_EQ(h.app.dialog->kind, "saveChanges");
  ASSERT_TRUE(h.app.dialog->parent && h.app.dialog->parent->kind == "macros");
}

TEST(MacrosSaveChanges, SaveKeepsTheWaitingDraftInTheClosingWorkbook) {
  io::install_builtin_codecs();
  test::ScratchDir dir("save-changes-draft");
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "file.new", JsonValue::object()).ok());  // the one left open
  JsonValue save = JsonValue::object();
  save.set("path", dir.str("book.json"));
  ASSERT_TRUE(engine::execute(h.app.engine, "file.saveAs", save).ok());
  const std::uint64_t closing = h.app.engine.active_document()->id;
  close_with_waiting_draft(h, R"([{"command":"cell.set","params":{"cell":"A1","input":"w"}}])");
  EXPECT_EQ(save_changes_draft_owner(*h.app.dialog), closing);
  // A draft that does not read is kept open with the reason, and nothing is saved.
  ss_put(*h.app.dialog->parent, "scriptEditor", "[1]");
  EXPECT_FALSE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::Save));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Command 1 must be an object.");
  EXPECT_EQ(h.app.engine.active_document()->id, closing);
  EXPECT_TRUE(h.app.engine.active_document()->is_dirty());
  // Then the draft is kept in its workbook, the workbook saved and closed,
  // and the dialog that held the draft goes with it.
  h.app.messages.message_box.reset();
  ss_put(*h.app.dialog->parent, "scriptEditor", R"([{"command":"cell.set","params":{"cell":"A1","input":"w"}}])");
  EXPECT_TRUE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::Save));
  EXPECT_FALSE(h.app.messages.message_box.has_value()) << h.app.messages.message_box->text;
  EXPECT_EQ(h.app.engine.document_by_id(closing), nullptr);
  EXPECT_FALSE(h.app.dialog->parent);
  JsonValue open = JsonValue::object();
  open.set("path", dir.str("book.json"));
  ASSERT_TRUE(engine::execute(h.app.engine, "file.open", open).ok());
  EXPECT_TRUE(engine::execute(h.app.engine, "automate.getScript", object_of(R"({"name":"Waiting"})")).ok());
}

TEST(MacrosSaveChanges, ATextFileIsToldByItsExtensionElseByItsSaveFormat) {
  struct Case {
    const char* path;  // "" no path
    const char* save_format;  // "" none
    bool text;
  };
  const Case cases[] = {
      {"", "", false},          {"/tmp/a.csv", "", true},     {"/tmp/a.TSV", "", true},
      {"/tmp/a.tab", "", true}, {"/tmp/a.txt", "", true},     {"/tmp/a.xlsx", "", false},
      {"/tmp/a.json", "", false}, {"/tmp/data", "csv", true}, {"/tmp/data", "tsv", true},
      {"/tmp/data", "xlsx", false}, {"/tmp/data", "", false},
      // The extension decides where it names a format.
      {"/tmp/a.xlsx", "csv", false}, {"/tmp/a.csv", "xlsx", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " / " + c.save_format);
    Harness h;
    engine::Document& doc = h.app.engine.documents_mut()[0];
    if (*c.path != '\0') doc.path = c.path;
    if (*c.save_format != '\0') doc.save_format = c.save_format;
    EXPECT_EQ(active_document_is_text_file(h.ctx()), c.text);
  }
}

TEST(MacrosSaveChanges, ADraftIsNotStoredInATextFileAndTheWorkbookStaysOpen) {
  Harness h;
  h.app.engine.documents_mut()[0].path = "/tmp/yxo-never-written/book.csv";
  ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
  ss_put(*h.app.dialog, "scriptName", "Waiting");
  ss_put(*h.app.dialog, "scriptEditor", R"([{"command":"cell.set","params":{"cell":"A1","input":"w"}}])");
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"B1","input":"dirty"})")).ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "file.close", JsonValue::object()).ok());
  h.app.drain_host_requests();
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_EQ(h.app.dialog->kind, "saveChanges");
  const std::size_t documents = h.app.engine.documents().size();
  EXPECT_FALSE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::Save));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Save the workbook as .xlsx before saving this native YXO script.");
  // Nothing was saved or closed, and the draft still waits, unsaved.
  EXPECT_EQ(h.app.engine.documents().size(), documents);
  EXPECT_FALSE(engine::execute(h.app.engine, "automate.getScript", object_of(R"({"name":"Waiting"})")).ok());
  ASSERT_TRUE(h.app.dialog->parent && h.app.dialog->parent->kind == "macros");
  EXPECT_TRUE(script_draft_is_dirty(*h.app.dialog->parent, h.app.engine.active_document()->id));
  EXPECT_FALSE(std::filesystem::exists("/tmp/yxo-never-written"));
}

TEST(MacrosSaveChanges, DontSaveNeverDropsTheDraftOfAnotherWorkbook) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "file.new", JsonValue::object()).ok());
  close_with_waiting_draft(h, R"([{"command":"cell.set","params":{"cell":"A1","input":"w"}}])");
  const std::uint64_t closing = h.app.engine.active_document()->id;
  // The draft names the first workbook: closing the second one unsaved
  // would drop it with the dialog.
  SaveChangesDialog* prompt = h.app.dialog->typed<SaveChangesDialog>();
  ASSERT_NE(prompt, nullptr);
  prompt->macro_draft_uid = std::to_string(h.app.engine.documents()[0].id);
  EXPECT_FALSE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::DontSave));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text,
            "The macro draft belongs to a different workbook. The workbook was not closed.");
  EXPECT_EQ(h.app.engine.documents().size(), 2u);
  ASSERT_TRUE(h.app.dialog->parent);
  // Its own workbook's draft is dropped with it.
  h.app.messages.message_box.reset();
  prompt->macro_draft_uid = std::to_string(closing);
  EXPECT_TRUE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::DontSave));
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.engine.document_by_id(closing), nullptr);
  EXPECT_FALSE(h.app.dialog->parent);
}

TEST(MacrosSaveChanges, SaveWithoutTheWaitingDialogKeepsTheWorkbookOpen) {
  Harness h;
  close_with_waiting_draft(h, R"([{"command":"cell.set","params":{"cell":"A1","input":"w"}}])");
  h.app.dialog->parent.reset();
  EXPECT_FALSE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::Save));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "The macro editor draft is no longer available.");
  EXPECT_EQ(h.app.engine.documents().size(), 1u);
}

TEST(MacrosSaveChanges, SaveOfANewWorkbookAsksForAFileAndClosesNothing) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"B1","input":"dirty"})")).ok());
  h.app.run_command("saveChanges", JsonValue::object());
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_FALSE(save_changes_draft_owner(*h.app.dialog));  // a clean slate: no draft waits
  // Save has nothing written yet (the Save As dialog is asked for), so the
  // prompt closes and the workbook stays.
  EXPECT_TRUE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::Save));
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.engine.documents().size(), 1u);
  EXPECT_TRUE(h.app.engine.active_document()->is_dirty());
}

}  // namespace
}  // namespace tabloom::gui::script_editor

#include "dialog_frames.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui::script_editor {
namespace {

// A draft of 10,000 steps, one of them a Repeat block.
std::string long_draft() {
  std::string text = "[";
  for (int i = 0; i < 10'000; ++i) {
    if (i == 5) {
      text += R"({"control":"repeat","count":3,"commands":[{"command":"cell.set","params":{"cell":"A1","input":"x"}}]},)";
      continue;
    }
    text += R"({"command":"cell.set","params":{"cell":"B)" + std::to_string(i + 1) + R"(","input":"v"}})";
    text += i + 1 < 10'000 ? "," : "]";
  }
  return text;
}

TEST(MacrosFrames, ALongDraftDrawsWithoutRunningCommands) {
  Harness h;
  ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
  ss_put(*h.app.dialog, "scriptEditor", long_draft());
  ss_put(*h.app.dialog, "scriptSelectedStep", 5);
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  const std::size_t journal = h.app.engine.journal.size();
  const std::uint64_t revision = h.app.engine.active_document()->revision;
  HeadlessToolkit toolkit(1440, 900);
  for (int i = 0; i < 200 && h.app.dialog; ++i) {
    toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  }
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  EXPECT_EQ(h.app.engine.active_document()->revision, revision);
  // The draft's text is as it was: drawing the builder on the Repeat changed nothing.
  EXPECT_EQ(text_value(dialog_values(*h.app.dialog), "scriptEditor"), long_draft());
  EXPECT_EQ(parsed_draft(long_draft()).rows[5], "6. Repeat \xC3\x97" "3");
}


// Every sentence the script editor's checks give, as they give it, and the
// sentences the section puts together around a name, a step or a reply, are
// found whole in every language's table: translated, with the names, step
// numbers and replies they carry kept as they came.
TEST(MacrosSentences, EveryCheckAndStatusIsInEveryTable) {
  struct Told {
    std::string english;
    std::vector<std::string> kept;
    std::vector<std::string> gone = {};  // English words no translation keeps
  };
  std::vector<Told> told;
  const auto refused = [&](const core::Result<ImportedScript>& r, std::vector<std::string> kept = {}) {
    ASSERT_FALSE(r.ok());
    told.push_back({r.error(), std::move(kept)});
  };
  refused(import_script_json("[1]", "S"), {"1"});
  refused(import_script_json(R"([{"params":{}}])", "S"), {"1"});
  refused(import_script_json(R"([{"command":"cell.set","params":1}])", "S"), {"1"});
  refused(import_script_json(std::string(70, '[') + std::string(70, ']'), "S"));
  {
    // The JSON reader's own detail, read in the language too.
    const core::Result<ImportedScript> r = import_script_json("[", "S");
    ASSERT_FALSE(r.ok());
    told.push_back({r.error(), {"1"}, {"EOF", "parsing", "line"}});
  }
  refused(import_script_json("[]", "(VBA)"));
  refused(import_script_json(R"({"format":"yxo-sheets-script"})", "S"));
  refused(import_script_json(R"({"format":"other","version":2,"name":"S","commands":[]})", "S"));
  refused(import_script_json(R"({"format":"yxo-sheets-script","version":9,"name":"S","commands":[]})", "S"));
  refused(import_script_json(R"({"format":"yxo-sheets-script","version":2,"name":3,"commands":[]})", "S"));
  refused(import_script_json(R"({"format":"yxo-sheets-script","version":2,"name":"S","commands":[],"description":1})",
                             "S"));
  refused(import_script_json(R"({"format":"yxo-sheets-script","version":2,"name":"S","commands":{}})", "S"));
  refused(import_script_json(R"({"format":"yxo-sheets-script","version":2,"name":"S","commands":[],"extra":1})", "S"));
  refused(import_script_json("7", "S"));
  refused(import_script_json(std::string(1100000, ' ') + "[]", "S"));
  JsonValue many = JsonValue::array();
  for (int i = 0; i < 10001; ++i) many.push_back(object_of(R"({"command":"cell.set"})"));
  told.push_back({validate_script_commands(many).value_or(""), {}});
  told.push_back({validate_script_metadata(std::string(600, 'd'), std::nullopt).value_or(""), {}});
  told.push_back({validate_script_metadata("", std::string("Ctrl+Alt+M")).value_or(""), {}});
  told.push_back({validate_script_metadata("", std::string("Ctrl+Shift+E")).value_or(""), {}});
  told.push_back({validate_repeat_limits(core::json::parse(R"([{"control":"repeat","count":0,"commands":[]}])").value())
                      .value_or(""),
                  {"1"}});
  told.push_back({validate_repeat_limits(core::json::parse(R"([{"control":"repeat","count":1000,"commands":[)"
                                                           R"({"command":"cell.set"},{"command":"cell.set"},)"
                                                           R"({"command":"cell.set"},{"command":"cell.set"},)"
                                                           R"({"command":"cell.set"},{"command":"cell.set"},)"
                                                           R"({"command":"cell.set"},{"command":"cell.set"},)"
                                                           R"({"command":"cell.set"},{"command":"cell.set"},)"
                                                           R"({"command":"cell.set"}]}])")
                                         .value())
                      .value_or(""),
                  {"1"}});
  const auto input_refused = [&](std::string_view inputs, std::string_view name, std::string_view type,
                                 std::string_view value) {
    const core::Result<std::string> r = validate_typed_inputs(inputs, name, type, value);
    ASSERT_FALSE(r.ok()) << name << " " << type << " " << value;
    told.push_back({r.error(), {}});
  };
  input_refused("{}", "rate", "number", "abc");
  input_refused("{}", "rate", "boolean", "maybe");
  {
    const core::Result<std::string> r = validate_typed_inputs("{}", "rate", "JSON", "[1,]");
    ASSERT_FALSE(r.ok());
    told.push_back({r.error(), {}, {"trailing", "comma", "line"}});
  }
  input_refused("{}", "rate", "JSON", std::string(70, '[') + std::string(70, ']'));
  input_refused("{}", "rate", "colour", "red");
  input_refused("{}", "1rate", "text", "x");
  input_refused("[]", "rate", "text", "x");
  input_refused("{\"big\":\"" + std::string(70000, 'x') + "\"}", "rate", "text", "x");
  std::string inputs = "{";
  for (int i = 0; i < 32; ++i) inputs += (i ? "," : "") + std::string("\"in") + std::to_string(i) + "\":1";
  input_refused(inputs + "}", "rate", "text", "x");
  {
    const core::Result<std::string> r =
        export_script_json("Big",
                           core::json::parse(R"([{"command":"cell.set","params":{"input":")" +
                                             std::string(1100000, 'x') + "\"}}]")
                               .value(),
                           "", std::nullopt);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("export"), std::string::npos) << r.error();
    told.push_back({r.error(), {}});
  }
  // The section's own sentences around what they carry.
  for (const Told& t : std::vector<Told>{
           {"Loaded JSON into the editor. Save script to store it; nothing was executed.", {}},
           {"Could not insert Stop: the script is full or its step list is invalid.", {}},
           {"Stop inserted. Save script to keep this draft.", {}},
           {"Failed: the workbook that owns this script editor is no longer active.", {}},
           {"Could not refresh the script list: the list is gone", {"the list is gone"}},
           {"Copied Budget as YXO script JSON.", {"Budget"}},
           {"Breakpoints were not sent: the draft's steps differ from the paused script \u201cBudget\u201d. Save it and "
            "start the debugger again.",
            {"Budget"}},
           {"Saved typed input `rate`.", {"`rate`"}},
           {"Failed: the step list changed", {"the step list changed"}},
           {"Failed: invalid parameters for `automate.runScript`: step 1 (cell.set) failed; no changes were applied: "
            "invalid parameters for `cell`: invalid cell reference `not a cell` for `cell`",
            {"automate.runScript", "cell.set", "`not a cell`"},
            {"invalid", "failed", "applied"}},
           {"Failed: invalid parameters for `automate.runScript`: step 2, repeat body command 1 (home.bold) failed; no "
            "changes were applied: unknown command `home.bolder`",
            {"automate.runScript", "home.bold", "`home.bolder`"},
            {"invalid", "failed", "applied", "unknown"}},
           {R"(Paused before breakpoint at step 3: {"pausedAt":3})", {"3", R"({"pausedAt":3})"}},
           {R"(Completed: {"ok":true,"ran":2})", {R"({"ok":true,"ran":2})"}},
           {"There is no Sub \u201cGo\u201d in the module shown to review.", {"Go"}},
           {"The procedure's source changed since it was reviewed. Nothing was run; review it and opt in again.", {}},
           {"Ran Module1.Go: 1 supported assignments. One Undo step is available.", {"Module1.Go", "1"}},
           {"Ran Module1.Go: 5 supported assignments. One Undo step is available.", {"Module1.Go", "5"}},
       })
    told.push_back(t);
  for (const Told& t : told) {
    ASSERT_FALSE(t.english.empty());
    for (i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = i18n::translate_message(language, t.english);
      const std::string_view code = i18n::code(language);
      EXPECT_TRUE(m.whole) << code << " lacks: " << t.english;
      EXPECT_NE(m.text, t.english) << code;
      for (const std::string& k : t.kept) {
        EXPECT_NE(m.text.find(k), std::string::npos) << code << " lost " << k << ": " << m.text;
      }
      for (const std::string& w : t.gone) {
        EXPECT_EQ(m.text.find(w), std::string::npos) << code << " keeps the English " << w << ": " << m.text;
      }
    }
  }
  // The runner's count takes the language's word form (the English keeps one).
  for (const auto& [language, count, words] : std::vector<std::tuple<i18n::Language, int, std::string>>{
           {i18n::Language::de, 1, "1 unterst\u00fctzte Zuweisung."},
           {i18n::Language::de, 4, "4 unterst\u00fctzte Zuweisungen."},
           {i18n::Language::ru, 1, "1 \u043f\u043e\u0434\u0434\u0435\u0440\u0436\u0438\u0432\u0430\u0435\u043c\u043e\u0435"},
           {i18n::Language::ru, 3, "3 \u043f\u043e\u0434\u0434\u0435\u0440\u0436\u0438\u0432\u0430\u0435\u043c\u044b\u0445 "
                                   "\u043f\u0440\u0438\u0441\u0432\u0430\u0438\u0432\u0430\u043d\u0438\u044f."},
           {i18n::Language::cs, 7, "7 podporovan\u00fdch p\u0159i\u0159azen\u00ed."}}) {
    const std::string english =
        "Ran Module1.Go: " + std::to_string(count) + " supported assignments. One Undo step is available.";
    const std::string shown = i18n::translate_message(language, english).text;
    EXPECT_NE(shown.find(words), std::string::npos) << i18n::code(language) << ": " << shown;
  }
  // The default name a draft shows while none was typed.
  for (i18n::Language language : test::languages_with_tables()) {
    i18n::set_frame_language(language);
    EXPECT_NE(default_script_name(), kDefaultScriptName) << i18n::code(language);
    EXPECT_FALSE(default_script_name().empty());
  }
  i18n::set_frame_language(i18n::Language::en);
  EXPECT_EQ(default_script_name(), kDefaultScriptName);
}

namespace src = test::source;

// The sentences the script runner's refusals and the parameter readers'
// errors are made of, read from their sources: the literal arguments of
// each refuse(...) and read_flag(...) of the runner, of each
// CommandError::invalid_params(...) and CommandError::failed(...) of the
// readers, and the words of the runner's step locations. A command's or a
// parameter's name given beside the message ("cell", "sheet") is no
// sentence.
std::vector<src::Sentence> runner_and_reader_refusals() {
  std::vector<src::Sentence> out;
  for (const src::SourceFile& f : src::source_files({"src/engine/scripts/internal", "src/engine/internal"})) {
    if (!f.name.ends_with("script_runner.cpp") && !f.name.ends_with("args.cpp")) continue;
    const std::vector<src::Token>& t = f.tokens;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
      if (t[i].kind != src::Token::word || !src::is_mark(t[i + 1], "(")) continue;
      const std::string& w = t[i].value;
      const bool maker = w == "refuse" || w == "read_flag" ||
                         ((w == "invalid_params" || w == "failed") && i > 0 && src::is_mark(t[i - 1], "::"));
      // The step locations: "step 3, repeat body command 2 (home.bold)".
      const bool location = w == "location_of";
      if (!maker && !location) continue;
      const std::size_t close = src::expression_end(t, i + 2);
      const bool definition = close + 1 < t.size() && src::is_mark(t[close + 1], "{");
      if (definition != location) continue;
      const std::size_t to = location ? src::expression_end(t, close + 2) : close;
      src::read_sentences(t, location ? close + 2 : i + 2, to, {}, f.name + " near \"" + w + "\"", out);
    }
  }
  std::erase_if(out, [](const src::Sentence& s) {
    std::string all;
    for (const std::string& p : s.pieces) all += p;
    return all.find(' ') == std::string::npos;
  });
  return out;
}

// A template's fixed words around its placeholders, in order; none when it
// has no placeholder or leaves one open.
std::optional<std::vector<std::string>> fixed_words(std::string_view text) {
  std::vector<std::string> literals;
  std::size_t at = 0;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', at)) {
    literals.emplace_back(text.substr(at, open - at));
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) return std::nullopt;
    at = close + 1;
  }
  if (literals.empty()) return std::nullopt;
  literals.emplace_back(text.substr(at));
  return literals;
}

// Whether a refusal begins with a template's first fixed words, ends with
// its last and holds the others between them in order.
bool reads_with(const std::vector<std::string>& literals, std::string_view refusal) {
  return refusal.starts_with(literals.front()) && refusal.ends_with(literals.back()) &&
         refusal.size() > literals.front().size() + literals.back().size() && src::holds_in_order(refusal, literals);
}

// Whether a template's text ("`{name}` must be true or false") reads a
// whole literal refusal ("`debug` must be true or false"): its fixed words
// begin and end the refusal, in order.
bool template_reads(std::string_view text, std::string_view refusal) {
  const std::optional<std::vector<std::string>> literals = fixed_words(text);
  // A template that begins or ends with a placeholder would read any text.
  if (!literals || literals->front().empty() || literals->back().empty()) return false;
  return reads_with(*literals, refusal);
}

// Every refusal the script runner can give, and every error of the
// parameter readers, is held by a catalogue text (the names, numbers and
// the lower layer's error in its placeholders), and a step's refusal reads
// whole in every language, with nothing of the English left but the names
// it carries.
TEST(MacrosSentences, EveryRefusalOfTheScriptRunnerAndTheParameterReadersIsInEveryTable) {
  const std::vector<src::Sentence> sentences = runner_and_reader_refusals();
  // Some forty places make one; a sweep that found few would have stopped reading them.
  EXPECT_GE(sentences.size(), 45u);
  std::set<std::string> read_words;
  for (const src::Sentence& s : sentences) {
    std::string_view found;
    for (std::string_view key : i18n::detail::common_keys()) {
      if (!key.starts_with(i18n::kDetailContext)) continue;
      const std::string_view text = key.substr(i18n::kDetailContext.size());
      if (src::holds_in_order(text, s.pieces) || (s.pieces.size() == 1 && template_reads(text, s.pieces.front()))) {
        found = key;
        break;
      }
    }
    std::string shown;
    for (const std::string& p : s.pieces) shown += "[" + p + "]";
    EXPECT_FALSE(found.empty()) << s.where << ": no catalogue text holds the refusal " << shown;
    // A whole literal refusal reads in every language as the window shows it.
    if (found.empty() || s.pieces.size() != 1) continue;
    const std::string_view text = found.substr(i18n::kDetailContext.size());
    if (text == s.pieces.front() || template_reads(text, s.pieces.front())) read_words.insert(s.pieces.front());
  }
  EXPECT_GE(read_words.size(), 30u);
  const std::string head = "Failed: invalid parameters for `automate.runScript`: ";
  struct Told {
    std::string english;
    std::vector<std::string> kept;
    std::vector<std::string> gone;
  };
  std::vector<Told> told;
  for (const std::string& words : read_words) told.push_back({head + words, {}, {words}});
  // A step's place in the script before each way its run can refuse it.
  const std::vector<std::pair<std::string, std::string>> places = {
      {"step 4 (cell.set)", " completed steps"},
      {"step 4, repeat body command 2 (cell.set)", " completed commands"},
      {"step 4, If then command 2 (cell.set)", " completed commands"},
      {"step 4, If else command 2 (cell.set)", " completed commands"}};
  const std::string error = "invalid parameters for `cell.set`: missing `cell`";
  for (const auto& [place, counted] : places) {
    const std::vector<std::string> gone = {"step ", "repeat", "then", "else", "failed", "applied", "missing", "earlier"};
    told.push_back({head + place + " failed; no changes were applied: " + error, {"cell.set", "4", "`cell`"}, gone});
    told.push_back({head + place + " failed after 3" + counted + "; earlier changes remain because atomic:false: " + error,
                    {"cell.set", "4", "3", "atomic", "`cell`"}, gone});
    told.push_back({head + place + ": tried to open an external link; the request was cancelled", {"cell.set", "4"},
                    {"step ", "external", "cancelled"}});
  }
  told.push_back({head + "invalid parameters for `insert.shape`: missing `height`; no steps were run", {"`height`"},
                  {"missing", "steps"}});
  told.push_back({head + "`trusted` must be true or false", {"`trusted`"}, {"must"}});
  told.push_back({"Failed: invalid parameters for `sheet`: no sheet named `Plan 2`", {"`Plan 2`"}, {"named"}});
  told.push_back({"Failed: invalid parameters for `range`: not a range: `A1:`", {"`A1:`"}, {"range:"}});
  told.push_back({"Failed: invalid parameters for `cell`: `Plan!A1` for `cell` names a sheet other than the one this "
                  "command works on",
                  {"`Plan!A1`", "`cell`"},
                  {"names", "other"}});
  {
    // The JSON reader's detail about a control character inside a string.
    const core::Result<ImportedScript> r = import_script_json("[\"a\x01\"]", "S");
    ASSERT_FALSE(r.ok());
    ASSERT_NE(r.error().find("control character"), std::string::npos) << r.error();
    told.push_back({r.error(), {"\\u0000-\\u001F"}, {"found", "parsing"}});
  }
  for (const Told& t : told) {
    for (i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = i18n::translate_message(language, t.english);
      const std::string_view code = i18n::code(language);
      EXPECT_TRUE(m.whole) << code << " lacks: " << t.english;
      for (const std::string& k : t.kept) {
        EXPECT_NE(m.text.find(k), std::string::npos) << code << " lost " << k << ": " << m.text;
      }
      for (const std::string& w : t.gone) {
        EXPECT_EQ(m.text.find(w), std::string::npos) << code << " keeps the English " << w << ": " << m.text;
      }
    }
  }
}

// The command registry's refusals of a command's parameters, read from its
// source (each CommandError::invalid_params(...) and the message an unknown
// parameter is told in), and every handler's own "missing `...`" refusal.
std::vector<src::Sentence> registry_and_missing_refusals() {
  std::vector<src::Sentence> out;
  for (const src::SourceFile& f : src::source_files({"src/engine"})) {
    const std::vector<src::Token>& t = f.tokens;
    if (f.name.ends_with("engine/registry.cpp")) {
      for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i].kind != src::Token::word) continue;
        const bool maker = t[i].value == "invalid_params" && i > 0 && src::is_mark(t[i - 1], "::") &&
                           src::is_mark(t[i + 1], "(");
        const bool told = t[i].value == "message" && src::is_mark(t[i + 1], "=") && i > 0 &&
                          t[i - 1].kind == src::Token::word;
        if (!maker && !told) continue;
        src::read_sentences(t, i + 2, src::expression_end(t, i + 2), {}, f.name + " near \"" + t[i].value + "\"", out);
      }
    }
    for (const src::Token& token : t) {
      if (token.kind == src::Token::text && token.value.starts_with("missing `") && token.value.size() > 10)
        out.push_back({f.name, {token.value}});
    }
  }
  std::erase_if(out, [](const src::Sentence& s) {
    std::string all;
    for (const std::string& p : s.pieces) all += p;
    return all.find(' ') == std::string::npos;
  });
  return out;
}

// Every refusal the registry gives a command's parameters, and every
// "missing" refusal of a handler, is held by a catalogue text, and reads
// whole in every language inside the dialog's sentence with the names it
// carries kept and none of its English words left.
TEST(MacrosSentences, EveryRefusalOfTheRegistryAndEveryMissingParameterIsInEveryTable) {
  const std::vector<src::Sentence> sentences = registry_and_missing_refusals();
  // Some sixty handlers refuse a missing member; a sweep that found few would have stopped reading them.
  EXPECT_GE(sentences.size(), 60u);
  bool unknown_read = false, object_read = false;
  std::set<std::string> literal;
  for (const src::Sentence& s : sentences) {
    bool found = false, whole = false;
    for (std::string_view key : i18n::detail::common_keys()) {
      if (!key.starts_with(i18n::kDetailContext)) continue;
      const std::string_view text = key.substr(i18n::kDetailContext.size());
      whole = s.pieces.size() == 1 && (text == s.pieces.front() || template_reads(text, s.pieces.front()));
      if (whole || src::holds_in_order(text, s.pieces)) {
        found = true;
        break;
      }
    }
    std::string shown;
    for (const std::string& p : s.pieces) shown += "[" + p + "]";
    EXPECT_TRUE(found) << s.where << ": no catalogue text holds the refusal " << shown;
    unknown_read = unknown_read || shown.find("unknown parameter") != std::string::npos;
    object_read = object_read || shown.find("JSON object") != std::string::npos;
    // A whole literal refusal reads in every language as the window shows it.
    if (whole) literal.insert(s.pieces.front());
  }
  EXPECT_TRUE(unknown_read);
  EXPECT_TRUE(object_read);
  const std::string head = "Failed: invalid parameters for `data.sort`: ";
  struct Told {
    std::string english;
    std::vector<std::string> kept;
    std::vector<std::string> gone;
  };
  std::vector<Told> told;
  for (const std::string& words : literal) {
    // The names between backticks stay; the words around them go.
    std::vector<std::string> kept;
    for (std::size_t open = words.find('`'); open != std::string::npos;) {
      const std::size_t close = words.find('`', open + 1);
      if (close == std::string::npos) break;
      kept.push_back(words.substr(open, close - open + 1));
      open = words.find('`', close + 1);
    }
    // So do the English words outside them, but for a list of choices in
    // brackets ("(rows|columns)", "(answer, limits)"), which are values.
    std::vector<std::string> gone;
    std::string word;
    bool in_name = false, in_choices = false;
    for (std::size_t i = 0; i <= words.size(); ++i) {
      const char c = i < words.size() ? words[i] : ' ';
      if (c == '`') in_name = !in_name;
      if (c == '(') {
        const std::string_view inside = std::string_view(words).substr(i, words.find(')', i) - i);
        in_choices = inside.find('|') != std::string_view::npos || inside.find(',') != std::string_view::npos;
      }
      if (c == ')') in_choices = false;
      if (std::isalpha(static_cast<unsigned char>(c)) && !in_name && !in_choices) {
        word += c;
        continue;
      }
      // A name in capitals ("JSON") is kept as well.
      const bool capitals = word.size() > 1 && std::isupper(static_cast<unsigned char>(word[1]));
      if (word.size() >= 4 && !capitals && words.find("`" + word + "`") == std::string::npos) gone.push_back(word);
      word.clear();
    }
    EXPECT_FALSE(gone.empty()) << words;
    told.push_back({head + words, kept, gone});
  }
  told.push_back({head + "unknown parameter `colour`; `data.sort` takes range, keys, header",
                  {"`colour`", "`data.sort`", "range, keys, header"},
                  {"unknown", "takes"}});
  told.push_back({head + "unknown parameter `colour`; `view.freeze` takes no parameters",
                  {"`colour`", "`view.freeze`"},
                  {"unknown", "takes", "no parameters"}});
  told.push_back({head + "the parameters must be a JSON object of named members", {"JSON"}, {"must", "named"}});
  for (const Told& t : told) {
    for (i18n::Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = i18n::translate_message(language, t.english);
      const std::string_view code = i18n::code(language);
      EXPECT_TRUE(m.whole) << code << " lacks: " << t.english;
      for (const std::string& k : t.kept) {
        EXPECT_NE(m.text.find(k), std::string::npos) << code << " lost " << k << ": " << m.text;
      }
      for (const std::string& w : t.gone) {
        // A whole word: "model" is no English left in "modelo".
        const auto letter = [&](std::size_t at) {
          return at < m.text.size() && std::isalpha(static_cast<unsigned char>(m.text[at]));
        };
        for (std::size_t at = m.text.find(w); at != std::string::npos; at = m.text.find(w, at + 1)) {
          EXPECT_TRUE((at > 0 && letter(at - 1)) || letter(at + w.size()))
              << code << " keeps the English " << w << ": " << m.text;
        }
      }
    }
  }
}


// The body of a function a source file defines: the tokens between its
// braces, or none when the file has no such definition.
std::pair<std::size_t, std::size_t> body_of(const std::vector<src::Token>& t, std::string_view function) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].kind != src::Token::word || t[i].value != function || !src::is_mark(t[i + 1], "(")) continue;
    std::size_t open = src::expression_end(t, i + 2) + 1;
    if (open < t.size() && t[open].kind == src::Token::word && t[open].value == "const") ++open;
    if (open >= t.size() || !src::is_mark(t[open], "{")) continue;
    int depth = 0;
    for (std::size_t j = open; j < t.size(); ++j) {
      if (src::is_mark(t[j], "{")) ++depth;
      if (src::is_mark(t[j], "}") && --depth == 0) return {open + 1, j};
    }
  }
  return {0, 0};
}

// What each `return` of a function gives, as its literal pieces, and
// whether the returned expression also calls `called`.
struct Returned {
  std::vector<std::string> pieces;
  bool calls = false;
};

std::vector<Returned> returns_of(const src::SourceFile& f, std::string_view function, std::string_view called = {}) {
  std::vector<Returned> out;
  const auto [from, to] = body_of(f.tokens, function);
  for (std::size_t i = from; i < to; ++i) {
    if (f.tokens[i].kind != src::Token::word || f.tokens[i].value != "return") continue;
    const std::size_t end = src::expression_end(f.tokens, i + 1);
    std::vector<src::Sentence> read;
    src::read_sentences(f.tokens, i + 1, end, {}, f.name, read);
    Returned r;
    for (const src::Sentence& s : read) r.pieces.insert(r.pieces.end(), s.pieces.begin(), s.pieces.end());
    for (std::size_t j = i + 1; j < end && !called.empty(); ++j) {
      r.calls = r.calls || (f.tokens[j].kind == src::Token::word && f.tokens[j].value == called);
    }
    out.push_back(std::move(r));
  }
  return out;
}

const src::SourceFile* source_named(const std::vector<src::SourceFile>& files, std::string_view ending) {
  for (const src::SourceFile& f : files) {
    if (f.name.ends_with(ending)) return &f;
  }
  return nullptr;
}

// The pieces with the values put after them, one after another.
std::string filled(const std::vector<std::string>& pieces, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) out += pieces[i] + (i < values.size() ? values[i] : "");
  return out;
}

// A refusal as the engine words it, with the names and values in it that
// every language keeps.
struct Refusal {
  std::string english;
  std::vector<std::string> kept;
};

// The refusals the typed parameters' value check, the check of the paths a
// command is given and the session's command list give, put together as
// their sources put them: "`x` must be " before each type's expectation,
// each number's bounds after the number types' own, a choice's list after
// "one of"; a path's name before each fault a path can have; a command's
// name inside the list's refusal.
std::vector<Refusal> value_path_and_policy_refusals() {
  const std::vector<src::SourceFile> files = src::source_files({"src/engine", "src/platform"});
  std::vector<Refusal> out;
  const src::SourceFile* specs = source_named(files, "engine/param_spec.cpp");
  const src::SourceFile* platform_files = source_named(files, "platform/files.cpp");
  const src::SourceFile* automation = source_named(files, "engine/automation.cpp");
  if (specs == nullptr || platform_files == nullptr || automation == nullptr) {
    ADD_FAILURE() << "the sources of the checks were not found";
    return out;
  }
  const std::string name = "`level`";
  const std::vector<Returned> joint = returns_of(*specs, "check_param_value");
  const std::vector<Returned> bounds = returns_of(*specs, "bounds_text");
  // Distinct numbers, so that each is seen to keep its place.
  const std::vector<std::string> numbers = {"3", "9.5"};
  const std::string choices = "right, down, entireRow";
  for (const Returned& j : joint) {
    if (j.pieces.size() != 1) continue;
    for (const Returned& e : returns_of(*specs, "expectation", "bounds_text")) {
      if (e.pieces.size() != 1) continue;
      const std::string head = name + j.pieces.front() + e.pieces.front();
      if (!e.calls) {
        // "one of " is followed by the choices.
        const bool listed = head.ends_with(" of ");
        out.push_back({listed ? head + choices : head, listed ? std::vector<std::string>{name, choices} : std::vector<std::string>{name}});
        continue;
      }
      for (const Returned& b : bounds) {
        // A bound's words each come before a number; no bound is no words.
        const bool none = b.pieces.size() == 1 && b.pieces.front().empty();
        const std::size_t count = none ? 0 : std::min(b.pieces.size(), numbers.size());
        std::vector<std::string> kept = {name};
        kept.insert(kept.end(), numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(count));
        out.push_back({head + filled(b.pieces, std::vector<std::string>(kept.begin() + 1, kept.end())), kept});
      }
    }
  }
  for (const Returned& choice : returns_of(*specs, "choice_error")) {
    if (choice.pieces.size() == 1) out.push_back({name + choice.pieces.front() + choices, {name, choices}});
  }
  for (const Returned& path : returns_of(*specs, "check_param_paths")) {
    if (path.pieces.size() != 1) continue;
    for (const Returned& fault : returns_of(*platform_files, "path_fault")) {
      if (fault.pieces.size() == 1) out.push_back({"`items[0].path`" + path.pieces.front() + fault.pieces.front(), {"`items[0].path`"}});
    }
  }
  for (const Returned& refusal : returns_of(*automation, "check_command")) {
    if (refusal.pieces.size() == 2) out.push_back({filled(refusal.pieces, {"cell.set"}), {"`cell.set`"}});
  }
  return out;
}

// The English words of a refusal that no language may keep: those of four
// letters or more outside its names in backticks, its examples in quotes,
// an option ("--allow-commands"), a name in capitals ("NUL") and the JSON
// words true, false and null, and but for the values it carries.
std::vector<std::string> english_words(std::string_view refusal, const std::vector<std::string>& kept) {
  std::string rest(refusal);
  for (const std::string& k : kept) {
    for (std::size_t at = rest.find(k); at != std::string::npos; at = rest.find(k, at)) rest.replace(at, k.size(), " ");
  }
  std::vector<std::string> out;
  std::string word;
  bool in_name = false, in_quotes = false, in_option = false;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    const char c = i < rest.size() ? rest[i] : ' ';
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    const bool capitals = word.size() > 1 && std::isupper(static_cast<unsigned char>(word[1]));
    // The JSON values a parameter takes are written as JSON writes them.
    const bool json = word == "true" || word == "false" || word == "null";
    if (word.size() >= 4 && !capitals && !json && !in_name && !in_quotes && !in_option) out.push_back(word);
    word.clear();
    if (c == '`') in_name = !in_name;
    if (c == '"') in_quotes = !in_quotes;
    if (c == '-' && i + 1 < rest.size() && rest[i + 1] == '-') in_option = true;
    if (c == ' ') in_option = false;
  }
  return out;
}

// Whether a template's text reads a refusal that may end with one of its
// values ("`{name}` must be one of {choices}"): its first fixed words begin
// the refusal, the others follow in order, and its last end it.
bool template_covers(std::string_view text, std::string_view refusal) {
  const std::optional<std::vector<std::string>> literals = fixed_words(text);
  if (!literals || literals->front().empty()) return false;
  return reads_with(*literals, refusal);
}

// Words a language writes as English does, which its sentence may hold.
bool shared_word(i18n::Language language, std::string_view word) {
  return language == i18n::Language::fr && word == "session";
}

// Every refusal of the typed parameters' value check, of the path check and
// of the session's command list is held by a catalogue text, and reads whole
// in every language inside the dialog's sentence, its names, numbers,
// choices and examples kept as the engine wrote them and none of its English
// words left.
TEST(MacrosSentences, EveryValuePathAndCommandListRefusalIsInEveryTable) {
  const std::vector<Refusal> refusals = value_path_and_policy_refusals();
  // Twelve types, three ways of bounding two of them, a path's fault and the command list.
  EXPECT_GE(refusals.size(), 19u);
  // The engine's own refusals of a bound, a choice and a decimal bound,
  // which the sweep reads the same way.
  std::vector<Refusal> checked = refusals;
  Harness h;
  const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> given = {
      {"data.showLevels", R"({"cols":9})", {"`cols`", "1", "8"}},
      {"home.insertCells", R"({"shift":"sideways"})", {"`shift`", "right, down, row, column, entireRow, entireColumn"}},
      {"draw.penUpdate", R"({"id":1,"width":0})", {"`width`", "0.5", "40"}}};
  for (const auto& [id, params, kept] : given) {
    core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
    ASSERT_FALSE(r.ok()) << id;
    const std::string head = "invalid parameters for `" + id + "`: ";
    ASSERT_TRUE(r.error().starts_with(head)) << r.error();
    checked.push_back({r.error().substr(head.size()), kept});
  }
  for (const Refusal& r : checked) {
    bool held = false;
    for (std::string_view key : i18n::detail::common_keys()) {
      if (key.starts_with(i18n::kDetailContext) && template_covers(key.substr(i18n::kDetailContext.size()), r.english)) {
        held = true;
        break;
      }
    }
    EXPECT_TRUE(held) << "no catalogue text holds the refusal " << r.english;
    // The examples in quotes ("B2") are references to type, kept as written.
    std::vector<std::string> kept = r.kept;
    for (std::size_t open = r.english.find('"'); open != std::string::npos;) {
      const std::size_t close = r.english.find('"', open + 1);
      if (close == std::string::npos) break;
      kept.push_back(r.english.substr(open, close - open + 1));
      open = r.english.find('"', close + 1);
    }
    const std::vector<std::string> words = english_words(r.english, kept);
    EXPECT_FALSE(words.empty()) << r.english;
    // As a command run alone is refused, as a script's step is, and as the
    // runner refuses a script before it runs.
    const std::string command = "invalid parameters for `data.showLevels`: ";
    const std::string script = "Failed: invalid parameters for `automate.runScript`: ";
    const std::vector<std::string> shown_as = {
        "Failed: " + command + r.english,
        script + "step 2 (data.showLevels) failed; no changes were applied: " + command + r.english,
        script + r.english + "; no steps were run"};
    for (const std::string& shown : shown_as) {
      for (i18n::Language language : test::languages_with_tables()) {
        const i18n::TranslatedMessage m = i18n::translate_message(language, shown);
        const std::string_view code = i18n::code(language);
        EXPECT_TRUE(m.whole) << code << " lacks: " << shown;
        for (const std::string& k : kept) {
          EXPECT_NE(m.text.find(k), std::string::npos) << code << " lost " << k << ": " << m.text;
        }
        const auto letter = [&](std::size_t at) {
          return at < m.text.size() && std::isalpha(static_cast<unsigned char>(m.text[at]));
        };
        for (const std::string& w : words) {
          if (shared_word(language, w)) continue;
          for (std::size_t at = m.text.find(w); at != std::string::npos; at = m.text.find(w, at + 1)) {
            EXPECT_TRUE((at > 0 && letter(at - 1)) || letter(at + w.size()))
                << code << " keeps the English " << w << ": " << m.text;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tabloom::gui::script_editor
