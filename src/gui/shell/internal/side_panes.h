// The side panes at the right of the grid: the PivotTable Fields pane while
// the active cell is in a PivotTable, and the one task pane. Included only
// by the shell's sources.
#pragma once

#include "gui/internal/app.h"

namespace tabloom::gui {

// Draws the panes that show this frame at the right edge of `area` and
// returns what is left of it for the grid.
Rect show_side_panes(GuiApp& app, Rect area, bool dark);

}  // namespace tabloom::gui
