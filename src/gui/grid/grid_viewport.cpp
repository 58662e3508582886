// The frame's geometry over the sheet's cached line tables.
#include "gui/grid/internal/grid_viewport.h"

#include <algorithm>
#include <cmath>

#include "gui/grid/internal/outline_gutter.h"
#include "model/sheet.h"

namespace tabloom::gui::grid {

// Combines a sheet's line sizes with scroll, zoom and headings into the geometry of one frame.
// GridCache keeps the sheet-wide tables between frames and rebuilds them when their key changes.
// build lays out gutters, headers and cells around those tables, while over_cells takes a ready
// layout. Both copy the spec into the viewport's own fields and read the frozen sizes back from
// the constructed geometry. Queries then use logical points, except cell_at_screen, which mirrors
// first.
std::shared_ptr<const GridLineTables> GridLineTables::build(const model::Sheet& sheet) {
  return std::make_shared<const GridLineTables>(GridLineTables{view::SheetGeometry::of_sheet(sheet), sheet.used_range(),
                                                               deepest_outline_level(sheet.rows),
                                                               deepest_outline_level(sheet.cols)});
}

// The sheet itself is not compared, so a change to its lines shows only if the key changes too.
// Viewports share ownership of the tables, so those still holding the old ones stay valid after a
// rebuild.
std::shared_ptr<const GridLineTables> GridCache::tables(const LineTablesKey& key, const model::Sheet& sheet) {
  if (key_ && *key_ == key && tables_) return tables_;
  tables_ = GridLineTables::build(sheet);
  key_ = key;
  ++builds_;
  return tables_;
}

GridViewport GridViewport::build(const model::Sheet& sheet, std::shared_ptr<const GridLineTables> tables,
                                 const view::RectF& view_rect, double scroll_x, double scroll_y, float grid_scale,
                                 std::optional<std::uint16_t> zoom_percent) {
  const float scale = view::sheet_view_scale(zoom_percent.value_or(sheet.zoom), grid_scale);
  // The two factors stay apart: scale sizes headers and outline gutters, zoom turns sheet lengths
  // into points. A scale of 1.25 gives a zoom of 1.
  const float zoom = scale * 0.8f;
  float header_h = 0.0f;
  float header_w = 0.0f;
  if (sheet.show_headings) {
    header_h = view::column_header_height(scale);
    // Wide enough for the last row number that may show, with slack.
    const double bottom = std::max(scroll_y, 0.0) + view_rect.height() / zoom + 200.0;
    // Scrolling counts from the end of the frozen rows, so their offset is added before looking up
    // the row. Scrolled by 1000 in a view 600 high at zoom 0.8, the sum is 1000 + 750 + 200 = 1950
    // past the frozen rows.
    const std::uint32_t last = tables->geometry.rows.index_at(tables->geometry.rows.offset(
                                   sheet.freeze ? sheet.freeze->first : 0) + bottom) + 1;
    header_w = view::row_header_width(scale, last);
  }
  auto [left_gutter, top_gutter] = outline_gutters_of(&sheet, tables->deepest_row_outline, tables->deepest_column_outline,
                                                     std::max(scale, 0.75f));
  // The level buttons of one outline stand in the corner band of the other.
  const float step = outline_step(scale);
  // With headings shown, the header band already gives the buttons room. Without them the other
  // gutter is widened to at least one step plus 3. The second test sees a top gutter that the
  // first may have just widened.
  if (left_gutter > 0 && header_h == 0) top_gutter = std::max(top_gutter, step + 3);
  if (top_gutter > 0 && header_w == 0) left_gutter = std::max(left_gutter, step + 3);

  view::ViewportSpec spec;
  spec.view_rect = view_rect;
  // In a view smaller than its headers the left and top edges stop at the right and bottom ones,
  // so the cell area becomes empty rather than inverted.
  spec.cells_rect = view::RectF{std::min(view_rect.left + left_gutter + header_w, view_rect.right),
                                std::min(view_rect.top + top_gutter + header_h, view_rect.bottom), view_rect.right,
                                view_rect.bottom};
  spec.scroll_x = std::max(scroll_x, 0.0);
  spec.scroll_y = std::max(scroll_y, 0.0);
  spec.zoom = zoom;
  if (sheet.freeze) {
    spec.frozen_rows = sheet.freeze->first;
    spec.frozen_columns = sheet.freeze->second;
  }
  spec.right_to_left = sheet.right_to_left;
  // The tables move into the viewport here, so the parameter must not be read below this line.
  GridViewport v(std::move(tables), spec);
  v.view_rect = view_rect;
  v.cells_rect = spec.cells_rect;
  v.scroll_x = spec.scroll_x;
  v.scroll_y = spec.scroll_y;
  v.scale = scale;
  v.zoom = zoom;
  v.row_header_width = header_w;
  v.column_header_height = header_h;
  v.left_gutter = left_gutter;
  v.top_gutter = top_gutter;
  v.frozen_rows = spec.frozen_rows;
  v.frozen_columns = spec.frozen_columns;
  v.frozen_width = v.geometry_.frozen_width();
  v.frozen_height = v.geometry_.frozen_height();
  v.right_to_left = spec.right_to_left;
  return v;
}

GridViewport GridViewport::over_cells(std::shared_ptr<const GridLineTables> tables, const view::ViewportSpec& spec) {
  GridViewport v(std::move(tables), spec);
  v.view_rect = spec.view_rect;
  v.cells_rect = spec.cells_rect;
  v.scroll_x = spec.scroll_x;
  v.scroll_y = spec.scroll_y;
  v.zoom = spec.zoom;
  // Inverts the factor used in build, so a zoom of 0.8 gives a scale of 1. Header and gutter sizes
  // are not assigned here.
  v.scale = spec.zoom / 0.8f;
  v.frozen_rows = spec.frozen_rows;
  v.frozen_columns = spec.frozen_columns;
  v.frozen_width = v.geometry_.frozen_width();
  v.frozen_height = v.geometry_.frozen_height();
  v.right_to_left = spec.right_to_left;
  return v;
}

view::RectF GridViewport::cell_or_merge_rect(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column) const {
  if (const std::optional<core::RangeRef> merge = sheet.merge_at(row, column)) return range_rect(*merge);
  return cell_rect(row, column);
}

std::optional<core::CellRef> GridViewport::cell_at_screen(view::PointF p) const {
  const view::PointF q = mirror_point(p);
  // Right and bottom edges are excluded. Writing the test as a negated whole also rejects a point
  // with a NaN coordinate, since its comparisons are false.
  if (!(q.x >= cells_rect.left && q.x < cells_rect.right && q.y >= cells_rect.top && q.y < cells_rect.bottom)) {
    return std::nullopt;
  }
  return geometry_.cell_at(q);
}

// Picks one of up to four panes by comparing the cell with the frozen counts. With nothing frozen
// the split lies on the left and top edges, so the result is the whole cell area.
view::RectF GridViewport::pane_rect_of(std::uint32_t row, std::uint32_t column) const {
  const float split_x = cells_rect.left + frozen_width;
  const float split_y = cells_rect.top + frozen_height;
  view::RectF r = cells_rect;
  if (column < frozen_columns) {
    r.right = split_x;
  } else {
    r.left = split_x;
  }
  if (row < frozen_rows) {
    r.bottom = split_y;
  } else {
    r.top = split_y;
  }
  return r;
}

std::vector<view::GridPane> GridViewport::panes() const { return geometry_.panes(); }

// Gives the unzoomed scroll that brings the row directly under the frozen ones. A row at offset
// 400 with 60 of frozen height gives 340. A row inside the frozen part gives zero or less, which
// build raises to zero.
double GridViewport::row_scroll_position(std::uint32_t row) const {
  const view::AxisGeometry& rows = tables_->geometry.rows;
  return rows.offset(row) - rows.offset(frozen_rows);
}

double GridViewport::column_scroll_position(std::uint32_t column) const {
  const view::AxisGeometry& columns = tables_->geometry.columns;
  return columns.offset(column) - columns.offset(frozen_columns);
}

}  // namespace tabloom::gui::grid
