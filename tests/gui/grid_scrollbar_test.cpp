// The sheet's scrollbars driven like a user: the horizontal bar beside the
// tabs (its range on an empty sheet, its direction on a right-to-left
// sheet, the thumb's length through a drag, page clicks) and the vertical
// strip that a workbook can turn off or a narrow panel squeezes.
#include <gtest/gtest.h>

#include "painted_view_fixture.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/scrollbars.h"
#include "gui/grid/internal/sheet_view.h"
#include "model/workbook.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using grid::GridViewport;

class GridBarsTest : public test::PaintedViewFixture {
 protected:
  GridBarsTest() {
    // A narrow window, so that the 26 columns of an empty sheet are more than a page.
    h.app.sheet_view.grid_area = Rect{0, 30, 800, 600};
    TabStripLayout tabs;
    tabs.scrollbar_slot = Rect{300, 640, 400, 14};
    h.app.chrome.sheet_tabs.layout = tabs;
  }
  grid::ScrollbarGeometry horizontal() {
    const grid::SheetViewLayout layout =
        grid::lay_out_sheet_view(*h.app.sheet_view.grid_area, last->right_to_left, true, true,
                                 h.app.chrome.sheet_tabs.layout->scrollbar_slot);
    std::optional<grid::ScrollbarGeometry> bar =
        grid::horizontal_scrollbar(*last, *layout.horizontal_bar, h.app.active_sheet_scroll().first, std::nullopt);
    EXPECT_TRUE(bar.has_value());
    return bar.value_or(grid::ScrollbarGeometry{});
  }
  void press(float x, float y) {
    h.app.control.injected_input.push_back(
        {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, {})});
    (void)paint();
  }
  void move_to(float x, float y) {
    h.app.control.injected_input.push_back({InputEvent::moved(x, y)});
    (void)paint();
  }
  void release(float x, float y) {
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
    (void)paint();
  }
};

TEST_F(GridBarsTest, AnEmptySheetsHorizontalRangeReachesColumnAAlessOnePage) {
  for (const bool rtl : {false, true}) {
    run("view.rightToLeft", rtl ? R"({"on":true})" : R"({"on":false})");
    h.app.active_sheet_scroll_mut() = {0, 0};
    (void)paint();
    const grid::ScrollbarGeometry bar = horizontal();
    EXPECT_NEAR(bar.page, last->cells_rect.width() / last->zoom, 0.01) << rtl;
    EXPECT_NEAR(bar.extent, 26 * 64 - bar.page, 0.01) << rtl;
    EXPECT_GT(bar.extent, 0.0f);
    EXPECT_NEAR(bar.thumb.width(), bar.track.width() * bar.page / (bar.page + bar.extent), 0.01) << rtl;
    // At the first column the thumb stands where the bar begins: the left, or the right on a mirrored sheet.
    if (rtl) {
      EXPECT_FLOAT_EQ(bar.thumb.right, bar.track.right);
    } else {
      EXPECT_FLOAT_EQ(bar.thumb.left, bar.track.left);
    }
    // The painted thumb is that one.
    ASSERT_TRUE(h.app.grid->scrollbars.horizontal_bar.has_value());
    EXPECT_EQ(*h.app.grid->scrollbars.horizontal_bar, bar.thumb);
  }
}

