// The invalid-draft prompt's body: the reason, then Edit and Exit anyway.
#include <imgui.h>

#include "gui/internal/app.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/invalid_draft/invalid_draft.h"

namespace tabloom::gui {

void draw_invalid_draft_prompt(GuiApp& app) {
  const core::json::JsonValue* reason = app.dialog->values.find("reason");
  // The reason is the formula parser's or the cell rules' message.
  ui::label(ui::tr_if_key(reason != nullptr && reason->is_string() ? reason->as_string() : std::string(),
                          ui::AsIs::Message));
  if (ui::button(ui::tr("Edit"))) (void)answer_invalid_draft_prompt(app, "edit");
  ImGui::SameLine();
  if (ui::button(ui::tr("Exit anyway"))) (void)answer_invalid_draft_prompt(app, "exitAnyway");
}

}  // namespace tabloom::gui
