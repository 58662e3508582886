// The dialogs whose forms are not built yet. Each is a registered row all
// the same, so the keys, keytips and engine requests that name it open a
// window with its id and Cancel, and a misspelt id is still an error.
#pragma once

#include <vector>

namespace tabloom::gui {

struct DialogFrame;
struct ViewRow;

std::vector<ViewRow> placeholder_dialog_views();
// The placeholder's body: Cancel.
void draw_placeholder_dialog(DialogFrame& frame);

}  // namespace tabloom::gui
