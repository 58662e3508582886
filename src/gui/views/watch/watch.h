// The Watch Window pane: the watched cells and the button that adds the active cell.
#pragma once

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;

const ViewRow& watch_pane_view();

}  // namespace tabloom::gui
