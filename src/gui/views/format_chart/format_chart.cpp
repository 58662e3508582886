// The Format Chart pane's registry row.
#include "gui/views/format_chart/format_chart.h"

#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

// Describes the pane as one static row, built on the first call and returned by reference, so
// callers may keep its address.
const ViewRow& format_chart_pane_view() {
  static const ViewRow row{.id = "formatChart",
                           .kind = ViewKind::Pane,
                           .title = "Format Chart Area",
                           .pane = "formatChart",
                           .open = open_task_pane};
  return row;
}

}  // namespace tabloom::gui
