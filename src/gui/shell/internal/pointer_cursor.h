// The window's pointer cursor: the grid's shape while the pointer is over
// the grid, else the toolkit's own (a pane's resize grip, a link).
#pragma once

namespace tabloom::gui {
class GuiApp;

// After the frame's drawing: sets the system cursor when it changes, and
// notes its name for the control channel's report.
void apply_pointer_cursor(GuiApp& app);
}  // namespace tabloom::gui
