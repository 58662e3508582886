// Pagination: a sheet's print range laid out on paper under its page setup
// (paper, orientation, margins, scale or fit to pages, print titles, manual
// breaks, headings, page order) as strips of rows and columns and the pages
// they make, in printing order. Pure functions of a workbook snapshot.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "model/print_settings.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine::print {

// Pages laid out for one request at most, and per sheet; segments per direction.
inline constexpr std::size_t kMaxPrintPages = 2000;
inline constexpr std::size_t kMaxSegments = 2000;
inline constexpr int kMaxFitAttempts = 40;
inline constexpr std::uint32_t kMaxTitleLines = 500;

struct PrintRequest {
  std::optional<core::RangeRef> range;  // replaces the active sheet's print range
  bool all_sheets = false;              // every visible sheet, else the active one
  std::optional<bool> fit_to_page;      // true: one page each; false: ignore the sheets' fit
  // The pages to render, 1-based and inclusive, numbered through the whole
  // request (their headers keep "Page 2 of 5"); none renders every page.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pages;
};

struct PrintPage {
  std::uint32_t row_segment = 0;
  std::uint32_t col_segment = 0;
};

using LineSpan = std::pair<std::uint32_t, std::uint32_t>;  // first and last, inclusive

struct SheetPages {
  model::PrintSettings settings;
  std::vector<LineSpan> row_segments;
  std::vector<LineSpan> col_segments;
  std::vector<PrintPage> pages;
  std::size_t sheet = 0;
  // Left, right, top, bottom, header, footer, in points.
  std::array<float, 6> margins{};
  core::RangeRef print_range;
  std::optional<LineSpan> title_rows;
  std::optional<LineSpan> title_cols;
  float page_width = 612;
  float page_height = 792;
  float scale = 1;
  float heading_width = 0;   // sheet units
  float heading_height = 0;  // sheet units
  bool use_manual_breaks = true;
  // Pages cut off by the page limits, for the job's warnings.
  std::size_t pages_left_out = 0;

  float units_to_points() const { return 0.75f * scale; }
  // Width and height between the margins, at least 36 points each.
  std::pair<float, float> printable_size() const;
};

// Portrait size in points of a paper name (case, blanks, hyphens and underscores ignored).
std::optional<std::pair<float, float>> paper_size(std::string_view name);
std::pair<float, float> paper_size_or_letter(std::string_view name);

core::RangeRef clip_print_range(const model::Sheet& sheet, const core::RangeRef& range);
// The print area, else the used range; none for a sheet with nothing to print.
std::optional<core::RangeRef> sheet_print_range(const model::Sheet& sheet);
// The range with its last column moved right and its first column left
// over the empty cells that the text of its rows runs into (as the sheet
// shows it: left-aligned text to the right, right-aligned and
// right-to-left text to the left, centred text both ways), at most 20
// columns each way.
core::RangeRef widen_for_overflow(const model::Workbook& workbook, const model::Sheet& sheet, core::RangeRef range);
// Total size in sheet units of rows (columns) first..last, hidden ones counting 0.
float sum_row_sizes(const model::Sheet& sheet, std::uint32_t first, std::uint32_t last);
float sum_col_sizes(const model::Sheet& sheet, std::uint32_t first, std::uint32_t last);

std::optional<SheetPages> layout_sheet_pages(const model::Workbook& workbook, std::size_t sheet_index,
                                             const PrintRequest& request, std::optional<core::RangeRef> range);
// The layout's row and column segments over A1 through (last_row, last_col),
// widened to the print range, cut as printing cuts them (same scale, breaks,
// titles and headings) with at most `limit` segments per direction.
std::pair<std::vector<LineSpan>, std::vector<LineSpan>> segments_to_extent(const model::Sheet& sheet,
                                                                           const SheetPages& layout,
                                                                           std::uint32_t last_row,
                                                                           std::uint32_t last_col, std::size_t limit);

// Never empty unless the workbook has no sheets; at most kMaxPrintPages pages in all.
std::vector<SheetPages> build_print_pages(const model::Workbook& workbook, const PrintRequest& request);

}  // namespace tabloom::engine::print
