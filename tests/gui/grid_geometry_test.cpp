// The grid's geometry and input rules without a window: the zoom ladder,
// gestures and their one zoom command, wheel scrolling, reveals, header
// sizes, frozen-boundary hits, scrollbars and the cached line tables.
#include <gtest/gtest.h>

#include <cmath>

#include "command_fixture.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/scrollbars.h"
#include "gui/grid/internal/sheet_scroll.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using grid::GridViewport;

TEST(ZoomLadder, StepsPassNearLevelsAndStopAtTheEnds) {
  struct Case {
    std::uint16_t from;
    bool up;
    std::uint16_t to;
  };
  // At 10 % about 560 rows show: three digits, at the least header scale.
  for (const Case c : {Case{100, true, 120}, Case{100, false, 85}, Case{400, true, 400}, Case{10, false, 10},
                       Case{118, true, 140}, Case{98, true, 100}, Case{102, false, 100}, Case{9, true, 12},
                       Case{500, false, 340}, Case{41, false, 35}}) {
    EXPECT_EQ(grid::next_zoom_step(c.from, c.up), c.to) << c.from << (c.up ? " up" : " down");
  }
}

TEST(ZoomLadder, InterpolationIsGeometricAndAlwaysMoves) {
  EXPECT_EQ(grid::interpolate_zoom(100, 400, 0.5f), 200);
  EXPECT_EQ(grid::interpolate_zoom(100, 400, 1.0f), 400);
  EXPECT_EQ(grid::interpolate_zoom(100, 101, 0.01f), 101);  // at least one percent
  EXPECT_EQ(grid::interpolate_zoom(200, 100, 0.0f), 199);
  EXPECT_EQ(grid::interpolate_zoom(100, 100, 0.5f), 100);
}

TEST(ZoomGestureSteps, FractionsGatherAndAreForgottenAfterAPause) {
  grid::ZoomGesture g;
  EXPECT_FALSE(grid::add_zoom_steps(g, 0.5f, 10.0, 100).has_value());
  EXPECT_EQ(grid::add_zoom_steps(g, 0.2f, 10.3, 100), std::optional<std::uint16_t>(120));
  EXPECT_NEAR(g.accumulator, -0.3f, 1e-5);
  // A later gesture goes on from the target, not from the sheet's zoom.
  EXPECT_EQ(grid::add_zoom_steps(g, 1.0f, 10.4, 100), std::optional<std::uint16_t>(140));
  // After 0.75 s the gathered fraction is gone: 0.5 takes no step.
  grid::ZoomGesture late;
  (void)grid::add_zoom_steps(late, 0.5f, 1.0, 100);
  EXPECT_FALSE(grid::add_zoom_steps(late, 0.5f, 2.0, 100).has_value());
}

TEST(WheelScroll, ShiftTurnsTheWheelAndRightToLeftReversesIt) {
  const float zoom = 0.8f;
  EXPECT_EQ(grid::wheel_scroll({0, 100}, 0, 48, false, false, zoom), (std::pair<double, double>{0, 40}));
  EXPECT_EQ(grid::wheel_scroll({100, 0}, 0, 48, true, false, zoom), (std::pair<double, double>{40, 0}));
  EXPECT_EQ(grid::wheel_scroll({100, 0}, 16, 0, false, false, zoom), (std::pair<double, double>{80, 0}));
  EXPECT_EQ(grid::wheel_scroll({100, 0}, 16, 0, false, true, zoom), (std::pair<double, double>{120, 0}));
}

class GridViewportTest : public test::CommandFixture {
 protected:
  const model::Sheet& sheet() const { return *h.app.engine.active_document()->workbook->active(); }
  GridViewport viewport(double scroll_x = 0, double scroll_y = 0, float grid_scale = 1.0f) {
    return GridViewport::build(sheet(), grid::GridLineTables::build(sheet()), view::RectF{0, 30, 1440, 878}, scroll_x,
                               scroll_y, grid_scale);
  }
};

