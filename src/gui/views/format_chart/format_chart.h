// The Format Chart pane: the selected chart's sections.
#pragma once

namespace tabloom::gui {

class GuiApp;
struct ViewRow;

const ViewRow& format_chart_pane_view();
// The pane's body, drawn by the shell inside the pane's frame.
void draw_format_chart_pane(GuiApp& app);

}  // namespace tabloom::gui
