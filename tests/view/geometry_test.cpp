// Sheet geometry: the updatable axes against the model's position table, the
// frame's edges, hit tests, panes and mirroring, and page breaks.
#include <gtest/gtest.h>

#include <random>

#include "model/line_info.h"
#include "model/sheet.h"
#include "view/axis_geometry.h"
#include "view/sheet_geometry.h"

namespace tabloom::view {
namespace {

model::LineMap random_lines(std::mt19937& rng, std::uint32_t count, int records) {
  model::LineMap lines;
  std::uniform_int_distribution<std::uint32_t> pos(0, count - 1);
  std::uniform_int_distribution<int> quarter(0, 400);
  for (int i = 0; i < records; ++i) {
    model::LineInfo info;
    const int q = quarter(rng);
    if (q < 40) {
      info.hidden = true;
    } else if (q < 60) {
      info.style = 3;  // a record that keeps the default size
    } else {
      info.size = static_cast<float>(q) / 4.0f;
    }
    lines.insert_or_assign(pos(rng), info);
  }
  return lines;
}

// Offsets and hit tests agree with the model's table at record edges, inside
// lines, in default runs and beyond the end.
void expect_agrees(const AxisGeometry& axis, const model::LineOffsets& ref, std::mt19937& rng) {
  const std::uint32_t n = ref.line_count();
  std::uniform_int_distribution<std::uint32_t> pos(0, n);
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t k = pos(rng);
    ASSERT_EQ(axis.offset(k), ref.offset(k)) << "offset of " << k;
    const double x = ref.offset(std::min(k, n));
    for (double probe : {x - 0.25, x, x + 0.1, x + 7.5}) ASSERT_EQ(axis.index_at(probe), ref.index_at(probe)) << probe;
  }
  EXPECT_EQ(axis.index_at(-5.0), 0u);
  EXPECT_EQ(axis.index_at(ref.offset(n) + 1e6), n - 1);
}

TEST(AxisGeometry, AgreesWithTheModelTableOnRandomRecords) {
  std::mt19937 rng(7);
  for (std::uint32_t count : {16384u, 1048576u, 1000u}) {
    const model::LineMap lines = random_lines(rng, count, 3000);
    const AxisGeometry axis = AxisGeometry::from_lines(lines, 20.0f, count);
    expect_agrees(axis, model::LineOffsets(lines, 20.0f, count), rng);
  }
}

TEST(AxisGeometry, UpdatesInPlaceMatchARebuild) {
  std::mt19937 rng(11);
  const std::uint32_t count = 1048576;
  model::LineMap lines = random_lines(rng, count, 2000);
  AxisGeometry axis = AxisGeometry::from_lines(lines, 20.0f, count);
  std::uniform_int_distribution<std::uint32_t> pos(0, 5000);  // crowd a few blocks
  std::uniform_int_distribution<int> size(0, 200);
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t k = pos(rng);
    const int s = size(rng);
    model::LineInfo info;
    info.size = static_cast<float>(s) / 2.0f;
    lines.insert_or_assign(k, info);
    axis.set_size(k, *info.size);
  }
  axis.reset_size(17);
  lines.erase(17);
  expect_agrees(axis, model::LineOffsets(lines, 20.0f, count), rng);
  EXPECT_EQ(axis.size(17), 20.0f);
}

TEST(AxisGeometry, DefaultAxisStoresNothingAndHiddenLinesTakeNoRoom) {
  AxisGeometry axis(1048576, 20.0f);
  EXPECT_EQ(axis.stored_lines(), 0u);
  EXPECT_EQ(axis.length(), 1048576.0 * 20.0);
  EXPECT_EQ(axis.index_at(39.9), 1u);
  axis.set_size(1, 0.0f);
  EXPECT_EQ(axis.offset(2), axis.offset(1));
  EXPECT_EQ(axis.index_at(20.0), 2u);  // the hidden line never contains a distance
  axis.set_size(3, 20.0f);             // the default: nothing stored
  EXPECT_EQ(axis.stored_lines(), 1u);
  axis.set_size(2, std::nanf(""));  // not a number counts as 0
  EXPECT_EQ(axis.size(2), 0.0f);
  axis.set_size(5000000, 3.0f);  // off the axis: ignored
  EXPECT_EQ(axis.stored_lines(), 2u);
}

