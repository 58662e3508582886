// The Macros dialog of the real program under Xvfb, pressed through its
// buttons as a person would (ui.button.rect, then a click): the recorder
// saving a typed value, a format and a fill that run again on a fresh sheet,
// the debugger pausing at a breakpoint, stepping and stopping after the
// draft is renamed, a dry run's impact list, and the limited VBA runner.
// Screenshots go to macros-gallery/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../package/vba/vba_test_support.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue macros_call(mcp::ControlClient& client, std::string_view method, const JsonValue& params) {
  core::Result<JsonValue> r = client.call(method, params);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

JsonValue macros_json(std::string_view text) { return core::json::parse(text).value(); }

double macros_number(const JsonValue& values, std::string_view key) {
  const JsonValue* v = values.is_object() ? values.find(key) : nullptr;
  return v != nullptr && v->is_number() ? v->as_number().as_f64() : -1;
}

bool macros_flag(const JsonValue& values, std::string_view key) {
  const JsonValue* v = values.is_object() ? values.find(key) : nullptr;
  return v != nullptr && v->is_bool() && v->as_bool();
}


// Each call is answered by a frame of its own, and a frame takes one batch
// of injected input: eight calls see a click's four batches through.
void macros_settle(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client);
  for (int i = 0; i < 8; ++i) (void)client.call("ui.inspect", JsonValue::object());
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

JsonValue macros_body_scroll(mcp::ControlClient& client) {
  const JsonValue report = macros_call(client, "ui.inspect", JsonValue::object());
  const JsonValue* d = report.find("dialog");
  const JsonValue* scroll = d != nullptr && d->is_object() ? d->find("bodyScroll") : nullptr;
  return scroll != nullptr ? *scroll : JsonValue();
}

// Whether the dialog's body is scrolled to its end.
bool macros_body_at_end(mcp::ControlClient& client) {
  const JsonValue scroll = macros_body_scroll(client);
  return scroll.is_object() && macros_number(scroll, "y") >= macros_number(scroll, "max");
}

// A turn of the wheel down over the dialog's body.
JsonValue macros_body_wheel(mcp::ControlClient& client) {
  JsonValue wheel = macros_json(R"({"x":720,"y":450,"dy":-3})");
  const JsonValue body = macros_body_scroll(client);
  const JsonValue* scroll = body.is_object() ? &body : nullptr;
  const JsonValue* area = scroll != nullptr ? scroll->find("rect") : nullptr;
  if (area != nullptr && area->is_array() && area->items().size() == 4) {
    const auto at = [&](std::size_t i) { return area->items()[i].as_number().as_f64(); };
    // Near its top, where no list of its own takes the wheel.
    wheel.set("x", (at(0) + at(2)) / 2);
    wheel.set("y", at(1) + 12);
  }
  return wheel;
}

// Scrolls the dialog's body to its end, where the status line is drawn.
void macros_scroll_to_end(mcp::ControlClient& client) {
  for (int turn = 0; turn < 40 && !macros_body_at_end(client); ++turn) {
    JsonValue wheel = macros_body_wheel(client);
    wheel.set("dy", -40);
    (void)client.call("ui.wheel", wheel);
    macros_settle(client);
  }
}

// Scrolls the dialog until the `nth` control drawn with this caption shows,
// and gives where it lies once the window has settled.
core::Result<JsonValue> macros_scroll_to(mcp::ControlClient& client, std::string_view caption, std::size_t nth = 0) {
  macros_settle(client);
  JsonValue p = JsonValue::object();
  p.set("caption", caption);
  p.set("nth", static_cast<std::uint64_t>(nth));
  core::Result<JsonValue> rect = client.call("ui.button.rect", p);
  // Below what the dialog shows: its body is scrolled down with the wheel
  // (a turn moves it a few points) until it shows or the body's end does.
  for (int turn = 0; turn < 96 && !rect.ok() && !macros_body_at_end(client); ++turn) {
    (void)client.call("ui.wheel", macros_body_wheel(client));
    macros_settle(client);
    rect = client.call("ui.button.rect", p);
  }
  if (!rect.ok()) return rect;
  // Where it lies once the window has settled: the same place twice running.
  for (int turn = 0; turn < 8; ++turn) {
    macros_settle(client);
    core::Result<JsonValue> again = client.call("ui.button.rect", p);
    if (!again.ok()) return again;
    const bool same = again.value() == rect.value();
    rect = std::move(again);
    if (same) break;
  }
  return rect;
}

// Presses the `nth` control of the dialog drawn with this caption.
bool macros_press(mcp::ControlClient& client, std::string_view caption, std::size_t nth = 0) {
  core::Result<JsonValue> rect = macros_scroll_to(client, caption, nth);
  EXPECT_TRUE(rect.ok()) << caption << ": " << (rect.ok() ? "" : rect.error());
  if (!rect.ok()) return false;
  auto num = [&](const char* k) { return macros_number(rect.value(), k); };
  // Press and release in frames of their own, as the toolkit reads the button's state.
  JsonValue click = JsonValue::object();
  click.set("x", num("x") + num("width") / 2);
  click.set("y", num("y") + num("height") / 2);
  click.set("toX", num("x") + num("width") / 2);
  click.set("toY", num("y") + num("height") / 2);
  click.set("steps", 1);
  (void)macros_call(client, "ui.drag", click);
  macros_settle(client);
  return true;
}

JsonValue macros_values(mcp::ControlClient& client) {
  const JsonValue report = macros_call(client, "ui.inspect", JsonValue::object());
  const JsonValue* d = report.find("dialog");
  const JsonValue* v = d != nullptr && d->is_object() ? d->find("values") : nullptr;
  return v != nullptr ? *v : JsonValue();
}

