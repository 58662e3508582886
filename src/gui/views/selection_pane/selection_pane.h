// The Selection pane: the sheet's floating objects, topmost first.
#pragma once

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;

const ViewRow& selection_pane_view();

}  // namespace tabloom::gui
