// What the pointer shows over the grid: the cursor shape for what a press
// there would do (resize a line, fill, move the cells, resize an object
// by a handle, set the frozen panes ...) and the short tips of the freeze
// handles and the fill handle. A pure function of the frame, like the
// gestures; the window turns the shape into a system cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gui/grid/input/internal/grid_drag.h"

namespace tabloom::gui::grid::input {

enum class GridCursor : std::uint8_t {
  Arrow,
  Cell,              // the thick plus over cells
  Crosshair,         // the fill handle, the pen
  Move,              // the selection's border, selected whole columns
  ColumnResize,      // a column's edge in the header
  RowResize,         // a row's edge in the header
  HorizontalResize,  // the column freeze handle, an object's side handles
  VerticalResize,    // the row freeze handle, an object's top and bottom handles
  DiagonalNeSw,      // an object's top-right and bottom-left handles
  DiagonalNwSe,      // an object's top-left and bottom-right handles
  Grab,              // the closed hand while the middle button pans the sheet
};

// The name `ui.inspect` reports: "arrow", "cell", "crosshair", "move", ...
std::string_view cursor_name(GridCursor c);

// The cursor of an object's handle, numbered clockwise from the top middle.
GridCursor handle_cursor(std::uint8_t handle);

struct HoverInputs {
  // The selected object's rectangle, logical (unmirrored) points.
  std::optional<view::RectF> selected_object;
  bool ink = false;          // the pen or the eraser is chosen
  bool button_down = false;  // a pointer button is held
};

struct HoverFeedback {
  GridCursor cursor = GridCursor::Arrow;
  // The tip to show at the pointer; `tip_translated`: through the catalogue.
  std::optional<std::string> tip;
  bool tip_translated = false;
  bool operator==(const HoverFeedback&) const = default;
};

// The cursor and tip for the pointer at a screen point, with `drag` under way.
HoverFeedback hover_feedback(const GestureContext& ctx, const GridDrag& drag, view::PointF screen,
                             const HoverInputs& in);

}  // namespace tabloom::gui::grid::input