TEST(AxisGeometry, VisibleLinesSkipHiddenOnesAndWholeHiddenBlocks) {
  AxisGeometry axis(1048576, 20.0f);
  for (std::uint32_t i = 10; i < 200000; ++i) axis.set_size(i, 0.0f);
  const auto v = axis.visible_in(5, 200003);
  EXPECT_EQ(v, (std::vector<std::uint32_t>{5, 6, 7, 8, 9, 200000, 200001, 200002, 200003}));
  EXPECT_EQ(axis.index_at(axis.offset(10)), 200000u);
  EXPECT_TRUE(axis.visible_in(9, 3).empty());
  EXPECT_EQ(axis.visible_in(1048575, 5000000), (std::vector<std::uint32_t>{1048575}));
}

model::Sheet sheet_with_rows() {
  model::Sheet sheet("S");
  model::LineInfo tall;
  tall.size = 40.0f;
  sheet.rows.insert_or_assign(1, tall);
  model::LineInfo hidden;
  hidden.hidden = true;
  sheet.rows.insert_or_assign(3, hidden);
  model::LineInfo wide;
  wide.size = 100.0f;
  sheet.cols.insert_or_assign(0, wide);
  return sheet;
}

TEST(ViewportGeometry, ZoomRuleAndDefaultSizes) {
  EXPECT_FLOAT_EQ(view_zoom(100, 1.0f), 0.8f);
  EXPECT_FLOAT_EQ(view_zoom(400, 3.0f), 3.2f);
  EXPECT_FLOAT_EQ(sheet_view_scale(10, 0.5f), 0.1f);
  const model::Sheet sheet("S");
  const SheetGeometry g = SheetGeometry::of_sheet(sheet);
  ViewportSpec spec;
  spec.cells_rect = RectF{30, 20, 530, 420};
  spec.view_rect = RectF{0, 0, 530, 420};
  const ViewportGeometry vp(g, spec);
  EXPECT_EQ(vp.cell_rect(0, 1), (RectF{30 + 51.2f, 20, 30 + 102.4f, 36}));
  EXPECT_EQ(vp.cell_at(PointF{30 + 51.25f, 36.0f}), (core::CellRef{1, 1}));
  EXPECT_EQ(vp.cell_at(PointF{30 + 51.15f, 35.9f}), (core::CellRef{0, 0}));
  EXPECT_EQ(vp.visible_rows(), (std::pair<std::uint32_t, std::uint32_t>{0, 25}));
}

TEST(ViewportGeometry, FrozenRowsAndTheBoundary) {
  model::Sheet sheet = sheet_with_rows();
  const SheetGeometry g = SheetGeometry::of_sheet(sheet);
  ViewportSpec spec;
  spec.cells_rect = RectF{0, 0, 400, 300};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  spec.frozen_rows = 2;  // rows 0 (20) and 1 (40)
  spec.scroll_y = 20.0f;  // row 2 scrolled under the frozen band
  const ViewportGeometry vp(g, spec);
  EXPECT_FLOAT_EQ(vp.frozen_height(), 60.0f);
  EXPECT_FLOAT_EQ(vp.row_top(1).pos, 20.0f);
  EXPECT_FLOAT_EQ(vp.row_top(2).pos, 40.0f);
  EXPECT_TRUE(vp.is_under_frozen_panes(2, 0));
  // Row 3 is hidden: row 4 starts where row 3 would, on the boundary.
  EXPECT_FLOAT_EQ(vp.row_top(4).pos, 60.0f);
  EXPECT_EQ(vp.row_at(59.9f), 1u);
  EXPECT_EQ(vp.row_at(60.0f), 4u);
  EXPECT_EQ(vp.row_at(-10.0f), 0u);
  EXPECT_EQ(vp.visible_rows().first, 4u);
  const auto panes = vp.panes();
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_EQ(panes[0].rect, (RectF{0, 0, 400, 60}));
  EXPECT_EQ(panes[1].first_row, 4u);
}

