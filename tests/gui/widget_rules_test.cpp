// The common widgets' measures and rules: ribbon button sizes, the toast's
// life, the end of a draft edit, the palette roles, and Enter on
// the message box.
#include "gui/widgets/internal/widget_rules.h"

#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"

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

TEST(WidgetRules, ToastLife) {
  const double t = 1.7e12;
  EXPECT_FALSE(toast_expired(t + 2400, t));
  EXPECT_FALSE(toast_expired(t + 2500, t));
  EXPECT_TRUE(toast_expired(t + 2600, t));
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
  h.app.messages.message_box = MessageBox{"YXO Sheets", "Something happened."};
  h.app.control.injected_input.push_back({InputEvent::text_event("x")});
  h.frame();
  EXPECT_TRUE(h.app.messages.message_box.has_value());  // typing does not reach the grid or close it
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Enter, true, Modifiers{})});
  h.frame();
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "A1");  // Enter did not move
}

// The keys over an open drop-down list of twelve rows.
TEST(WidgetRules, ListKeysMoveTheHighlightAndEnterTakesIt) {
  struct Case {
    const char* name;
    std::optional<std::size_t> from;
    ListKeys keys;
    std::optional<std::size_t> highlight;
    bool moved;
    std::optional<std::size_t> chosen;
    bool close;
  };
  ListKeys down, up, page_down, page_up, home, end, enter, escape, none;
  down.down = true;
  up.up = true;
  page_down.page_down = true;
  page_up.page_up = true;
  home.home = true;
  end.end = true;
  enter.enter = true;
  escape.escape = true;
  const Case cases[] = {
      {"down one", 3, down, 4, true, std::nullopt, false},
      {"down stops at the last", 11, down, 11, false, std::nullopt, false},
      {"up one", 3, up, 2, true, std::nullopt, false},
      {"up stops at the first", 0, up, 0, false, std::nullopt, false},
      {"page down by a list's height", 2, page_down, 10, true, std::nullopt, false},
      {"page down stops at the last", 6, page_down, 11, true, std::nullopt, false},
      {"page up stops at the first", 5, page_up, 0, true, std::nullopt, false},
      {"home", 7, home, 0, true, std::nullopt, false},
      {"end", 7, end, 11, true, std::nullopt, false},
      {"down with nothing highlighted lands on the first", std::nullopt, down, 0, true, std::nullopt, false},
      {"up with nothing highlighted lands on the last", std::nullopt, up, 11, true, std::nullopt, false},
      {"a highlight past the rows is none", 40, none, std::nullopt, false, std::nullopt, false},
      {"enter takes the highlighted row", 5, enter, 5, false, 5, true},
      {"enter with nothing highlighted takes nothing", std::nullopt, enter, std::nullopt, false, std::nullopt, false},
      {"escape closes", 5, escape, 5, false, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ListStep step = list_key_step(c.from, 12, c.keys);
    EXPECT_EQ(step.highlight, c.highlight);
    EXPECT_EQ(step.moved, c.moved);
    EXPECT_EQ(step.chosen, c.chosen);
    EXPECT_EQ(step.close, c.close);
  }
  EXPECT_EQ(list_key_step(std::nullopt, 0, down).highlight, std::nullopt);  // an empty list
}

}  // namespace
}  // namespace tabloom::gui
