// The sheet view's side of the frame: where the grid was placed, the
// scroll kept per sheet, pointer gestures and what the keyboard asks of the
// grid next.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "gui/state/internal/sheet_key.h"
#include "gui/internal/rect.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

// The cells that Circle Invalid Data marked on one sheet.
struct ValidationCircles {
  SheetKey sheet;
  std::vector<core::CellRef> cells;
};

// The sheet view's side of the frame: where the panel and its cells were
// placed, scroll offsets, pointer gestures and selected floating objects,
// and what the keyboard map asks of the grid for its next frame.
struct SheetViewRequests {
  // Recorded by the frame: the panel the sheet view fills and the cell area in it.
  std::optional<Rect> grid_area;
  std::optional<Rect> grid_rect;
  // Scroll offsets in sheet units of the sheets seen in this session, from
  // the first unfrozen column and row (in double, as the view's geometry
  // takes them: a float a million rows down has steps of several units).
  std::map<SheetKey, std::pair<double, double>> sheet_scroll;
  std::pair<double, double> scratch_scroll{0, 0};
  std::optional<ValidationCircles> validation_circles;
  bool drag_selecting = false;
  std::optional<core::CellRef> drag_anchor;
  std::optional<core::CellRef> drag_last;
  // The last primary press (frame time, position), for double presses.
  double last_press_at = -1.0;
  float last_press_x = 0, last_press_y = 0;
  // Bring the active cell (or, after an extension, the selection's far
  // corner) into view, open the cell menu at a point, the in-cell list or
  // filter menu of a cell.
  bool scroll_to_active = false;
  bool reveal_far_corner = false;
  std::optional<std::pair<float, float>> context_menu_at;
  std::optional<core::CellRef> open_cell_list;
  std::optional<core::CellRef> open_filter_menu;
  // The selected floating object, and the objects a Ctrl press added to it
  // (that one first); they count only while it stays selected.
  std::optional<std::uint32_t> selected_chart;
  std::pair<std::uint32_t, std::vector<std::uint32_t>> more_selected_objects;
};

// The active sheet of `engine` as the key of the per-sheet memories; none without one.
std::optional<SheetKey> active_sheet_key_of(const engine::Engine& engine);
// The scroll kept for the active sheet, else the one its saved view stands for.
std::pair<double, double> kept_sheet_scroll(const engine::Engine& engine, const SheetViewRequests& sheet_view);
// The scroll kept for the active sheet, to change; kept from now on (from
// its saved view) when there was none, a scratch one without a sheet.
std::pair<double, double>& kept_sheet_scroll_mut(const engine::Engine& engine, SheetViewRequests& sheet_view);

}  // namespace tabloom::gui
