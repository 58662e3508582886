// The body of a dialog whose form is not built yet: Cancel.
#include <imgui.h>

#include "gui/internal/app.h"
#include "gui/views/placeholder/placeholder.h"

namespace tabloom::gui {

void draw_placeholder_dialog(GuiApp& app) {
  if (ImGui::Button("Cancel")) app.dialog.reset();
}

}  // namespace tabloom::gui
