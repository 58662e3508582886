// The grid's pointer gestures as data: `GridDrag`, one variant per kind of
// drag, and pure functions of (viewport, sheet, selection, pointer,
// modifiers) for the press, each update and the release. A press records a
// state; updates change only that state (what the overlay previews); the
// release gives the commands the gesture ends in, so one gesture is one
// step of undo and nothing runs while the pointer moves. Toolkit-free: the
// application feeds events in and carries the commands out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/selection.h"
#include "gui/i18n/language.h"
#include "gui/grid/input/internal/object_drag_states.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/internal/events.h"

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

using GridDrag = std::variant<std::monostate, SelectCells, SelectRows, SelectColumns, MoveColumns, ResizeColumn,
                              ResizeRow, FillHandle, Freeze, MoveCells, Object, InkStroke, InkEraser,
                              ObjectMarquee>;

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
  bool editing = false;  // a cell editor is open
  bool painter_armed = false;  // the Format Painter waits for the cells it paints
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

// What the application does after a press, besides recording `drag`.
struct PressOutcome {
  GridDrag drag;
  std::vector<GridCommand> commands;  // run at once: AutoFit, fill down, select all
  bool begin_edit = false;            // a double-click on a cell
  bool claimed = false;               // the press was the grid's
  std::optional<LastPress> last_press;  // none: forget the last press
};

PressOutcome grid_press(const GestureContext& ctx, view::PointF screen, const Modifiers& mods, double time_ms,
                        const std::optional<LastPress>& last);

// The drag's next state for the pointer, and the auto-scroll it asks for
// in sheet units (x, y).
struct UpdateOutcome {
  GridDrag drag;
  float scroll_x = 0;
  float scroll_y = 0;
};
// The sheet units a drag scrolls a frame near the cell area's edges (the
// logical point's x or y): 0 away from them.
float auto_scroll_x(const GridViewport& v, float x);
float auto_scroll_y(const GridViewport& v, float y);
UpdateOutcome grid_update(const GestureContext& ctx, const GridDrag& drag, view::PointF screen);

// What the release sends; the drag ends.
struct ReleaseOutcome {
  std::vector<GridCommand> commands;
  // After a Shift-extension the selection keeps its old anchor.
  std::optional<core::CellRef> anchor_after;
  // A fill was released: the options button may follow it.
  std::optional<std::pair<core::RangeRef, core::RangeRef>> filled;
  // A click on a linked cell: the link's target, to follow.
  std::optional<std::string> follow_link;
};
ReleaseOutcome grid_release(const GestureContext& ctx, const GridDrag& drag, const Modifiers& mods);

// A press that will not be released as a click (the window lost the focus
// first): its release keeps what the press and drag did but toggles no
// checkbox, follows no link and presses no slicer button.
GridDrag without_click(GridDrag drag);

// The selection a selecting drag shows before its release; none for the others.
std::optional<engine::Selection> pending_selection(const GridDrag& drag);

// The notice shown while a line is resized: "Width: 8.43 (64 pixels)".
std::optional<std::string> resize_notice(const GridDrag& drag, i18n::Language language);

// The fill-down target of a double-click on the fill handle: as far down as
// the column beside the source has values; none when it reaches no row.
std::optional<core::RangeRef> fill_down_target(const model::Sheet& sheet, const core::RangeRef& source);

}  // namespace tabloom::gui::grid::input
