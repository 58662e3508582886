// The dialog window: the open dialog is taken out of the app's slot, its
// body draws inside a window of its kind's width, and the host decides what
// the frame's clicks and keys mean (gui/dialogs/host).
#include "gui/shell/internal/dialog_host.h"

#include <imgui.h>

#include <cfloat>
#include <string>

#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/internal/app.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/form/form.h"
#include "gui/views/internal/view_registry.h"
#include "gui/views/placeholder/placeholder.h"

namespace tabloom::gui {

void draw_dialog(GuiApp& app) {
  std::optional<DialogState> taken = take_dialog(app);
  if (!taken) return;
  DialogState d = std::move(*taken);
  DialogOutcome out;
  offer_grid_selection(app, d);
  // F4 with the keyboard outside any text box (the user picked on the grid)
  // steps the picked reference; inside a reference box the box does it.
  if (key_pressed(Key::F4) && !ImGui::GetIO().WantTextInput) (void)cycle_picked_reference(d);
  // An Escape while the message box is up (or closing it) is the box's.
  out.escape = key_pressed(Key::Escape) && !app.message_box && !d.message_was_open;
  // An Enter that dismisses the message box does not also confirm.
  out.enter_taken = app.message_box.has_value() || d.message_was_open;

  const float width = dialog_width(d);
  ImGui::SetNextWindowPos(ImVec2(app.window_size.first / 2, app.window_size.second / 2 - 40), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
  const i18n::TextScreen screen("Dialog: " + d.kind);
  const ViewRow* row = find_view(d.kind == "note" ? std::string_view("comment") : std::string_view(d.kind));
  // A dialog still to be built shows its id until it has a title of its own;
  // a dialog put in the slot without a row (a test's) shows its title as it is.
  const bool placeholder = row == nullptr || row->placeholder;
  const std::string title =
      ui::window_title(placeholder                   ? ui::as_is(d.title, ui::AsIs::Id)
                       : d.title == i18n::kProductName ? ui::as_is(d.title, ui::AsIs::Product)
                                                       : ui::tr(d.title),
                       "dialog." + d.kind);
  // Fields, check boxes and radio buttons outlined, so they read as fields
  // on the window's light background.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.62f, 0.64f, 0.68f, 1.0f));
  ImGui::Begin(title.c_str(), &out.window_open,
               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  d.window_area = std::array<float, 4>{pos.x, pos.y, size.x, size.y};
  DialogFrame frame{app, d, out};
  begin_dialog_controls();
  if (d.reference_edit) {
    draw_reference_bar(frame);  // only the bar, so the grid shows
  } else if (row != nullptr && row->body != nullptr) {
    row->body(frame);
  } else {
    draw_placeholder_dialog(frame);
  }
  end_dialog_controls();
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  d.message_was_open = app.message_box.has_value();
  (void)finish_dialog_frame(app, std::move(d), std::move(out));
}

}  // namespace tabloom::gui
