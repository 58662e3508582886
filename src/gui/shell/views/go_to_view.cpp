// The Go To dialog's body.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/goto/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app_commands.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

void draw_go_to_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  GoToDialog* go_to = go_to_dialog_of(d);
  if (go_to == nullptr) return;
  static GoToNames names_cache;
  const std::vector<std::string>& names = go_to_names(names_cache, f.ctx.engine.active_document());
  ui::label(ui::tr("Go to:"));
  // The list and the box grow with the interface size, as their text does.
  const float z = ImGui::GetIO().FontGlobalScale;
  // Whole rows, room for three at least and at most 200 points of them.
  const float h = whole_rows_height(std::max<std::size_t>(names.size(), 3), 200.0f * z, ImGui::GetStyle().WindowPadding.y);
  if (ImGui::BeginChild("go_to_names", ImVec2(0, h), true)) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (ui::selectable(ui::as_is(names[i], ui::AsIs::Name), go_to->reference == names[i],
                         "name." + std::to_string(i)))
        go_to->reference = names[i];
    }
  }
  ImGui::EndChild();
  ui::field_label(ui::tr("Reference:"));
  ImGui::SameLine();
  // The box has the keyboard from the first frame, so typing goes to it.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  (void)edit_text("##reference", go_to->reference, 240 * z);
  if (ui::button(ui::tr("Special\xE2\x80\xA6"))) {
    f.ctx.commands.run_command("goToSpecial", core::json::JsonValue::object());
    f.outcome.keep_open = false;
    return;
  }
  bool ok = false;
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok && go_to_ok(f.ctx, d).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