TEST_F(GridBarsTest, DraggingTheThumbKeepsItsLengthAndRunsBackwardsRightToLeft) {
  struct Case {
    bool rtl;
    float move;  // points along the bar
    bool toward_higher_columns;
  };
  for (const Case c : {Case{false, 60, true}, Case{true, -60, true}, Case{true, 60, false}}) {
    run("view.rightToLeft", c.rtl ? R"({"on":true})" : R"({"on":false})");
    h.app.active_sheet_scroll_mut() = {c.toward_higher_columns ? 0.0f : 400.0f, 0};
    (void)paint();
    const grid::ScrollbarGeometry before = horizontal();
    const float start = h.app.active_sheet_scroll().first;
    const float y = (before.thumb.top + before.thumb.bottom) / 2;
    const float x = (before.thumb.left + before.thumb.right) / 2;
    press(x, y);
    move_to(x + c.move, y);
    const float expected = std::max(start + (c.rtl ? -c.move : c.move) / before.travel * before.extent, 0.0f);
    EXPECT_NEAR(h.app.active_sheet_scroll().first, expected, 0.5) << c.rtl << " " << c.move;
    EXPECT_EQ(h.app.active_sheet_scroll().first > start, c.toward_higher_columns) << c.rtl << " " << c.move;
    // Far past the used range the thumb keeps the length it had when the drag began.
    move_to(x + (c.rtl ? -1 : 1) * (c.toward_higher_columns ? 1.0f : -1.0f) * 5000, y);
    ASSERT_TRUE(h.app.grid->scrollbars.horizontal_bar.has_value());
    EXPECT_NEAR(h.app.grid->scrollbars.horizontal_bar->width(), before.thumb.width(), 0.01);
    release(x, y);
    // Released, the range grows to where the sheet is and the thumb shortens.
    if (c.toward_higher_columns) {
      (void)paint();
      EXPECT_LT(h.app.grid->scrollbars.horizontal_bar->width(), before.thumb.width());
    }
  }
}

TEST_F(GridBarsTest, AClickBesideTheThumbScrollsOnePage) {
  struct Case {
    bool rtl;
    bool past_thumb_end;  // at the bar's end away from its start
    float pages;
  };
  for (const Case c : {Case{false, true, 1}, Case{true, true, 1}, Case{false, false, -1}, Case{true, false, -1}}) {
    run("view.rightToLeft", c.rtl ? R"({"on":true})" : R"({"on":false})");
    h.app.active_sheet_scroll_mut() = {300, 0};
    (void)paint();
    const grid::ScrollbarGeometry bar = horizontal();
    const float start = h.app.active_sheet_scroll().first;
    // The bar's start is its left, or its right when mirrored.
    const bool at_right = c.rtl != c.past_thumb_end;
    const float x = at_right ? bar.track.right - 2 : bar.track.left + 2;
    ASSERT_FALSE(bar.thumb.contains({x, (bar.track.top + bar.track.bottom) / 2})) << c.rtl;
    press(x, (bar.track.top + bar.track.bottom) / 2);
    release(x, (bar.track.top + bar.track.bottom) / 2);
    EXPECT_NEAR(h.app.active_sheet_scroll().first, std::max(start + c.pages * bar.page, 0.0f), 0.5)
        << c.rtl << " " << c.past_thumb_end;
  }
}

TEST_F(GridBarsTest, TheVerticalStripGoesWithItsSettingAndANarrowPanelKeepsOnlyIt) {
  (void)paint();
  EXPECT_NEAR(last->view_rect.right, 800 - grid::kScrollbarSize, 0.01);
  EXPECT_TRUE(h.app.grid->scrollbars.vertical_bar.has_value());
  run("view.showVerticalScrollBar", R"({"on":false})");
  const std::vector<view::PaintedShape> shapes = paint();
  EXPECT_NEAR(last->view_rect.right, 800, 0.01) << "the grid reaches the panel's edge";
  EXPECT_FALSE(h.app.grid->scrollbars.vertical_bar.has_value());
  for (const view::PaintedShape& s : shapes) {
    const bool track = s.kind == view::PaintedShape::Kind::Rect && s.color == view::Rgba{243, 243, 243, 255} &&
                       s.rect.left >= 800 - grid::kScrollbarSize - 0.01f && s.rect.top < 600;
    EXPECT_FALSE(track) << "no track at the side";
  }
  // A panel 10 points wide: a strip of 10 points, and no room left for the view.
  for (const bool rtl : {false, true}) {
    const grid::SheetViewLayout narrow = grid::lay_out_sheet_view(Rect{50, 30, 10, 400}, rtl, true, false);
    ASSERT_TRUE(narrow.vertical_bar.has_value());
    EXPECT_FLOAT_EQ(narrow.vertical_bar->width(), 10.0f);
    EXPECT_FLOAT_EQ(narrow.vertical_bar->left, 50.0f);
    EXPECT_TRUE(narrow.view.empty());
  }
}

}  // namespace
}  // namespace tabloom::gui