TEST_F(GridViewportTest, HeadersFollowTheZoomAndTheLastRowNumber) {
  struct Case {
    int zoom;
    float grid_scale;
    float scroll_y;
    float header_h;
    float header_w;
  };
  // At 10 % about 560 rows show: three digits, at the least header scale.
  for (const Case c : {Case{100, 1.0f, 0, 21, 28}, Case{400, 3.0f, 0, 84, 112}, Case{10, 0.5f, 0, 16, 26},
                       Case{100, 1.0f, 20.0f * 1048000, 21, 63}, Case{200, 1.0f, 0, 42, 56}}) {
    run("view.zoom", R"({"percent":)" + std::to_string(c.zoom) + "}");
    const GridViewport v = viewport(0, c.scroll_y, c.grid_scale);
    EXPECT_FLOAT_EQ(v.column_header_height, c.header_h) << c.zoom;
    EXPECT_FLOAT_EQ(v.row_header_width, c.header_w) << c.zoom;
    EXPECT_FLOAT_EQ(v.cells_rect.left, c.header_w);
    EXPECT_FLOAT_EQ(v.cells_rect.top, 30 + c.header_h);
  }
  run("view.zoom", R"({"percent":100})");
  const GridViewport v = viewport();
  EXPECT_FLOAT_EQ(v.zoom, 0.8f);
  const view::RectF a1 = v.cell_rect(0, 0);
  EXPECT_FLOAT_EQ(a1.width(), 51.2f);
  EXPECT_FLOAT_EQ(a1.height(), 16.0f);
}

TEST_F(GridViewportTest, RealWidthsHeightsAndHiddenLinesPlaceTheCells) {
  run("home.columnWidth", R"({"cols":"B:B","width":128})");
  run("home.rowHeight", R"({"rows":"3:3","height":40})");
  run("home.hideRows", R"({"rows":"5:5"})");
  const GridViewport v = viewport();
  const double b_width = sheet().col_width(1);
  const double row3 = sheet().row_height(2);
  EXPECT_FLOAT_EQ(v.cell_rect(0, 1).width(), static_cast<float>(b_width) * 0.8f);
  EXPECT_FLOAT_EQ(v.cell_rect(0, 2).left, v.cell_rect(0, 1).right);
  EXPECT_FLOAT_EQ(v.cell_rect(2, 0).height(), static_cast<float>(row3) * 0.8f);
  EXPECT_FLOAT_EQ(v.cell_rect(4, 0).height(), 0.0f);  // hidden row 5
  EXPECT_FLOAT_EQ(v.cell_rect(5, 0).top, v.cell_rect(4, 0).top);
  // A point in C3 finds C3 on the screen.
  const view::RectF c3 = v.cell_rect(2, 2);
  EXPECT_EQ(v.cell_at_screen({c3.left + 1, c3.top + 1}), std::optional<core::CellRef>(core::CellRef{2, 2}));
  EXPECT_FALSE(v.cell_at_screen({v.cells_rect.left - 2, c3.top}).has_value());  // the row header
}

TEST_F(GridViewportTest, FrozenBoundaryHitsBelongToTheScrolledPane) {
  run("view.freezePanes", R"({"cell":"C3"})");
  const float row_h = 16.0f;
  for (const float scroll : {0.0f, 20.0f, 400.0f}) {
    const GridViewport v = viewport(0, scroll);
    const float boundary = v.cells_rect.top + v.frozen_height;
    EXPECT_FLOAT_EQ(v.frozen_height, 2 * row_h);
    const core::CellRef above = *v.cell_at_screen({v.cells_rect.left + 60, boundary - 0.5f});
    const core::CellRef on = *v.cell_at_screen({v.cells_rect.left + 60, boundary});
    EXPECT_EQ(above.row, 1u) << scroll;
    EXPECT_EQ(on.row, 2u + static_cast<std::uint32_t>(scroll / 20.0f)) << scroll;
  }
  // Row 3 scrolled under the frozen rows is covered by them.
  const GridViewport v = viewport(0, 20.0f);
  EXPECT_TRUE(v.geometry().is_under_frozen_panes(2, 5));
  EXPECT_FALSE(v.geometry().is_under_frozen_panes(3, 5));
  EXPECT_EQ(v.panes().size(), 4u);
}

