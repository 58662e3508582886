// The grid's input over the sheet view: pointer presses, moves and
// releases on the grid and the Page Layout view's pages turned into gesture
// states and, at the release, their commands; the keys the shortcut map
// leaves; the per-frame step of a drag (auto-scroll near the edges, the
// resize notice). The gestures themselves are pure
// (grid/input/internal/grid_drag.h, key_table.h).
#pragma once

#include <optional>
#include <vector>

#include "engine/selection.h"
#include "gui/grid/input/internal/grid_drag.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/events.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::gui::grid::input {

// A primary press on the sheet view (after the editor's own cases): true
// when the grid took it.
bool grid_pointer_press(const GridParts& parts, const InputEvent& e);
// The pointer moved while a gesture is under way; true when one is.
bool grid_pointer_moved(const GridParts& parts, const InputEvent& e);
// The primary button went up: the gesture's commands run.
bool grid_pointer_release(const GridParts& parts, const InputEvent& e);
// The window lost the keyboard focus (another window took it, as Alt+Tab
// does): the button's release may go to that window, so a gesture under
// way ends now as its release would, at the last point it reached and with
// the keys it was last previewed with, but never as a click.
void grid_focus_lost(const GridParts& parts);
// Each frame while a drag lasts: auto-scroll at the pointer and the notice.
void grid_drag_frame(const GridParts& parts);
// Each frame: the cursor and tip for where the pointer was last seen (the
// arrow and no tip off the grid, or where a popup, message or editor covers
// it, or, by `covered_elsewhere`, a dialog, the File view or the ribbon's
// open drop-down).
void update_hover(const GridParts& parts, bool covered_elsewhere);
// A key press the shortcut map did not take, on the worksheet.
bool grid_key_input(const GridParts& parts, const InputEvent& e);

// Where the input method composes before an edit is open: the active cell's
// screen rectangle (its merged area's), and a cursor 1 point wide and as
// high at its left edge, at its right edge on a right-to-left sheet.
struct ImeArea {
  view::RectF text;
  view::RectF cursor;
};
ImeArea ime_area_at(const GridViewport& v, const model::Sheet& sheet, core::CellRef active);
// Called while the grid holds the keyboard: the frame's input-method cursor
// is put at the active cell, so that a composition's candidates open there.
void place_ime_cursor(const GridParts& parts);

// While the Format Painter is armed, a navigation key paints the picked-up
// formats onto the selection the key leaves: the active sheet and primary
// range before the key (none when the painter is not armed or the key does
// not navigate), then the paint when the key changed them.
struct SelectionSnapshot {
  std::uint64_t sheet = 0;
  core::RangeRef primary;
};
inline constexpr std::uint64_t kMaxPaintedCells = 2'000'000;
std::optional<SelectionSnapshot> painter_snapshot(const GridParts& parts, const InputEvent& e);
void apply_format_painter_after_key(const GridParts& parts, const std::optional<SelectionSnapshot>& before);

// A press on a row or column header while a formula is edited where a
// reference may follow puts the whole lines into it; while that drag lasts
// (`dragging`), the pointer stretches them. False when the event is not one.
bool point_at_header(const GridParts& parts, const InputEvent& e, bool dragging);
// The pointer held down after pointing moved to a window point: the
// reference stretches to the cell (or line) there, the point first clamped
// into the cell area. Each frame of that drag the sheet scrolls near the
// cell area's edges (whole rows only vertically, columns horizontally).
bool point_drag_to(const GridParts& parts, view::PointF screen);
void pointing_drag_frame(const GridParts& parts);

// The row (true) or column header line under a window point; with
// `clamp_to`, the nearest line of that kind wherever the pointer is.
std::optional<std::pair<bool, std::uint32_t>> header_line_at(const SheetViewParts& parts, float x, float y,
                                                             std::optional<bool> clamp_to);

// Carries out gesture commands by their routes.
void run_grid_commands(const GridParts& parts, const std::vector<GridCommand>& commands);

}  // namespace tabloom::gui::grid::input
