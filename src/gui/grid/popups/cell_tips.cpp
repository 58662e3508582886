// The tips the grid shows over cells: the link tip of the cell under the
// pointer, and the tips of notes and comments (shown ones, every note
// while Show All Notes is on, and the one under the pointer).
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/internal/app.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::popups {

std::optional<std::string> link_tip(const GuiApp& app, std::optional<core::CellRef> hovered) {
  if (app.cell_editor || !hovered) return std::nullopt;
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return std::nullopt;
  const auto it = sheet->hyperlinks.find(*hovered);
  if (it == sheet->hyperlinks.end()) return std::nullopt;
  if (it->second.tooltip) return *it->second.tooltip;
  return it->second.target + ":\nClick once to follow. Click and hold to select this cell.";
}

std::vector<NoteTip> note_tips(const GuiApp& app, std::optional<core::CellRef> hovered) {
  std::vector<NoteTip> out;
  if (!std::holds_alternative<std::monostate>(app.grid->drag)) return out;
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const std::optional<GridViewport> v = current_viewport(app);
  if (sheet == nullptr || !v) return out;
  for (const auto& [cell, comment] : sheet->comments) {
    const bool wanted = comment.visible || (app.engine.show_all_notes && !comment.threaded) || hovered == cell;
    if (!wanted || v->geometry().is_under_frozen_panes(cell.row, cell.col)) continue;
    const view::RectF r = v->cell_rect(cell.row, cell.col);
    if (r.right < v->cells_rect.left || r.left > v->cells_rect.right || r.bottom < v->cells_rect.top ||
        r.top > v->cells_rect.bottom) {
      continue;
    }
    NoteTip tip;
    tip.cell = cell;
    tip.callout_from = v->mirror_point(view::PointF{r.right, r.top});
    tip.callout_to = v->mirror_point(view::PointF{r.right + 10.0f, r.top + 6.0f});
    tip.anchor = v->mirror_point(view::PointF{r.right + 10.0f, r.top});
    tip.right_to_left = v->right_to_left;
    tip.threaded = comment.threaded;
    tip.paragraphs.push_back(TipParagraph{comment.author + ":", true, false});
    tip.paragraphs.push_back(TipParagraph{comment.text, false, false});
    for (const model::CommentReply& reply : comment.replies) {
      tip.paragraphs.push_back(TipParagraph{reply.first + ": " + reply.second, false, true});
    }
    out.push_back(std::move(tip));
  }
  return out;
}

}  // namespace tabloom::gui::grid::popups
