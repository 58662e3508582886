// The window's pointer cursor: the grid's shape while the pointer is over
// the grid, else the toolkit's own (a pane's resize grip, a link).
#pragma once

namespace tabloom::gui {
namespace grid {
struct GridState;
}  // namespace grid

// After the frame's drawing: sets the system cursor when it changes, and
// notes its name in the grid's state (none before the grid's first frame)
// for the control channel's report.
void apply_pointer_cursor(grid::GridState* state);
}  // namespace tabloom::gui
