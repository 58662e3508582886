// Keys and text reach the toolkit's own widgets (the draft text field, the
// colour palette), and the application stops seeing them only while such a
// widget holds the keyboard.
#include "gui/shell/internal/toolkit_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_harness.h"
#include "gui/widgets/internal/palette.h"
#include "gui/shell/internal/widgets.h"
#include "model/theme.h"

namespace tabloom::gui {
namespace {

InputBatch key_stroke(Key k) {
  return {InputEvent::key_event(k, true, Modifiers{}), InputEvent::key_event(k, false, Modifiers{})};
}

InputBatch click_at(float x, float y) {
  return {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})};
}

InputBatch release_at(float x, float y) {
  return {InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})};
}

// Runs the frames of `script` over one draft field holding `committed`;
// what the field returned in each frame.
std::vector<std::optional<std::string>> run_draft_field(const std::string& committed,
                                                        const std::vector<InputBatch>& script,
                                                        std::vector<bool>* owned = nullptr) {
  HeadlessToolkit toolkit(400, 200);
  std::vector<std::optional<std::string>> out;
  for (const InputBatch& events : script) {
    if (owned != nullptr) owned->push_back(toolkit_owns_keyboard(false));
    toolkit.frame(events, [&] { out.push_back(draft_text_field("##title", committed, 200.0f)); });
  }
  return out;
}

TEST(ToolkitInput, AChordsModifierIsNotHeldForTheTextTypedAfterIt) {
  // Ctrl+A in the field, then typed text: the text replaces the selection.
  // A Ctrl left held after the chord made the toolkit drop the characters.
  const Modifiers ctrl{.ctrl = true, .command = true};
  const InputBatch select_all{InputEvent::key_event(Key::A, true, ctrl), InputEvent::key_event(Key::A, false, ctrl)};
  const auto results = run_draft_field(
      "Q", {{}, click_at(30, 15), release_at(30, 15), select_all, {InputEvent::text_event("Quarterly sales")},
            key_stroke(Key::Enter), {}});
  ASSERT_EQ(results.size(), 7u);
  EXPECT_EQ(results[5], std::optional<std::string>("Quarterly sales"));
}