TEST_F(GridViewportTest, RevealScrollsTheCellIntoItsPane) {
  run("view.freezePanes", R"({"cell":"B2"})");
  const GridViewport v = viewport();
  // Row 200 is far below: its bottom comes to the pane's bottom less 2.
  const auto [sx, sy] = grid::reveal_cell(v, core::CellRef{199, 3});
  const GridViewport moved = viewport(sx, sy);
  EXPECT_NEAR(moved.cell_rect(199, 3).bottom, moved.cells_rect.bottom - 2, 0.01);
  EXPECT_EQ(sx, 0.0f);
  // Back up to row 5: its top comes to the frozen boundary.
  const auto [sx2, sy2] = grid::reveal_cell(moved, core::CellRef{4, 3});
  const GridViewport back = viewport(sx2, sy2);
  EXPECT_NEAR(back.cell_rect(4, 3).top, back.cells_rect.top + back.frozen_height, 0.01);
  // A cell in the frozen row needs no vertical scroll.
  EXPECT_EQ(grid::reveal_cell(moved, core::CellRef{0, 3}).second, sy);
}

TEST_F(GridViewportTest, ScrollbarsSpanTheUsedRangeAndGrowPastIt) {
  const GridViewport v = viewport();
  const view::RectF strip{1426, 30, 1440, 864};
  const std::optional<grid::ScrollbarGeometry> empty = grid::vertical_scrollbar(v, strip, 0, 1e9f, std::nullopt);
  ASSERT_TRUE(empty.has_value());
  // An empty sheet: the range reaches row 100 less one page.
  EXPECT_NEAR(empty->extent, 100 * 20 - empty->page, 0.01);
  run("cell.set", R"({"cell":"A5000","input":"x"})");
  const GridViewport filled = viewport();
  const std::optional<grid::ScrollbarGeometry> bar = grid::vertical_scrollbar(filled, strip, 0, 1e9f, std::nullopt);
  EXPECT_NEAR(bar->extent, 5009 * 20 - bar->page, 0.01);
  // Scrolled past the range with the wheel, the range grows and the thumb stays at the end.
  const float far = 200000;
  const std::optional<grid::ScrollbarGeometry> past = grid::vertical_scrollbar(filled, strip, far, 1e9f, std::nullopt);
  EXPECT_FLOAT_EQ(past->extent, far);
  EXPECT_FLOAT_EQ(past->thumb.bottom, past->track.bottom);
  // A short track (20 points under the column header): the thumb fills it.
  const GridViewport short_view =
      GridViewport::build(sheet(), grid::GridLineTables::build(sheet()), view::RectF{0, 30, 1440, 30 + 21 + 20}, 0, 0, 1);
  const std::optional<grid::ScrollbarGeometry> tiny =
      grid::vertical_scrollbar(short_view, view::RectF{1426, 30, 1440, 71}, 0, 1e9f, std::nullopt);
  ASSERT_TRUE(tiny.has_value());
  EXPECT_FLOAT_EQ(tiny->thumb.height(), tiny->track.height());
}

class GridFrameTest : public test::CommandFixture {
 protected:
  // A frame of the sheet view: the scroll step, the viewport.
  std::optional<GridViewport> frame() {
    h.frame();
    return grid::update_sheet_view(grid_parts_of(h.app), h.now);
  }
};

