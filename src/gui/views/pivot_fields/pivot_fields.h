// The PivotTable Fields pane: the fields of the PivotTable under the active cell.
#pragma once

namespace tabloom::gui {

class GuiApp;
struct ViewRow;

const ViewRow& pivot_fields_pane_view();
// The pane's body, drawn by the shell inside the pane's frame.
void draw_pivot_fields_pane(GuiApp& app);

}  // namespace tabloom::gui