TEST(ToolkitInput, TypingIntoADraftFieldCommitsOnEnter) {
  std::vector<bool> owned;
  const auto results = run_draft_field(
      "", {{}, click_at(30, 15), release_at(30, 15), {InputEvent::text_event("Q1 sales")}, key_stroke(Key::Enter), {}},
      &owned);
  ASSERT_EQ(results.size(), 6u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(results[i].has_value()) << i;
  EXPECT_EQ(results[4], std::optional<std::string>("Q1 sales"));
  EXPECT_FALSE(results[5].has_value());
  // The field holds the keyboard from the click until Enter ends the edit.
  EXPECT_FALSE(owned[1]);
  EXPECT_TRUE(owned[3]);
  EXPECT_TRUE(owned[4]);
  EXPECT_FALSE(owned[5]);
}

TEST(ToolkitInput, EscapeAbandonsTheDraftAndBackspaceEdits) {
  const auto abandoned = run_draft_field(
      "Old", {{}, click_at(30, 15), release_at(30, 15), {InputEvent::text_event("xyz")}, key_stroke(Key::Escape), {}});
  for (const auto& r : abandoned) EXPECT_FALSE(r.has_value());

  // Editing keys reach the field too: Backspace removes the last character typed.
  const auto edited = run_draft_field("", {{},
                                           click_at(30, 15),
                                           release_at(30, 15),
                                           {InputEvent::text_event("Totals")},
                                           key_stroke(Key::Backspace),
                                           key_stroke(Key::Enter)});
  EXPECT_EQ(edited.back(), std::optional<std::string>("Total"));
}

// Ctrl+V in a field pastes the system clipboard's text (a copied cell's,
// its line break dropped) and Ctrl+C puts the field's text there: the
// toolkit's own clipboard, which nothing else fills, is not used.
TEST(ToolkitInput, AFieldPastesAndCopiesTheSystemClipboard) {
  test::Harness h;
  std::optional<std::string> clipboard = "Quarterly\r\n";
  h.app.host.read_clipboard_plain = [&clipboard] { return clipboard; };
  h.app.host.set_clipboard_plain = [&clipboard](const std::string& t) { clipboard = t; };
  HeadlessToolkit toolkit(400, 200);
  connect_toolkit_clipboard(h.app.host);
  const Modifiers ctrl{.ctrl = true, .command = true};
  auto chord = [&ctrl](Key k) {
    return InputBatch{InputEvent::key_event(k, true, ctrl), InputEvent::key_event(k, false, ctrl)};
  };
  std::optional<std::string> committed;
  const std::vector<InputBatch> script = {{},
                                          click_at(30, 15),
                                          release_at(30, 15),
                                          chord(Key::V),
                                          {InputEvent::text_event(" sales")},
                                          chord(Key::A),
                                          chord(Key::C),
                                          key_stroke(Key::Enter),
                                          {}};
  for (const InputBatch& events : script) {
    toolkit.frame(events, [&] {
      if (std::optional<std::string> r = draft_text_field("##title", "", 200.0f)) committed = r;
    });
  }
  EXPECT_EQ(committed, std::optional<std::string>("Quarterly sales"));
  EXPECT_EQ(clipboard, std::optional<std::string>("Quarterly sales"));
  EXPECT_EQ(toolkit_paste_text("a\r\nb\r\n"), "a\r\nb");
}

TEST(ToolkitInput, AFingersTapIsAClickForTheToolkitsWidgets) {
  using Phase = InputEvent::TouchPhase;
  const InputBatch tap{InputEvent::touch_event(Phase::Down, 7, 30, 15), InputEvent::touch_event(Phase::Up, 7, 30, 15)};
  const auto results =
      run_draft_field("Q", {{}, tap, {}, {InputEvent::text_event("Tapped")}, key_stroke(Key::Enter), {}});
  ASSERT_EQ(results.size(), 6u);
  EXPECT_EQ(results[4], std::optional<std::string>("QTapped"));
  // A tap elsewhere leaves the field alone.
  const InputBatch away{InputEvent::touch_event(Phase::Down, 7, 300, 150), InputEvent::touch_event(Phase::Up, 7, 300, 150)};
  const auto untouched =
      run_draft_field("Q", {{}, away, {}, {InputEvent::text_event("Tapped")}, key_stroke(Key::Enter), {}});
  for (const std::optional<std::string>& r : untouched) EXPECT_FALSE(r.has_value());
}

TEST(ToolkitInput, PaletteArrowKeysMoveTheFocusAndEnterChooses) {
  const model::Theme& theme = model::Theme::default_theme();
  HeadlessToolkit toolkit(400, 300);
  std::vector<std::optional<std::string>> chosen;
  const std::vector<InputBatch> script = {{}, key_stroke(Key::ArrowRight), key_stroke(Key::ArrowDown),
                                          key_stroke(Key::ArrowRight), key_stroke(Key::Enter)};
  for (const InputBatch& events : script) {
    toolkit.frame(events, [&] { chosen.push_back(color_palette_menu(theme, i18n::tr("No Color"))); });
  }
  for (std::size_t i = 0; i + 1 < chosen.size(); ++i) EXPECT_FALSE(chosen[i].has_value()) << i;
  // Right shows the focus on the second column, Down and Right move it on.
  EXPECT_EQ(chosen.back(), std::optional<std::string>(palette_color_text(theme, PaletteFocus{1, 2})));
}

TEST(ToolkitInput, TheApplicationKeepsItsKeysUnlessAToolkitWidgetHoldsThem) {
  const InputBatch batch = {InputEvent::moved(5, 5), InputEvent::key_event(Key::ArrowDown, true, Modifiers{}),
                            InputEvent::text_event("a"),
                            InputEvent::button_event(5, 5, PointerButton::Primary, true, Modifiers{})};
  const InputBatch all = events_for_app(batch, false);
  ASSERT_EQ(all.size(), batch.size());
  EXPECT_EQ(all[1].key, Key::ArrowDown);
  const InputBatch pointer_only = events_for_app(batch, true);
  ASSERT_EQ(pointer_only.size(), 2u);
  EXPECT_EQ(pointer_only[0].kind, InputEvent::Kind::PointerMoved);
  EXPECT_EQ(pointer_only[1].kind, InputEvent::Kind::PointerButton);
  // Without a toolkit context nothing holds the keyboard.
  EXPECT_FALSE(toolkit_owns_keyboard(false));
}

// A message dismissed between two frames (by the control channel, a program
// step) still stands in the toolkit's popups: once closed before the next
// frame, neither its keys nor a click on a field under it are lost.
TEST(ToolkitInput, AMessageDismissedBetweenFramesLeavesKeysAndClicksToWhatIsUnderIt) {
  test::Harness h;
  HeadlessToolkit toolkit(800, 600);
  h.app.display.window_size = {800, 600};
  h.app.messages.message_box = MessageBox{"YXO Sheets", "Saved."};
  auto body = [&] {
    (void)draft_text_field("##under", "Q1", 200.0f);
    show_message_box(h.app.messages, h.app.display);
  };
  toolkit.frame({}, body);
  toolkit.frame({}, body);
  ASSERT_TRUE(toolkit_keyboard_state().popup_open);
  h.app.messages.message_box.reset();
  close_dismissed_message_box(false);
  EXPECT_FALSE(toolkit_keyboard_state().popup_open);
  EXPECT_FALSE(toolkit_owns_keyboard(false));
  toolkit.frame(click_at(30, 15), body);
  toolkit.frame(release_at(30, 15), body);
  EXPECT_TRUE(toolkit_keyboard_state().widget_focused) << "the click went to the dismissed box";
}

TEST(ToolkitInput, ToastAsksForAFrameIn200MsUntilItExpires) {
  test::Harness h;
  HeadlessToolkit toolkit(400, 200);
  h.app.messages.toast = std::make_pair(std::string("Saved"), 1000.0);
  // 2.4 s later: shown
  toolkit.frame({}, [&h] { show_toast(h.app.messages, h.app.sheet_view, h.app.window, 3400.0); });
  EXPECT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.window.repaint_after_ms, std::optional<double>(200.0));
  EXPECT_FALSE(h.app.window.repaint_soon);
  h.app.window = WindowRequests{};
  // 2.6 s later: gone
  toolkit.frame({}, [&h] { show_toast(h.app.messages, h.app.sheet_view, h.app.window, 3600.0); });
  EXPECT_FALSE(h.app.messages.toast.has_value());
  EXPECT_FALSE(h.app.window.repaint_after_ms.has_value());
}

}  // namespace
}  // namespace tabloom::gui
