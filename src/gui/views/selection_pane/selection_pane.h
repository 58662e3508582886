// The Selection pane: the sheet's floating objects, topmost first.
#pragma once

namespace tabloom::gui {

class GuiApp;
struct ViewRow;

const ViewRow& selection_pane_view();
// The pane's body, drawn by the shell inside the pane's frame.
void draw_selection_pane(GuiApp& app);

}  // namespace tabloom::gui
