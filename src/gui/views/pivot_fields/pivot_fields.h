// The PivotTable Fields pane: the fields of the PivotTable under the active cell.
#pragma once

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;

const ViewRow& pivot_fields_pane_view();

}  // namespace tabloom::gui
