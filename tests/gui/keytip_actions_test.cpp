// Keytip mode in the frame: Alt alone turns it on, typed sequences run
// tabs, commands, dialogs and ribbon menus, and the keys it takes never
// reach the grid or the cell editor.
#include "gui/keytips/internal/keytip_mode.h"

#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/executor.h"
#include "engine/registry.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

InputEvent key(Key k, bool down, Modifiers m = {}) { return InputEvent::key_event(k, down, m); }

InputBatch alt_tap() {
  Modifiers alt;
  alt.alt = true;
  return {key(Key::AltLeft, true, alt), key(Key::AltLeft, false)};
}

// One frame with the batch injected as the window would deliver it.
void frame_with(Harness& h, InputBatch batch) {
  h.app.injected_input.push_back(std::move(batch));
  h.frame();
}

TEST(KeytipMode, SequencesAndWhatTheyLeaveForTheGrid) {
  struct Case {
    const char* name;
    InputBatch events;
    bool active_after;
    std::string typed_after;
    std::vector<QueuedKeyAction> actions;
    std::size_t events_left;  // the Alt press itself always stays
  };
  Modifiers ctrl_alt;
  ctrl_alt.alt = true;
  ctrl_alt.ctrl = true;
  Modifiers alt;
  alt.alt = true;
  using K = QueuedKeyAction::Kind;
  std::vector<Case> cases = {
      {"alt tap turns it on", alt_tap(), true, "", {}, 1},
      {"ctrl+alt is no keytip", {key(Key::AltLeft, true, ctrl_alt), key(Key::AltLeft, false)}, false, "", {}, 2},
      {"alt+down is a shortcut",
       {key(Key::AltLeft, true, alt), key(Key::ArrowDown, true, alt), key(Key::AltLeft, false)},
       false, "", {}, 3},
      {"tab key keeps going", {alt_tap()[0], alt_tap()[1], InputEvent::text_event("h")}, true, "H",
       {{K::RibbonTab, "Home"}}, 1},
      {"command ends the mode", {alt_tap()[0], alt_tap()[1], InputEvent::text_event("h1")}, false, "",
       {{K::RibbonTab, "Home"}, {K::Command, "home.bold"}}, 1},
      {"dialog", {alt_tap()[0], alt_tap()[1], InputEvent::text_event("YM")}, false, "",
       {{K::RibbonTab, "Developer"}, {K::Dialog, "macros"}}, 1},
      {"picker", {alt_tap()[0], alt_tap()[1], InputEvent::text_event("hfc")}, false, "",
       {{K::RibbonTab, "Home"}, {K::Picker, "home.fontColor"}}, 1},
      {"a key that leads nowhere is dropped", {alt_tap()[0], alt_tap()[1], InputEvent::text_event("hq")}, true,
       "H", {{K::RibbonTab, "Home"}}, 1},
      {"escape steps back, then out",
       {alt_tap()[0], alt_tap()[1], InputEvent::text_event("h"), key(Key::Escape, true), key(Key::Escape, true),
        InputEvent::text_event("x")},
       false, "", {{K::RibbonTab, "Home"}}, 2},
      {"escape takes back only the last key",
       {alt_tap()[0], alt_tap()[1], InputEvent::text_event("hf"), key(Key::Escape, true)},
       true, "H", {{K::RibbonTab, "Home"}}, 1},
      {"escape walks back key by key, then out",
       {alt_tap()[0], alt_tap()[1], InputEvent::text_event("hf"), key(Key::Escape, true), key(Key::Escape, true),
        key(Key::Escape, true)},
       false, "", {{K::RibbonTab, "Home"}}, 1},
      {"a click leaves the mode and stays",
       {alt_tap()[0], alt_tap()[1], InputEvent::button_event(5, 5, PointerButton::Primary, true, {})}, false, "",
       {}, 2},
  };
  for (Case& c : cases) {
    KeytipMode mode;
    InputBatch events = c.events;
    const std::vector<QueuedKeyAction> actions = keytip_mode_input(mode, events, true);
    EXPECT_EQ(mode.active, c.active_after) << c.name;
    EXPECT_EQ(mode.typed, c.typed_after) << c.name;
    EXPECT_EQ(actions, c.actions) << c.name;
    EXPECT_EQ(events.size(), c.events_left) << c.name;
  }
  // When something else holds the keyboard the mode ends and takes nothing.
  KeytipMode mode;
  mode.active = true;
  mode.typed = "H";
  InputBatch events = {InputEvent::text_event("1")};
  EXPECT_TRUE(keytip_mode_input(mode, events, false).empty());
  EXPECT_FALSE(mode.active);
  EXPECT_EQ(events.size(), 1u);
}

