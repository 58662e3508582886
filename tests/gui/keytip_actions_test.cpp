// Keytip mode in the frame: Alt alone turns it on, typed sequences run
// tabs, commands, dialogs and ribbon menus, and the keys it takes never
// reach the grid or the cell editor.
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/keytips/internal/keytips.h"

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

Key key_of_char(char c) {
  if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
}

// Keys as a keyboard sends them: each press, the text it types (`text`,
// else the key's own lower-case letter), then its release.
InputBatch typed_keys(std::string_view keys, std::string_view text = {}, Modifiers m = {}) {
  InputBatch out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    out.push_back(key(key_of_char(c), true, m));
    const std::string typed = text.empty() ? std::string(1, static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c))
                                           : std::string(text.substr(i * 2, 2));
    if (!m.alt && !m.ctrl) out.push_back(InputEvent::text_event(typed));
    out.push_back(key(key_of_char(c), false, m));
  }
  return out;
}

InputBatch join(std::initializer_list<InputBatch> parts) {
  InputBatch out;
  for (const InputBatch& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One frame with the batch injected as the window would deliver it.
void frame_with(Harness& h, InputBatch batch) {
  h.app.control.injected_input.push_back(std::move(batch));
  h.frame();
}

TEST(KeytipMode, SequencesAndWhatTheyLeaveForTheGrid) {
  struct Case {
    const char* name;
    InputBatch events;
    bool active_after;
    std::string typed_after;
    std::vector<QueuedKeyAction> actions;
    std::size_t events_left;
  };
  Modifiers ctrl_alt;
  ctrl_alt.alt = true;
  ctrl_alt.ctrl = true;
  Modifiers alt;
  alt.alt = true;
  Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  Modifiers alt_shift = alt;
  alt_shift.shift = true;
  Modifiers shift;
  shift.shift = true;
  InputEvent repeated_h = key(Key::H, true);
  repeated_h.repeat = true;
  using K = QueuedKeyAction::Kind;
  // A first key that starts no sequence, for the chord that is no keytip.
  ASSERT_FALSE(keytip_target("Z").has_value() || keytip_continues("Z"));
  std::vector<Case> cases = {
      {"alt tap turns it on", alt_tap(), true, "", {}, 0},
      {"a second tap turns it off", join({alt_tap(), alt_tap()}), false, "", {}, 0},
      {"ctrl+alt is no keytip", {key(Key::AltLeft, true, ctrl_alt), key(Key::AltLeft, false)}, false, "", {}, 2},
      {"shift cancels the pending tap",
       {key(Key::AltLeft, true, alt), key(Key::ShiftLeft, true, alt_shift), key(Key::AltLeft, false, shift)}, false,
       "", {}, 2},
      {"alt+down is a shortcut",
       {key(Key::AltLeft, true, alt), key(Key::ArrowDown, true, alt), key(Key::AltLeft, false)}, false, "", {}, 2},
      {"f10 turns it on", {key(Key::F10, true), key(Key::F10, false)}, true, "", {}, 0},
      {"f10 again turns it off",
       {key(Key::F10, true), key(Key::F10, false), key(Key::F10, true), key(Key::F10, false)}, false, "", {}, 0},
      {"shift+f10 is the cell menu's", {key(Key::F10, true, shift), key(Key::F10, false, shift)}, false, "", {}, 2},
      {"tab key keeps going", join({alt_tap(), typed_keys("h")}), true, "H", {{K::RibbonTab, "Home"}}, 0},
      {"command ends the mode", join({alt_tap(), typed_keys("h1")}), false, "",
       {{K::RibbonTab, "Home"}, {K::Command, "home.bold"}}, 0},
      {"dialog", join({alt_tap(), typed_keys("YM")}), false, "", {{K::RibbonTab, "Developer"}, {K::Dialog, "macros"}},
       0},
      {"picker", join({alt_tap(), typed_keys("hfc")}), false, "", {{K::RibbonTab, "Home"}, {K::Picker, "home.fontColor"}},
       0},
      {"a key that leads nowhere is swallowed", join({alt_tap(), typed_keys("hq")}), true, "H",
       {{K::RibbonTab, "Home"}}, 0},
      {"letters come from the keys on a Cyrillic layout", join({alt_tap(), typed_keys("h1", "\xD1\x80\xD1\x81")}),
       false, "", {{K::RibbonTab, "Home"}, {K::Command, "home.bold"}}, 0},
      {"text without a key is dropped and types nothing", join({alt_tap(), {InputEvent::text_event("h")}}), true, "",
       {}, 0},
      {"auto-repeat is swallowed",
       join({alt_tap(), {key(Key::H, true), InputEvent::text_event("h"), repeated_h, InputEvent::text_event("h"),
                         key(Key::H, false)}}),
       true, "H", {{K::RibbonTab, "Home"}}, 0},
      {"alt chord turns it on and handles the key",
       {key(Key::AltLeft, true, alt), key(Key::H, true, alt), key(Key::H, false, alt), key(Key::AltLeft, false)},
       true, "H", {{K::RibbonTab, "Home"}}, 1},
      {"alt chord that starts no sequence stays a shortcut",
       {key(Key::AltLeft, true, alt), key(Key::Z, true, alt), key(Key::Z, false, alt), key(Key::AltLeft, false)},
       false, "", {}, 3},
      {"escape steps back, then out",
       join({alt_tap(), typed_keys("h"), {key(Key::Escape, true), key(Key::Escape, true)}, typed_keys("x")}), false,
       "", {{K::RibbonTab, "Home"}}, 3},
      {"escape takes back only the last key", join({alt_tap(), typed_keys("hf"), {key(Key::Escape, true)}}), true,
       "H", {{K::RibbonTab, "Home"}}, 0},
      {"escape walks back key by key, then out",
       join({alt_tap(), typed_keys("hf"),
             {key(Key::Escape, true), key(Key::Escape, true), key(Key::Escape, true), key(Key::Escape, false)}}),
       false, "", {{K::RibbonTab, "Home"}}, 0},
      {"ctrl+c leaves the mode and stays for the copy", join({alt_tap(), typed_keys("h"), typed_keys("c", "", ctrl)}),
       false, "", {{K::RibbonTab, "Home"}}, 2},
      {"the copy key leaves the mode and stays", join({alt_tap(), {key(Key::Copy, true), key(Key::Copy, false)}}),
       false, "", {}, 2},
      {"a click leaves the mode and stays",
       join({alt_tap(), {InputEvent::button_event(5, 5, PointerButton::Primary, true, {})}}), false, "", {}, 1},
      {"a wheel scroll leaves the mode and stays", join({alt_tap(), {InputEvent::wheel_event(5, 5, 0, 40, {})}}),
       false, "", {}, 1},
      {"a composition leaves the mode and stays", join({alt_tap(), {InputEvent::preedit_event("k")}}), false, "", {},
       1},
      {"ctrl alone leaves the mode and stays",
       join({alt_tap(), typed_keys("h"), {key(Key::ControlLeft, true, ctrl)}}), false, "", {{K::RibbonTab, "Home"}},
       1},
      {"right alt leaves the mode and stays", join({alt_tap(), {key(Key::AltRight, true, alt)}}), false, "", {}, 1},
      {"super leaves the mode and stays", join({alt_tap(), {key(Key::SuperLeft, true)}}), false, "", {}, 1},
      {"shift alone stays in the mode", join({alt_tap(), {key(Key::ShiftLeft, true, shift)}}), true, "", {}, 1},
      {"other keys are swallowed", join({alt_tap(), {key(Key::ArrowDown, true), key(Key::ArrowDown, false)}}), true,
       "", {}, 0},
      {"off, keys and text reach the grid", typed_keys("h"), false, "", {}, 3},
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

TEST(KeytipMode, TheReleaseOfTheLastKeyStaysTheModesAfterItEnded) {
  // The sequence ends on the press of "1"; its release comes a frame later.
  KeytipMode mode;
  InputBatch events = join({alt_tap(), typed_keys("h"), {key(Key::Num1, true), InputEvent::text_event("1")}});
  ASSERT_EQ(keytip_mode_input(mode, events, true).size(), 2u);
  EXPECT_TRUE(events.empty());
  ASSERT_FALSE(mode.active);
  struct Case {
    const char* name;
    bool may_act;  // a dialog the command opened may hold the keyboard now
  };
  for (const Case& c : {Case{"the grid has the keyboard", true}, Case{"a dialog has the keyboard", false}}) {
    KeytipMode later = mode;
    InputBatch release = {key(Key::Num1, false), key(Key::Num1, true), InputEvent::text_event("1"),
                          key(Key::Num1, false)};
    (void)keytip_mode_input(later, release, c.may_act);
    // The first release is the mode's; the next press and release are the grid's.
    ASSERT_EQ(release.size(), 3u) << c.name;
    EXPECT_TRUE(release[0].pressed) << c.name;
    EXPECT_EQ(release[1].kind, InputEvent::Kind::Text) << c.name;
  }
  // A repeat of a used key after the mode ended is the mode's too.
  KeytipMode held = mode;
  InputEvent repeat = key(Key::Num1, true);
  repeat.repeat = true;
  InputBatch repeats = {repeat, InputEvent::text_event("1")};
  (void)keytip_mode_input(held, repeats, true);
  EXPECT_TRUE(repeats.empty());
}

TEST(KeytipMode, TextPairsWithTheKeyPressThatTypedIt) {
  Modifiers alt;
  alt.alt = true;
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Case {
    const char* name;
    InputBatch events;
    Pairs pairs;
  };
  const std::vector<Case> cases = {
      {"key then text", {key(Key::A, true), InputEvent::text_event("a")}, {{0, 1}}},
      {"text then key", {InputEvent::text_event("a"), key(Key::A, true)}, {{1, 0}}},
      {"a second text cannot take the same key",
       {key(Key::A, true), InputEvent::text_event("a"), InputEvent::text_event("b")},
       {{0, 1}}},
      {"enter types no text", {key(Key::Enter, true), InputEvent::text_event("x")}, {}},
      {"enter with alt does", {key(Key::Enter, true, alt), InputEvent::text_event("x")}, {{0, 1}}},
      {"a release types nothing", {key(Key::A, false), InputEvent::text_event("a")}, {}},
      {"punctuation keys type", {key(Key::Comma, true), InputEvent::text_event(",")}, {{0, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pair_text_with_keys(c.events), c.pairs) << c.name;
}

TEST(KeytipMode, ToggleAndExitClearWhatTheySay) {
  KeytipMode mode;
  mode.toggle();
  mode.typed = "HF";
  mode.alt_down = true;
  mode.consumed_keys = {Key::H};
  mode.toggle();
  mode.toggle();
  EXPECT_TRUE(mode.active);
  EXPECT_EQ(mode.typed, "");  // never the earlier letters
  EXPECT_TRUE(mode.alt_down);
  EXPECT_EQ(mode.consumed_keys.size(), 1u);
  mode.exit();
  EXPECT_FALSE(mode.active);
  EXPECT_FALSE(mode.alt_down);
  EXPECT_TRUE(mode.consumed_keys.empty());
}

TEST(KeytipActions, RunInTheFrameWithoutTypingIntoCells) {
  Harness h;
  h.app.ui_state.ribbon_tab = "Data";
  h.app.ui_state.ribbon_collapsed = true;
  frame_with(h, alt_tap());
  frame_with(h, typed_keys("h"));
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  EXPECT_FALSE(h.app.ui_state.ribbon_collapsed);  // the ribbon shows for the tab's keys
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());  // the letter was the keytip's
  frame_with(h, typed_keys("fc"));
  EXPECT_EQ(h.app.ui_state.keytip_menu, std::optional<std::string>("home.fontColor"));
  h.frame();
  EXPECT_FALSE(h.app.ui_state.keytip_menu.has_value());  // for one frame only
  EXPECT_FALSE(h.app.chrome.keytip_mode.active);
  // Out of keytip mode, typing starts a cell edit again.
  frame_with(h, typed_keys("x"));
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "x");
  // With the draft open, Alt does not start the mode and letters stay the editor's.
  frame_with(h, alt_tap());
  frame_with(h, typed_keys("h"));
  EXPECT_FALSE(h.app.chrome.keytip_mode.active);
  EXPECT_EQ(h.app.editing.cell_editor->text, "xh");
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
    h.app.display.toolkit_keyboard = c.before;
    frame_with(h, alt_tap());
    frame_with(h, typed_keys("h"));
    EXPECT_EQ(h.app.ui_state.ribbon_tab == "Home", c.tab_opened) << c.name;
    h.app.display.toolkit_keyboard = c.during;
    const std::uint64_t before = h.app.clock.engine_commands_run;
    frame_with(h, typed_keys("1"));  // Home, Bold
    EXPECT_EQ(h.app.clock.engine_commands_run > before, c.command_ran) << c.name;
    EXPECT_FALSE(h.app.chrome.keytip_mode.active) << c.name;
  }
}

// The system clipboard as the test's own text, and A1 holding `input`.
bool kt_clipboard_and_a1(Harness& h, std::optional<std::string>& system_text, const char* input) {
  h.app.host.read_clipboard_plain = [&system_text] { return system_text; };
  h.app.host.set_clipboard_plain = [&system_text](const std::string& t) { system_text = t; };
  JsonValue p = JsonValue::object();
  p.set("cell", "A1");
  p.set("input", input);
  return engine::execute(h.app.engine, "cell.set", std::move(p)).ok();
}

TEST(KeytipActions, CopyGoesToTheSystemClipboardAndDialogsOpen) {
  Harness h;
  std::optional<std::string> system_text;
  ASSERT_TRUE(kt_clipboard_and_a1(h, system_text, "keytip"));
  frame_with(h, alt_tap());
  frame_with(h, typed_keys("HC"));
  EXPECT_EQ(system_text.value_or("").substr(0, 6), "keytip");
  EXPECT_FALSE(h.app.session.copied_text.has_value());  // a keytip copy leaves the memory empty
  frame_with(h, alt_tap());
  frame_with(h, typed_keys("YM"));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "macros");
}

TEST(KeytipActions, ShortcutsAndLeavingTheWindowEndTheModeAndShortcutsStillAct) {
  Harness h;
  std::optional<std::string> system_text;
  ASSERT_TRUE(kt_clipboard_and_a1(h, system_text, "copied"));
  Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  frame_with(h, alt_tap());
  ASSERT_TRUE(h.app.chrome.keytip_mode.active);
  frame_with(h, typed_keys("c", "", ctrl));
  EXPECT_FALSE(h.app.chrome.keytip_mode.active);
  EXPECT_EQ(system_text.value_or("").substr(0, 6), "copied");  // the copy happened
  // The window losing the keyboard ends a sequence under way.
  frame_with(h, alt_tap());
  frame_with(h, typed_keys("h"));
  ASSERT_EQ(h.app.chrome.keytip_mode.typed, "H");
  h.app.display.focus_lost = true;
  h.frame();
  EXPECT_FALSE(h.app.chrome.keytip_mode.active);
  frame_with(h, typed_keys("1"));
  EXPECT_TRUE(h.app.editing.cell_editor.has_value());  // the key was the grid's again, Bold did not run
  EXPECT_TRUE(h.app.engine.journal.empty() || h.app.engine.journal.back().id != "home.bold");
}

// A frame that rebuilds the fonts draws nothing and keeps its input for the
// next one: that input stays ahead of what the window brings then, or a
// lone Alt tap would read as Alt held over the next keys.
TEST(KeytipActions, InputHeldBackByAFrameStaysAheadOfTheNextFramesKeys) {
  Harness h;
  Modifiers alt;
  alt.alt = true;
  h.app.control.injected_input.push_front({key(Key::AltLeft, true, alt), key(Key::AltLeft, false)});
  h.app.control.held_back_input = true;
  InputBatch window = typed_keys("h");
  h.app.inject_queued_input(window);
  ASSERT_EQ(window.size(), 5u);
  EXPECT_EQ(window[0].key, Key::AltLeft);
  EXPECT_EQ(window[1].key, Key::AltLeft);
  EXPECT_EQ(window[2].key, Key::H);
  EXPECT_FALSE(h.app.control.held_back_input);
  // Batches of the control channel still come after the window's own events.
  h.app.control.injected_input.push_back({key(Key::Escape, true)});
  InputBatch next = typed_keys("1");
  h.app.inject_queued_input(next);
  ASSERT_EQ(next.size(), 4u);
  EXPECT_EQ(next.back().key, Key::Escape);
  // Through the frame: the tap, then the tab's key.
  h.app.control.injected_input.push_front({key(Key::AltLeft, true, alt), key(Key::AltLeft, false)});
  h.app.control.held_back_input = true;
  h.app.ui_state.ribbon_tab = "Data";
  h.app.control.injected_input.push_back(typed_keys("h"));
  h.frame();
  h.frame();
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
}

TEST(KeytipActions, SequencesThatOnceNamedMissingCommandsReachTheirDialogOrCommand) {
  Harness h;
  // Paste Name's sequence opens its dialog.
  frame_with(h, alt_tap());
  frame_with(h, typed_keys("MSP"));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "pasteName");
  h.app.dialog.reset();
  // Consolidate's sequence opens its dialog, which asks for the sources,
  // and changes nothing until it is confirmed.
  const std::uint64_t before = h.app.engine.journal.size();
  frame_with(h, alt_tap());
  frame_with(h, typed_keys("AD"));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "consolidate");
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.engine.journal.size(), before);
}

TEST(KeytipActions, CatalogCommandsRunOnlyWhenTheEngineKnowsThem) {
  Harness h;
  const std::uint64_t before = h.app.clock.engine_commands_run;
  h.app.run_key_action(QueuedKeyAction{QueuedKeyAction::Kind::CatalogCommand, "insert.noSuchThing"});
  EXPECT_EQ(h.app.clock.engine_commands_run, before);
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_FALSE(h.app.messages.toast.has_value());
  h.app.run_key_action(QueuedKeyAction{QueuedKeyAction::Kind::CatalogCommand, "view.gridlines"});
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 1);
}

}  // namespace
}  // namespace tabloom::gui