std::string macros_text(const JsonValue& values, std::string_view key) {
  const JsonValue* v = values.is_object() ? values.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

JsonValue macros_run(mcp::ControlClient& client, std::string_view command, std::string_view params) {
  JsonValue p = JsonValue::object();
  p.set("command", command);
  p.set("params", macros_json(params));
  return macros_call(client, "engine.execute", p);
}

JsonValue macros_cell(mcp::ControlClient& client, std::string_view cell, std::string_view sheet = {}) {
  JsonValue p = JsonValue::object();
  p.set("cell", cell);
  if (!sheet.empty()) p.set("sheet", sheet);
  JsonValue q = JsonValue::object();
  q.set("command", "cell.get");
  q.set("params", std::move(p));
  return macros_call(client, "engine.execute", q);
}

void macros_set(mcp::ControlClient& client, std::string_view field, JsonValue value) {
  JsonValue p = JsonValue::object();
  p.set("field", field);
  p.set("value", std::move(value));
  (void)macros_call(client, "ui.dialog.set", p);
}

void macros_open(mcp::ControlClient& client) {
  (void)macros_call(client, "ui.dialog", macros_json(R"({"name":"macros"})"));
  macros_settle(client);
}

std::filesystem::path macros_gallery() {
  const std::filesystem::path g = std::filesystem::path(YXO_BINARY_DIR) / "macros-gallery";
  std::filesystem::create_directories(g);
  return g;
}

void macros_shot(mcp::ControlClient& client, const std::string& name) {
  macros_settle(client);
  const JsonValue s = macros_call(client, "ui.screenshot", JsonValue::object());
  const JsonValue* b64 = s.find("base64");
  ASSERT_NE(b64, nullptr);
  std::optional<std::string> png = io::decode_base64(b64->as_string());
  ASSERT_TRUE(png);
  std::ofstream(macros_gallery() / name, std::ios::binary) << *png;
}

// The texts the last frames drew, as one string per text.
std::vector<std::string> macros_drawn(mcp::ControlClient& client) {
  (void)macros_call(client, "ui.drawnTexts", macros_json(R"({"record":true})"));
  macros_settle(client);
  const JsonValue r = macros_call(client, "ui.drawnTexts", JsonValue::object());
  std::vector<std::string> out;
  const JsonValue* texts = r.find("texts");
  if (texts != nullptr && texts->is_array()) {
    for (const JsonValue& t : texts->items()) out.push_back(macros_text(t, "text"));
  }
  return out;
}

bool macros_has(const std::vector<std::string>& drawn, std::string_view text) {
  return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
}

// Recording under a stored script's name asks before it replaces it: Cancel
// records nothing and keeps the script, Replace records and, at the stop,
// saves over it without asking again.
TEST(ProgramMacros, RecordingOverAStoredScriptAsksFirst) {
  test::ScratchDir dir("macros-record-over");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)macros_run(client, "automate.newScript",
                   R"({"name":"Tidy","commands":[{"command":"cell.set","params":{"cell":"A1","input":"kept"}}]})");
  const auto stored_commands = [&] {
    const JsonValue script = macros_run(client, "automate.getScript", R"({"name":"Tidy"})");
    const JsonValue* commands = script.find("commands");
    return commands != nullptr ? core::json::to_string(*commands) : std::string();
  };
  const std::string before = stored_commands();
  ASSERT_NE(before.find("kept"), std::string::npos) << before;
  macros_open(client);
  macros_set(client, "scriptName", "Tidy");
  macros_settle(client);
  ASSERT_TRUE(macros_press(client, "Start recording"));
  EXPECT_EQ(macros_text(macros_values(client), "scriptConfirmRecordOver"), "Tidy");
  EXPECT_TRUE(macros_has(macros_drawn(client), "\u201CTidy\u201D already exists. Do you want to replace it?"));
  macros_shot(client, "macros-record-over.png");
  ASSERT_TRUE(macros_press(client, "Cancel"));
  const JsonValue kept = macros_values(client);
  ASSERT_TRUE(kept.is_object()) << "Cancel closed the dialog";
  EXPECT_EQ(macros_text(kept, "scriptConfirmRecordOver"), "");
  EXPECT_TRUE(macros_has(macros_drawn(client), "Start recording")) << "Cancel started a recording";
  // Replace: the recording runs, and its stop saves over the script.
  ASSERT_TRUE(macros_press(client, "Start recording"));
  ASSERT_TRUE(macros_press(client, "Replace"));
  const std::vector<std::string> recording = macros_drawn(client);
  EXPECT_TRUE(macros_has(recording, "Stop and save recording"));
  EXPECT_TRUE(macros_has(recording, "Recording \u201CTidy\u201D.")) << macros_text(macros_values(client), "scriptStatus");
  (void)macros_call(client, "ui.dialog.cancel", JsonValue::object());
  (void)macros_call(client, "ui.cell.click", macros_json(R"({"cell":"B2"})"));
  (void)macros_call(client, "ui.text", macros_json(R"({"text":"new"})"));
  (void)macros_call(client, "ui.key", macros_json(R"({"key":"Enter"})"));
  macros_settle(client);
  EXPECT_EQ(stored_commands(), before) << "the script changed before the recording stopped";
  macros_open(client);
  ASSERT_TRUE(macros_press(client, "Stop and save recording"));
  EXPECT_EQ(macros_text(macros_values(client), "scriptConfirmRecordOver"), "") << "the stop asked again";
  const std::string after = stored_commands();
  EXPECT_EQ(after.find("kept"), std::string::npos) << after;
  EXPECT_NE(after.find("\"new\""), std::string::npos) << after;
  // The status line says what was saved, in words.
  const JsonValue script = macros_run(client, "automate.getScript", R"({"name":"Tidy"})");
  const std::size_t steps = script.find("commands")->items().size();
  const std::string said = "Saved the recording as \u201CTidy\u201D: " + std::to_string(steps) +
                           (steps == 1 ? " step." : " steps.");
  EXPECT_TRUE(macros_has(macros_drawn(client), said)) << said << " / " << macros_text(macros_values(client), "scriptStatus");
  macros_shot(client, "macros-recording-saved.png");
}

