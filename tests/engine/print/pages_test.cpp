// Pagination: paper names, margins, print ranges, segmenting by size and
// breaks, hidden lines, print titles, fitting and the page limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/value.h"
#include "engine/print/pages.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::print {
namespace {

using Spans = std::vector<LineSpan>;

// A sheet with values in rows 0..rows-1 of columns 0..cols-1 (a value in the corners suffices).
model::Workbook book(std::uint32_t rows, std::uint32_t cols = 1) {
  model::Workbook wb;
  model::Sheet sheet = model::Sheet::new_named("Data");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  sheet.set_cell(rows - 1, cols - 1, model::Cell::from_value(core::Value::number(2)));
  wb.sheets.clear();
  wb.push_sheet(std::move(sheet));
  return wb;
}

model::Sheet& first(model::Workbook& wb) { return *wb.sheet_mut(0); }

SheetPages layout(const model::Workbook& wb, PrintRequest request = {}) {
  std::vector<SheetPages> pages = build_print_pages(wb, request);
  EXPECT_FALSE(pages.empty());
  return pages.empty() ? SheetPages{} : pages.front();
}

TEST(PaperSize, NamesAreNormalised) {
  const struct {
    const char* name;
    float w, h;
  } cases[] = {{"US Letter", 612, 792}, {"us-letter", 612, 792}, {"A4 ", 595.28f, 841.89f},
               {"a_3", 841.89f, 1190.55f}, {"11x17", 792, 1224},   {"Ledger", 1224, 792},
               {"B5", 498.9f, 708.66f},    {"Legal", 612, 1008}};
  for (const auto& c : cases) {
    const auto size = paper_size(c.name);
    ASSERT_TRUE(size) << c.name;
    EXPECT_EQ(*size, (std::pair{c.w, c.h})) << c.name;
  }
  EXPECT_FALSE(paper_size("Foolscap"));
  EXPECT_EQ(paper_size_or_letter("Foolscap"), (std::pair{612.0f, 792.0f}));
}

// Letter with the default margins: 684 points high, 912 sheet units, 45 default rows.
TEST(Pagination, RowsSplitBySizeAndBreaks) {
  const struct {
    std::vector<std::uint32_t> breaks;
    std::vector<std::uint32_t> hidden;
    Spans rows;
  } cases[] = {
      {{}, {}, {{0, 44}, {45, 89}, {90, 99}}},
      {{10}, {}, {{0, 9}, {10, 54}, {55, 99}}},
      {{0}, {}, {{0, 44}, {45, 89}, {90, 99}}},                // a break at the first printed row does nothing
      {{}, {3, 4, 5, 6, 7}, {{0, 49}, {50, 94}, {95, 99}}},     // hidden rows take no room
      {{6}, {5, 6, 7}, {{0, 5}, {6, 52}, {53, 97}, {98, 99}}},  // a break on a hidden row still breaks
  };
  for (const auto& c : cases) {
    model::Workbook wb = book(100);
    first(wb).print.row_breaks = c.breaks;
    for (std::uint32_t r : c.hidden) first(wb).rows[r].hidden = true;
    const SheetPages pages = layout(wb);
    EXPECT_EQ(pages.row_segments, c.rows);
    EXPECT_EQ(pages.col_segments, (Spans{{0, 0}}));
    EXPECT_EQ(pages.pages.size(), c.rows.size());
  }
}

TEST(Pagination, ARowTallerThanThePageIsAPageOfItsOwn) {
  model::Workbook wb = book(5);
  first(wb).rows[2].size = 2000.0f;
  EXPECT_EQ(layout(wb).row_segments, (Spans{{0, 1}, {2, 2}, {3, 4}}));
}

TEST(Pagination, TitleRowsReserveRoomOnlyBeforeTheirPage) {
  model::Workbook wb = book(200);
  first(wb).print.title_rows = std::pair{1u, 0u};  // given in either order
  const SheetPages pages = layout(wb);
  EXPECT_EQ(pages.title_rows, (LineSpan{0, 1}));
  // The first page holds the titles as content; later ones keep 40 units for them.
  EXPECT_EQ(pages.row_segments[0], (LineSpan{0, 44}));
  EXPECT_EQ(pages.row_segments[1], (LineSpan{45, 87}));
  // A page beginning at row 2 keeps room for row 1 alone.
  first(wb).print.row_breaks = {1};
  EXPECT_EQ(layout(wb).row_segments[1], (LineSpan{1, 44}));
}

TEST(Pagination, TitleLinesAreCapped) {
  model::Workbook wb = book(10);
  first(wb).print.title_rows = std::pair{5u, 900u};
  first(wb).print.title_cols = std::pair{20000u, 20001u};
  const SheetPages pages = layout(wb);
  EXPECT_EQ(pages.title_rows, (LineSpan{5, 504}));
  EXPECT_FALSE(pages.title_cols);
}

TEST(Pagination, MarginsShrinkToLeaveAnInch) {
  model::Workbook wb = book(1);
  first(wb).print.margins = {20, 20, 0.5f, 0.5f, 0.3f, 0.3f};
  const SheetPages pages = layout(wb);
  EXPECT_FLOAT_EQ(612 - pages.margins[0] - pages.margins[1], 72);
  EXPECT_FLOAT_EQ(pages.margins[2], 36);
  first(wb).print.margins[2] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(layout(wb).margins[2], 36);
}

TEST(Pagination, PrintRanges) {
  model::Workbook wb = book(40, 5);  // used range A1:E40
  first(wb).print.print_area = core::RangeRef::whole_columns(0, 2);
  EXPECT_EQ(layout(wb).print_range, core::RangeRef::make(0, 0, 39, 2));
  model::Workbook empty;
  empty.sheets.clear();
  empty.push_sheet(model::Sheet::new_named("Empty"));
  const SheetPages one = layout(empty);
  EXPECT_EQ(one.print_range, core::RangeRef::from_cell({0, 0}));
  EXPECT_EQ(one.pages.size(), 1u);
  PrintRequest request;
  request.range = core::RangeRef::make(2, 1, 4, 1);
  EXPECT_EQ(layout(wb, request).print_range, core::RangeRef::make(2, 1, 4, 1));
}

TEST(Pagination, FitOneWideShrinksUntilOneColumnStripRemains) {
  model::Workbook wb = book(300, 30);
  first(wb).print.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 0};
  const SheetPages pages = layout(wb);
  EXPECT_EQ(pages.col_segments.size(), 1u);
  EXPECT_GT(pages.row_segments.size(), 1u);
  EXPECT_LT(pages.scale, 1.0f);
  EXPECT_FALSE(pages.use_manual_breaks);
  // A small sheet is never enlarged.
  model::Workbook small = book(2, 2);
  first(small).print.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 1};
  EXPECT_EQ(layout(small).scale, 1.0f);
  // Ignoring the sheet's fit prints at its percentage with its breaks.
  first(wb).print.scale = 50;
  first(wb).print.row_breaks = {7};
  PrintRequest no_fit;
  no_fit.fit_to_page = false;
  const SheetPages plain = layout(wb, no_fit);
  EXPECT_EQ(plain.scale, 0.5f);
  EXPECT_EQ(plain.row_segments[0], (LineSpan{0, 6}));
}

