// The Comments pane's body: a card per comment of the active sheet, with
// its cell, author and text; a thread's replies, "Resolved" when it is, a
// reply field with Send, Resolve or Reopen, and Delete. A refused reply
// keeps its draft and shows why.
#include <imgui.h>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/comments/comments.h"
#include "model/comment.h"

namespace tabloom::gui {

namespace {

core::json::JsonValue cell_params(const core::CellRef& cell) {
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("cell", cell.to_a1());
  return p;
}

void comment_card(GuiApp& app, const core::CellRef& cell, const model::Comment& comment) {
  const std::string a1 = cell.to_a1();
  ImGui::PushID(a1.c_str());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(at.x + 8, at.y + 8));
  ImGui::BeginGroup();
  ui::label(ui::as_is(a1, ui::AsIs::Reference));
  note_pane_control(app, "comment:" + a1, a1);
  ImGui::SameLine();
  strong_text(ui::as_is(comment.author, ui::AsIs::Name));
  if (comment.resolved) {
    ImGui::SameLine();
    pane_label(ui::tr("Resolved"));
  }
  ui::label_wrapped(ui::as_is(comment.text, ui::AsIs::CellContent), w - 16);
  for (const auto& [author, text] : comment.replies) {
    strong_text(ui::as_is(author, ui::AsIs::Name));
    ui::label_wrapped(ui::as_is(text, ui::AsIs::CellContent), w - 16);
  }
  if (comment.threaded) {
    std::string& draft = app.pane_drafts["reply:" + a1];
    const ui::ShownText hint = ui::tr("Reply");
    edit_text("##reply", draft, w - 16, false, false, &hint);
    note_pane_control(app, "reply:" + a1, "Reply");
    const bool send = ui::small_button(ui::tr("Send"), "send") ||
                      (ImGui::IsItemFocused() && key_pressed(Key::Enter));
    note_pane_control(app, "send:" + a1, "Send");
    if (send && !draft.empty()) {
      core::json::JsonValue p = cell_params(cell);
      p.set("text", draft);
      if (run_pane_command(app, "review.replyComment", std::move(p))) app.pane_drafts.erase("reply:" + a1);
    }
    ImGui::SameLine();
    if (ui::small_button(ui::tr(comment.resolved ? "Reopen" : "Resolve"), "resolve")) {
      core::json::JsonValue p = cell_params(cell);
      p.set("resolved", !comment.resolved);
      (void)run_pane_command(app, "review.resolveComment", std::move(p));
    }
    note_pane_control(app, "resolve:" + a1, comment.resolved ? "Reopen" : "Resolve");
    ImGui::SameLine();
  }
  if (ui::small_button(ui::tr("Delete"), "delete")) (void)run_pane_command(app, "review.deleteComment", cell_params(cell));
  note_pane_control(app, "delete:" + a1, "Delete");
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + 8;
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(at, ImVec2(at.x + w, bottom),
                    comment.resolved ? ImGui::GetColorU32(ImGuiCol_FrameBg) : ImGui::GetColorU32(ImGuiCol_WindowBg), 6);
  dl->AddRect(at, ImVec2(at.x + w, bottom), ImGui::GetColorU32(ImGuiCol_Border), 6);
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos(ImVec2(at.x, bottom + 6));
  ImGui::Dummy(ImVec2(w, 0));
  ImGui::PopID();
}

}  // namespace

void draw_comments_pane(GuiApp& app) {
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  pane_error_line(app);
  if (sheet->comments.empty()) {
    pane_label(ui::tr(kPaneNoComments));
    return;
  }
  for (const auto& [cell, comment] : sheet->comments) comment_card(app, cell, comment);
}

}  // namespace tabloom::gui