TEST(ProgramMacros, TheRecorderSavesAScriptThatRunsOnAFreshSheet) {
  test::ScratchDir dir("macros-record");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  macros_open(client);
  macros_set(client, "scriptName", "Recorded");
  ASSERT_TRUE(macros_press(client, "Start recording"));
  (void)macros_call(client, "ui.dialog.cancel", JsonValue::object());
  // A value typed at the window, then a format and a fill from the menus
  // (the grid's Ctrl letters wait for the ribbon), each seen through
  // before the next.
  for (const auto& [method, params] : std::vector<std::pair<std::string, std::string>>{
           {"ui.cell.click", R"({"cell":"A1"})"},
           {"ui.text", R"({"text":"42"})"},
           {"ui.key", R"({"key":"Enter"})"},
           {"selection.set", R"({"range":"A1"})"},
           {"ui.menu.invoke", R"({"command":"home.bold"})"},
           {"selection.set", R"({"range":"A1:A3"})"},
           {"ui.menu.invoke", R"({"command":"edit.fillDown"})"}}) {
    (void)macros_call(client, method, macros_json(params));
    macros_settle(client);
  }
  ASSERT_EQ(macros_text(macros_cell(client, "A3"), "input"), "42");
  // Stopped from the dialog opened again: it keeps the recording's name.
  macros_open(client);
  EXPECT_EQ(macros_text(macros_values(client), "scriptName"), "Recorded");
  ASSERT_TRUE(macros_press(client, "Stop and save recording"));
  const JsonValue script = macros_run(client, "automate.getScript", R"({"name":"Recorded"})");
  const JsonValue* commands = script.find("commands");
  ASSERT_TRUE(commands != nullptr && commands->is_array()) << core::json::to_string(script);
  std::string ids;
  for (const JsonValue& c : commands->items()) ids += macros_text(c, "command") + " ";
  EXPECT_NE(ids.find("cell.set"), std::string::npos) << ids;
  EXPECT_NE(ids.find("home.bold"), std::string::npos) << ids;
  EXPECT_NE(ids.find("edit.fillDown"), std::string::npos) << ids;
  // A fresh sheet, the script run from its row.
  (void)macros_call(client, "ui.dialog.cancel", JsonValue::object());
  (void)macros_run(client, "home.insertSheet", R"({"name":"Fresh"})");
  macros_settle(client);
  macros_open(client);
  ASSERT_TRUE(macros_press(client, "Run"));
  EXPECT_TRUE(macros_text(macros_values(client), "scriptStatus").starts_with("Completed: "))
      << macros_text(macros_values(client), "scriptStatus");
  for (const char* a1 : {"A1", "A2", "A3", "A4"}) {
    SCOPED_TRACE(a1);
    const JsonValue mine = macros_cell(client, a1, "Fresh");
    const JsonValue theirs = macros_cell(client, a1, "Sheet1");
    EXPECT_EQ(macros_text(mine, "input"), macros_text(theirs, "input"));
    const JsonValue* mine_style = mine.find("style");
    const JsonValue* their_style = theirs.find("style");
    ASSERT_TRUE(mine_style != nullptr && their_style != nullptr);
    EXPECT_EQ(core::json::to_string(*mine_style), core::json::to_string(*their_style));
  }
  EXPECT_EQ(macros_text(macros_cell(client, "A2", "Fresh"), "input"), "42");
  macros_shot(client, "editor.png");
}

TEST(ProgramMacros, TheDebuggerPausesStepsAndStopsAfterARename) {
  test::ScratchDir dir("macros-debug");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  macros_open(client);
  macros_set(client, "scriptName", "Four");
  macros_set(client, "scriptEditor",
             R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}},)"
             R"({"command":"cell.set","params":{"cell":"A2","input":"2"}},)"
             R"({"breakpoint":true,"command":"cell.set","params":{"cell":"A3","input":"3"}},)"
             R"({"command":"cell.set","params":{"cell":"A4","input":"4"}}])");
  macros_set(client, "scriptWatchInput", "A1, A2");
  ASSERT_TRUE(macros_press(client, "Save script"));
  ASSERT_TRUE(macros_press(client, "Start debugger from step 1"));
  JsonValue v = macros_values(client);
  EXPECT_EQ(macros_number(v, "scriptPausedAt"), 3) << macros_text(v, "scriptStatus");
  ASSERT_TRUE(macros_flag(v, "scriptDebuggerPaused")) << core::json::to_string(v);
  const JsonValue* watches = v.find("scriptWatchResults");
  ASSERT_TRUE(watches != nullptr && watches->is_array() && watches->items().size() == 2);
  EXPECT_EQ(macros_text(watches->items()[1], "text"), "2");
  const std::vector<std::string> drawn = macros_drawn(client);
  EXPECT_TRUE(macros_has(drawn, "Watched cells"));
  EXPECT_TRUE(macros_has(drawn, "Step command 3"));
  EXPECT_TRUE(macros_has(drawn, "\xE2\x97\x8F 3. cell.set"));
  macros_shot(client, "debugger.png");
  ASSERT_TRUE(macros_press(client, "Step command 3"));
  EXPECT_EQ(macros_text(macros_cell(client, "A3"), "input"), "3") << core::json::to_string(macros_values(client));
  EXPECT_EQ(macros_text(macros_cell(client, "A4"), "input"), "");
  macros_set(client, "scriptName", "Renamed");
  ASSERT_TRUE(macros_press(client, "Stop and keep changes"));
  v = macros_values(client);
  EXPECT_FALSE(macros_flag(v, "scriptDebuggerPaused")) << macros_text(v, "scriptStatus");
  EXPECT_TRUE(macros_text(v, "scriptStatus").starts_with("Completed: ")) << macros_text(v, "scriptStatus");
  EXPECT_EQ(macros_text(macros_cell(client, "A3"), "input"), "3");  // kept

  // The dry run of the saved script, from its row.
  ASSERT_TRUE(macros_press(client, "Validate"));
  v = macros_values(client);
  const JsonValue* effects = v.find("scriptEffects");
  ASSERT_TRUE(effects != nullptr && effects->is_object()) << macros_text(v, "scriptStatus");
  const std::vector<std::string> impact = macros_drawn(client);
  EXPECT_TRUE(macros_has(impact, "Dry-run impact"));
  // A1 to A3 already hold what the steps write: only A4 would change.
  EXPECT_TRUE(macros_has(impact, "Sheet1: 1 changed cell")) << core::json::to_string(*effects);
  macros_shot(client, "dry-run.png");

  // An If block selected in the builder.
  macros_set(client, "scriptEditor",
             R"([{"control":"if","test":{"cell":"A1","operator":"gt","value":1},)"
             R"("then":[{"command":"home.bold","params":{"range":"B1","on":true}}],)"
             R"("else":[{"command":"cell.set","params":{"cell":"B1","input":"small"}}]}])");
  macros_set(client, "scriptSelectedStep", JsonValue(0));
  const std::vector<std::string> block = macros_drawn(client);
  EXPECT_TRUE(macros_has(block, "1. If A1 gt"));
  EXPECT_TRUE(macros_has(block, "Then"));
  EXPECT_TRUE(macros_has(block, "Else"));
  macros_shot(client, "control-block.png");
}

// The boxes of a step's reference that have no label of their own are read
// by their row's label and what they show beside their numbers, so the
// channel and a screen reader find each by a name of its own.
TEST(ProgramMacros, AStepsReferenceBoxesAreFoundByTheirRowAndWords) {
  test::ScratchDir dir("macros-reference-names");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  macros_open(client);
  macros_set(client, "scriptEditor",
             R"([{"command":"cell.set","params":{"cell":"B2","input":"1"}},)"
             R"({"command":"home.bold","params":{"range":{"$range":{"start":{"rowOffset":0,"columnOffset":0},)"
             R"("end":{"rowOffset":2,"columnOffset":1}}},"on":true}}])");
  const struct Case {
    int step;
    std::vector<const char*> names;
  } cases[] = {
      {0, {"A1 reference"}},
      {1, {"Relative offsets \xC2\xB7 row start", "column start", "to end row", "to end col"}},
  };
  for (const Case& c : cases) {
    macros_set(client, "scriptSelectedStep", JsonValue(c.step));
    macros_settle(client);
    for (const char* name : c.names) {
      JsonValue p = JsonValue::object();
      p.set("caption", name);
      const JsonValue rect = macros_call(client, "ui.button.rect", p);
      EXPECT_NE(rect.find("width"), nullptr) << "no field read as \u201c" << name << "\u201d";
    }
    macros_shot(client, "reference-step-" + std::to_string(c.step) + ".png");
  }
}

