// Paste Special's letter keys read from the frame's events: a table of
// frames, what each leaves in the dialog, and which events stay for the
// toolkit and the grid.
#include <gtest/gtest.h>

#include "gui/dialogs/rows/internal/paste_special_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// Runs the dialog's letter keys over hand-built batches of events and checks three results: the
// paste choice, the transpose flag and how many events remain in the batch. The accelerator
// function edits the batch in place, removing what it uses, so a count of 0 means that everything
// was consumed. It also keeps the keys still down in a string owned by the caller, which must
// outlive the frame for repeats to be recognised.
InputEvent press(Key k, Modifiers m = {}) { return InputEvent::key_event(k, true, m); }
InputEvent release(Key k, Modifiers m = {}) { return InputEvent::key_event(k, false, m); }

TEST(PasteSpecialKeys, TheFramesEventsDecide) {
  const Modifiers alt{.alt = true};
  const Modifiers ctrl{.ctrl = true};
  const Modifiers shift{.shift = true};
  struct Case {
    const char* what;
    InputBatch events;
    AcceleratorContext context;
    const char* what_after;   // "what" afterwards
    bool transpose_after;
    std::size_t events_left;
  };
  // Cases that must not act expect "all", false and an untouched event count. In "E held" the
  // first press turns transpose on and the two repeats, having no release between them, are
  // consumed without toggling it back.
  const Case cases[] = {
      {"V then F: the last wins", {press(Key::V), release(Key::V), press(Key::F), release(Key::F)}, {}, "formulas",
       false, 0},
      {"E twice toggles back", {press(Key::E), release(Key::E), press(Key::E), release(Key::E)}, {}, "all", false, 0},
      {"E held: repeats change nothing", {press(Key::E), press(Key::E), press(Key::E)}, {}, "all", true, 0},
      {"the typed letter goes too", {press(Key::T), InputEvent::text_event("t"), release(Key::T)}, {}, "formats",
       false, 0},
      {"Shift does not matter", {press(Key::C, shift), InputEvent::text_event("C")}, {}, "comments", false, 0},
      {"Ctrl+V is left to paste", {press(Key::V, ctrl), release(Key::V, ctrl)}, {}, "all", false, 2},
      {"Alt+T off the Mac", {press(Key::T, alt)}, {}, "formats", false, 0},
      {"Alt+T on a Mac", {press(Key::T, alt)}, {.on_mac = true}, "all", false, 1},
      {"AltGr held", {press(Key::E, alt), InputEvent::text_event("\xE2\x82\xAC")}, {.altgr_held = true}, "all", false,
       2},
      {"AltGr pressed in the frame", {press(Key::AltRight, alt), press(Key::E, alt), InputEvent::text_event("\xE2\x82\xAC")},
       {}, "all", false, 3},
      {"typing into a field", {press(Key::V), InputEvent::text_event("v")}, {.text_input = true}, "all", false, 2},
      {"other letters stay", {press(Key::X), InputEvent::text_event("x")}, {}, "all", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogState d = DialogState::custom("pasteSpecial", "Paste Special", JsonValue::object());
    d.values.set("what", "all");
    d.values.set("transpose", false);
    InputBatch events = c.events;
    // A fresh string for each case keeps a key left down in one, such as the unreleased E, from
    // being taken for a repeat in the next.
    std::string held;
    AcceleratorContext context = c.context;
    context.held = &held;
    paste_special_accelerators(d, events, context);
    EXPECT_EQ(d.values.find("what")->as_string(), c.what_after);
    EXPECT_EQ(d.values.find("transpose")->as_bool(), c.transpose_after);
    EXPECT_EQ(events.size(), c.events_left);
  }
}

TEST(PasteSpecialKeys, AKeyHeldAcrossFramesTogglesOnce) {
  DialogState d = DialogState::custom("pasteSpecial", "Paste Special", JsonValue::object());
  std::string held;
  for (int frame = 0; frame < 3; ++frame) {
    InputBatch events = {press(Key::E)};
    // The same string is passed every frame, so only the first of the three presses toggles;
    // transpose, absent at first, ends true.
    paste_special_accelerators(d, events, {.held = &held});
  }
  EXPECT_TRUE(d.values.find("transpose")->as_bool());
  // The release must come first: it ends the hold, so the press after it counts as new and toggles
  // transpose back to false.
  InputBatch up = {release(Key::E), press(Key::E)};
  paste_special_accelerators(d, up, {.held = &held});
  EXPECT_FALSE(d.values.find("transpose")->as_bool());
}

}  // namespace
}  // namespace tabloom::gui
