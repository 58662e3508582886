// Ctrl chords that nothing before the ribbon took reach the ribbon's
// shortcut map and do what their button does: the same journal entry, the
// same dialog, the same undo step. Delete and Insert follow the selection:
// whole rows, whole columns, or cells (then the dialog). Also the ribbon's
// click path, its pointer guard, its report and the cached lists.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/app/internal/control_methods.h"
#include "gui/shortcuts/internal/shortcuts.h"
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "model/sheet.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

Modifiers ribbon_ctrl(bool shift = false) { return Modifiers{false, true, shift, false, true}; }

void ribbon_run_ok(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// What an action left behind: the journal's last entry, the dialog, the
// undo depth, the sheet's shown-formulas flag and A1's text.
struct ChordOutcome {
  std::string journal;
  std::string dialog;
  std::size_t undo = 0;
  bool formulas = false;
  std::string a1;
  bool operator==(const ChordOutcome&) const = default;
};

ChordOutcome outcome_of(const GuiApp& app) {
  ChordOutcome o;
  const engine::Engine& e = app.engine;
  if (!e.journal.empty()) o.journal = e.journal.back().id + " " + core::json::to_string(e.journal.back().args);
  if (app.dialog) o.dialog = app.dialog->kind;
  const engine::Document* doc = e.active_document();
  o.undo = doc->undo.size();
  o.formulas = doc->workbook->active()->show_formulas;
  const core::Value v = doc->workbook->active()->value_at(0, 0);
  o.a1 = v.is_text() ? std::string(*v.as_text()) : (v.is_number() ? std::to_string(*v.as_number()) : "");
  return o;
}

struct ChordCase {
  const char* name;
  Key key;
  bool shift;
  const char* selection;  // the range selected first
  const char* button;     // the action its button runs
};

void prepare(Harness& h, const char* selection) {
  ribbon_run_ok(h, "cell.set", R"({"cell":"A1","input":"7"})");
  ribbon_run_ok(h, "cell.set", R"({"cell":"A2","input":"8"})");
  ribbon_run_ok(h, "edit.undo", "{}");  // something to redo
  ribbon_run_ok(h, "selection.set", std::string(R"({"range":")") + selection + R"("})");
}

TEST(RibbonChords, EachChordDoesWhatItsButtonDoes) {
  const ChordCase cases[] = {
      {"Ctrl+B", Key::B, false, "A1", "home.bold"},
      {"Ctrl+I", Key::I, false, "A1", "home.italic"},
      {"Ctrl+U", Key::U, false, "A1", "home.underline"},
      {"Ctrl+Z", Key::Z, false, "A1", "edit.undo"},
      {"Ctrl+Y", Key::Y, false, "A1", "edit.redo"},
      {"Ctrl+`", Key::Backtick, false, "A1", "formulas.showFormulas"},
      {"Ctrl+1", Key::Num1, false, "A1", "dialog:formatCells"},
      {"Ctrl+G", Key::G, false, "A1", "dialog:goTo"},
      {"Ctrl+K", Key::K, false, "A1", "dialog:insertLink"},
      {"Ctrl+0", Key::Num0, false, "B1", "home.hideColumns"},
      {"Ctrl+9", Key::Num9, false, "A3", "home.hideRows"},
      {"Ctrl+- rows", Key::Minus, false, "3:4", "home.deleteRows"},
      {"Ctrl+- columns", Key::Minus, false, "C:D", "home.deleteColumns"},
      {"Ctrl+- cells", Key::Minus, false, "B2:C3", "dialog:deleteCells"},
      {"Ctrl++ rows", Key::Equals, true, "3:4", "home.insertRows"},
      {"Ctrl++ columns", Key::Equals, true, "C:D", "home.insertColumns"},
      {"Ctrl++ cells", Key::Equals, true, "B2:C3", "dialog:insertCells"},
  };
  for (const ChordCase& c : cases) {
    Harness by_key, by_button;
    prepare(by_key, c.selection);
    prepare(by_button, c.selection);
    const ChordOutcome before = outcome_of(by_key.app);
    by_key.app.control.injected_input.push_back({InputEvent::key_event(c.key, true, ribbon_ctrl(c.shift)),
                                                 InputEvent::key_event(c.key, false, ribbon_ctrl(c.shift))});
    by_key.frame();
    run_ribbon_action(by_button.app, c.button);
    const ChordOutcome key = outcome_of(by_key.app), button = outcome_of(by_button.app);
    EXPECT_FALSE(key == before) << c.name << " did nothing";
    EXPECT_EQ(key.journal, button.journal) << c.name;
    EXPECT_EQ(key.dialog, button.dialog) << c.name;
    EXPECT_EQ(key.undo, button.undo) << c.name;
    EXPECT_EQ(key.formulas, button.formulas) << c.name;
    EXPECT_EQ(key.a1, button.a1) << c.name;
  }
}

TEST(RibbonChords, ATypedCellEditKeepsItsOwnKeys) {
  // Ctrl+B while a cell is being edited is the editor's, not the ribbon's.
  Harness h;
  h.app.begin_cell_edit(std::string("x"), false);
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::B, true, ribbon_ctrl()),
                                          InputEvent::key_event(Key::B, false, ribbon_ctrl())});
  h.frame();
  EXPECT_TRUE(h.app.engine.journal.empty() || h.app.engine.journal.back().id != "home.bold");
}

