// The dialog window around the registered dialog bodies.
#include "gui/shell/internal/dialog_host.h"

#include <imgui.h>

#include <string>

#include "gui/internal/app.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/internal/view_registry.h"
#include "gui/views/placeholder/placeholder.h"

namespace tabloom::gui {

void draw_dialog(GuiApp& app) {
  if (!app.dialog) return;
  ImGui::SetNextWindowPos(ImVec2(app.window_size.first / 2, app.window_size.second / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  const i18n::TextScreen screen("Dialog: " + app.dialog->kind);
  // A dialog put in the slot without a row (a test's) gets Cancel.
  const ViewRow* row = find_view(app.dialog->kind);
  // A dialog still to be built shows its id until it has a title of its own.
  const bool placeholder = row == nullptr || row->placeholder;
  const std::string title =
      ui::window_title(placeholder                              ? ui::as_is(app.dialog->title, ui::AsIs::Id)
                       : app.dialog->title == i18n::kProductName ? ui::as_is(app.dialog->title, ui::AsIs::Product)
                                                                 : ui::tr(app.dialog->title),
                       "tabloom.dialog");
  ImGui::Begin(
      title.c_str(), nullptr,
      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  if (row != nullptr && row->draw != nullptr) {
    row->draw(app);
  } else {
    draw_placeholder_dialog(app);
  }
  ImGui::End();
}

}  // namespace tabloom::gui
