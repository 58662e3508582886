// The invalid-draft prompt's body: the reason, then Edit the Cell and Exit
// Anyway, whose choice the host hands to the prompt's answer.
#include <imgui.h>

#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/views/invalid_draft/invalid_draft.h"

namespace tabloom::gui {

void draw_invalid_draft_prompt(DialogFrame& f) {
  const core::json::JsonValue* reason = f.dialog.values.find("reason");
  ImGui::TextUnformatted("The current cell draft can't be entered:");
  ImGui::TextWrapped("%s", reason != nullptr && reason->is_string() ? reason->as_string().c_str()
                                                                   : "The entry is invalid.");
  ImGui::TextWrapped(
      "The workbook cell is unchanged. Choose whether to keep editing or discard only this draft and continue "
      "closing.");
  if (ImGui::Button(tr(f.app, "Edit the Cell").c_str())) f.outcome.action = "edit";
  ImGui::SameLine();
  if (ImGui::Button(tr(f.app, "Exit Anyway").c_str())) f.outcome.action = "exitAnyway";
}

}  // namespace tabloom::gui
