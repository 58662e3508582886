// The Comments pane's body: a card per comment of the active sheet.
#include <imgui.h>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/comments/comments.h"
#include "model/comment.h"

namespace tabloom::gui {

void draw_comments_pane(GuiApp& app) {
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  if (sheet->comments.empty()) {
    pane_label(ui::tr(kPaneNoComments));
    return;
  }
  for (const auto& [cell, comment] : sheet->comments) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    ImGui::GetWindowDrawList()->AddRectFilled(
        at, ImVec2(at.x + w, at.y + 2 * ImGui::GetTextLineHeightWithSpacing() + 16),
        comment.resolved ? IM_COL32(240, 240, 240, 255) : IM_COL32(255, 255, 255, 255), 6);
    ImGui::GetWindowDrawList()->AddRect(
        at, ImVec2(at.x + w, at.y + 2 * ImGui::GetTextLineHeightWithSpacing() + 16),
        IM_COL32(215, 215, 215, 255), 6);
    ImGui::SetCursorScreenPos(ImVec2(at.x + 8, at.y + 8));
    ui::label(ui::as_is(cell.to_a1(), ui::AsIs::Reference));
    ImGui::SameLine();
    ui::label(ui::as_is(comment.author, ui::AsIs::Name));
    ImGui::SetCursorScreenPos(ImVec2(at.x + 8, ImGui::GetCursorScreenPos().y));
    ui::label(ui::as_is(comment.text, ui::AsIs::CellContent));
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 2 * ImGui::GetTextLineHeightWithSpacing() + 16 + 6));
  }
}

}  // namespace tabloom::gui
