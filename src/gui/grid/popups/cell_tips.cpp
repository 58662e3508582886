// The tips the grid shows over cells: the link tip of the cell under the
// pointer, and the tips of notes and comments (shown ones, every note
// while Show All Notes is on, and the one under the pointer).
#include <algorithm>
#include <string>

#include "engine/document.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/translate.h"
#include "gui/i18n/shown_text.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/state/internal/edit_session.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::popups {

std::optional<std::string> link_tip(const engine::Engine& engine, const EditSession& editing,
                                    std::optional<core::CellRef> hovered) {
  if (editing.cell_editor || !hovered) return std::nullopt;
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return std::nullopt;
  const auto it = sheet->hyperlinks.find(*hovered);
  if (it == sheet->hyperlinks.end()) return std::nullopt;
  if (it->second.tooltip) return *it->second.tooltip;
  return it->second.target + ":\n" +
         std::string(i18n::translate(i18n::frame_language(), "Click once to follow. Click and hold to select this cell."));
}

std::vector<NoteTip> note_tips(const SheetViewParts& parts, std::optional<core::CellRef> hovered) {
  std::vector<NoteTip> out;
  if (!std::holds_alternative<std::monostate>(parts.grid.gesture.drag)) return out;
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  // On the pages each cell's tip goes by the viewport of the cell's page.
  const bool pages = page_layout::page_layout_shown(parts.engine, parts.pages);
  const std::optional<GridViewport> grid_view = pages ? std::nullopt : current_viewport(parts);
  if (sheet == nullptr || (!pages && !grid_view)) return out;
  std::optional<GridViewport> page_view;
  for (const auto& [cell, comment] : sheet->comments) {
    const bool wanted = comment.visible || (parts.engine.show_all_notes && !comment.threaded) || hovered == cell;
    if (!wanted) continue;
    if (pages) page_view = page_layout::viewport_showing(parts, cell);
    const std::optional<GridViewport>& v = pages ? page_view : grid_view;
    if (!v || v->geometry().is_under_frozen_panes(cell.row, cell.col)) continue;
    const view::RectF r = v->cell_rect(cell.row, cell.col);
    const view::RectF shown = v->cells_rect.intersect(v->view_rect);
    if (r.right < shown.left || r.left > shown.right || r.bottom < shown.top || r.top > shown.bottom) continue;
    NoteTip tip;
    tip.cell = cell;
    // From the corner of the cell's part in its pane: a cell partly scrolled
    // under the frozen rows has its note below them.
    const float top = std::max(r.top, v->pane_rect_of(cell.row, cell.col).top);
    tip.callout_from = v->mirror_point(view::PointF{r.right, top});
    tip.callout_to = v->mirror_point(view::PointF{r.right + 10.0f, top + 6.0f});
    tip.anchor = v->mirror_point(view::PointF{r.right + 10.0f, top});
    tip.near_callout_from = v->mirror_point(view::PointF{r.left, top});
    tip.near_callout_to = v->mirror_point(view::PointF{r.left - 10.0f, top + 6.0f});
    tip.near_anchor = v->mirror_point(view::PointF{r.left - 10.0f, top});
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
