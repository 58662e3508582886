// The Selection pane's registry row.
#include "gui/views/selection_pane/selection_pane.h"

#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

// Builds one row on the first call and returns that same row from then on; opening it runs
// open_task_pane, which shows the pane "selection".
const ViewRow& selection_pane_view() {
  static const ViewRow row{.id = "selectionPane",
                           .kind = ViewKind::Pane,
                           .title = "Selection",
                           .pane = "selection",
                           .open = open_task_pane};
  return row;
}

}  // namespace tabloom::gui
