// The Watch Window's registry row.
#include "gui/views/watch/watch.h"

#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

// Returns a single row, built on first use, whose opener open_task_pane hands the text of its pane
// field to show_pane.
const ViewRow& watch_pane_view() {
  static const ViewRow row{.id = "watch",
                           .kind = ViewKind::Pane,
                           .title = "Watch Window",
                           .pane = "watch",
                           .open = open_task_pane};
  return row;
}

}  // namespace tabloom::gui
