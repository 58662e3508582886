// The Page Layout view's paper grid over line segments.
#include "view/page_layout_geometry.h"

#include <algorithm>
#include <cmath>

namespace tabloom::view {

// Each segment runs to the line before the next start, and the last one to `last`: starts 0, 10,
// 25 with last 40 give (0, 9), (10, 24), (25, 40). Starts must ascend, with 0 only in front, since
// the end is an unsigned subtraction.
std::vector<LineSegment> segments_from_starts(const std::vector<std::uint32_t>& starts, std::uint32_t last) {
  std::vector<LineSegment> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::uint32_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : last;
    // Drops a segment that would hold no line, such as the first of two starts at 10 (10 to 9) or
    // a start past `last`.
    if (starts[i] <= end) out.emplace_back(starts[i], end);
  }
  return out;
}

std::size_t segment_index_of(const std::vector<LineSegment>& segments, std::uint32_t line) {
  if (segments.empty()) return 0;
  const auto it = std::lower_bound(segments.begin(), segments.end(), line,
                                   [](const LineSegment& s, std::uint32_t v) { return s.second < v; });
  return std::min(static_cast<std::size_t>(it - segments.begin()), segments.size() - 1);
}

// Only a pointer to `geometry` is kept, so it must outlive this object.
PageLayoutGeometry::PageLayoutGeometry(const SheetGeometry& geometry, std::vector<LineSegment> row_segments,
                                       std::vector<LineSegment> column_segments, const PaperSpec& paper,
                                       std::pair<std::size_t, std::size_t> content_rows,
                                       std::pair<std::size_t, std::size_t> content_columns)
    : geometry_(&geometry),
      rows_(std::move(row_segments)),
      columns_(std::move(column_segments)),
      paper_(paper),
      content_rows_(content_rows),
      content_columns_(content_columns) {
  // The finite check comes first because std::clamp would let a NaN through into every size below.
  const double t = std::clamp(std::isfinite(paper.scale) ? static_cast<double>(paper.scale) : 1.0, 0.1, 4.0);
  // Cells keep their sheet size and the paper grows as the scale shrinks: 600 points are 800 units
  // at scale 1 and 1600 at 0.5.
  const double unit = 1.0 / 0.75 / t;  // sheet units per point of paper
  page_width_ = paper.paper_width * unit;
  page_height_ = paper.paper_height * unit;
  margin_left_ = paper.margin_left * unit;
  margin_right_ = paper.margin_right * unit;
  margin_top_ = paper.margin_top * unit;
  margin_bottom_ = paper.margin_bottom * unit;
  // Divided by the scale, so the gap times the scale stays 14.
  page_gap_ = 14.0 / t;
}

// A gap precedes every page, the first included. `c` may be the page count, which total_size uses
// to get the far edge with its closing gap.
double PageLayoutGeometry::page_left(std::size_t c) const {
  return page_gap_ + static_cast<double>(c) * (page_width_ + page_gap_);
}

double PageLayoutGeometry::page_top(std::size_t r) const {
  return page_gap_ + static_cast<double>(r) * (page_height_ + page_gap_);
}

namespace {

// Each band takes half the gap on either side of its page. With gap 14 and size 100, page 0 covers
// 14 to 114 and 121 is the first value of band 1: (121 - 7) / 114 = 1.
std::size_t band_at(double v, double gap, double size, std::size_t count) {
  const double q = std::floor((v - gap / 2.0) / (size + gap));
  // Written as a negation so that NaN lands here too, before the cast to an unsigned type.
  if (count == 0 || !(q > 0.0)) return 0;
  // Limited while still a double, as casting a huge value would be undefined.
  return static_cast<std::size_t>(std::min(q, static_cast<double>(count - 1)));
}

}  // namespace

std::size_t PageLayoutGeometry::page_column_at(double x) const {
  return band_at(x, page_gap_, page_width_, columns_.size());
}

std::size_t PageLayoutGeometry::page_row_at(double y) const { return band_at(y, page_gap_, page_height_, rows_.size()); }

SheetRect PageLayoutGeometry::page_rect(std::size_t r, std::size_t c) const {
  return SheetRect{page_left(c), page_top(r), page_width_, page_height_};
}

// Margins wider than the paper still leave a rectangle one unit in size.
SheetRect PageLayoutGeometry::printable_rect(std::size_t r, std::size_t c) const {
  return SheetRect{page_left(c) + margin_left_, page_top(r) + margin_top_,
                   std::max(page_width_ - margin_left_ - margin_right_, 1.0),
                   std::max(page_height_ - margin_top_ - margin_bottom_, 1.0)};
}

std::pair<double, double> PageLayoutGeometry::total_size() const {
  return {page_left(columns_.size()), page_top(rows_.size())};
}

