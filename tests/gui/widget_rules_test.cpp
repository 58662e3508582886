// The common widgets' measures and rules: ribbon button sizes, the toast's
// life and place, the end of a draft edit, the palette roles, and Enter on
// the message box.
#include "gui/widgets/internal/widget_rules.h"

#include <gtest/gtest.h>

#include "app_harness.h"

namespace tabloom::gui {
namespace {

TEST(WidgetRules, ButtonSizes) {
  // "Conditional" over "Formatting" with an arrow: the second line counts 14 more.
  const float two_lines[] = {70, 64};
  EXPECT_EQ(large_button_size(two_lines, true), (std::pair<float, float>{90, 66}));
  EXPECT_EQ(large_button_size(two_lines, false), (std::pair<float, float>{82, 66}));
  const float short_line[] = {10};
  EXPECT_EQ(large_button_size(short_line, false), (std::pair<float, float>{44, 66}));  // at least 44
  EXPECT_EQ(small_button_size(0, false), (std::pair<float, float>{24, 22}));
  EXPECT_EQ(small_button_size(40, true), (std::pair<float, float>{82, 22}));
}

TEST(WidgetRules, ToastLifeAndPlace) {
  const double t = 1.7e12;
  EXPECT_FALSE(toast_expired(t + 2400, t));
  EXPECT_FALSE(toast_expired(t + 2500, t));
  EXPECT_TRUE(toast_expired(t + 2600, t));
  EXPECT_EQ(toast_origin(0, 30, 1440, 800), (std::pair<float, float>{560, 782}));
}

TEST(WidgetRules, DraftFieldEnds) {
  // Focus lost: the typed text is committed, unless Escape abandoned it.
  EXPECT_EQ(draft_field_step("Sales", true, false, false).committed, "Sales");
  EXPECT_FALSE(draft_field_step("Sales", true, true, false).committed.has_value());
  // While focused the draft is kept and nothing is committed; unfocused it is dropped.
  const DraftStep typing = draft_field_step("Sal", false, false, true);
  EXPECT_TRUE(typing.keep_draft);
  EXPECT_FALSE(typing.committed.has_value());
  EXPECT_FALSE(draft_field_step("Sal", false, false, false).keep_draft);
}

TEST(WidgetRules, PaletteRolesPerTheme) {
  EXPECT_EQ(widget_palette(false).text, (IconColor{36, 36, 36, 255}));
  EXPECT_EQ(widget_palette(true).text, (IconColor{238, 238, 238, 255}));
  EXPECT_EQ(widget_palette(false).warning_fill, (IconColor{255, 244, 206, 255}));
  EXPECT_EQ(widget_palette(true).info_stroke, (IconColor{59, 85, 114, 255}));
}

TEST(WidgetRules, EnterClosesTheMessageBox) {
  test::Harness h;
  h.app.message_box = MessageBox{"YXO Sheets", "Something happened."};
  h.app.injected_input.push_back({InputEvent::text_event("x")});
  h.frame();
  EXPECT_TRUE(h.app.message_box.has_value());  // typing does not reach the grid or close it
  EXPECT_FALSE(h.app.cell_editor.has_value());
  h.app.injected_input.push_back({InputEvent::key_event(Key::Enter, true, Modifiers{})});
  h.frame();
  EXPECT_FALSE(h.app.message_box.has_value());
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "A1");  // Enter did not move
}

}  // namespace
}  // namespace tabloom::gui
