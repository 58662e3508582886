// The Page Layout view's geometry from the print pagination: content pages
// and their numbers, empty pages past the data, the extent reaching the
// sheet's end, and the cache per snapshot and sheet.
#include <gtest/gtest.h>

#include <memory>

#include "core/value.h"
#include "engine/print/page_layout.h"
#include "engine/print/pages.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::print {
namespace {

std::shared_ptr<const model::Workbook> layout_book(std::uint32_t last_row, std::uint32_t last_col,
                                            model::PageOrder order = model::PageOrder::DownThenOver) {
  auto wb = std::make_shared<model::Workbook>();
  wb->sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  sheet.set_cell(last_row, last_col, model::Cell::from_value(core::Value::number(2)));
  sheet.print.page_order = order;
  wb->push_sheet(std::move(sheet));
  return wb;
}

TEST(PageLayoutFrame, PagesMatchPrintingAndExtendPastTheData) {
  const auto wb = layout_book(59, 11);  // two by two printed pages (A1:J45, ...)
  const auto frame = PageLayoutFrame::build(*wb, 0, 200, 30);
  ASSERT_TRUE(frame);
  const view::PageLayoutGeometry& g = frame->geometry();
  const SheetPages printed = *layout_sheet_pages(*wb, 0, {}, std::nullopt);
  // The content pages are the printed ones, in printing order.
  EXPECT_EQ(g.page_number(0, 0), (std::pair<std::size_t, std::size_t>{1, 4}));
  EXPECT_EQ(g.page_number(1, 0), (std::pair<std::size_t, std::size_t>{2, 4}));
  EXPECT_EQ(g.page_number(0, 1), (std::pair<std::size_t, std::size_t>{3, 4}));
  EXPECT_EQ(g.page_number(2, 0), std::nullopt);  // an empty page past the data
  EXPECT_EQ(g.row_at(g.row_top(printed.row_segments[1].first).first), printed.row_segments[1].first);
  EXPECT_EQ(g.column_at(g.column_left(printed.col_segments[1].first).first), printed.col_segments[1].first);
  // Row 200 and column AE lie on pages, as the requested extent says.
  EXPECT_EQ(g.row_at(g.row_top(200).first), 200u);
  EXPECT_EQ(g.column_at(g.column_left(30).first), 30u);
  EXPECT_GE(frame->last_row(), 200u);
  EXPECT_FALSE(PageLayoutFrame::build(*wb, 3, 10, 10));
}

TEST(PageLayoutFrame, OverThenDownNumbersAcrossFirst) {
  const auto g = PageLayoutFrame::build(*layout_book(59, 11, model::PageOrder::OverThenDown), 0, 0, 0);
  EXPECT_EQ(g->geometry().page_number(0, 1), (std::pair<std::size_t, std::size_t>{2, 4}));
}

TEST(PageLayoutFrame, TheWholeSheetIsMoreThanThePrintLimit) {
  // 1,048,576 rows at 45 a page are about 23,000 page rows, past printing's 2,000.
  const auto frame = PageLayoutFrame::build(*layout_book(5, 5), 0, core::kLastRow, 0);
  const view::PageLayoutGeometry& g = frame->geometry();
  const std::size_t last_page_row = g.page_row_at(g.total_size().second);
  EXPECT_GT(last_page_row, 20000u);
  EXPECT_EQ(g.row_at(g.row_top(core::kLastRow).first), core::kLastRow);
}

TEST(PageLayoutCache, OneBuildPerSnapshotSheetAndExtent) {
  PageLayoutCache cache;
  const auto a = layout_book(59, 11);
  const auto first = cache.get(a, 0, 100, 20);
  EXPECT_EQ(cache.get(a, 0, 100, 20), first);
  EXPECT_EQ(cache.get(a, 0, 50, 10), first);  // a smaller extent is covered
  EXPECT_EQ(cache.builds(), 1u);
  EXPECT_NE(cache.get(a, 0, 500, 20), first);  // a larger one rebuilds
  EXPECT_EQ(cache.builds(), 2u);
  const auto b = layout_book(59, 11);  // a new snapshot misses by identity
  cache.get(b, 0, 10, 10);
  EXPECT_EQ(cache.builds(), 3u);
  EXPECT_EQ(cache.get(a, 0, 10, 10)->last_row(), 500u);
  EXPECT_EQ(cache.builds(), 3u);
}

}  // namespace
}  // namespace tabloom::engine::print
