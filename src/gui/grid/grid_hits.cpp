// Hit tests of the grid on logical (unmirrored) points.
#include "gui/grid/internal/grid_hits.h"

#include <algorithm>
#include <cmath>

namespace tabloom::gui::grid::input {

namespace {

// Answers what lies under a point of the grid: header, cell, fill handle, selection border, line
// edge or freeze split. Points must be logical, so a screen point goes through logical_point
// first, which undoes right-to-left mirroring. Tests on the selection check the shape first and
// then the pane rectangles, so that parts scrolled under frozen rows or columns cannot be hit.
bool inside_any(const std::vector<view::RectF>& rects, view::PointF p) {
  return std::any_of(rects.begin(), rects.end(), [p](const view::RectF& r) { return r.contains(p); });
}

}  // namespace

view::PointF logical_point(const GridViewport& v, view::PointF screen) { return v.mirror_point(screen); }

// The corner is tested first, as it lies in both header bands. Points left of or above those
// bands, where outline gutters stand, give None.
GridRegion region_at(const GridViewport& v, view::PointF p) {
  const view::RectF& c = v.cells_rect;
  const bool header_rows = p.x >= v.row_header_left() && p.x < c.left;
  const bool header_columns = p.y >= v.column_header_top() && p.y < c.top;
  if (header_rows && header_columns) return GridRegion::Corner;
  if (header_columns && p.x >= c.left && p.x <= c.right) return GridRegion::ColumnHeader;
  if (header_rows && p.y >= c.top && p.y <= c.bottom) return GridRegion::RowHeader;
  if (c.contains(p)) return GridRegion::Cells;
  return GridRegion::None;
}

view::RectF fill_handle_rect(const GridViewport& v, const core::RangeRef& primary) {
  const view::RectF r = v.range_rect(primary);
  return view::RectF{r.right - kFillHandleHalf, r.bottom - kFillHandleHalf, r.right + kFillHandleHalf,
                     r.bottom + kFillHandleHalf};
}

bool on_fill_handle(const GridViewport& v, const core::RangeRef& primary, view::PointF p) {
  if (!fill_handle_rect(v, primary).contains(p)) return false;
  // The handle sits on the range's last cell, so only panes showing that cell count.
  return inside_any(v.geometry().pane_rects(core::RangeRef::from_cell(primary.end)), p);
}

bool on_selection_border(const GridViewport& v, const core::RangeRef& primary, view::PointF p) {
  const view::RectF r = v.range_rect(primary);
  const view::RectF outer{r.left - kBorderHalf, r.top - kBorderHalf, r.right + kBorderHalf,
                          r.bottom + kBorderHalf};
  const view::RectF inner = r.shrunk(kBorderHalf);
  // A range too small to have an inside leaves the shrunken rectangle empty or inverted. Then
  // in_inner is false and the whole small area counts as border.
  const bool in_inner = inner.right > inner.left && inner.bottom > inner.top && p.x > inner.left &&
                        p.x < inner.right && p.y > inner.top && p.y < inner.bottom;
  if (!outer.contains(p) || in_inner) return false;
  return inside_any(v.geometry().pane_rects(primary), p);
}

std::optional<std::pair<std::uint32_t, float>> column_edge_at(const GridViewport& v, float x) {
  const std::uint32_t c = v.geometry().column_at(x);
  // A pointer just right of the line between B and C is already in C, yet it means B's right edge,
  // so the column before is tried second. Column 0 has none before it and is tried twice, which
  // avoids wrapping below zero.
  for (const std::uint32_t k : {c, c == 0 ? c : c - 1}) {
    const float edge = v.column_left(k) + v.tables().geometry.column_width(k) * v.zoom;
    if (std::abs(x - edge) <= kColumnEdgeTolerance) return std::make_pair(k, edge);
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, float>> row_edge_at(const GridViewport& v, float y) {
  const std::uint32_t r = v.geometry().row_at(y);
  for (const std::uint32_t k : {r, r == 0 ? r : r - 1}) {
    const float edge = v.row_top(k) + v.tables().geometry.row_height(k) * v.zoom;
    if (std::abs(y - edge) <= kRowEdgeTolerance) return std::make_pair(k, edge);
  }
  return std::nullopt;
}

FreezeHandles freeze_handle_rects(const GridViewport& v) {
  const float x = v.cells_rect.left + v.frozen_width;
  const float y = v.cells_rect.top + v.frozen_height;
  return FreezeHandles{view::RectF{x - kFreezeHandleHalf, v.column_header_top(), x + kFreezeHandleHalf,
                                   v.column_header_top() + 0.4f * v.column_header_height},
                       view::RectF{v.row_header_left(), y - kFreezeHandleHalf,
                                   v.row_header_left() + 0.4f * v.row_header_width, y + kFreezeHandleHalf}};
}

std::uint32_t freeze_split_at(const GridViewport& v, view::PointF p, bool columns) {
  const float pos = columns ? p.x : p.y;
  const float start = columns ? v.cells_rect.left : v.cells_rect.top;
  if (pos <= start) return 0;
  const std::uint32_t last = columns ? core::kLastCol : core::kLastRow;
  const std::uint32_t l = columns ? v.geometry().column_at(pos) : v.geometry().row_at(pos);
  const float r = columns ? v.column_left(l) : v.row_top(l);
  const std::uint32_t next = std::min(l + 1, last);
  const float t = columns ? v.column_left(next) : v.row_top(next);
  // Picks the nearer edge of the line under the pointer. With edges at 100 and 150, 130 gives l +
  // 1 and 125, a tie, gives l. The result is the number of lines to freeze.
  const std::uint32_t candidate = pos - r > t - pos ? l + 1 : l;
  const float extent = columns ? v.cells_rect.width() : v.cells_rect.height();
  // Screen space is divided by the zoom because the axis measures unzoomed lengths from the
  // sheet's start. The limit keeps kFreezeKeep points of the cell area free for scrolled cells,
  // and the max stops a tiny window from giving a negative reach.
  const double reach = std::max((extent - kFreezeKeep) / v.zoom, 0.0f);
  const view::AxisGeometry& axis = columns ? v.tables().geometry.columns : v.tables().geometry.rows;
  const std::uint32_t largest = axis.index_at(reach);
  return std::min({candidate, largest, last});
}

core::CellRef clamped_cell(const GridViewport& v, view::PointF p) {
  const view::RectF inner = v.cells_rect.shrunk(1.0f);
  // std::clamp needs its upper bound to be no less than its lower one, so the max covers a cell
  // area too small to shrink. Drags that leave the area thus still get a cell at its edge.
  const view::PointF q{std::clamp(p.x, inner.left, std::max(inner.left, inner.right)),
                       std::clamp(p.y, inner.top, std::max(inner.top, inner.bottom))};
  return v.geometry().cell_at(q);
}

}  // namespace tabloom::gui::grid::input
