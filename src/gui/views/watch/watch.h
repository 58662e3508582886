// The Watch Window pane: the watched cells and the button that adds the active cell.
#pragma once

namespace tabloom::gui {

class GuiApp;
struct ViewRow;

const ViewRow& watch_pane_view();
// The pane's body, drawn by the shell inside the pane's frame.
void draw_watch_pane(GuiApp& app);

}  // namespace tabloom::gui
