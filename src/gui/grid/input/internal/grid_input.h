// The grid's input in the application: pointer presses, moves and
// releases on the sheet view turned into gesture states and, at the
// release, their commands; the keys the shortcut map leaves; the per-frame
// step of a drag (auto-scroll near the edges, the resize notice). The
// gestures themselves are pure (grid_drag.h, key_table.h).
#pragma once

#include <optional>
#include <vector>

#include "engine/selection.h"
#include "gui/grid/input/internal/grid_drag.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/events.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
class GuiApp;
struct Palette;
}

namespace tabloom::gui::grid {
struct GridState;
}

namespace tabloom::gui::grid::input {

// Where a gesture stands: the viewport its functions read and the point as
// that viewport sees it. The grid's own viewport and the point as it is;
// in the Page Layout view a page's (a press picks the page under it, later
// points of the gesture map into that page's viewport). None off the cells
// and headings of the Page Layout view's pages.
struct GesturePoint {
  GridViewport viewport;
  view::PointF point;
};
std::optional<GesturePoint> gesture_point(const SheetViewParts& parts, view::PointF screen, bool press);
// The viewport that shows a cell: the grid's, or in the Page Layout view
// that of the page holding it (none when the pages laid out do not reach it).
std::optional<GridViewport> viewport_showing(const SheetViewParts& parts, core::CellRef cell);

// A primary press on the sheet view (after the editor's own cases): true
// when the grid took it.
bool grid_pointer_press(GuiApp& app, const InputEvent& e);
// The pointer moved while a gesture is under way; true when one is.
bool grid_pointer_moved(GuiApp& app, const InputEvent& e);
// The primary button went up: the gesture's commands run.
bool grid_pointer_release(GuiApp& app, const InputEvent& e);
// The window lost the keyboard focus (another window took it, as Alt+Tab
// does): the button's release may go to that window, so a gesture under
// way ends now as its release would, at the last point it reached and with
// the keys it was last previewed with, but never as a click.
void grid_focus_lost(GuiApp& app);
// Each frame while a drag lasts: auto-scroll at the pointer and the notice.
void grid_drag_frame(GuiApp& app);
// Each frame: the cursor and tip for where the pointer was last seen (the
// arrow and no tip off the grid, or where a popup, dialog or editor covers it).
void update_hover(GuiApp& app);
// A key press the shortcut map did not take, on the worksheet.
bool grid_key_input(GuiApp& app, const InputEvent& e);

// The grid's cells take the keys: no editor, field, dialog, message, popup
// or keytip holds the keyboard.
bool grid_holds_keyboard(const GuiApp& app);
// Where the input method composes before an edit is open: the active cell's
// screen rectangle (its merged area's), and a cursor 1 point wide and as
// high at its left edge, at its right edge on a right-to-left sheet.
struct ImeArea {
  view::RectF text;
  view::RectF cursor;
};
ImeArea ime_area_at(const GridViewport& v, const model::Sheet& sheet, core::CellRef active);
// While the grid holds the keyboard, the frame's input-method cursor is put
// at the active cell, so that a composition's candidates open there.
void place_ime_cursor(GuiApp& app);

// While the Format Painter is armed, a navigation key paints the picked-up
// formats onto the selection the key leaves: the active sheet and primary
// range before the key (none when the painter is not armed or the key does
// not navigate), then the paint when the key changed them.
struct SelectionSnapshot {
  std::uint64_t sheet = 0;
  core::RangeRef primary;
};
inline constexpr std::uint64_t kMaxPaintedCells = 2'000'000;
std::optional<SelectionSnapshot> painter_snapshot(const GuiApp& app, const InputEvent& e);
void apply_format_painter_after_key(GuiApp& app, const std::optional<SelectionSnapshot>& before);

// A press on a row or column header while a formula is edited where a
// reference may follow puts the whole lines into it; while that drag lasts
// (`dragging`), the pointer stretches them. False when the event is not one.
bool point_at_header(GuiApp& app, const InputEvent& e, bool dragging);
// The pointer held down after pointing moved to a window point: the
// reference stretches to the cell (or line) there, the point first clamped
// into the cell area. Each frame of that drag the sheet scrolls near the
// cell area's edges (whole rows only vertically, columns horizontally).
bool point_drag_to(GuiApp& app, view::PointF screen);
void pointing_drag_frame(GuiApp& app);

// The row (true) or column header line under a window point; with
// `clamp_to`, the nearest line of that kind wherever the pointer is.
std::optional<std::pair<bool, std::uint32_t>> header_line_at(const SheetViewParts& parts, float x, float y,
                                                            std::optional<bool> clamp_to);

// Carries out gesture commands by their routes.
void run_grid_commands(GuiApp& app, const std::vector<GridCommand>& commands);

// What the overlay, the headers and the name box show as the selection:
// a selecting drag's pending selection, else the document's.
std::optional<engine::Selection> shown_pending_selection(const GridState& grid);
// The previews of the gesture under way and the copied cells' outline,
// painted in logical coordinates over the cell area
// in the palette's roles in force. `with_tip`: the fill drag's "Preview:"
// tip too (one page of several shows it).
void paint_gesture_preview(GuiApp& app, view::Painter& painter, const view::TextMeasure& measure,
                           const GridViewport& viewport, const engine::Selection& shown, const Palette& palette,
                           bool with_tip = true);

// The drag under way (the preview's and the tests' view of it).
const GridDrag& current_drag(const GridState& grid);

}  // namespace tabloom::gui::grid::input
