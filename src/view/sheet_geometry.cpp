// A sheet's axes, the frame geometry over them, and page breaks.
#include "view/sheet_geometry.h"

#include <algorithm>
#include <cmath>

#include "model/sheet.h"

namespace tabloom::view {

// Turns row heights and column widths into screen positions, and screen positions back into cells.
// A SheetGeometry holds the two axes; a ViewportGeometry borrows it, measures the frozen band once
// in its constructor, and then shares edge_of, line_at and visible_span between rows and columns,
// so both axes obey the same rules. panes() cuts the cell area into frozen and scrolled parts, and
// in_pane() gives the copy of the geometry by which one part is painted. Positions stay unmirrored
// until mirror_x or mirror_rect is applied, except in sheet_point_to_screen. page_starts needs an
// axis alone, with no viewport.
SheetGeometry SheetGeometry::of_sheet(const model::Sheet& sheet) {
  return SheetGeometry{
      AxisGeometry::from_lines(sheet.rows, sheet.default_row_height, model::kRowLineCount),
      AxisGeometry::from_lines(sheet.cols, sheet.default_col_width, model::kColLineCount),
  };
}

float sheet_view_scale(std::uint16_t sheet_zoom_percent, float grid_scale) {
  // std::clamp hands a NaN back unchanged, so a grid scale that is not finite is replaced by 1
  // first.
  const float g = std::isfinite(grid_scale) ? std::clamp(grid_scale, 0.5f, 3.0f) : 1.0f;
  // The product is clamped again: a sheet zoom of 200 with a grid scale of 5 gives 2 × 3 = 6, held
  // at 4, and a sheet zoom of 0 still gives 0.1, so the scale is never zero.
  return std::clamp(static_cast<float>(sheet_zoom_percent) / 100.0f * g, 0.1f, 4.0f);
}

float view_zoom(std::uint16_t sheet_zoom_percent, float grid_scale) {
  // At 100 percent and a grid scale of 1, a default row of 20 units is 16 points high.
  return sheet_view_scale(sheet_zoom_percent, grid_scale) * 0.8f;
}

// The floor on the scale keeps the header at 16 points (15.75 rounded) however far the view is
// zoomed out.
float column_header_height(float scale) { return std::round(21.0f * std::max(scale, 0.75f)); }

float row_header_width(float scale, std::uint32_t last_row_number) {
  int digits = 1;
  // Each division by ten adds a digit: 12345 gives 5, so 7 × 5 + 14 = 49 points at scale 1. Row
  // numbers below 100 share the two-digit width of 28.
  for (std::uint32_t n = last_row_number; n >= 10; n /= 10) ++digits;
  return std::round(static_cast<float>(7 * std::max(digits, 2) + 14) * std::max(scale, 0.75f));
}

ViewportGeometry::ViewportGeometry(const SheetGeometry& geometry, const ViewportSpec& spec)
    : geometry_(&geometry), spec_(spec) {
  // The negated comparison catches NaN as well as zero and negative zooms. Other methods divide by
  // the zoom, so it must be settled here, before the frozen sizes are derived from it.
  if (!(spec_.zoom > 0.0f) || !std::isfinite(spec_.zoom)) spec_.zoom = 0.8f;
  frozen_width_ = static_cast<float>(geometry.columns.offset(spec_.frozen_columns)) * spec_.zoom;
  frozen_height_ = static_cast<float>(geometry.rows.offset(spec_.frozen_rows)) * spec_.zoom;
}

namespace {

// The edge rule shared by rows and columns: frozen lines from the pane
// origin, the others after the frozen band, moved by the scroll. The
// distance from the scroll is worked out in double and narrowed only then:
// far down a sheet an offset narrowed first would be a few units off, and
// the rows on the screen uneven.
ViewportGeometry::Edge edge_of(const AxisGeometry& axis, std::uint32_t line, std::uint32_t frozen, float frozen_size,
                               double scroll, float zoom, float origin, bool all_fixed, bool all_scrolled) {
  // A frozen line ignores the scroll, and its distance counts from the pane origin. Under
  // all_scrolled it takes the second formula and may land before the origin.
  if (line < frozen && !all_scrolled) {
    const float d = static_cast<float>(axis.offset(line)) * zoom;
    return {origin + d, d};
  }
  const double moved = all_fixed ? 0.0 : scroll;
  // Here the distance counts from the end of the frozen band. With rows of 20, two of them frozen,
  // a scroll of 100 and zoom 0.8, row 10 has (200 - 40 - 100) × 0.8 = 48, and lies 32 + 48 = 80
  // points from the origin. Without the scroll (all_fixed) the lines simply run on after the band.
  const float d = static_cast<float>((axis.offset(line) - axis.offset(frozen) - moved) * static_cast<double>(zoom));
  return {origin + frozen_size + d, d};
}

std::uint32_t line_at(const AxisGeometry& axis, float pos, std::uint32_t frozen, float frozen_size, double scroll,
                      float zoom, float origin) {
  const float v = (pos - origin) / zoom;
  // The inverse of edge_of in its split layout. The strict comparison leaves a point exactly on
  // the boundary to the scrolled side, and a point before the origin is raised to 0 and so finds
  // the first line.
  if (frozen_size / zoom > v) return axis.index_at(std::max(static_cast<double>(v), 0.0));
  return axis.index_at(axis.offset(frozen) + scroll + static_cast<double>(v - frozen_size / zoom));
}

std::pair<std::uint32_t, std::uint32_t> visible_span(const AxisGeometry& axis, std::uint32_t frozen, double scroll,
                                                     float extent, float frozen_size, float zoom) {
  const double base = axis.offset(frozen) + scroll;
  // Raising the first line to `frozen` keeps the span out of the frozen band, for instance under a
  // negative scroll; in_pane relies on this to tell the panes apart.
  const std::uint32_t first = std::max(axis.index_at(base), frozen);
  // With rows of 20, none frozen, a scroll of 30 and 80 points at zoom 0.8, the span covers units
  // 30 to 130, rows 1 to 6. When the frozen band is larger than the extent the last line can come
  // before the first, which paint_cells takes as nothing to paint.
  const std::uint32_t last = std::min(axis.index_at(base + static_cast<double>((extent - frozen_size) / zoom)),
                                      axis.line_count() == 0 ? 0u : axis.line_count() - 1);
  return {first, last};
}

}  // namespace

ViewportGeometry::Edge ViewportGeometry::column_left(std::uint32_t column) const {
  // Both flags are false in the split layout, so the column's own side of the frozen boundary
  // decides.
  return edge_of(geometry_->columns, column, spec_.frozen_columns, frozen_width_, spec_.scroll_x, spec_.zoom,
                 spec_.cells_rect.left, column_layout_ == AxisLayout::AllFixed,
                 column_layout_ == AxisLayout::AllScrolled);
}

ViewportGeometry::Edge ViewportGeometry::row_top(std::uint32_t row) const {
  return edge_of(geometry_->rows, row, spec_.frozen_rows, frozen_height_, spec_.scroll_y, spec_.zoom,
                 spec_.cells_rect.top, row_layout_ == AxisLayout::AllFixed, row_layout_ == AxisLayout::AllScrolled);
}

float ViewportGeometry::column_right(std::uint32_t column) const {
  // A frozen column's right edge comes from its offset alone, as the next column may already be
  // scrolled. The offset of column + 1 is needed even for the last column, where it is the axis's
  // end.
  if (column >= spec_.frozen_columns || column_layout_ == AxisLayout::AllScrolled) return column_left(column + 1).pos;
  return spec_.cells_rect.left + static_cast<float>(geometry_->columns.offset(column + 1)) * spec_.zoom;
}

float ViewportGeometry::row_bottom(std::uint32_t row) const {
  // With one frozen row of 20, a scroll of 200 and zoom 0.8, row 1 has its top 144 points above
  // the origin, while row 0 still ends 16 points below it.
  if (row >= spec_.frozen_rows || row_layout_ == AxisLayout::AllScrolled) return row_top(row + 1).pos;
  return spec_.cells_rect.top + static_cast<float>(geometry_->rows.offset(row + 1)) * spec_.zoom;
}

std::uint32_t ViewportGeometry::column_at(float x) const {
  // x is taken left to right, unmirrored. mirror_x is its own inverse, so it also turns a mirrored
  // screen position into one that fits here.
  return line_at(geometry_->columns, x, spec_.frozen_columns, frozen_width_, spec_.scroll_x, spec_.zoom,
                 spec_.cells_rect.left);
}

std::uint32_t ViewportGeometry::row_at(float y) const {
  return line_at(geometry_->rows, y, spec_.frozen_rows, frozen_height_, spec_.scroll_y, spec_.zoom,
                 spec_.cells_rect.top);
}

core::CellRef ViewportGeometry::cell_at(PointF p) const { return core::CellRef{row_at(p.y), column_at(p.x)}; }

RectF ViewportGeometry::cell_rect(std::uint32_t row, std::uint32_t column) const {
  const float left = column_left(column).pos;
  const float top = row_top(row).pos;
  // The far edges add the cell's own size instead of asking for the next line's position, which
  // keeps the last frozen cell from being stretched or turned over by the scroll.
  return RectF{left, top, left + geometry_->columns.size(column) * spec_.zoom,
               top + geometry_->rows.size(row) * spec_.zoom};
}

RectF ViewportGeometry::range_rect(const core::RangeRef& range) const {
  const RectF a = cell_rect(range.start.row, range.start.col);
  const RectF b = cell_rect(range.end.row, range.end.col);
  // Each corner is placed by the rule of its own side, so in the split layout a range that crosses
  // the freeze changes size with the scroll; the geometry from in_pane lays both corners out
  // alike.
  return RectF{a.left, a.top, b.right, b.bottom};
}

std::pair<std::uint32_t, std::uint32_t> ViewportGeometry::visible_rows() const {
  return visible_span(geometry_->rows, spec_.frozen_rows, spec_.scroll_y, spec_.cells_rect.height(), frozen_height_,
                      spec_.zoom);
}

std::pair<std::uint32_t, std::uint32_t> ViewportGeometry::visible_columns() const {
  return visible_span(geometry_->columns, spec_.frozen_columns, spec_.scroll_x, spec_.cells_rect.width(),
                      frozen_width_, spec_.zoom);
}

std::vector<GridPane> ViewportGeometry::panes() const {
  const RectF& c = spec_.cells_rect;
  const auto [r0, r1] = visible_rows();
  const auto [c0, c1] = visible_columns();
  // The frozen band is cut at the cell area's edge. When it fills the area, the scrolled panes are
  // left with no width or height and paint_viewport passes over them.
  const float fx = std::min(c.left + frozen_width_, c.right);
  const float fy = std::min(c.top + frozen_height_, c.bottom);
  std::vector<GridPane> out;
  const bool fr = spec_.frozen_rows > 0;
  const bool fc = spec_.frozen_columns > 0;
  // Frozen lines past the cell area's edge are not visited.
  const std::uint32_t fr_last =
      fr ? std::min(spec_.frozen_rows - 1, geometry_->rows.index_at(static_cast<double>((fy - c.top) / spec_.zoom))) : 0;
  // The shown part of the band is turned back into sheet units: ten frozen columns of 64 in an
  // area 200 points wide at zoom 0.8 show 250 units, so the last one visited is column 3.
  const std::uint32_t fc_last =
      fc ? std::min(spec_.frozen_columns - 1, geometry_->columns.index_at(static_cast<double>((fx - c.left) / spec_.zoom)))
         : 0;
  if (fr && fc) out.push_back({0, fr_last, 0, fc_last, RectF{c.left, c.top, fx, fy}});
  if (fr) out.push_back({0, fr_last, c0, c1, RectF{fx, c.top, c.right, fy}});
  if (fc) out.push_back({r0, r1, 0, fc_last, RectF{c.left, fy, fx, c.bottom}});
  out.push_back({r0, r1, c0, c1, RectF{fx, fy, c.right, c.bottom}});
  return out;
}

ViewportGeometry ViewportGeometry::in_pane(const GridPane& pane) const {
  ViewportGeometry out = *this;
  // A pane is known by its first line, which in a scrolled pane is never below the frozen count.
  // Without frozen lines the layout is left alone, as there is no boundary to cross.
  if (spec_.frozen_columns > 0)
    out.column_layout_ = pane.first_column < spec_.frozen_columns ? AxisLayout::AllFixed : AxisLayout::AllScrolled;
  if (spec_.frozen_rows > 0)
    out.row_layout_ = pane.first_row < spec_.frozen_rows ? AxisLayout::AllFixed : AxisLayout::AllScrolled;
  return out;
}

std::vector<RectF> ViewportGeometry::pane_rects(const core::RangeRef& range) const {
  const RectF& c = spec_.cells_rect;
  const float fx = c.left + frozen_width_;
  const float fy = c.top + frozen_height_;
  std::vector<std::pair<float, float>> columns;
  // Both tests hold for a range that crosses the boundary: columns 1 to 3 with two frozen give
  // both bands. The rectangles are whole bands, not cut to the range, and the range's start must
  // not lie after its end.
  if (range.start.col < spec_.frozen_columns) columns.emplace_back(c.left, fx);
  if (range.end.col >= spec_.frozen_columns) columns.emplace_back(fx, c.right);
  std::vector<std::pair<float, float>> rows;
  if (range.start.row < spec_.frozen_rows) rows.emplace_back(c.top, fy);
  if (range.end.row >= spec_.frozen_rows) rows.emplace_back(fy, c.bottom);
  std::vector<RectF> out;
  for (const auto& [top, bottom] : rows)
    for (const auto& [left, right] : columns) out.push_back(RectF{left, top, right, bottom});
  return out;
}

PointF ViewportGeometry::sheet_point_to_screen(PointF p) const {
  const AxisGeometry& cols = geometry_->columns;
  const AxisGeometry& rows = geometry_->rows;
  // The point is placed relative to the line that holds it, so it follows that line's freeze and
  // scroll: x = 150 over columns of 64 is column 2 plus 22 units. The floor of 0 serves the lookup
  // alone; a negative point keeps its negative remainder.
  const std::uint32_t c = cols.index_at(std::max(static_cast<double>(p.x), 0.0));
  const std::uint32_t r = rows.index_at(std::max(static_cast<double>(p.y), 0.0));
  const float x = column_left(c).pos + static_cast<float>(static_cast<double>(p.x) - cols.offset(c)) * spec_.zoom;
  const float y = row_top(r).pos + static_cast<float>(static_cast<double>(p.y) - rows.offset(r)) * spec_.zoom;
  return mirror_point(PointF{x, y});
}

bool ViewportGeometry::is_under_frozen_panes(std::uint32_t row, std::uint32_t column) const {
  const RectF r = cell_rect(row, column);
  const RectF& c = spec_.cells_rect;
  // Either axis is enough. A cell whose far edge just touches the boundary counts as covered, one
  // that shows partly does not, and a frozen cell is not covered on its own axis.
  return (spec_.frozen_columns > 0 && column >= spec_.frozen_columns && r.right <= c.left + frozen_width_) ||
         (spec_.frozen_rows > 0 && row >= spec_.frozen_rows && r.bottom <= c.top + frozen_height_);
}

std::pair<double, double> ViewportGeometry::max_scroll() const {
  const auto& cols = geometry_->columns;
  const auto& rows = geometry_->rows;
  const RectF& c = spec_.cells_rect;
  // The unfrozen length less what the scrolled pane shows: 1000 rows of 20 with two frozen, 832
  // points high at zoom 0.8, give 19960 - 1000 = 18960. A sheet shorter than the pane goes
  // negative and is raised to 0 below.
  const double mx = (cols.length() - cols.offset(spec_.frozen_columns)) - (c.width() - frozen_width_) / spec_.zoom;
  const double my = (rows.length() - rows.offset(spec_.frozen_rows)) - (c.height() - frozen_height_) / spec_.zoom;
  return {std::max(mx, 0.0), std::max(my, 0.0)};
}

float ViewportGeometry::mirror_x(float x) const {
  return spec_.right_to_left ? spec_.view_rect.left + spec_.view_rect.right - x : x;
}

RectF ViewportGeometry::mirror_rect(const RectF& r) const {
  if (!spec_.right_to_left) return r;
  // Mirroring swaps the sides, so the old right edge becomes the new left one: in a view from 0 to
  // 800, 100 to 150 becomes 650 to 700.
  return RectF{mirror_x(r.right), r.top, mirror_x(r.left), r.bottom};
}

std::vector<ViewportGeometry> split_viewports(const SheetGeometry& geometry, const ViewportSpec& base,
                                              const SplitSpec& split) {
  const RectF& c = base.cells_rect;
  // The strict comparisons also refuse a divider exactly on an edge, so no band has zero width.
  const bool by_x = split.split_x > 0.0f && split.split_x < c.width();
  const bool by_y = split.split_y > 0.0f && split.split_y < c.height();
  struct Band {
    float from;
    float to;
    double scroll;
  };
  std::vector<Band> columns{{c.left, by_x ? c.left + split.split_x : c.right, base.scroll_x}};
  if (by_x) columns.push_back({c.left + split.split_x, c.right, split.second_scroll_x});
  std::vector<Band> rows{{c.top, by_y ? c.top + split.split_y : c.bottom, base.scroll_y}};
  if (by_y) rows.push_back({c.top + split.split_y, c.bottom, split.second_scroll_y});
  std::vector<ViewportGeometry> out;
  for (const Band& r : rows) {
    for (const Band& col : columns) {
      ViewportSpec spec = base;
      spec.cells_rect = RectF{col.from, r.from, col.to, r.to};
      spec.scroll_x = col.scroll;
      spec.scroll_y = r.scroll;
      // The scroll counts from the first unfrozen line, so with none frozen it counts from the
      // sheet's first row and column.
      spec.frozen_rows = 0;
      spec.frozen_columns = 0;
      out.emplace_back(geometry, spec);
    }
  }
  return out;
}

std::vector<std::uint32_t> page_starts(const AxisGeometry& axis, std::uint32_t first, std::uint32_t last,
                                       double page_extent, std::span<const std::uint32_t> manual_breaks) {
  std::vector<std::uint32_t> out;
  if (axis.line_count() == 0 || last < first || first >= axis.line_count()) return out;
  // After this last + 1 is at most the line count, a valid argument for offset.
  last = std::min(last, axis.line_count() - 1);
  std::vector<std::uint32_t> breaks(manual_breaks.begin(), manual_breaks.end());
  // upper_bound needs the breaks in order. Duplicates do no harm, as the search asks for a break
  // after the current start.
  std::sort(breaks.begin(), breaks.end());
  std::uint32_t start = first;
  while (start <= last) {
    out.push_back(start);
    std::uint32_t next = last + 1;
    // Without a positive, finite extent the automatic breaks are off and manual breaks alone
    // divide the lines.
    if (page_extent > 0.0 && std::isfinite(page_extent)) {
      // The line that holds the page's far edge (starting on it or crossing
      // it) begins the next page; a line taller than a page has one alone.
      const double limit = axis.offset(start) + page_extent;
      if (limit < axis.offset(last + 1)) {
        const std::uint32_t cut = axis.index_at(limit);
        // With rows of 20 and an extent of 100, a page from row 0 has its limit in row 5, which
        // begins the next page. Going on by at least one line also keeps the loop from standing
        // still on a line taller than the page.
        next = std::max(cut, start + 1);
      }
    }
    // A break at the page's own start is skipped, so it makes no empty page; a later one wins when
    // it comes before the automatic cut, as a break at 3 does over a cut at 5.
    const auto b = std::upper_bound(breaks.begin(), breaks.end(), start);
    if (b != breaks.end() && *b < next) next = *b;
    if (next > last) break;
    start = next;
  }
  return out;
}

}  // namespace tabloom::view
