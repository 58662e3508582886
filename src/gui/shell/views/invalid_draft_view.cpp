// The invalid-draft prompt's body: the reason, then Edit and Exit anyway.
#include <imgui.h>

#include "gui/internal/app.h"
#include "gui/views/invalid_draft/invalid_draft.h"

namespace tabloom::gui {

void draw_invalid_draft_prompt(GuiApp& app) {
  const core::json::JsonValue* reason = app.dialog->values.find("reason");
  ImGui::TextUnformatted(reason != nullptr && reason->is_string() ? reason->as_string().c_str() : "");
  if (ImGui::Button("Edit")) (void)answer_invalid_draft_prompt(app, "edit");
  ImGui::SameLine();
  if (ImGui::Button("Exit anyway")) (void)answer_invalid_draft_prompt(app, "exitAnyway");
}

}  // namespace tabloom::gui
