// The Comments pane's body: a card per comment of the active sheet, notes
// and threads alike: its cell as a link that selects it, the author,
// "Resolved" when it is, the text and the replies, and a row of a reply
// field (Enter sends it), Send, Resolve or Reopen, and Delete. Cards are
// white, grey when resolved, in both palettes. A refused reply keeps its
// draft and shows why. The card's buttons leave the keyboard in the pane.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/document.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/pane_host.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/internal/app_commands.h"
#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/comments/comments.h"
#include "gui/views/internal/dialog_context.h"
#include "model/comment.h"

namespace tabloom::gui {

namespace {

// The card's colours, the same on the light and the dark pane: the card is
// paper, so its text stays dark.
const ImU32 kCardFill = packed_colour(fixed_colours::kCardFill);
const ImU32 kResolvedFill = packed_colour(fixed_colours::kCardResolvedFill);
const ImU32 kCardBorder = packed_colour(fixed_colours::kCardBorder);
const ImU32 kCardText = packed_colour(fixed_colours::kCardText);
const ImU32 kAuthor = packed_colour(fixed_colours::kCardAuthor);
const ImU32 kReply = packed_colour(fixed_colours::kCardReply);
const ImU32 kResolvedText = packed_colour(fixed_colours::kCardResolvedText);
const ImU32 kLink = packed_colour(fixed_colours::kCardLink);
const ImU32 kLinkHover = packed_colour(fixed_colours::kCardLinkHover);
constexpr float kCardMargin = 8.0f;
// The small text style ("Resolved") and the bold face of the address.
constexpr float kSmallTextPoints = 11.5f;
constexpr float kStrongPoints = 13.5f;

core::json::JsonValue cell_params(const core::CellRef& cell) {
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("cell", cell.to_a1());
  return p;
}

// The cell's address in bold as a link, underlined under the pointer; true when clicked.
bool address_link(const std::string& a1) {
  const ui::ShownText text = ui::as_is(a1, ui::AsIs::Reference);
  const UiFont bold = ui_bold_font(kStrongPoints, a1);
  ImFont* font = bold.font;
  const float size = bold.bold_face ? bold.pixels : ImGui::GetFontSize();
  const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, a1.c_str());
  const bool clicked = ImGui::InvisibleButton("##link", ImVec2(std::max(extent.x, 1.0f), std::max(extent.y, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const ImVec2 at = ImGui::GetItemRectMin();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 colour = hovered ? kLinkHover : kLink;
  ui::text_at(dl, font, size, at.x, at.y, colour, text);
  // Without a bold face, a second pass one pixel over thickens it.
  if (!bold.bold_face) ui::text_at(dl, font, size, at.x + 1, at.y, colour, text);
  if (hovered) dl->AddLine(ImVec2(at.x, at.y + extent.y - 1), ImVec2(at.x + extent.x, at.y + extent.y - 1), colour);
  return clicked;
}

void coloured_label(const ui::ShownText& text, ImU32 colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ui::label(text);
  ImGui::PopStyleColor();
}

// A text wrapped at the card's inner width.
void card_text(const ui::ShownText& text, ImU32 colour, float width) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ui::label_wrapped(text, ImGui::GetCursorPosX() + width);
  ImGui::PopStyleColor();
}

// The heading: the link, the author and, for a resolved thread, "Resolved" small and green.
void card_heading(const PaneParts& parts, const std::string& a1, const model::Comment& comment, float right) {
  if (address_link(a1)) {
    // The grid brings the cell into view even when it could not be selected.
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("range", a1);
    (void)parts.ctx.commands.run_action("selection.set", std::move(p));
    parts.ctx.sheet_view.scroll_to_active = true;
  }
  note_pane_control(parts.panes, "comment:" + a1, a1);
  const ui::ShownText author = ui::as_is(comment.author, ui::AsIs::Name);
  same_line_if_fits(ui::text_width(author), right);
  coloured_label(author, kAuthor);
  if (!comment.resolved) return;
  const ui::ShownText resolved = ui::tr("Resolved");
  const UiFont small = ui_font(kSmallTextPoints, resolved.shown());
  ImFont* font = small.font;
  const float size = small.pixels;
  const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, std::string(resolved.shown()).c_str());
  same_line_if_fits(extent.x, right);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float line = ImGui::GetTextLineHeight();
  ImGui::Dummy(ImVec2(extent.x, line));
  ui::text_at(ImGui::GetWindowDrawList(), font, size, at.x, at.y + (line - extent.y) / 2, kResolvedText, resolved);
  note_pane_control(parts.panes, "resolved:" + a1, "Resolved");
}

float small_button_width(const ui::ShownText& text) {
  return ui::text_width(text) + ImGui::GetStyle().FramePadding.x * 2;
}

// The action row, from the right edge: Delete, Resolve or Reopen, Send, and
// the reply field over the rest. Enter in the field sends like Send does.
// After Enter, Send, Resolve or Reopen the card's field has the keyboard, so
// that typing goes on in the pane, never into the grid. True when Delete was
// clicked.
bool card_actions(const PaneParts& parts, const core::CellRef& cell, const std::string& a1,
                  const model::Comment& comment, float width) {
  const ui::ShownText del = ui::tr("Delete");
  const ui::ShownText resolve = ui::tr(comment.resolved ? "Reopen" : "Resolve");
  const ui::ShownText send_text = ui::tr("Send");
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float buttons = small_button_width(del) + small_button_width(resolve) + small_button_width(send_text) + 3 * gap;
  const std::string key = "reply:" + a1;
  std::string draft = parts.panes.pane_drafts[key];
  const ui::ShownText hint = ui::tr("Reply\u2026");
  if (parts.panes.keep_keyboard == key) {
    ImGui::SetKeyboardFocusHere();
    parts.panes.keep_keyboard.reset();
    parts.panes.keyboard_moves = true;
  }
  edit_text("##reply", draft, std::max(width - buttons, 40.0f), false, false, &hint);
  // The field's own state, read before another item is drawn: a single-line
  // field gives the keyboard up in the frame its Enter is pressed.
  const bool entered = ImGui::IsItemDeactivated() && key_pressed(Key::Enter);
  note_pane_control(parts.panes, key, "Reply");
  ImGui::SameLine();
  const bool send_clicked = ui::small_button(send_text, "send");
  const bool send = send_clicked || entered;
  note_pane_control(parts.panes, "send:" + a1, "Send");
  ImGui::SameLine();
  const bool resolve_clicked = ui::small_button(resolve, "resolve");
  if (resolve_clicked) {
    core::json::JsonValue p = cell_params(cell);
    p.set("resolved", !comment.resolved);
    (void)run_pane_command(parts.panes, parts.ctx.commands, "review.resolveComment", std::move(p));
  }
  if (entered || send_clicked || resolve_clicked) {
    parts.panes.keep_keyboard = key;
    parts.panes.keyboard_moves = true;
  }
  note_pane_control(parts.panes, "resolve:" + a1, comment.resolved ? "Reopen" : "Resolve");
  ImGui::SameLine();
  const bool deleted = ui::small_button(del, "delete") &&
                       run_pane_command(parts.panes, parts.ctx.commands, "review.deleteComment", cell_params(cell));
  note_pane_control(parts.panes, "delete:" + a1, "Delete");
  if (send && !draft.empty()) {
    core::json::JsonValue p = cell_params(cell);
    p.set("text", draft);
    // A refused reply keeps its draft for another try.
    if (run_pane_command(parts.panes, parts.ctx.commands, "review.replyComment", std::move(p))) draft.clear();
  }
  if (draft.empty()) {
    parts.panes.pane_drafts.erase(key);
  } else {
    parts.panes.pane_drafts[key] = std::move(draft);
  }
  return deleted;
}

// True when the card's thread was deleted.
bool comment_card(const PaneParts& parts, const core::CellRef& cell, const model::Comment& comment) {
  const std::string a1 = cell.to_a1();
  ImGui::PushID(a1.c_str());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  const float inner = std::max(w - 2 * kCardMargin, 1.0f);
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  // The card is paper in both palettes: dark text, a light field.
  ImGui::PushStyleColor(ImGuiCol_Text, kCardText);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, packed_colour(fixed_colours::kCardField));
  ImGui::PushStyleColor(ImGuiCol_Border, packed_colour(fixed_colours::kCardFieldBorder));
  ImGui::PushStyleColor(ImGuiCol_Button, packed_colour(fixed_colours::kCardButton));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, packed_colour(fixed_colours::kCardButtonHovered));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, packed_colour(fixed_colours::kCardButtonPressed));
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, packed_colour(fixed_colours::kCardTextDisabled));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  ImGui::SetCursorScreenPos(ImVec2(at.x + kCardMargin, at.y + kCardMargin));
  ImGui::BeginGroup();
  card_heading(parts, a1, comment, at.x + w - kCardMargin);
  card_text(ui::as_is(comment.text, ui::AsIs::CellContent), kCardText, inner);
  for (const auto& [author, text] : comment.replies) {
    // "↳ Ana: Thanks": the reply's author and text.
    card_text(ui::as_is("\u21B3 " + author + ": " + text, ui::AsIs::CellContent), kReply, inner);
  }
  const bool deleted = card_actions(parts, cell, a1, comment, inner);
  ImGui::EndGroup();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(7);
  const float bottom = ImGui::GetItemRectMax().y + kCardMargin;
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(at, ImVec2(at.x + w, bottom), comment.resolved ? kResolvedFill : kCardFill, 6);
  dl->AddRect(at, ImVec2(at.x + w, bottom), kCardBorder, 6, 0, 1.0f);
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos(ImVec2(at.x, bottom + 6));
  ImGui::Dummy(ImVec2(w, 0));
  ImGui::PopID();
  return deleted;
}

}  // namespace

void draw_comments_pane(const PaneParts& parts) {
  const engine::Document* doc = parts.ctx.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  pane_error_line(parts.panes, effective_dark(parts.ctx.ui_state, parts.display));
  if (sheet->comments.empty()) {
    pane_label(ui::tr(kPaneNoComments));
    return;
  }
  // A deleted thread hands the keyboard to the card that takes its place
  // (the next one, or the one before when it was the last).
  std::optional<std::string> previous;
  bool pass_keyboard = false;
  for (const auto& [cell, comment] : sheet->comments) {
    const std::string key = "reply:" + cell.to_a1();
    if (std::exchange(pass_keyboard, false)) {
      parts.panes.keep_keyboard = key;
      parts.panes.keyboard_moves = true;
    }
    if (comment_card(parts, cell, comment)) {
      pass_keyboard = true;
    } else {
      previous = key;
    }
  }
  if (pass_keyboard && previous) {
    parts.panes.keep_keyboard = *previous;
    parts.panes.keyboard_moves = true;
  }
}

}  // namespace tabloom::gui