TEST(ProgramMacros, TheRunnerRunsTheReviewedProcedureOnce) {
  test::ScratchDir dir("macros-vba");
  engine::install_program_codecs();
  const std::filesystem::path book = dir.path() / "macro.xlsm";
  {
    engine::Engine e;
    e.new_workbook();
    engine::Document& doc = e.documents_mut()[0];
    model::Workbook w = *doc.workbook;
    const std::string source =
        "Attribute VB_Name = \"Module1\"\r\nSub Go()\r\nRange(\"B2\").Value = \"ran\"\r\nEnd Sub\r\n";
    w.vba_project = std::make_shared<const std::vector<std::uint8_t>>(
        package::testing::one_module_project("Module1", source));
    doc.workbook = std::make_shared<const model::Workbook>(std::move(w));
    JsonValue p = JsonValue::object();
    p.set("path", book.string());
    core::Result<JsonValue> saved = engine::execute(e, "file.saveAs", std::move(p));
    ASSERT_TRUE(saved.ok()) << saved.error();
  }
  test::StartedProgram started = test::start_program(dir, {book.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)macros_call(client, "ui.message.dismiss", JsonValue::object());
  macros_open(client);
  ASSERT_TRUE(macros_press(client, "Inspect VBA source"));
  ASSERT_TRUE(macros_press(client, "Module1"));
  macros_set(client, "vbaRunProcedure", " Go ");
  ASSERT_TRUE(macros_press(client, "I reviewed the source and explicitly opt in to this one run."));
  JsonValue v = macros_values(client);
  ASSERT_TRUE(macros_flag(v, "vbaRunOptIn")) << core::json::to_string(v);
  macros_shot(client, "runner-panel.png");
  ASSERT_TRUE(macros_press(client, "Run selected procedure"));
  v = macros_values(client);
  EXPECT_EQ(macros_text(v, "vbaRunResult"), "Ran Module1.Go: 1 supported assignments. One Undo step is available.");
  EXPECT_FALSE(macros_flag(v, "vbaRunOptIn"));
  EXPECT_EQ(macros_text(macros_cell(client, "B2"), "input"), "ran");
  // Without a fresh opt-in nothing runs again.
  (void)macros_run(client, "cell.set", R"({"cell":"B2","input":"cleared"})");
  ASSERT_TRUE(macros_press(client, "Run selected procedure"));
  EXPECT_EQ(macros_text(macros_cell(client, "B2"), "input"), "cleared");
  // Another procedure name clears a fresh tick at once.
  ASSERT_TRUE(macros_press(client, "I reviewed the source and explicitly opt in to this one run."));
  macros_set(client, "vbaRunProcedure", "Other");
  macros_settle(client);
  EXPECT_FALSE(macros_flag(macros_values(client), "vbaRunOptIn"));
}

// A workbook whose VBA project has one module, Module1, holding `source`.
void macros_vba_source_book(const std::filesystem::path& book, const std::string& source) {
  engine::install_program_codecs();
  engine::Engine e;
  e.new_workbook();
  engine::Document& doc = e.documents_mut()[0];
  model::Workbook w = *doc.workbook;
  w.vba_project = std::make_shared<const std::vector<std::uint8_t>>(
      package::testing::one_module_project("Module1", source));
  doc.workbook = std::make_shared<const model::Workbook>(std::move(w));
  JsonValue p = JsonValue::object();
  p.set("path", book.string());
  core::Result<JsonValue> saved = engine::execute(e, "file.saveAs", std::move(p));
  ASSERT_TRUE(saved.ok()) << saved.error();
}

// A workbook whose Module1 holds one Sub Go that writes `value` into B2.
void macros_vba_book(const std::filesystem::path& book, std::string_view value) {
  macros_vba_source_book(book, "Attribute VB_Name = \"Module1\"\r\nSub Go()\r\nRange(\"B2\").Value = \"" +
                                   std::string(value) + "\"\r\nEnd Sub\r\n");
}

TEST(ProgramMacros, TheRunnerRefusesWhatWasNotReviewed) {
  test::ScratchDir dir("macros-vba-refused");
  const std::filesystem::path first = dir.path() / "first.xlsm", second = dir.path() / "second.xlsm";
  macros_vba_book(first, "first");
  macros_vba_book(second, "second");
  test::StartedProgram started = test::start_program(dir, {first.string(), second.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)macros_call(client, "ui.message.dismiss", JsonValue::object());
  (void)macros_run(client, "window.activate", R"({"index":0})");
  macros_open(client);
  ASSERT_TRUE(macros_press(client, "Inspect VBA source"));
  ASSERT_TRUE(macros_press(client, "Module1"));
  macros_set(client, "vbaRunProcedure", "Go");
  const std::string opt_in = "I reviewed the source and explicitly opt in to this one run.";
  // The text shown for review is not what the workbook holds (as when it
  // was read before the module changed): the run is refused at the press.
  const std::string source = macros_text(macros_values(client), "vbaSource");
  const std::size_t at = source.find("\"first\"");
  ASSERT_NE(at, std::string::npos) << core::json::to_string(macros_values(client));
  macros_set(client, "vbaSource", source.substr(0, at) + "\"changed\"" + source.substr(at + 7));
  ASSERT_TRUE(macros_press(client, opt_in));
  ASSERT_TRUE(macros_flag(macros_values(client), "vbaRunOptIn"));
  ASSERT_TRUE(macros_press(client, "Run selected procedure"));
  JsonValue v = macros_values(client);
  EXPECT_EQ(macros_text(v, "vbaRunResult"),
            "The procedure's source changed since it was reviewed. Nothing was run; review it and opt in again.");
  EXPECT_FALSE(macros_flag(v, "vbaRunOptIn"));
  EXPECT_EQ(macros_text(macros_cell(client, "B2"), "input"), "");
  const std::vector<std::string> drawn = macros_drawn(client);
  EXPECT_TRUE(macros_has(drawn, "The procedure's source changed since it was reviewed. Nothing was run; review it and "
                                "opt in again."));
  macros_shot(client, "runner-refused.png");
  // Reviewed in the first workbook, then the second (its own Go) becomes
  // active: the tick goes, and nothing runs in either.
  // The module read again starts the runner afresh: the procedure is named again.
  ASSERT_TRUE(macros_press(client, "Module1"));
  EXPECT_EQ(macros_text(macros_values(client), "vbaRunProcedure"), "");
  macros_set(client, "vbaRunProcedure", "Go");
  ASSERT_TRUE(macros_press(client, opt_in));
  ASSERT_TRUE(macros_flag(macros_values(client), "vbaRunOptIn"));
  (void)macros_run(client, "window.activate", R"({"index":1})");
  ASSERT_TRUE(macros_press(client, "Run selected procedure"));
  EXPECT_FALSE(macros_flag(macros_values(client), "vbaRunOptIn"));
  EXPECT_EQ(macros_text(macros_cell(client, "B2"), "input"), "");
  (void)macros_run(client, "window.activate", R"({"index":0})");
  EXPECT_EQ(macros_text(macros_cell(client, "B2"), "input"), "");
}

// The VBA inspector as a person meets it: the section with its Inspect
// button, nothing read until it is pressed; then the module, its static
// review (twelve of thirteen procedures, the indicators' lines), the source
// in its read-only box, and Copy full source putting the module on the
// clipboard, from where it pastes into the sheet.
TEST(ProgramMacros, TheVbaInspectorShowsTheReviewAndTheSourceAndCopiesIt) {
  test::ScratchDir dir("macros-vba-inspector");
  engine::install_program_codecs();
  const std::filesystem::path book = dir.path() / "events.xlsm";
  std::string source = "Attribute VB_Name = \"Module1\"\r\n";
  for (const char* event : {"Activate", "BeforeClose", "BeforePrint", "BeforeSave", "Deactivate", "NewSheet", "Open",
                            "SheetActivate", "SheetChange", "SheetCalculate", "WindowActivate", "WindowResize"}) {
    source += std::string("Sub Workbook_") + event + "()\r\nEnd Sub\r\n";
  }
  source += "Sub Auto_Close()\r\nShell \"calc\"\r\nEnd Sub\r\n";
  macros_vba_source_book(book, source);
  test::StartedProgram started = test::start_program(dir, {book.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)macros_call(client, "ui.message.dismiss", JsonValue::object());
  macros_open(client);
  std::vector<std::string> drawn = macros_drawn(client);
  EXPECT_TRUE(macros_has(drawn, "Inspect VBA source"));
  EXPECT_FALSE(macros_has(drawn, "Module1"));
  EXPECT_EQ(macros_values(client).find("vba"), nullptr) << "read before Inspect was pressed";

  ASSERT_TRUE(macros_press(client, "Inspect VBA source"));
  ASSERT_TRUE(macros_press(client, "Module1"));
  macros_shot(client, "vba-inspector.png");
  ASSERT_TRUE(macros_press(client, "Copy full source"));
  // The source box lies below the button: the body is scrolled down to it.
  for (int turn = 0; turn < 8; ++turn) {
    (void)macros_call(client, "ui.wheel", macros_json(R"({"x":720,"y":300,"dy":-10})"));
    macros_settle(client);
  }
  drawn = macros_drawn(client);
  for (const char* text :
       {"Read-only source preview. Procedures are never run automatically.",
        "Static VBA review (heuristic; not a safety assessment)", "Recognized event and auto-run procedures",
        "workbook_activate \u2014 workbook_event, line 2", "workbook_windowresize \u2014 workbook_event, line 24",
        "Showing 12 of 13 recognized procedures.", "Likely-sensitive identifier indicators (review manually)",
        "shell \u2014 line 27", "Copy full source", "Limited VBA runner"}) {
    EXPECT_TRUE(macros_has(drawn, text)) << text;
  }
  // The thirteenth procedure is counted, not listed; the source is short enough to show whole.
  EXPECT_FALSE(macros_has(drawn, "auto_close \u2014 auto_macro, line 26"));
  EXPECT_FALSE(
      macros_has(drawn, "Preview limited to 64,000 characters. Copy full source includes the complete module."));
  const std::string shown = macros_text(macros_values(client), "vbaSource");
  ASSERT_NE(shown.find("Sub Auto_Close()"), std::string::npos);
  EXPECT_TRUE(macros_has(drawn, shown)) << "the read-only box holds the source";
  macros_shot(client, "vba-inspector-source.png");

  (void)macros_call(client, "ui.dialog.cancel", JsonValue::object());
  (void)macros_run(client, "selection.set", R"({"range":"A20"})");
  macros_settle(client);
  (void)macros_call(client, "ui.key", macros_json(R"({"key":"V","ctrl":true})"));
  // The source's lines land one a row: "Sub Auto_Close()" in the row of its line.
  std::size_t line = 0;
  for (std::size_t at = 0; at < shown.find("Sub Auto_Close()"); at = shown.find('\n', at) + 1) ++line;
  const std::string cell = "A" + std::to_string(20 + line);  // line: the lines before it
  for (int i = 0; i < 100 && macros_text(macros_cell(client, cell), "input").empty(); ++i) macros_settle(client);
  EXPECT_EQ(macros_text(macros_cell(client, cell), "input"), "Sub Auto_Close()");
}

// The texts the last frames drew, each with how far it ran past the box it
// was drawn in (0 when it fits).
std::vector<std::pair<std::string, double>> macros_drawn_fits(mcp::ControlClient& client) {
  (void)macros_call(client, "ui.drawnTexts", macros_json(R"({"record":true})"));
  macros_settle(client);
  const JsonValue r = macros_call(client, "ui.drawnTexts", JsonValue::object());
  std::vector<std::pair<std::string, double>> out;
  const JsonValue* texts = r.find("texts");
  if (texts == nullptr || !texts->is_array()) return out;
  for (const JsonValue& t : texts->items()) out.emplace_back(macros_text(t, "text"), macros_number(t, "overrun"));
  return out;
}

// The drawn text that starts with `head`, or "" when none does; fails the
// test when it runs past its box.
std::string macros_drawn_fitting(const std::vector<std::pair<std::string, double>>& drawn, std::string_view head) {
  for (const auto& [text, past] : drawn) {
    if (!text.starts_with(head)) continue;
    EXPECT_LE(past, 0.0) << "\u201c" << text << "\u201d runs past its box by " << past;
    return text;
  }
  return {};
}

bool macros_drew(const std::vector<std::pair<std::string, double>>& drawn, std::string_view text) {
  return std::any_of(drawn.begin(), drawn.end(), [&](const auto& t) { return t.first == text; });
}

// Where a saved script's row lies in the dialog's list, counted from 0.
std::size_t macros_row(mcp::ControlClient& client, std::string_view name) {
  const JsonValue listing = macros_run(client, "view.macros", "{}");
  const JsonValue* list = listing.is_array() ? &listing : listing.find("scripts");
  std::size_t row = 0;
  for (const JsonValue& e : list != nullptr && list->is_array() ? list->items() : std::vector<JsonValue>{}) {
    if (macros_text(e, "kind") == "vba") continue;
    if (macros_text(e, "name") == name) return row;
    ++row;
  }
  ADD_FAILURE() << name << " is not listed";
  return 0;
}

// The script editor's own sentences in a translated interface: a refused
// step, a Stop inserted, a JSON load, a save, a run and a dry run that
// fails are drawn in the language's words and inside their boxes, while the
// dialog's state keeps the English the editor wrote and a run's JSON stays
// as the command gave it. A script saved without a typed name takes the
// default name as the language shows it; a typed name is kept as typed.
struct MacrosLanguage {
  const char* code;
  // The buttons' captions in the language.
  const char* new_script;
  const char* save;
  const char* insert_stop;
  const char* import_header;
  const char* load_json;
  const char* run;
  const char* validate;
  // The translations the screen must show.
  const char* default_name;
  const char* not_an_object;
  const char* stop_inserted;
  const char* loaded;
  const char* completed;  // the sentence's words before the reply
  const char* failed;
  const char* per_step;      // the dry run's per-step header
  const char* step_capped;   // the words after a step's capped address list
  // A run refused for a whole number out of its bounds, for a value that is
  // none of a parameter's choices, and for a file path a script may not use.
  const char* out_of_bounds;
  const char* wrong_choice;
  const char* refused_path;
};

class ProgramMacrosWords : public ::testing::TestWithParam<MacrosLanguage> {};

TEST_P(ProgramMacrosWords, TheEditorsSentencesAreDrawnInTheLanguage) {
  const MacrosLanguage& lang = GetParam();
  test::ScratchDir dir(std::string("macros-words-") + lang.code);
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  test::control_call(client, "command",
                     std::string(R"({"command":"app.language.set","params":{"language":")") + lang.code + "\"}}");
  macros_open(client);
  ASSERT_TRUE(macros_press(client, lang.new_script));
  EXPECT_EQ(macros_text(macros_values(client), "scriptEditor").substr(0, 1), "[");

  // A step that is not an object is refused in the language's words.
  macros_set(client, "scriptEditor", "[1]");
  ASSERT_TRUE(macros_press(client, lang.save));
  {
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    EXPECT_EQ(macros_text(macros_values(client), "scriptStatus"), "Command 1 must be an object.");
    EXPECT_EQ(macros_drawn_fitting(drawn, lang.not_an_object), lang.not_an_object);
    EXPECT_FALSE(macros_drew(drawn, "Command 1 must be an object."));
  }

  // A Stop inserted after the selected step.
  const std::string one_step = R"([{"command":"cell.set","params":{"cell":"B2","input":"7"}}])";
  macros_set(client, "scriptEditor", one_step);
  macros_set(client, "scriptSelectedStep", JsonValue(0));
  ASSERT_TRUE(macros_press(client, lang.insert_stop));
  {
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    EXPECT_EQ(macros_text(macros_values(client), "scriptStatus"), "Stop inserted. Save script to keep this draft.");
    EXPECT_EQ(macros_drawn_fitting(drawn, lang.stop_inserted), lang.stop_inserted);
  }

  // JSON loaded from the import box: a bare step list takes the name the
  // box shows while none was typed, the default in the language.
  macros_set(client, "scriptImportJson", one_step);
  ASSERT_TRUE(macros_press(client, lang.import_header));
  ASSERT_TRUE(macros_press(client, lang.load_json));
  {
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    const JsonValue v = macros_values(client);
    EXPECT_EQ(macros_text(v, "scriptStatus"),
              "Loaded JSON into the editor. Save script to store it; nothing was executed.");
    EXPECT_EQ(macros_drawn_fitting(drawn, lang.loaded), lang.loaded);
    EXPECT_EQ(macros_text(v, "scriptName"), lang.default_name);
  }

  // Saved and run: the sentence in the language, the reply as the command gave it.
  ASSERT_TRUE(macros_press(client, lang.save));
  EXPECT_EQ(macros_text(macros_run(client, "automate.getScript",
                                   std::string(R"({"name":")") + lang.default_name + "\"}"),
                        "name"),
            lang.default_name);
  ASSERT_TRUE(macros_press(client, lang.run, macros_row(client, lang.default_name)));
  EXPECT_EQ(macros_text(macros_cell(client, "B2"), "input"), "7");
  {
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    const std::string status = macros_text(macros_values(client), "scriptStatus");
    ASSERT_TRUE(status.starts_with("Completed: {")) << status;
    const std::string shown = lang.completed + status.substr(std::string_view("Completed: ").size());
    EXPECT_EQ(macros_drawn_fitting(drawn, lang.completed), shown);
    EXPECT_FALSE(macros_drew(drawn, status));
    EXPECT_TRUE(macros_drew(drawn, lang.default_name));  // the list's row
  }
  macros_shot(client, std::string("words-run-") + lang.code + ".png");

  // A typed name is kept as typed. A dry run of a step the engine refuses
  // reports it in the reply; running it fails in the language's words
  // around the engine's own reason.
  macros_set(client, "scriptName", "Broken");
  macros_set(client, "scriptEditor", R"([{"command":"cell.set","params":{"cell":"not a cell","input":"1"}}])");
  ASSERT_TRUE(macros_press(client, lang.save));
  EXPECT_EQ(macros_text(macros_run(client, "automate.getScript", R"({"name":"Broken"})"), "name"), "Broken");
  ASSERT_TRUE(macros_press(client, lang.validate, macros_row(client, "Broken")));
  {
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    const std::string status = macros_text(macros_values(client), "scriptStatus");
    ASSERT_TRUE(status.starts_with("Completed: {")) << status;
    EXPECT_NE(status.find(R"("valid":false)"), std::string::npos) << status;
    EXPECT_EQ(macros_drawn_fitting(drawn, lang.completed),
              lang.completed + status.substr(std::string_view("Completed: ").size()));
    EXPECT_FALSE(macros_drew(drawn, status));
  }
  ASSERT_TRUE(macros_press(client, lang.run, macros_row(client, "Broken")));
  {
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    const std::string status = macros_text(macros_values(client), "scriptStatus");
    ASSERT_TRUE(status.starts_with("Failed: ")) << status;
    const std::string shown = macros_drawn_fitting(drawn, lang.failed);
    EXPECT_FALSE(shown.empty()) << status << "\n" << testing::PrintToString(drawn);
    // The engine's refusal of the step reads in the language too, around
    // the names and the reference it carries.
    for (const char* english : {"invalid", "failed", "applied"}) {
      EXPECT_EQ(shown.find(english), std::string::npos) << english << " in " << shown;
    }
    EXPECT_NE(shown.find("`not a cell`"), std::string::npos) << shown;
    EXPECT_FALSE(macros_drew(drawn, status));
  }
  macros_shot(client, std::string("words-failed-") + lang.code + ".png");
  if (std::string_view(lang.code) == "de") {
    // A step missing a parameter its command needs: the engine's refusal
    // reads whole in German, the command and the parameter named as they came.
    macros_set(client, "scriptName", "Ohne Namen");
    macros_set(client, "scriptEditor", R"([{"command":"sheet.rename","params":{}}])");
    ASSERT_TRUE(macros_press(client, lang.save));
    ASSERT_TRUE(macros_press(client, lang.run, macros_row(client, "Ohne Namen")));
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    const std::string status = macros_text(macros_values(client), "scriptStatus");
    ASSERT_NE(status.find("missing `name`"), std::string::npos) << status;
    EXPECT_EQ(macros_drawn_fitting(drawn, lang.failed),
              "Fehlgeschlagen: ung\u00fcltige Parameter f\u00fcr `automate.runScript`: Schritt 1 (sheet.rename) ist "
              "fehlgeschlagen; es wurden keine \u00c4nderungen \u00fcbernommen: ung\u00fcltige Parameter f\u00fcr "
              "`sheet.rename`: `name` fehlt")
        << status << "\n" << testing::PrintToString(drawn);
    macros_shot(client, "words-missing-de.png");
  }

  // The engine's refusals of a value out of its bounds and of a value none
  // of the choices, and the runner's refusal of a path, read whole in the
  // language around the names, numbers and choices they carry.
  const std::vector<std::tuple<std::string, std::string, std::string, const char*>> refused = {
      {"Levels", R"([{"command":"data.showLevels","params":{"cols":9}}])", "`cols` must be a whole number from 1 to 8",
       lang.out_of_bounds},
      {"Shift", R"([{"command":"home.insertCells","params":{"cell":"B2","shift":"sideways"}}])",
       "`shift` must be one of right, down, row, column, entireRow, entireColumn", lang.wrong_choice},
      {"Texture", R"([{"command":"draw.textureImport","params":{"path":"brush\u0000.png"}}])",
       "Scripts cannot access file paths.", lang.refused_path}};
  for (const auto& [name, steps, english, expected] : refused) {
    macros_set(client, "scriptName", name);
    macros_set(client, "scriptEditor", steps);
    ASSERT_TRUE(macros_press(client, lang.save));
    ASSERT_TRUE(macros_press(client, lang.run, macros_row(client, name)));
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    const std::string status = macros_text(macros_values(client), "scriptStatus");
    ASSERT_NE(status.find(english), std::string::npos) << status;
    EXPECT_EQ(macros_drawn_fitting(drawn, lang.failed), expected) << status << "\n" << testing::PrintToString(drawn);
    EXPECT_FALSE(macros_drew(drawn, status));
    macros_shot(client, "words-refused-" + name + "-" + lang.code + ".png");
  }

  // A dry run whose step changes more cells than its list shows says so
  // in the language after the addresses it lists.
  macros_set(client, "scriptName", "Many");
  macros_set(client, "scriptEditor",
             R"([{"command":"range.setValues","params":{"range":"C1:C12","values":)"
             R"([[1],[2],[3],[4],[5],[6],[7],[8],[9],[10],[11],[12]]}}])");
  ASSERT_TRUE(macros_press(client, lang.save));
  ASSERT_TRUE(macros_press(client, lang.validate, macros_row(client, "Many")));
  ASSERT_TRUE(macros_press(client, lang.per_step));
  {
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    const std::string listed = "C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, \u2026 ";
    EXPECT_EQ(macros_drawn_fitting(drawn, listed), listed + lang.step_capped) << testing::PrintToString(drawn);
  }
  macros_shot(client, std::string("words-capped-") + lang.code + ".png");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ProgramMacrosWords,
    ::testing::Values(
        MacrosLanguage{"de", "Neues Skript", "Skript speichern", "Stopp nach dem gew\u00e4hlten Schritt einf\u00fcgen",
                       "Skript-JSON importieren", "JSON in den Editor laden", "Ausf\u00fchren", "Pr\u00fcfen", "Mein Skript",
                       "Befehl 1 muss ein Objekt sein.",
                       "Stopp eingef\u00fcgt. Mit \u201eSkript speichern\u201c wird dieser Entwurf behalten.",
                       "JSON wurde in den Editor geladen. Mit \u201eSkript speichern\u201c wird er gespeichert; nichts "
                       "wurde ausgef\u00fchrt.",
                       "Abgeschlossen: ", "Fehlgeschlagen: ", "\u00c4nderungen je Schritt",
                       "(Adressliste des Schritts gek\u00fcrzt)", "Fehlgeschlagen: ung\u00fcltige Parameter f\u00fcr "
                       "`automate.runScript`: Schritt 1 (data.showLevels) ist fehlgeschlagen; es wurden keine \u00c4nderungen "
                       "\u00fcbernommen: ung\u00fcltige Parameter f\u00fcr `data.showLevels`: `cols` muss eine ganze "
                       "Zahl von 1 bis 8 sein",
                       "Fehlgeschlagen: ung\u00fcltige Parameter f\u00fcr `automate.runScript`: Schritt 1 (home.insertCells) "
                       "ist fehlgeschlagen; es wurden keine \u00c4nderungen \u00fcbernommen: ung\u00fcltige Parameter "
                       "f\u00fcr `home.insertCells`: `shift` muss einer der Werte right, down, row, column, entireRow, "
                       "entireColumn sein",
                       "Fehlgeschlagen: ung\u00fcltige Parameter f\u00fcr `automate.runScript`: Skripts k\u00f6nnen nicht "
                       "auf Dateipfade zugreifen. F\u00fchren Sie Dateiaktionen direkt au\u00dferhalb eines Skripts aus."},
        MacrosLanguage{"ja", "\u65b0\u3057\u3044\u30b9\u30af\u30ea\u30d7\u30c8", "\u30b9\u30af\u30ea\u30d7\u30c8\u306e\u4fdd\u5b58",
                       "\u9078\u629e\u3057\u305f\u30b9\u30c6\u30c3\u30d7\u306e\u5f8c\u306b\u505c\u6b62\u3092\u633f\u5165",
                       "\u30b9\u30af\u30ea\u30d7\u30c8 JSON \u306e\u30a4\u30f3\u30dd\u30fc\u30c8",
                       "JSON \u3092\u30a8\u30c7\u30a3\u30bf\u30fc\u306b\u8aad\u307f\u8fbc\u3080", "\u5b9f\u884c",
                       "\u691c\u8a3c",
                       "\u30de\u30a4 \u30b9\u30af\u30ea\u30d7\u30c8",
                       "\u30b3\u30de\u30f3\u30c9 1 \u306f\u30aa\u30d6\u30b8\u30a7\u30af\u30c8\u3067\u3042\u308b\u5fc5\u8981\u304c\u3042\u308a\u307e\u3059\u3002",
                       "\u505c\u6b62\u3092\u633f\u5165\u3057\u307e\u3057\u305f\u3002\u3053\u306e\u4e0b\u66f8\u304d\u3092\u6b8b\u3059\u306b\u306f [\u30b9\u30af\u30ea\u30d7\u30c8\u306e\u4fdd\u5b58] \u3092\u4f7f\u7528\u3057\u3066\u304f\u3060\u3055\u3044\u3002",
                       "JSON \u3092\u30a8\u30c7\u30a3\u30bf\u30fc\u306b\u8aad\u307f\u8fbc\u307f\u307e\u3057\u305f\u3002\u4fdd\u5b58\u3059\u308b\u306b\u306f [\u30b9\u30af\u30ea\u30d7\u30c8\u306e\u4fdd\u5b58] \u3092\u4f7f\u7528\u3057\u3066\u304f\u3060\u3055\u3044\u3002\u4f55\u3082\u5b9f\u884c\u3055\u308c\u3066\u3044\u307e\u305b\u3093\u3002",
                       "\u5b8c\u4e86\u3057\u307e\u3057\u305f: ", "\u5931\u6557\u3057\u307e\u3057\u305f: ",
                       "\u30b9\u30c6\u30c3\u30d7\u3054\u3068\u306e\u5909\u66f4",
                       "(\u30b9\u30c6\u30c3\u30d7\u306e\u30a2\u30c9\u30ec\u30b9\u306e\u4e00\u89a7\u3092\u7701\u7565\u3057\u3066\u3044\u307e\u3059)",
                       "\u5931\u6557\u3057\u307e\u3057\u305f: `automate.runScript` \u306e\u30d1\u30e9\u30e1\u30fc"
                       "\u30bf\u30fc\u304c\u7121\u52b9\u3067\u3059: "
                       "\u30b9\u30c6\u30c3\u30d7 1 (data.showLevels) \u304c\u5931\u6557\u3057\u307e\u3057\u305f\u3002\u5909\u66f4\u306f\u9069\u7528\u3055\u308c\u3066\u3044\u307e\u305b\u3093: "
                       "`data.showLevels` \u306e\u30d1\u30e9\u30e1\u30fc\u30bf\u30fc\u304c\u7121\u52b9\u3067\u3059: `cols` "
                       "\u306f 1 \u304b\u3089 8 \u307e\u3067\u306e\u6574\u6570\u306b\u3057\u3066\u304f\u3060\u3055\u3044",
                       "\u5931\u6557\u3057\u307e\u3057\u305f: `automate.runScript` \u306e\u30d1\u30e9\u30e1\u30fc"
                       "\u30bf\u30fc\u304c\u7121\u52b9\u3067\u3059: "
                       "\u30b9\u30c6\u30c3\u30d7 1 (home.insertCells) \u304c\u5931\u6557\u3057\u307e\u3057\u305f\u3002\u5909\u66f4\u306f\u9069\u7528\u3055\u308c\u3066\u3044\u307e\u305b\u3093: "
                       "`home.insertCells` \u306e\u30d1\u30e9\u30e1\u30fc\u30bf\u30fc\u304c\u7121\u52b9\u3067\u3059: "
                       "`shift` \u306f right, down, row, column, entireRow, entireColumn \u306e\u3044\u305a\u308c\u304b\u306b\u3057\u3066\u304f\u3060\u3055\u3044",
                       "\u5931\u6557\u3057\u307e\u3057\u305f: `automate.runScript` \u306e\u30d1\u30e9\u30e1\u30fc"
                       "\u30bf\u30fc\u304c\u7121\u52b9\u3067\u3059: "
                       "\u30b9\u30af\u30ea\u30d7\u30c8\u304b\u3089\u30d5\u30a1\u30a4\u30eb \u30d1\u30b9\u306b\u306f\u30a2\u30af\u30bb\u30b9\u3067\u304d\u307e\u305b\u3093\u3002\u30d5\u30a1\u30a4\u30eb\u64cd\u4f5c\u306f\u30b9\u30af\u30ea\u30d7\u30c8\u306e\u5916\u3067\u76f4\u63a5\u5b9f\u884c\u3057\u3066\u304f\u3060\u3055\u3044\u3002"}),
    [](const ::testing::TestParamInfo<MacrosLanguage>& info) { return std::string(info.param.code); });

// The note under a step the picker does not edit wraps inside the dialog
// in English and German at 100 % and 200 % interface size.
TEST(ProgramMacros, TheImportedCommandNoteFitsAtEverySize) {
  test::ScratchDir dir("macros-note");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  struct Case {
    const char* language;
    int percent;
    const char* add_if;  // the button beside the note
    const char* note;
  };
  for (const Case& c : std::vector<Case>{
           {"en", 200, "Add If",
            "Visual editing is available for the command picker choices; imported commands remain available in the "
            "JSON fallback."},
           {"en", 100, "Add If",
            "Visual editing is available for the command picker choices; imported commands remain available in the "
            "JSON fallback."},
           {"de", 100, "Wenn hinzuf\u00fcgen",
            "Visuelles Bearbeiten gibt es f\u00fcr die Befehle der Auswahlliste; importierte Befehle bleiben im "
            "JSON-Ersatz verf\u00fcgbar."},
           {"de", 200, "Wenn hinzuf\u00fcgen",
            "Visuelles Bearbeiten gibt es f\u00fcr die Befehle der Auswahlliste; importierte Befehle bleiben im "
            "JSON-Ersatz verf\u00fcgbar."}}) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.percent) + "%");
    test::control_call(client, "command",
                       std::string(R"({"command":"app.language.set","params":{"language":")") + c.language + "\"}}");
    test::control_call(client, "command",
                       R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(c.percent) + "}}");
    macros_open(client);
    macros_set(client, "scriptEditor", R"([{"command":"sheet.add","params":{}}])");
    macros_set(client, "scriptSelectedStep", JsonValue(0));
    // Scrolled past the builder's buttons to the body's end, where the note
    // below them shows.
    const core::Result<JsonValue> rect = macros_scroll_to(client, c.add_if);
    ASSERT_TRUE(rect.ok()) << c.add_if << ": " << rect.error();
    macros_scroll_to_end(client);
    const std::vector<std::pair<std::string, double>> drawn = macros_drawn_fits(client);
    EXPECT_EQ(macros_drawn_fitting(drawn, c.note), c.note) << testing::PrintToString(drawn);
    macros_shot(client, std::string("note-") + c.language + "-" + std::to_string(c.percent) + ".png");
    (void)macros_call(client, "ui.dialog.cancel", JsonValue::object());
    macros_settle(client);
  }
}

}  // namespace
}  // namespace tabloom::gui
