// The registry rows of the dialogs with bodies of their own: Format Cells,
// Select Data, Name Manager and Paste Name, the Rules Manager, command
// search, and the small report, journal, pick-list and start bodies. Each
// keeps its toolkit-free state in its folder here and its body in
// shell/views/.
#pragma once

#include <vector>

namespace tabloom::gui {

struct ViewRow;

std::vector<ViewRow> dedicated_dialog_views();

}  // namespace tabloom::gui