// The band lookup always names some page, so the point is then tested against the paper itself;
// gaps give nothing. Left and top edges are inside, right and bottom ones outside.
std::optional<std::pair<std::size_t, std::size_t>> PageLayoutGeometry::page_at(double x, double y) const {
  const std::size_t r = page_row_at(y);
  const std::size_t c = page_column_at(x);
  const double l = page_left(c);
  const double t = page_top(r);
  if (x >= l && x < l + page_width_ && y >= t && y < t + page_height_) return std::pair{r, c};
  return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> PageLayoutGeometry::page_number(std::size_t r, std::size_t c) const {
  const auto [r0, r1] = content_rows_;
  const auto [c0, c1] = content_columns_;
  if (r < r0 || r > r1 || c < c0 || c > c1 || r1 < r0 || c1 < c0) return std::nullopt;
  const std::size_t rows = r1 - r0 + 1;
  const std::size_t cols = c1 - c0 + 1;
  // With content rows 0 to 2 and columns 0 to 1, page (1, 1) is number 5 of 6 going down first (1
  // * 3 + 1, plus 1) and 4 of 6 going over first.
  const std::size_t index = paper_.down_then_over ? (c - c0) * rows + (r - r0) : (r - r0) * cols + (c - c0);
  return std::pair{index + 1, rows * cols};
}

// Gives the column's place in the view, then its distance from its page's first column. A column
// past the last segment is measured on from the last page.
std::pair<double, double> PageLayoutGeometry::column_left(std::uint32_t column) const {
  const std::size_t c = segment_index_of(columns_, column);
  const std::uint32_t first = columns_.empty() ? 0 : columns_[c].first;
  const double offset = geometry_->columns.offset(column) - geometry_->columns.offset(first);
  return {page_left(c) + margin_left_ + offset, offset};
}

std::pair<double, double> PageLayoutGeometry::row_top(std::uint32_t row) const {
  const std::size_t r = segment_index_of(rows_, row);
  const std::uint32_t first = rows_.empty() ? 0 : rows_[r].first;
  const double offset = geometry_->rows.offset(row) - geometry_->rows.offset(first);
  return {page_top(r) + margin_top_ + offset, offset};
}

namespace {

// A point in the leading margin gives the segment's first line, one beyond its cells the last, so
// a hit never leaves the page's own lines.
std::uint32_t line_in_segment(const AxisGeometry& axis, const LineSegment& s, double d) {
  if (d <= 0.0) return s.first;
  return std::clamp(axis.index_at(axis.offset(s.first) + d), s.first, s.second);
}

}  // namespace

std::uint32_t PageLayoutGeometry::column_at(double x) const {
  const std::size_t c = page_column_at(x);
  if (c >= columns_.size()) return 0;
  return line_in_segment(geometry_->columns, columns_[c], x - page_left(c) - margin_left_);
}

std::uint32_t PageLayoutGeometry::row_at(double y) const {
  const std::size_t r = page_row_at(y);
  if (r >= rows_.size()) return 0;
  return line_in_segment(geometry_->rows, rows_[r], y - page_top(r) - margin_top_);
}

bool PageLayoutGeometry::covers_cell(std::uint32_t row, std::uint32_t column) const {
  if (rows_.empty() || columns_.empty()) return false;
  // Once the last segment ends past this limit, any row counts as covered, even one above that
  // end.
  const bool rows_reach_end = rows_.back().second > 1048574;
  const bool columns_reach_end = columns_.back().second > 16382;
  return (rows_reach_end || rows_.back().second >= row) && (columns_reach_end || columns_.back().second >= column);
}

bool PageLayoutGeometry::on_cells(double x, double y) const {
  const auto page = page_at(x, y);
  // With no segments page_at can still answer (0, 0), so the indices are checked before use.
  if (!page || page->first >= rows_.size() || page->second >= columns_.size()) return false;
  const SheetRect p = printable_rect(page->first, page->second);
  const std::uint32_t last_col = columns_[page->second].second;
  const std::uint32_t last_row = rows_[page->first].second;
  // The nearer edge wins: blank paper after the last column is not on cells, nor is the part of a
  // wide column that runs into the margin.
  const double right = std::min(column_left(last_col).first + geometry_->columns.size(last_col), p.x + p.width);
  const double bottom = std::min(row_top(last_row).first + geometry_->rows.size(last_row), p.y + p.height);
  return x >= p.x && x < right && y >= p.y && y < bottom;
}

std::optional<HeaderFooterHit> PageLayoutGeometry::header_footer_at(double x, double y) const {
  const auto page = page_at(x, y);
  if (!page) return std::nullopt;
  const SheetRect q = page_rect(page->first, page->second);
  HeaderFooterHit hit{page->first, page->second, 0, false};
  // The top margin is tested first, so it wins where the two margins overlap.
  if (y < q.y + margin_top_) {
    hit.footer = false;
  } else if (y >= q.y + page_height_ - margin_bottom_) {
    hit.footer = true;
  } else {
    return std::nullopt;
  }
  const double w = std::max(page_width_ - margin_left_ - margin_right_, 3.0);
  // Thirds of the printable width: with 600 units, 450 from the left margin is section 2. The
  // clamp gives the side margins to the outer sections.
  hit.section = static_cast<int>(std::clamp(std::floor((x - q.x - margin_left_) / (w / 3.0)), 0.0, 2.0));
  return hit;
}

// Row bounds come first, then column bounds, both inclusive; an empty grid gives zeros, not an
// empty range.
std::tuple<std::size_t, std::size_t, std::size_t, std::size_t> PageLayoutGeometry::visible_pages(double x0, double y0,
                                                                                                 double x1,
                                                                                                 double y1) const {
  return {page_row_at(y0), page_row_at(y1), page_column_at(x0), page_column_at(x1)};
}

}  // namespace tabloom::view
