// The ids that open what is drawn elsewhere: the desktop's file dialogs for
// Open and Save As, and the File view's pages.
#pragma once

#include <string_view>
#include <vector>

namespace tabloom::gui {

struct ViewRow;

std::vector<ViewRow> handoff_views();
// One of the File view's pages: home, new, open, info, saveAs, print,
// export or options.
bool is_file_view_page(std::string_view page);

}  // namespace tabloom::gui