TEST(ViewportGeometry, RightToLeftMirrorsAboutTheView) {
  const model::Sheet sheet = sheet_with_rows();
  const SheetGeometry g = SheetGeometry::of_sheet(sheet);
  ViewportSpec spec;
  spec.view_rect = RectF{0, 0, 1000, 500};
  spec.cells_rect = RectF{40, 20, 1000, 500};
  spec.zoom = 1.0f;
  spec.right_to_left = true;
  const ViewportGeometry vp(g, spec);
  EXPECT_EQ(vp.mirror_x(0.0f), 1000.0f);
  EXPECT_EQ(vp.screen_cell_rect(0, 0), (RectF{860, 20, 960, 40}));
  EXPECT_EQ(vp.mirror_rect(RectF{100, 0, 150, 10}), (RectF{850, 0, 900, 10}));
}

TEST(ViewportGeometry, MaxScrollCoversTheWholeSheet) {
  const model::Sheet sheet("S");
  const SheetGeometry g = SheetGeometry::of_sheet(sheet);
  ViewportSpec spec;
  spec.cells_rect = RectF{0, 0, 640, 200};
  spec.zoom = 1.0f;
  const ViewportGeometry vp(g, spec);
  const auto [mx, my] = vp.max_scroll();
  EXPECT_FLOAT_EQ(mx, 16384.0f * 64 - 640);
  EXPECT_FLOAT_EQ(my, 1048576.0f * 20 - 200);
  ViewportSpec end = spec;
  end.scroll_y = my;
  EXPECT_EQ(ViewportGeometry(g, end).visible_rows().second, 1048575u);
}

TEST(PageStarts, AutomaticAndManualBreaks) {
  AxisGeometry axis(100, 20.0f);
  // 100 units a page: five lines each.
  EXPECT_EQ(page_starts(axis, 0, 14, 100.0, {}), (std::vector<std::uint32_t>{0, 5, 10}));
  // A line crossing the edge moves to the next page.
  axis.set_size(4, 30.0f);
  EXPECT_EQ(page_starts(axis, 0, 9, 100.0, {}), (std::vector<std::uint32_t>{0, 4, 8}));
  // A manual break starts a page early; breaks outside the span are ignored.
  const std::uint32_t breaks[] = {2, 50};
  EXPECT_EQ(page_starts(axis, 0, 9, 100.0, breaks), (std::vector<std::uint32_t>{0, 2, 6}));
  // A line taller than a page is a page of its own.
  axis.set_size(1, 500.0f);
  EXPECT_EQ(page_starts(axis, 0, 3, 100.0, {}), (std::vector<std::uint32_t>{0, 1, 2}));
  // Hidden lines take no room.
  AxisGeometry hidden(100, 20.0f);
  for (std::uint32_t i = 1; i < 4; ++i) hidden.set_size(i, 0.0f);
  EXPECT_EQ(page_starts(hidden, 0, 9, 100.0, {}), (std::vector<std::uint32_t>{0, 8}));
}

}  // namespace
}  // namespace tabloom::view

