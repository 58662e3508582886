// Where a sheet's cells lie: the row and column axes of a sheet
// (SheetGeometry), and one view of it on the screen (ViewportGeometry): zoom,
// scroll, frozen panes, right-to-left mirroring, hit tests and the visible
// rows and columns. Page breaks, manual and automatic, along one axis.
//
// Two units meet here. Sheet units are the unit of row heights and column
// widths (default column 64, default row 20); points are the screen's
// logical pixels; `zoom` is points per sheet unit. Positions are computed
// left to right; a right-to-left sheet is mirrored at the end through
// mirror_x and mirror_rect.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "view/axis_geometry.h"
#include "view/types.h"

namespace tabloom::model {
struct Sheet;
}

namespace tabloom::view {

// The two axes of one sheet, built once per sheet revision and updated in
// place when a height or width changes.
struct SheetGeometry {
  AxisGeometry rows;
  AxisGeometry columns;

  static SheetGeometry of_sheet(const model::Sheet& sheet);
  // Row heights and column widths, in sheet units.
  float row_height(std::uint32_t row) const { return rows.size(row); }
  float column_width(std::uint32_t column) const { return columns.size(column); }
};

// The scale of the sheet view: clamp(sheet zoom / 100 × clamp(grid scale,
// 0.5, 3), 0.1, 4), grid scale being the interface's grid size as a factor.
float sheet_view_scale(std::uint16_t sheet_zoom_percent, float grid_scale);
// Points per sheet unit of the normal view: 0.8 × sheet_view_scale.
float view_zoom(std::uint16_t sheet_zoom_percent, float grid_scale);

// Header sizes of the normal view, in points, for the view scale
// (sheet_view_scale): the column header is round(21 × max(scale, 0.75)) high;
// the row header is wide enough for the decimal digits of the last row
// number that may show (at least two): round((7 × digits + 14) × max(scale,
// 0.75)).
float column_header_height(float scale);
float row_header_width(float scale, std::uint32_t last_row_number);

// One rectangular pane of a frame: its rows and columns (inclusive) and the
// screen rectangle it is painted into.
struct GridPane {
  std::uint32_t first_row = 0;
  std::uint32_t last_row = 0;
  std::uint32_t first_column = 0;
  std::uint32_t last_column = 0;
  RectF rect;
};

struct ViewportSpec {
  RectF view_rect;   // the whole view, for mirroring
  RectF cells_rect;  // the cell area
  // Sheet units from the first unfrozen column and row. Kept in double: a
  // float far down a sheet (a million rows) has steps of several units, so
  // rows would be placed unevenly and a wheel notch would move the cells by
  // a part of a pixel.
  double scroll_x = 0.0;
  double scroll_y = 0.0;
  float zoom = 0.8f;
  std::uint32_t frozen_rows = 0;
  std::uint32_t frozen_columns = 0;
  bool right_to_left = false;
};

// The geometry of one frame of a sheet view. It borrows the SheetGeometry,
// which must outlive it; building one copies nothing of the axes.
class ViewportGeometry {
 public:
  struct Edge {
    float pos;       // screen position, points
    float distance;  // scaled distance from the pane origin
  };

  ViewportGeometry(const SheetGeometry& geometry, const ViewportSpec& spec);

  const SheetGeometry& geometry() const { return *geometry_; }
  const ViewportSpec& spec() const { return spec_; }
  float zoom() const { return spec_.zoom; }
  const RectF& cells_rect() const { return spec_.cells_rect; }
  float frozen_width() const { return frozen_width_; }
  float frozen_height() const { return frozen_height_; }

  Edge column_left(std::uint32_t column) const;
  Edge row_top(std::uint32_t row) const;
  // The far edge of a line on its own side of the frozen boundary: the last
  // frozen line ends at the boundary, where the next line's top, scrolled,
  // may lie far above it.
  float column_right(std::uint32_t column) const;
  float row_bottom(std::uint32_t row) const;
  // Hit tests; a point on the frozen boundary belongs to the scrolled pane;
  // positions outside the sheet clamp to its first or last line.
  std::uint32_t column_at(float x) const;
  std::uint32_t row_at(float y) const;
  core::CellRef cell_at(PointF p) const;

