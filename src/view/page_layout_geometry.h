// The paper grid of the Page Layout view: pages laid out in rows and
// columns with gaps, the sheet's lines placed inside each page's margins, and
// the way back from a point to a page, a header or footer band, or a cell.
// Positions are sheet units from the grid's top-left corner, before the
// view's zoom; cells keep their size and the paper is scaled instead (one
// point of paper is 1 / (0.75 × t) sheet units, t the print scale held to
// 0.1..4). The pagination (which lines each page holds) comes from the print
// code as segments; page_starts gives them for plain automatic and manual
// breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "view/sheet_geometry.h"

namespace tabloom::view {

using LineSegment = std::pair<std::uint32_t, std::uint32_t>;  // first and last line, inclusive

// Segments from the first lines of pages (page_starts) up to `last`.
std::vector<LineSegment> segments_from_starts(const std::vector<std::uint32_t>& starts, std::uint32_t last);

// The index of the first segment whose last line is at or after the line,
// capped at the last segment; 0 for no segments.
std::size_t segment_index_of(const std::vector<LineSegment>& segments, std::uint32_t line);

struct PaperSpec {
  float paper_width = 612.0f;  // points (Letter)
  float paper_height = 792.0f;
  // Margins in points.
  float margin_left = 50.4f;
  float margin_right = 50.4f;
  float margin_top = 54.0f;
  float margin_bottom = 54.0f;
  float scale = 1.0f;  // the print scale as a factor (1 is 100 %)
  bool down_then_over = true;  // page order
};

struct HeaderFooterHit {
  std::size_t page_row = 0;
  std::size_t page_column = 0;
  int section = 0;  // 0 left, 1 centre, 2 right
  bool footer = false;
};

struct SheetRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class PageLayoutGeometry {
 public:
  // The content ranges are (first, last) segment indices holding the print
  // range; segments beyond them are the empty pages shown past the data.
  PageLayoutGeometry(const SheetGeometry& geometry, std::vector<LineSegment> row_segments,
                     std::vector<LineSegment> column_segments, const PaperSpec& paper,
                     std::pair<std::size_t, std::size_t> content_rows, std::pair<std::size_t, std::size_t> content_columns);

  double page_left(std::size_t page_column) const;
  double page_top(std::size_t page_row) const;
  std::size_t page_column_at(double x) const;
  std::size_t page_row_at(double y) const;
  SheetRect page_rect(std::size_t page_row, std::size_t page_column) const;
  SheetRect printable_rect(std::size_t page_row, std::size_t page_column) const;
  std::pair<double, double> total_size() const;
  // None in the gap between pages.
  std::optional<std::pair<std::size_t, std::size_t>> page_at(double x, double y) const;
  // (page number, page count); none outside the content pages.
  std::optional<std::pair<std::size_t, std::size_t>> page_number(std::size_t page_row, std::size_t page_column) const;

  // (position, offset inside its page) of a line's leading edge.
  std::pair<double, double> column_left(std::uint32_t column) const;
  std::pair<double, double> row_top(std::uint32_t row) const;
  std::uint32_t column_at(double x) const;
  std::uint32_t row_at(double y) const;
  // The point lies on a page's cells: inside the printable area and not
  // past the page's last line.
  bool on_cells(double x, double y) const;
  // The pages laid out so far reach the cell: the last row and column
  // segments end at or past it, or reach the sheet's last line.
  bool covers_cell(std::uint32_t row, std::uint32_t column) const;
  std::optional<HeaderFooterHit> header_footer_at(double x, double y) const;
  // (first page row, last page row, first page column, last page column).
  std::tuple<std::size_t, std::size_t, std::size_t, std::size_t> visible_pages(double x0, double y0, double x1,
                                                                               double y1) const;

  double page_width() const { return page_width_; }
  double page_height() const { return page_height_; }
  double page_gap() const { return page_gap_; }
  // The paper and margins (points) the pages were laid out for.
  const PaperSpec& paper() const { return paper_; }

 private:
  const SheetGeometry* geometry_;
  std::vector<LineSegment> rows_;
  std::vector<LineSegment> columns_;
  PaperSpec paper_;
  std::pair<std::size_t, std::size_t> content_rows_;
  std::pair<std::size_t, std::size_t> content_columns_;
  double page_width_;
  double page_height_;
  double margin_left_, margin_right_, margin_top_, margin_bottom_;
  double page_gap_;
};

}  // namespace tabloom::view
