// The Page Layout view's paper grid: pages and gaps, cells inside the
// margins, header and footer bands, page numbers by page order, and the
// print scale.
#include <gtest/gtest.h>

#include "view/page_layout_geometry.h"

namespace tabloom::view {
namespace {

struct Grid {
  SheetGeometry sheet{AxisGeometry(1048576, 20.0f), AxisGeometry(16384, 64.0f)};
  PaperSpec paper;  // Letter, 0.7 and 0.75 inch margins, 100 %

  PageLayoutGeometry make(bool down_then_over = true, float scale = 1.0f) {
    paper.scale = scale;
    paper.down_then_over = down_then_over;
    const double width = (paper.paper_width - paper.margin_left - paper.margin_right) / 0.75 / scale;
    const double height = (paper.paper_height - paper.margin_top - paper.margin_bottom) / 0.75 / scale;
    auto columns = segments_from_starts(page_starts(sheet.columns, 0, 29, width, {}), 29);
    auto rows = segments_from_starts(page_starts(sheet.rows, 0, 134, height, {}), 134);
    return PageLayoutGeometry(sheet, rows, columns, paper, {0, 1}, {0, 1});
  }
};

TEST(PageLayoutGeometry, PagesGapsAndCells) {
  Grid g;
  const auto pl = g.make();
  // 681.6 units of printable width hold 10 columns; 912 of height hold 45 rows.
  EXPECT_EQ(pl.column_left(10).second, 0.0);
  EXPECT_DOUBLE_EQ(pl.page_width(), 816.0);
  EXPECT_DOUBLE_EQ(pl.page_gap(), 14.0);
  EXPECT_DOUBLE_EQ(pl.page_left(1), 14 + 816 + 14);
  const double left1 = pl.page_left(1) + 50.4 / 0.75;  // the second page's cells
  EXPECT_NEAR(pl.column_left(10).first, left1, 1e-4);
  EXPECT_NEAR(pl.column_left(12).first, left1 + 128, 1e-4);
  EXPECT_EQ(pl.column_at(left1 + 130), 12u);
  EXPECT_EQ(pl.row_at(pl.page_top(1) + 72 + 41), 47u);
  // The gap between the pages hits nothing.
  const double gap_x = pl.page_left(1) - 7;
  EXPECT_FALSE(pl.page_at(gap_x, 300));
  EXPECT_FALSE(pl.header_footer_at(gap_x, 20));
  EXPECT_FALSE(pl.on_cells(gap_x, 300));
  // A point on the left margin belongs to the page's first column and, in the
  // header band, to the left section.
  EXPECT_EQ(pl.column_at(pl.page_left(1) + 5), 10u);
  const auto header = pl.header_footer_at(pl.page_left(1) + 5, pl.page_top(0) + 10);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->section, 0);
  EXPECT_FALSE(header->footer);
  const auto footer = pl.header_footer_at(pl.page_left(0) + 800, pl.page_top(0) + 1050);
  ASSERT_TRUE(footer);
  EXPECT_TRUE(footer->footer);
  EXPECT_EQ(footer->section, 2);
  // Right of the page's last column but inside its margins: not on cells.
  EXPECT_TRUE(pl.on_cells(left1 + 600, 300));
  EXPECT_FALSE(pl.on_cells(left1 + 660, 300));
  // A column beyond the last segment is placed on the last page column.
  EXPECT_DOUBLE_EQ(pl.column_left(40).second, 64.0 * 20);
}

// The grid laid out through row 134 and column 29 covers those cells and
// no further, until a segment reaches the sheet's last line.
TEST(PageLayoutGeometry, CoversTheCellsItsSegmentsReach) {
  Grid g;
  const auto pl = g.make();
  EXPECT_TRUE(pl.covers_cell(0, 0));
  EXPECT_TRUE(pl.covers_cell(134, 29));
  EXPECT_FALSE(pl.covers_cell(135, 0));
  EXPECT_FALSE(pl.covers_cell(0, 30));
  const PageLayoutGeometry to_end(g.sheet, {{0, 44}, {45, 1048575}}, {{0, 9}}, g.paper, {0, 0}, {0, 0});
  EXPECT_TRUE(to_end.covers_cell(1048575, 9));
  EXPECT_FALSE(to_end.covers_cell(0, 10));
  const PageLayoutGeometry to_last_column(g.sheet, {{0, 44}}, {{0, 16383}}, g.paper, {0, 0}, {0, 0});
  EXPECT_TRUE(to_last_column.covers_cell(44, 16383));
  EXPECT_FALSE(to_last_column.covers_cell(45, 16383));
  const PageLayoutGeometry empty(g.sheet, {}, {{0, 9}}, g.paper, {0, 0}, {0, 0});
  EXPECT_FALSE(empty.covers_cell(0, 0));
}

TEST(PageLayoutGeometry, PageNumbersFollowThePageOrder) {
  Grid g;
  EXPECT_EQ(g.make(true).page_number(0, 1), (std::pair<std::size_t, std::size_t>{3, 4}));
  EXPECT_EQ(g.make(false).page_number(0, 1), (std::pair<std::size_t, std::size_t>{2, 4}));
  EXPECT_FALSE(g.make().page_number(2, 0));  // an empty page past the data
}

TEST(PageLayoutGeometry, TheScaleSizesThePaperAroundTheCells) {
  Grid g;
  EXPECT_DOUBLE_EQ(g.make(true, 2.0f).page_width(), 408.0);
  EXPECT_DOUBLE_EQ(g.make(true, 0.01f).page_width(), 8160.0);  // held to 10 %
  EXPECT_EQ(segment_index_of({}, 5), 0u);
  EXPECT_EQ(segment_index_of({{0, 9}, {10, 19}}, 99), 1u);
  EXPECT_EQ(segments_from_starts({0, 4, 8}, 9), (std::vector<LineSegment>{{0, 3}, {4, 7}, {8, 9}}));
}

}  // namespace
}  // namespace tabloom::view
