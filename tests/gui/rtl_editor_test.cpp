// A draft whose first strong character reads right to left: the arrows
// move the caret across the screen (Left to the place on its left), not
// through the text, where the screen shows it in visual order, and Home
// and End go to the ends of the caret's line as the screen shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "gui/app/internal/app.h"
#include "gui/editor/internal/formula_editor.h"

namespace tabloom::gui {
namespace {

EditorLayout caret_layout(std::vector<float> xs, float y = 10) {
  EditorLayout layout;
  layout.line_height = 16;
  for (float x : xs) layout.carets.emplace_back(x, y);
  return layout;
}

TEST(RightToLeftEditing, TheArrowsMoveTheCaretAcrossTheScreen) {
  struct Case {
    const char* name;
    std::vector<float> carets;  // the caret place before each character, then after the last
    std::size_t cursor;
    bool left;
    std::optional<std::size_t> to;
  } cases[] = {
      // a right-to-left word: its first character at the right
      {"left from the start goes on in the text", {100, 90, 80, 70, 60}, 0, true, 1},
      {"right from the end goes back in the text", {100, 90, 80, 70, 60}, 4, false, 3},
      {"nothing right of the start", {100, 90, 80, 70, 60}, 0, false, std::nullopt},
      {"nothing left of the end", {100, 90, 80, 70, 60}, 4, true, std::nullopt},
      // left to right: the screen and the text agree
      {"a left-to-right word", {10, 20, 30, 40}, 2, true, 1},
      // a word of each: "אב cd" shows "cd בא"; places at one spot give the nearer in the text
      {"across a change of direction", {50, 42, 35, 10, 20, 30}, 2, true, 5},
      {"two places at one spot", {50, 42, 30, 30, 60}, 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(screen_caret_step(caret_layout(c.carets), c.cursor, c.left), c.to);
  }
  // Other lines are not the caret's.
  EditorLayout two_lines = caret_layout({10, 20});
  two_lines.carets.emplace_back(5.0f, 26.0f);
  EXPECT_EQ(screen_caret_step(two_lines, 0, true), std::nullopt);
  EXPECT_TRUE(holds_right_to_left("abc \u05D0"));
  EXPECT_TRUE(holds_right_to_left("\u0628"));
  EXPECT_FALSE(holds_right_to_left("abc \u00E9\u4E2D"));
}

TEST(RightToLeftEditing, HomeAndEndGoToTheEndsOfTheCaretsLineOnTheScreen) {
  // Two lines of a right-to-left paragraph, "אבג" over "דה": each starts at the
  // right; the caret place after each line's last character is at its left.
  EditorLayout two = caret_layout({100, 90, 80, 70});
  for (float x : {100.0f, 90.0f, 80.0f}) two.carets.emplace_back(x, 26.0f);
  struct Case {
    const char* name;
    std::size_t cursor;
    bool rightmost;
    std::optional<std::size_t> to;
  } cases[] = {
      {"the first line's start", 2, true, 0},
      {"the first line's end", 1, false, 3},
      {"the second line's start", 6, true, 4},
      {"the second line's end", 4, false, 6},
      {"a caret past the places", 9, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(screen_line_end(two, c.cursor, c.rightmost), c.to);
  }
  // "אב cd" shows "cd בא": the line's left end is before "c", not the text's
  // end; of two places at one spot the nearer in the text.
  EXPECT_EQ(screen_line_end(caret_layout({50, 42, 35, 10, 20, 30}), 0, false), 3u);
  EXPECT_EQ(screen_line_end(caret_layout({50, 42, 30, 30, 60}), 3, false), 3u);
  EXPECT_EQ(screen_line_end(caret_layout({50, 42, 30, 30, 60}), 1, false), 2u);
}

// "ab אבג cd" shows "ab גבא cd": where the directions meet, the caret's
// places have two edges (the space's right edge and the Hebrew word's left
// end are one spot, but "א" begins the word at its right end). Right from
// the left end and Left from the right end pass every spot once, each at
// the place nearest the caret in the text, and Home and End reach the
// line's ends from a trailing edge too.
TEST(RightToLeftEditing, TheArrowsPassBothEdgesWhereDirectionsMeet) {
  EditorLayout layout = caret_layout({0, 10, 20, 55, 45, 35, 55, 60, 70, 80});
  for (float x : {0.0f, 10.0f, 20.0f, 25.0f, 45.0f, 35.0f, 25.0f, 60.0f, 70.0f, 80.0f}) {
    layout.trailing.emplace_back(x, 10.0f);
  }
  const auto x_of = [&](ScreenPlace p) {
    return (p.trailing ? layout.trailing : layout.carets)[p.index].first;
  };
  const std::vector<float> spots = {0, 10, 20, 25, 35, 45, 55, 60, 70, 80};
  for (const bool left : {false, true}) {
    SCOPED_TRACE(left ? "leftwards" : "rightwards");
    ScreenPlace at{left ? 9u : 0u, false};
    std::vector<float> passed = {x_of(at)};
    while (const std::optional<ScreenPlace> next = screen_place_step(layout, at, left)) {
      at = *next;
      passed.push_back(x_of(at));
    }
    if (left) std::reverse(passed.begin(), passed.end());
    EXPECT_EQ(passed, spots);
  }
  // The spot after the space: the space's trailing edge going right, the
  // word's last letter's coming from its right.
  EXPECT_EQ(screen_place_step(layout, ScreenPlace{2, false}, false), (ScreenPlace{3, true}));
  EXPECT_EQ(screen_place_step(layout, ScreenPlace{5, false}, true), (ScreenPlace{6, true}));
  EXPECT_EQ(screen_place_step(layout, ScreenPlace{4, false}, false), (ScreenPlace{3, false}));
  EXPECT_EQ(screen_place_line_end(layout, ScreenPlace{3, true}, false), (ScreenPlace{0, false}));
  EXPECT_EQ(screen_place_line_end(layout, ScreenPlace{3, true}, true), (ScreenPlace{9, false}));
  // Without trailing edges the places are the leading ones alone.
  layout.trailing.clear();
  EXPECT_EQ(screen_place_step(layout, ScreenPlace{2, false}, false), (ScreenPlace{5, false}));
}

}  // namespace
}  // namespace tabloom::gui
