// The grid's pointer gestures as plain data: `GridDrag`, one variant per
// kind of drag, the commands a gesture ends in, the last press, and the
// cursor and tip the pointer's place asks for. The grid's state keeps them
// between frames; the gesture functions over them are the input's
// (grid/input/internal/grid_drag.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/selection.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/object_drag_states.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui::grid::input {

// A press on cells selects from `anchor` to the cell under the pointer;
// Shift extends from the selection's anchor, Ctrl adds the range to the others.
struct SelectCells {
  core::CellRef anchor;
  core::CellRef active;
  core::CellRef current;
  std::vector<core::RangeRef> kept;  // Ctrl: the ranges selected before
  bool shift = false;
  bool ctrl = false;
  bool moved = false;
  // Pressed without modifiers left of 80 % across the cell: a click follows its link.
  bool link_zone = false;
  bool operator==(const SelectCells&) const = default;
};
struct SelectRows {
  std::uint32_t anchor = 0;
  std::uint32_t current = 0;
  core::CellRef active;  // the pressed row in the first visible column
  std::vector<core::RangeRef> kept;
  bool operator==(const SelectRows&) const = default;
};
struct SelectColumns {
  std::uint32_t anchor = 0;
  std::uint32_t current = 0;
  core::CellRef active;  // the pressed column in the first visible row
  std::vector<core::RangeRef> kept;
  bool operator==(const SelectColumns&) const = default;
};
// Selected whole columns dragged by their header; `before`: where they go.
struct MoveColumns {
  core::RangeRef source;
  std::uint32_t pressed = 0;
  std::optional<std::uint32_t> before;
  bool moved = false;
  bool operator==(const MoveColumns&) const = default;
};
// A column edge dragged; sizes in sheet units.
struct ResizeColumn {
  std::uint32_t column = 0;
  float start_x = 0;
  float start_width = 0;
  float width = 0;
  bool operator==(const ResizeColumn&) const = default;
};
struct ResizeRow {
  std::uint32_t row = 0;
  float start_y = 0;
  float start_height = 0;
  float height = 0;
  bool operator==(const ResizeRow&) const = default;
};
struct FillHandle {
  core::RangeRef source;
  std::optional<core::RangeRef> target;
  bool operator==(const FillHandle&) const = default;
};
struct Freeze {
  bool columns = true;
  std::optional<std::uint32_t> split;
  bool operator==(const Freeze&) const = default;
};
// The selection's block dragged by its border; `target`: its new top-left.
struct MoveCells {
  core::RangeRef source;
  core::CellRef start;
  std::optional<core::CellRef> target;
  bool moved = false;
  bool operator==(const MoveCells&) const = default;
};

using GridDrag =
    std::variant<std::monostate, SelectCells, SelectRows, SelectColumns, MoveColumns, ResizeColumn, ResizeRow,
                 FillHandle, Freeze, MoveCells, Object, InkStroke, InkEraser, ObjectMarquee>;

// How a gesture's command is carried out: run and its result dropped,
// failures shown to the user, or run through the clipboard-tracking router
// with a refusal shown in the message box.
enum class CommandRoute : std::uint8_t { Quiet, Report, RouterShowingRefusal };

struct GridCommand {
  std::string id;
  core::json::JsonValue params;
  CommandRoute route = CommandRoute::Quiet;
  bool operator==(const GridCommand&) const = default;
};

// What the gesture functions read of the frame.
struct GestureContext {
  const GridViewport& viewport;
  const model::Sheet& sheet;
  const engine::Selection& selection;
  const model::Workbook* workbook = nullptr;  // for the checkbox format of a clicked cell
  bool editing = false;                       // a cell editor is open
  bool painter_armed = false;                 // the Format Painter waits for the cells it paints
};

// Where a gesture stands: the viewport its functions read and the point as
// that viewport sees it (the grid's own, or a page's of the Page Layout view).
struct GesturePoint {
  GridViewport viewport;
  view::PointF point;
};

// The last press, for double presses: within 450 ms at the same place
// (the same cell in the cell area), Shift not held.
inline constexpr double kDoublePressMs = 450.0;
struct LastPress {
  view::PointF logical;
  double time_ms = 0;
  std::optional<core::CellRef> cell;
  bool fill_handle = false;
  bool operator==(const LastPress&) const = default;
};

// The cursor shape the pointer shows over the grid.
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

}  // namespace tabloom::gui::grid::input