TEST_F(GridFrameTest, WheelEventsScrollAndClampAtTheTop) {
  ASSERT_TRUE(frame().has_value());
  const float x = 400, y = 300;
  h.app.control.injected_input.push_back({InputEvent::wheel_event(x, y, 0, -480, Modifiers{})});
  const std::optional<GridViewport> v = frame();
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll().second, 480 / 0.8f);
  EXPECT_EQ(v->visible_rows().first, 30u);
  h.app.control.injected_input.push_back({InputEvent::wheel_event(x, y, 0, 4800, Modifiers{})});
  (void)frame();
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll().second, 0.0f);
  // A wheel outside the sheet view scrolls nothing.
  h.app.control.injected_input.push_back({InputEvent::wheel_event(x, 5, 0, -480, Modifiers{})});
  (void)frame();
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll().second, 0.0f);
}

TEST_F(GridFrameTest, TheMiddleButtonPansTheSheet) {
  ASSERT_TRUE(frame().has_value());
  h.app.active_sheet_scroll_mut() = {400.0f, 400.0f};
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(500, 400, PointerButton::Middle, true, Modifiers{}),
       InputEvent::moved(460, 360)});
  (void)frame();
  // The sheet follows the pointer: 40 points up and left scroll 50 units on.
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll().first, 450.0f);
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll().second, 450.0f);
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(460, 360, PointerButton::Middle, false, Modifiers{}),
       InputEvent::moved(300, 200)});
  (void)frame();
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll().second, 450.0f);  // released: no more panning
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "A1");
}

TEST_F(GridFrameTest, AZoomGestureSendsOneZoomCommandWithItsFinalLevel) {
  ASSERT_TRUE(frame().has_value());
  h.app.ui_state.animations = true;
  h.app.control.requests.reset();  // no control work waiting: the animation runs
  // Three notches with Ctrl in quick succession: 100 → 120 → 140 → 170.
  for (int i = 0; i < 3; ++i) {
    Modifiers ctrl;
    ctrl.ctrl = true;
    h.app.control.injected_input.push_back({InputEvent::wheel_event(400, 300, 0, 48, ctrl)});
    (void)frame();
  }
  const auto* doc = h.app.engine.active_document();
  std::size_t frames = 0;
  std::vector<float> zooms;
  while (h.app.grid->zoom.target && frames < 200) {
    const std::optional<GridViewport> v = frame();
    zooms.push_back(v->zoom);
    ++frames;
  }
  EXPECT_GT(frames, 1u);  // animated over several frames
  EXPECT_TRUE(std::is_sorted(zooms.begin(), zooms.end()));
  EXPECT_EQ(doc->workbook->active()->zoom, 170);
  EXPECT_EQ(h.app.clock.engine_commands_run, 1u);  // one view.zoom for the whole gesture
}

TEST_F(GridFrameTest, AnUnchangedFrameBuildsNoLineTables) {
  ASSERT_TRUE(frame().has_value());
  const std::uint64_t builds = h.app.grid->cache.builds();
  for (int i = 0; i < 5; ++i) (void)frame();
  EXPECT_EQ(h.app.grid->cache.builds(), builds);
  run("home.columnWidth", R"({"cols":"C:C","width":100})");
  (void)frame();
  EXPECT_EQ(h.app.grid->cache.builds(), builds + 1);
}

TEST_F(GridFrameTest, KeyboardRevealScrollsToTheActiveCell) {
  ASSERT_TRUE(frame().has_value());
  run("selection.set", R"({"range":"A500"})");
  h.app.sheet_view.scroll_to_active = true;
  const std::optional<GridViewport> v = frame();
  const view::RectF r = v->cell_rect(499, 0);
  EXPECT_GE(r.top, v->cells_rect.top);
  EXPECT_LE(r.bottom, v->cells_rect.bottom);
  const std::optional<Rect> screen = h.app.cell_screen_rect(499, 0);
  ASSERT_TRUE(screen.has_value());
  EXPECT_EQ(h.app.cell_at(screen->x + 2, screen->y + 2), std::optional<core::CellRef>(core::CellRef{499, 0}));
}

}  // namespace
}  // namespace tabloom::gui
