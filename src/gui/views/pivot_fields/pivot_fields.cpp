// The PivotTable Fields pane's row. The pane follows the active cell: it
// shows while the cell is in a PivotTable, so opening it by id only says so.
#include "gui/views/pivot_fields/pivot_fields.h"

#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

const ViewRow& pivot_fields_pane_view() {
  static const ViewRow row{
      .id = "pivotFields",
      .kind = ViewKind::Pane,
      .title = "PivotTable Fields",
      .pane = "pivotFields",
      .open = [](const DialogContext&, const ViewRow&, const core::json::JsonValue&) -> core::Status {
        return core::make_error("The PivotTable Fields pane shows when the active cell is in a PivotTable.");
      }};
  return row;
}

}  // namespace tabloom::gui
