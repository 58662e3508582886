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
#include "gui/grid/internal/gesture_states.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/i18n/language.h"
#include "gui/internal/events.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui::grid {
struct GridState;
}  // namespace tabloom::gui::grid

namespace tabloom::gui::grid::input {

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

// Resizes, objects, ink and the freeze line follow the pointer in a straight
// line; the other gestures follow the cell under it (on whichever page of
// the Page Layout view).
bool follows_cells(const GridDrag& drag);

// What the overlay, the headers and the name box show as the selection:
// a selecting drag's pending selection, else the document's.
std::optional<engine::Selection> shown_pending_selection(const GridState& grid);

}  // namespace tabloom::gui::grid::input
