// The one geometry of the grid on the screen: the frame's GridViewport
// (where the cell area lies, the scroll, the zoom, header and gutter sizes,
// frozen panes, right to left), built every frame over the sheet's line
// tables, which a one-entry cache keeps per document snapshot and sheet.
// Every position the grid paints, hit-tests or reports comes from here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/addr.h"
#include "view/painter.h"
#include "view/sheet_geometry.h"

namespace tabloom::model {
struct Sheet;
}

namespace tabloom::gui::grid {

// The sheet's rows and columns as positions, shared and read-only once built.
struct GridLineTables {
  view::SheetGeometry geometry;
  std::optional<core::RangeRef> used_range;
  // The deepest outline levels of the rows and the columns.
  std::uint8_t deepest_row_outline = 0;
  std::uint8_t deepest_column_outline = 0;
  static std::shared_ptr<const GridLineTables> build(const model::Sheet& sheet);
};

// What the cached tables were built for: the document, its revision and
// snapshot (a view-only change installs a new snapshot under the same
// revision), and the sheet's index.
struct LineTablesKey {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  const void* snapshot = nullptr;
  std::uint64_t sheet = 0;
  bool operator==(const LineTablesKey&) const = default;
};

// One entry: the tables of the sheet last asked for.
class GridCache {
 public:
  std::shared_ptr<const GridLineTables> tables(const LineTablesKey& key, const model::Sheet& sheet);
  // How many times tables were built (an unchanged frame builds none).
  std::uint64_t builds() const { return builds_; }

 private:
  std::optional<LineTablesKey> key_;
  std::shared_ptr<const GridLineTables> tables_;
  std::uint64_t builds_ = 0;
};

class GridViewport {
 public:
  // The normal view of `sheet` in `view_rect` at a scroll (sheet units from
  // the first unfrozen row and column) and the interface's grid scale (a
  // factor; 1 is 100 %). `zoom_percent` overrides the sheet's zoom while a
  // zoom animation runs.
  static GridViewport build(const model::Sheet& sheet, std::shared_ptr<const GridLineTables> tables,
                            const view::RectF& view_rect, double scroll_x, double scroll_y, float grid_scale,
                            std::optional<std::uint16_t> zoom_percent = std::nullopt);

  // A viewport showing the cells from the given scroll position in its
  // cell area, with no headers, gutters or frozen panes: one page of the
  // Page Layout view, for what positions itself through a viewport.
  static GridViewport over_cells(std::shared_ptr<const GridLineTables> tables, const view::ViewportSpec& spec);

  const view::ViewportGeometry& geometry() const { return geometry_; }
  const GridLineTables& tables() const { return *tables_; }
  const std::shared_ptr<const GridLineTables>& shared_tables() const { return tables_; }

  view::RectF view_rect;
  view::RectF cells_rect;
  double scroll_x = 0.0;  // as the view's spec keeps them
  double scroll_y = 0.0;
  float scale = 1.0f;  // the view scale; zoom is 0.8 × scale
  float zoom = 0.8f;   // points per sheet unit
  float row_header_width = 0.0f;
  float column_header_height = 0.0f;
  float left_gutter = 0.0f;
  float top_gutter = 0.0f;
  std::uint32_t frozen_rows = 0;
  std::uint32_t frozen_columns = 0;
  float frozen_width = 0.0f;
  float frozen_height = 0.0f;
  bool right_to_left = false;

  // Unmirrored positions, as the painters use them.
  float column_left(std::uint32_t column) const { return geometry_.column_left(column).pos; }
  float row_top(std::uint32_t row) const { return geometry_.row_top(row).pos; }
  view::RectF cell_rect(std::uint32_t row, std::uint32_t column) const { return geometry_.cell_rect(row, column); }
  view::RectF range_rect(const core::RangeRef& range) const { return geometry_.range_rect(range); }
  // The rectangle of the cell, or of the merged area that holds it.
  view::RectF cell_or_merge_rect(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column) const;
  float column_header_top() const { return cells_rect.top - column_header_height; }
  float row_header_left() const { return cells_rect.left - row_header_width; }

  // Screen positions: mirrored on a right-to-left sheet.
  float mirror_x(float x) const { return right_to_left ? view_rect.left + view_rect.right - x : x; }
  view::PointF mirror_point(view::PointF p) const { return view::PointF{mirror_x(p.x), p.y}; }
  view::RectF mirror_rect(const view::RectF& r) const {
    return right_to_left ? view::RectF{mirror_x(r.right), r.top, mirror_x(r.left), r.bottom} : r;
  }
  view::RectF screen_cell_rect(std::uint32_t row, std::uint32_t column) const {
    return mirror_rect(cell_rect(row, column));
  }
  // The cell under a screen point (mirrored back first); none outside the cell area.
  std::optional<core::CellRef> cell_at_screen(view::PointF p) const;
  bool contains_screen(view::PointF p) const { return cells_rect.contains(mirror_point(p)); }

  // The pane that holds a cell: frozen bands per axis, or the scrolled part.
  view::RectF pane_rect_of(std::uint32_t row, std::uint32_t column) const;
  std::vector<view::GridPane> panes() const;
  // The viewport a pane paints its cells and overlays by (positions as the
  // pane shows the sheet); the frame's own viewport for the hit tests.
  GridViewport in_pane(const view::GridPane& pane) const {
    GridViewport out = *this;
    out.geometry_ = geometry_.in_pane(pane);
    return out;
  }
  // Whether the cell lies in the pane's bands: the frozen rows or those
  // below them, the frozen columns or those after them.
  bool pane_holds(const view::GridPane& pane, std::uint32_t row, std::uint32_t column) const {
    return (row < frozen_rows) == (pane.first_row < frozen_rows) &&
           (column < frozen_columns) == (pane.first_column < frozen_columns);
  }
  // Whether some cell of the range lies in the pane's bands.
  bool pane_meets(const view::GridPane& pane, const core::RangeRef& range) const {
    const bool rows = pane.first_row < frozen_rows ? range.start.row < frozen_rows : range.end.row >= frozen_rows;
    const bool columns =
        pane.first_column < frozen_columns ? range.start.col < frozen_columns : range.end.col >= frozen_columns;
    return rows && columns;
  }
  std::pair<std::uint32_t, std::uint32_t> visible_rows() const { return geometry_.visible_rows(); }
  std::pair<std::uint32_t, std::uint32_t> visible_columns() const { return geometry_.visible_columns(); }
  std::pair<double, double> max_scroll() const { return geometry_.max_scroll(); }
  // Sheet-unit distance of a line from the first unfrozen one, for the scrollbars.
  double row_scroll_position(std::uint32_t row) const;
  double column_scroll_position(std::uint32_t column) const;

 private:
  GridViewport(std::shared_ptr<const GridLineTables> tables, const view::ViewportSpec& spec)
      : tables_(std::move(tables)), geometry_(tables_->geometry, spec) {}

  std::shared_ptr<const GridLineTables> tables_;
  view::ViewportGeometry geometry_;
};

// Paints `paint(pane, in_pane)` once for each pane, the painter clipped to
// the pane and `in_pane` placing the cells as that pane shows them, so that
// what lies across a freeze line is drawn in each pane it reaches, each
// part where that pane shows it. Without frozen lines: once, over the cells.
template <class Paint>
void paint_each_pane(view::Painter& p, const GridViewport& v, Paint&& paint) {
  for (const view::GridPane& pane : v.panes()) {
    if (pane.rect.empty()) continue;
    const view::ClipScope clip(p, pane.rect);
    paint(pane, v.in_pane(pane));
  }
}

}  // namespace tabloom::gui::grid
