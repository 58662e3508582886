// The grid's own key table: what a key press the shortcut map left does
// on the worksheet (moving and extending the selection, page moves by the
// rows that show, Home and the sheet's corners, Delete, Enter and Tab
// inside the selection, F2, Escape, sheet switching). A pure function of
// the key and what it reads of the frame; the application carries it out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "gui/grid/input/internal/grid_drag.h"
#include "gui/internal/events.h"

namespace tabloom::gui::grid::input {

struct KeyContext {
  bool right_to_left = false;
  std::uint32_t rows_per_page = 1;
  std::uint32_t frozen_rows = 0;
  std::uint32_t frozen_columns = 0;
  core::CellRef active;
  // The used range's bottom-right cell, asked for only by the key that goes
  // there: finding it reads every stored cell of the sheet. None: no cell.
  std::function<std::optional<core::CellRef>()> last_used;
  bool single_cell = true;                 // the selection is one cell (or one merged area)
  bool holds_copy = false;                 // the engine holds copied or cut cells
  bool checkbox = false;                   // the active cell has the checkbox format
  // The selected floating object: its kind ("chart", "image", "shape") and id.
  std::optional<std::pair<std::string, std::uint32_t>> selected_object;
  std::vector<std::uint32_t> also_selected_objects;  // of any kind, deleted with it
  // The command that moves the selected objects `dc` columns and `dr` rows
  // on (`by_cell`) or that many screen pixels; none when they cannot move.
  std::function<std::optional<GridCommand>(int dc, int dr, bool by_cell)> move_objects;
};

struct KeyOutcome {
  bool handled = false;
  std::vector<GridCommand> commands;
  // Editing begins: with this text in place of the content, or the content.
  std::optional<std::string> edit_with_text;
  bool edit_content = false;
  bool reveal = false;          // bring the active cell into view
  bool reveal_far_corner = false;
  bool object_deleted = false;  // the selected object is gone
  bool ribbon_shortcut = false;  // a Ctrl chord to hand to the ribbon's map
  std::optional<std::string> open_view;  // a dialog the key opens
};

// The rows a page move covers: the cell area's height over the zoomed
// default row height, at least one.
std::uint32_t rows_per_page(float cells_height, float zoom, float default_row_height);

KeyOutcome grid_key(Key key, const Modifiers& mods, const KeyContext& ctx);

}  // namespace tabloom::gui::grid::input