namespace tabloom::view {
namespace {

TEST(SplitViewports, FourPanesScrollIndependently) {
  const SheetGeometry g{AxisGeometry(1048576, 20.0f), AxisGeometry(16384, 64.0f)};
  ViewportSpec base;
  base.cells_rect = RectF{0, 0, 640, 400};
  base.zoom = 1.0f;
  base.frozen_rows = 3;  // a split view has no frozen lines
  SplitSpec split;
  split.split_x = 256;
  split.split_y = 100;
  split.second_scroll_x = 6400;  // column 100 at the right pane's left edge
  split.second_scroll_y = 2000;  // row 100 at the lower panes' top edge
  const auto panes = split_viewports(g, base, split);
  ASSERT_EQ(panes.size(), 4u);
  EXPECT_EQ(panes[0].cells_rect(), (RectF{0, 0, 256, 100}));
  EXPECT_EQ(panes[3].cells_rect(), (RectF{256, 100, 640, 400}));
  EXPECT_EQ(panes[0].cell_at({10, 10}), (core::CellRef{0, 0}));
  EXPECT_EQ(panes[1].cell_at({260, 10}), (core::CellRef{0, 100}));
  EXPECT_EQ(panes[2].cell_at({10, 105}), (core::CellRef{100, 0}));
  EXPECT_EQ(panes[3].cell_at({260, 105}), (core::CellRef{100, 100}));
  EXPECT_EQ(panes[3].visible_columns().first, 100u);
  EXPECT_EQ(panes[0].visible_rows(), (std::pair<std::uint32_t, std::uint32_t>{0, 5}));
  split.split_y = 0;
  split.split_x = 9999;  // outside the cell area: no split at all
  EXPECT_EQ(split_viewports(g, base, split).size(), 1u);
}

}  // namespace
}  // namespace tabloom::view

namespace tabloom::view {
namespace {

TEST(ViewportGeometry, FrozenPanesLargerThanTheViewVisitOnlyWhatShows) {
  const SheetGeometry g{AxisGeometry(1048576, 20.0f), AxisGeometry(16384, 64.0f)};
  ViewportSpec spec;
  spec.cells_rect = RectF{0, 0, 640, 400};
  spec.zoom = 1.0f;
  spec.frozen_rows = 100000;
  spec.frozen_columns = 3;
  const auto panes = ViewportGeometry(g, spec).panes();
  ASSERT_EQ(panes.size(), 4u);
  EXPECT_EQ(panes[0].last_row, 20u);  // rows 0..19 fill 400 points; row 20 starts on the edge
  EXPECT_EQ(panes[0].last_column, 2u);
  EXPECT_EQ(panes[1].last_row, 20u);
}

TEST(ViewportGeometry, HeaderSizesFollowTheScaleAndTheRowNumbers) {
  EXPECT_EQ(column_header_height(1.0f), 21.0f);
  EXPECT_EQ(column_header_height(0.1f), 16.0f);  // sized for 0.75
  EXPECT_EQ(row_header_width(1.0f, 42), 28.0f);  // two digits at least
  EXPECT_EQ(row_header_width(1.0f, 1048576), 63.0f);
  EXPECT_EQ(row_header_width(2.0f, 100), 70.0f);
}

TEST(ViewportGeometry, PaneRectanglesAndSheetPoints) {
  const SheetGeometry g{AxisGeometry(1048576, 20.0f), AxisGeometry(16384, 64.0f)};
  ViewportSpec spec;
  spec.cells_rect = RectF{0, 0, 400, 300};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  spec.frozen_rows = 1;
  spec.frozen_columns = 1;
  spec.scroll_y = 40;
  const ViewportGeometry vp(g, spec);
  const auto across = vp.pane_rects(core::RangeRef{core::CellRef{0, 0}, core::CellRef{5, 5}});
  ASSERT_EQ(across.size(), 4u);
  EXPECT_EQ(across[0], (RectF{0, 0, 64, 20}));
  EXPECT_EQ(across[3], (RectF{64, 20, 400, 300}));
  EXPECT_EQ(vp.pane_rects(core::RangeRef{core::CellRef{4, 4}, core::CellRef{5, 5}}).size(), 1u);
  // (100, 70) in sheet units is 36 units into column B and 10 into row D,
  // which starts at 20 + (60 − 20 − 40) on the screen.
  EXPECT_EQ(vp.sheet_point_to_screen(PointF{100, 70}), (PointF{100, 30}));
}

}  // namespace
}  // namespace tabloom::view
