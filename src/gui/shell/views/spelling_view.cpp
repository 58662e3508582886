// The Spelling dialog's body.
#include <imgui.h>

#include <optional>
#include <string>

#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/spelling/internal/state.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

// Draws one frame of the spelling check from the dialog's state, read anew on each call. An error
// is shown alone; with no issue left, a completion note and an OK that closes the dialog;
// otherwise the issue's word, its suggestions and the buttons that act on it.
void draw_spelling_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  if (const std::optional<std::string> error = spelling_error(d)) {
    ui::label_wrapped(ui::as_is(*error, ui::AsIs::Message), 0.0f);
    return;
  }
  const std::optional<SpellingIssue> issue = spelling_issue(d);
  if (!issue) {
    ui::label_wrapped(ui::tr("The spelling check is complete for the entire sheet."), 0.0f);
    if (ui::button(ui::tr("OK"))) f.outcome.keep_open = false;
    return;
  }
  ui::label(ui::tr_args("Not in Dictionary ({cell}):", {{"cell", issue->cell}}));
  alert_text(Palette::of(effective_dark(f.ctx.ui_state, f.display)), ui::as_is(issue->word, ui::AsIs::CellContent),
             true);
  ui::label(ui::tr("Suggestions:"));
  SpellingDialog* spelling = d.typed<SpellingDialog>();
  if (spelling == nullptr) return;
  // A copy, so every row is compared with the pick as it stood before the list, even after a click
  // below stores another.
  const std::string pick = spelling->pick.value_or("");
  if (issue->suggestions.empty()) {
    ui::label_disabled(ui::tr("(No suggestions)"));
  } else {
    for (std::size_t i = 0; i < issue->suggestions.size(); ++i) {
      const std::string& s = issue->suggestions[i];
      // The index in the id tells apart suggestions that read the same.
      if (ui::selectable(ui::as_is(s, ui::AsIs::CellContent), s == pick, "s." + std::to_string(i)))
        spelling->pick = s;
    }
  }
  ImGui::Dummy(ImVec2(0, 4));
  if (ui::button(ui::tr("Ignore Once"))) {
    // Returning after an action skips the remaining buttons, which belong to the issue read before
    // it.
    spelling_ignore(f.ctx, d);
    return;
  }
  ImGui::SameLine();
  if (ui::button(ui::tr("Add to Dictionary"))) {
    spelling_add_to_dictionary(f.ctx, d);
    return;
  }
  // Asked after the list, when a suggestion clicked in this frame is already stored.
  if (spelling_pick(d)) {
    ImGui::SameLine();
    if (ui::button(ui::tr("Change"))) {
      spelling_change(f.ctx, d, false);
      return;
    }
    ImGui::SameLine();
    if (ui::button(ui::tr("Change All"))) spelling_change(f.ctx, d, true);
  }
}

}  // namespace tabloom::gui
