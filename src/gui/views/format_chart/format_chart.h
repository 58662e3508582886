// The Format Chart pane: the selected chart's sections.
#pragma once

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;

const ViewRow& format_chart_pane_view();

}  // namespace tabloom::gui