  // The geometry one of the panes paints its cells by: each pane shows the
  // sheet as through a window of its own, a frozen band unscrolled along
  // its frozen axis, the scrolled pane scrolled along both, so a line from
  // the other side of the boundary (a neighbour's overflowing text, a merge
  // or a selection crossing the freeze) lies where that pane would show it,
  // outside the pane's rectangle, instead of over it.
  ViewportGeometry in_pane(const GridPane& pane) const;

  // Unmirrored rectangles.
  RectF cell_rect(std::uint32_t row, std::uint32_t column) const;
  RectF range_rect(const core::RangeRef& range) const;
  RectF screen_cell_rect(std::uint32_t row, std::uint32_t column) const { return mirror_rect(cell_rect(row, column)); }

  // First and last row (column) of the scrolled pane; frozen lines excluded.
  std::pair<std::uint32_t, std::uint32_t> visible_rows() const;
  std::pair<std::uint32_t, std::uint32_t> visible_columns() const;
  std::vector<std::uint32_t> visible_row_indices(std::uint32_t first, std::uint32_t last) const {
    return geometry_->rows.visible_in(first, last);
  }
  std::vector<std::uint32_t> visible_column_indices(std::uint32_t first, std::uint32_t last) const {
    return geometry_->columns.visible_in(first, last);
  }
  // The pane rectangles that a range touches (frozen bands first), for
  // clipping overlays; one rectangle, the cell area, without frozen lines.
  std::vector<RectF> pane_rects(const core::RangeRef& range) const;
  // An absolute sheet-space point (sheet units from A1's top-left corner) on
  // the screen, mirrored on a right-to-left sheet.
  PointF sheet_point_to_screen(PointF p) const;
  // The panes of the frame, frozen first: corner, frozen rows, frozen
  // columns, then the scrolled pane (one pane without frozen lines).
  std::vector<GridPane> panes() const;
  // True when the cell is in the scrolled part but wholly covered by the
  // frozen rows or columns.
  bool is_under_frozen_panes(std::uint32_t row, std::uint32_t column) const;
  // Largest scroll offsets (sheet units) that still fill the cell area.
  std::pair<double, double> max_scroll() const;

  float mirror_x(float x) const;
  PointF mirror_point(PointF p) const { return PointF{mirror_x(p.x), p.y}; }
  RectF mirror_rect(const RectF& r) const;

 private:
  const SheetGeometry* geometry_;
  ViewportSpec spec_;
  float frozen_width_ = 0.0f;
  float frozen_height_ = 0.0f;
  // Along each axis: the frozen lines fixed and the others scrolled (the
  // frame's positions), or all lines as the frozen band or the scrolled
  // pane lays them out.
  enum class AxisLayout : std::uint8_t { Split, AllFixed, AllScrolled };
  AxisLayout column_layout_ = AxisLayout::Split;
  AxisLayout row_layout_ = AxisLayout::Split;
};

// A window split into two or four independently scrolled panes (without
// frozen lines): split_x and split_y are the divider positions in points
// from the cell area's left and top edge (0: no split on that axis). The
// panes left of the divider scroll horizontally with the base spec's
// scroll_x, those right of it with second_scroll_x; likewise above and below
// for rows.
struct SplitSpec {
  float split_x = 0.0f;
  float split_y = 0.0f;
  float second_scroll_x = 0.0f;
  float second_scroll_y = 0.0f;
};

// The panes of a split view, top-left first, row by row; each is a frame
// geometry of its own over the same sheet geometry. A divider outside the
// cell area counts as no split; frozen lines of the base spec are dropped.
std::vector<ViewportGeometry> split_viewports(const SheetGeometry& geometry, const ViewportSpec& base,
                                              const SplitSpec& split);

// The first line of every page along one axis from `first` to `last`: a page
// holds the lines that end within `page_extent` sheet units of its start,
// at least one line; a manual break (a line that begins a page) ends the page
// before it. Hidden lines take no room.
std::vector<std::uint32_t> page_starts(const AxisGeometry& axis, std::uint32_t first, std::uint32_t last,
                                       double page_extent, std::span<const std::uint32_t> manual_breaks);

}  // namespace tabloom::view