TEST(RibbonChords, F10TurnsKeytipsOnAndOff) {
  KeytipMode mode;
  InputBatch press{InputEvent::key_event(Key::F10, true, Modifiers{}), InputEvent::key_event(Key::F10, false, Modifiers{})};
  InputBatch events = press;
  EXPECT_TRUE(keytip_mode_input(mode, events, true).empty());
  EXPECT_TRUE(mode.active);
  EXPECT_TRUE(events.empty());  // the mode took the key
  events = press;
  (void)keytip_mode_input(mode, events, true);
  EXPECT_FALSE(mode.active);
  // Shift+F10 stays the cell menu's.
  events = {InputEvent::key_event(Key::F10, true, Modifiers{false, false, true, false, false})};
  (void)keytip_mode_input(mode, events, true);
  EXPECT_FALSE(mode.active);
  EXPECT_EQ(events.size(), 1u);
}

TEST(RibbonClicks, ControlsRunTheirTargetsThroughTheChannel) {
  Harness h;
  // A command with fixed parameters from a menu entry.
  JsonValue r = h.call("ui.ribbon", object_of(R"({"click":"home.borders:thickBottom"})"));
  ASSERT_TRUE(test::reply_ok(r)) << core::json::to_string(r);
  ASSERT_FALSE(h.app.engine.journal.empty());
  EXPECT_EQ(h.app.engine.journal.back().id, "home.borders");
  EXPECT_EQ(h.app.chrome.ribbon.splits.border_preset, "thickBottom");
  // The Borders main part then repeats the preset picked last.
  (void)h.call("ui.ribbon", object_of(R"({"click":"home.borders"})"));
  EXPECT_EQ(core::json::to_string(*h.app.engine.journal.back().args.find("preset")), "\"thickBottom\"");
  // A dialog, and a drop-down opener (which asks the renderer to open it).
  (void)h.call("ui.ribbon", object_of(R"({"click":"dialog:pageSetup"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "pageSetup");
  h.app.dialog.reset();
  (void)h.call("ui.ribbon", object_of(R"({"click":"picker:home.sortFilter"})"));
  EXPECT_EQ(h.app.chrome.ribbon.open_request, std::optional<std::string>("home.sortFilter"));
  // An interface verb.
  const bool dark = h.app.ui_state.dark;
  (void)h.call("ui.ribbon", object_of(R"({"click":"view.darkMode"})"));
  EXPECT_NE(h.app.ui_state.dark, dark);
  // An id no control offers is refused by name.
  r = h.call("ui.ribbon", object_of(R"({"click":"home.nothing"})"));
  EXPECT_FALSE(test::reply_ok(r));
  EXPECT_NE(test::reply_error(r).find("home.nothing"), std::string::npos);
}

TEST(RibbonClicks, ContextualCommandsNameTheirTableAndThePointerGuardHolds) {
  Harness h;
  ribbon_run_ok(h, "cell.set", R"({"cell":"A1","input":"Name"})");
  ribbon_run_ok(h, "cell.set", R"({"cell":"A2","input":"x"})");
  ribbon_run_ok(h, "insert.table", R"({"range":"A1:A2"})");
  ribbon_run_ok(h, "selection.set", R"({"range":"A2"})");
  EXPECT_EQ(contextual_tabs(contextual_scene_of(h.app)), std::vector<std::string_view>{"Table Design"});
  const std::size_t before = h.app.engine.journal.size();
  run_ribbon_action(h.app, "table.totalRow");
  ASSERT_GT(h.app.engine.journal.size(), before);
  EXPECT_EQ(h.app.engine.journal.back().id, "table.totalRow");
  EXPECT_NE(h.app.engine.journal.back().args.find("table"), nullptr);
  EXPECT_TRUE(h.app.chrome.action_states.state(action_scene_of(h.app), "table.totalRow").checked);
  // Outside the table the tab goes.
  ribbon_run_ok(h, "selection.set", R"({"range":"D9"})");
  EXPECT_TRUE(contextual_tabs(contextual_scene_of(h.app)).empty());
  // A press on the ribbon's panel as last drawn never reaches the grid.
  h.app.chrome.ribbon.panel = Rect{0, 38, 1440, 134};
  const std::string before_selection = h.app.name_box_text();
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(300, 100, PointerButton::Primary, true, Modifiers{}),
       InputEvent::button_event(300, 100, PointerButton::Primary, false, Modifiers{})});
  h.frame();
  EXPECT_EQ(h.app.name_box_text(), before_selection);
}