TEST(Pagination, ScaleIsClamped) {
  model::Workbook wb = book(1);
  for (auto [percent, scale] : {std::pair{5, 0.1f}, {10, 0.1f}, {400, 4.0f}, {1000, 4.0f}}) {
    first(wb).print.scale = static_cast<std::uint16_t>(percent);
    EXPECT_EQ(layout(wb).scale, scale) << percent;
  }
}

TEST(Pagination, PageOrder) {
  model::Workbook wb = book(60, 12);  // 2 row strips, 2 column strips
  auto order = [&] {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const PrintPage& p : layout(wb).pages) out.emplace_back(p.row_segment, p.col_segment);
    return out;
  };
  using Order = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(order(), (Order{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  first(wb).print.page_order = model::PageOrder::OverThenDown;
  EXPECT_EQ(order(), (Order{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

TEST(Pagination, ThreeThousandPagesYieldTheFirstTwoThousand) {
  model::Workbook wb = book(45 * 3000);
  wb.push_sheet(model::Sheet::new_named("More"));
  wb.sheet_mut(1)->set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  const SheetPages pages = layout(wb);
  EXPECT_EQ(pages.pages.size(), 2000u);
  EXPECT_EQ(pages.pages_left_out, 1000u);
  PrintRequest all;
  all.all_sheets = true;
  const std::vector<SheetPages> both = build_print_pages(wb, all);
  ASSERT_EQ(both.size(), 1u);  // the second sheet adds nothing
  EXPECT_EQ(both[0].pages_left_out, 1001u);
}

TEST(Pagination, SheetChoice) {
  model::Workbook wb;
  wb.sheets.clear();
  wb.push_sheet(model::Sheet::new_named("Empty"));
  wb.push_sheet(model::Sheet::new_named("Hidden"));
  wb.sheet_mut(1)->visibility = model::Visibility::Hidden;
  wb.sheet_mut(1)->set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  PrintRequest all;
  all.all_sheets = true;
  // Every visible sheet is empty: the active one still gives a page.
  std::vector<SheetPages> pages = build_print_pages(wb, all);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].sheet, 0u);
  // A hidden active sheet prints when it alone is asked for.
  wb.active_sheet = 1;
  pages = build_print_pages(wb, {});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].sheet, 1u);
}

// Wide title columns repeated on every page leave so little room that four
// pages across are not reached in 40 attempts: the segments kept are then
// exactly those the kept scale makes, not those of a scale 3 % smaller.
TEST(Pagination, AFailedFitKeepsTheSegmentsOfItsScale) {
  model::Workbook wb = book(1, 11);
  model::Sheet& s = first(wb);
  s.cols[0].size = 2200.0f;
  s.print.title_cols = std::pair<std::uint32_t, std::uint32_t>{0, 0};
  s.print.print_area = core::RangeRef::make(0, 1, 0, 10);
  s.print.fit_to = std::pair<std::uint16_t, std::uint16_t>{4, 0};
  const SheetPages l = layout(wb);
  ASSERT_GT(l.col_segments.size(), 4u);  // the fit failed
  const float room = l.printable_size().first / l.units_to_points() - 2200.0f;
  // Greedy at the kept scale: each segment holds as many 64-unit columns as fit the room.
  const auto per_page = static_cast<std::uint32_t>(std::max(std::floor((room + 0.01f) / 64.0f), 1.0f));
  Spans expected;
  for (std::uint32_t c = 1; c <= 10; c += per_page) expected.push_back({c, std::min(c + per_page - 1, 10u)});
  EXPECT_EQ(l.col_segments, expected) << "scale " << l.scale;
  // Two columns a page; one more step of 3 % would have made room for three.
  EXPECT_EQ(per_page, 2u);
  EXPECT_GE(l.printable_size().first / (0.75f * l.scale * 0.97f) - 2200.0f, 192.0f);
}

}  // namespace
}  // namespace tabloom::engine::print
