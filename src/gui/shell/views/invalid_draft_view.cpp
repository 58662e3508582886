// The invalid-draft prompt's body: the reason, then Edit the Cell and Exit
// Anyway, whose choice the host hands to the prompt's answer.
#include <imgui.h>

#include <optional>
#include <string>

#include "gui/dialogs/host/internal/host.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"

namespace tabloom::gui {

void draw_invalid_draft_prompt(DialogFrame& f) {
  const InvalidDraftPrompt* prompt = f.dialog.typed<InvalidDraftPrompt>();
  const std::optional<std::string> reason = prompt != nullptr ? prompt->reason : std::nullopt;
  const float wrap = 0.0f;  // the window's edge
  ui::label_wrapped(ui::tr("The current cell draft can't be entered:"), wrap);
  // The reason is the formula parser's or the cell rules' message.
  ui::label_wrapped(reason ? ui::tr_if_key(*reason, ui::AsIs::Message) : ui::tr("The entry is invalid."), wrap);
  ui::label_wrapped(ui::tr("The workbook cell is unchanged. Choose whether to keep editing or discard only this "
                           "draft and continue closing."),
                    wrap);
  if (ui::button(ui::tr("Edit the Cell"))) f.outcome.action = "edit";
  ImGui::SameLine();
  if (ui::button(ui::tr("Exit Anyway"))) f.outcome.action = "exitAnyway";
}

}  // namespace tabloom::gui
