// What the control channel can ask of the grid: a cell's rectangle as it is
// laid out now, and the last painted frame: its viewport, counters,
// accessibility nodes and, for a range, the display list painted over it.
#pragma once

#include <optional>

#include "core/addr.h"
#include "core/json.h"
#include "gui/grid/internal/sheet_view_parts.h"

namespace tabloom::gui::grid {

// {"x", "y", "w", "h", "visible"} of the cell (a merged area whole); none
// before the grid is placed.
std::optional<core::json::JsonValue> cell_rect_json(const SheetViewParts& parts, core::CellRef cell);
// The "grid" member of ui.inspect; `range` (an A1 range) adds the shapes of
// the last frame that meet its screen rectangle, as "displayList".
core::json::JsonValue grid_inspection(const SheetViewParts& parts,
                                      const std::optional<core::RangeRef>& range);

}  // namespace tabloom::gui::grid
