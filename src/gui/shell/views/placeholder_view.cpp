// The body of a dialog whose form is not built yet: Cancel.
#include <imgui.h>

#include "gui/dialogs/host/internal/host.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/placeholder/placeholder.h"

namespace tabloom::gui {

void draw_placeholder_dialog(DialogFrame& f) {
  if (ui::button(ui::tr("Cancel"))) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