// Controls that follow the sheet and the selection: the Print boxes show the
// sheet's print settings, Protect Sheet on a protected sheet is Unprotect
// Sheet, and Bring Forward acts on the selected object (without one it
// says so and sends nothing).
TEST(RibbonClicks, ControlsFollowTheSheetAndTheSelectedObject) {
  Harness h;
  auto checked = [&](std::string_view id) {
    return h.app.chrome.action_states.state(action_scene_of(h.app), id).checked;
  };
  for (std::string_view print : {"pageLayout.printGridlines", "pageLayout.printHeadings"}) {
    EXPECT_FALSE(checked(print)) << print;
    ribbon_run_ok(h, print, R"({"on":true})");
    EXPECT_TRUE(checked(print)) << print;
  }
  EXPECT_TRUE(checked("view.gridlines"));  // the View boxes are the sheet's own flags

  const UiAction& protect = *find_ui_action("dialog:protectSheet");
  EXPECT_EQ(action_label(ribbon_action_now(h.app, protect)), "Protect Sheet");
  run_ribbon_action(h.app, "dialog:protectSheet");
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "protectSheet");
  h.app.dialog.reset();
  ribbon_run_ok(h, "review.protectSheet", "{}");
  EXPECT_EQ(action_label(ribbon_action_now(h.app, protect)), "Unprotect\nSheet");
  run_ribbon_action(h.app, "dialog:protectSheet");
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "unprotectSheet");
  h.app.dialog.reset();
  ribbon_run_ok(h, "review.unprotectSheet", "{}");

  const std::size_t before = h.app.engine.journal.size();
  run_ribbon_action(h.app, "arrange.bringForward");
  EXPECT_EQ(h.app.engine.journal.size(), before);
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Select a picture, shape or chart first.");
  h.app.messages.message_box.reset();
  core::Result<JsonValue> shape = engine::execute(h.app.engine, "insert.shape", object_of(R"({"kind":"rectangle"})"));
  ASSERT_TRUE(shape.ok()) << shape.error();
  const JsonValue* id = shape.value().find("shape");
  ASSERT_TRUE(id != nullptr && id->is_number()) << core::json::to_string(shape.value());
  h.app.sheet_view.selected_chart = static_cast<std::uint32_t>(id->as_number().as_f64());
  run_ribbon_action(h.app, "arrange.bringForward");
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  ASSERT_GT(h.app.engine.journal.size(), before);
  const engine::JournalEntry& sent = h.app.engine.journal.back();
  EXPECT_EQ(sent.id, "arrange.bringForward");
  ASSERT_NE(sent.args.find("kind"), nullptr);
  EXPECT_EQ(sent.args.find("kind")->as_string(), "shape");
  ASSERT_NE(sent.args.find("id"), nullptr);
  EXPECT_EQ(sent.args.find("id")->as_number().as_f64(), id->as_number().as_f64());
}

TEST(RibbonClicks, RecentFunctionsAreReadOncePerRevision) {
  Harness h;
  (void)recent_functions(h.app.chrome.ribbon, h.app.engine);
  const std::uint64_t reads = h.app.chrome.ribbon.recent_functions.reads;
  for (int i = 0; i < 50; ++i) (void)recent_functions(h.app.chrome.ribbon, h.app.engine);
  EXPECT_EQ(h.app.chrome.ribbon.recent_functions.reads, reads);
  ribbon_run_ok(h, "cell.set", R"x({"cell":"B2","input":"=SUM(1,2)"})x");
  const std::vector<std::string>& after = recent_functions(h.app.chrome.ribbon, h.app.engine);
  EXPECT_EQ(h.app.chrome.ribbon.recent_functions.reads, reads + 1);
  EXPECT_NE(std::find(after.begin(), after.end(), "SUM"), after.end());
}

TEST(RibbonClicks, TheReportNamesTabsAndStates) {
  Harness h;
  (void)h.call("ui.ribbon", object_of(R"({"tab":"Data"})"));
  JsonValue report = h.call("ui.inspect");
  const JsonValue* ribbon = report.find("result") != nullptr ? report.find("result")->find("ribbon") : nullptr;
  ASSERT_NE(ribbon, nullptr) << core::json::to_string(report);
  EXPECT_EQ(ribbon->find("tab")->as_string(), "Data");
  EXPECT_FALSE(ribbon->find("collapsed")->as_bool());
}

}  // namespace
}  // namespace tabloom::gui