TEST(KeytipActions, RunInTheFrameWithoutTypingIntoCells) {
  Harness h;
  h.app.ui_state.ribbon_tab = "Data";
  h.app.ui_state.ribbon_collapsed = true;
  frame_with(h, alt_tap());
  frame_with(h, {InputEvent::text_event("h")});
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  EXPECT_FALSE(h.app.ui_state.ribbon_collapsed);  // the ribbon shows for the tab's keys
  EXPECT_FALSE(h.app.cell_editor.has_value());      // the letter was the keytip's
  frame_with(h, {InputEvent::text_event("fc")});
  EXPECT_EQ(h.app.ui_state.keytip_menu, std::optional<std::string>("home.fontColor"));
  h.frame();
  EXPECT_FALSE(h.app.ui_state.keytip_menu.has_value());  // for one frame only
  EXPECT_FALSE(h.app.keytip_mode.active);
  // Out of keytip mode, typing starts a cell edit again.
  frame_with(h, {InputEvent::text_event("x")});
  ASSERT_TRUE(h.app.cell_editor.has_value());
  EXPECT_EQ(h.app.cell_editor->text, "x");
  // With the draft open, Alt does not start the mode and letters stay the editor's.
  frame_with(h, alt_tap());
  frame_with(h, {InputEvent::text_event("h")});
  EXPECT_FALSE(h.app.keytip_mode.active);
  EXPECT_EQ(h.app.cell_editor->text, "xh");
}

TEST(KeytipActions, ToolkitPopupsAndFocusKeepTheKeysFromKeytips) {
  struct Case {
    const char* name;
    ToolkitKeyboard before;  // while Alt is tapped and the tab's key typed
    ToolkitKeyboard during;  // while the command's key is typed
    bool tab_opened;
    bool command_ran;
  };
  const ToolkitKeyboard free{};
  const ToolkitKeyboard popup{true, false};
  const ToolkitKeyboard focused{false, true};
  const std::vector<Case> cases = {
      {"nothing of the toolkit's", free, free, true, true},
      {"a popup stops a new sequence", popup, free, false, false},
      {"a popup ends a sequence under way", free, popup, true, false},
      {"a focused widget keeps its keys", focused, free, false, false},
      {"a sequence under way goes on past a focused widget", free, focused, true, true},
  };
  for (const Case& c : cases) {
    Harness h;
    h.app.ui_state.ribbon_tab = "Data";
    h.app.toolkit_keyboard = c.before;
    frame_with(h, alt_tap());
    frame_with(h, {InputEvent::text_event("h")});
    EXPECT_EQ(h.app.ui_state.ribbon_tab == "Home", c.tab_opened) << c.name;
    h.app.toolkit_keyboard = c.during;
    const std::uint64_t before = h.app.engine_commands_run;
    frame_with(h, {InputEvent::text_event("1")});  // Home, Bold
    EXPECT_EQ(h.app.engine_commands_run > before, c.command_ran) << c.name;
    EXPECT_FALSE(h.app.keytip_mode.active) << c.name;
  }
}

TEST(KeytipActions, CopyGoesToTheSystemClipboardAndDialogsOpen) {
  Harness h;
  std::optional<std::string> system_text;
  h.app.host.read_clipboard_plain = [&] { return system_text; };
  h.app.host.set_clipboard_plain = [&](const std::string& t) { system_text = t; };
  JsonValue p = JsonValue::object();
  p.set("cell", "A1");
  p.set("input", "keytip");
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", std::move(p)).ok());
  frame_with(h, alt_tap());
  frame_with(h, {InputEvent::text_event("HC")});
  EXPECT_EQ(system_text.value_or("").substr(0, 6), "keytip");
  EXPECT_FALSE(h.app.copied_text.has_value());  // a keytip copy leaves the memory empty
  frame_with(h, alt_tap());
  frame_with(h, {InputEvent::text_event("YM")});
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "macros");
}

TEST(KeytipActions, SequencesThatOnceNamedMissingCommandsReachTheirDialogOrCommand) {
  Harness h;
  // Paste Name's sequence opens its dialog.
  frame_with(h, alt_tap());
  frame_with(h, {InputEvent::text_event("MSP")});
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "pasteName");
  h.app.dialog.reset();
  // Consolidate's sequence runs the command itself, which asks for its
  // sources and changes nothing.
  const std::uint64_t before = h.app.engine.journal.size();
  frame_with(h, alt_tap());
  frame_with(h, {InputEvent::text_event("AD")});
  ASSERT_TRUE(h.app.message_box.has_value());
  EXPECT_NE(h.app.message_box->text.find("give at least one source range in `sources`"), std::string::npos)
      << h.app.message_box->text;
  EXPECT_EQ(h.app.engine.journal.size(), before);
}

TEST(KeytipActions, CatalogCommandsRunOnlyWhenTheEngineKnowsThem) {
  Harness h;
  const std::uint64_t before = h.app.engine_commands_run;
  h.app.run_key_action(QueuedKeyAction{QueuedKeyAction::Kind::CatalogCommand, "insert.noSuchThing"});
  EXPECT_EQ(h.app.engine_commands_run, before);
  EXPECT_FALSE(h.app.message_box.has_value());
  EXPECT_FALSE(h.app.toast.has_value());
  h.app.run_key_action(QueuedKeyAction{QueuedKeyAction::Kind::CatalogCommand, "view.gridlines"});
  EXPECT_EQ(h.app.engine_commands_run, before + 1);
}

}  // namespace
}  // namespace tabloom::gui
