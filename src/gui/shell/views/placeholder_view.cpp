// The body of a dialog whose form is not built yet: Cancel.
#include <imgui.h>

#include "gui/internal/app.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/placeholder/placeholder.h"

namespace tabloom::gui {

void draw_placeholder_dialog(GuiApp& app) {
  if (ui::button(ui::tr("Cancel"))) app.dialog.reset();
}

}  // namespace tabloom::gui
