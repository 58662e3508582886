// The data-validation list of a cell: its button, its items (gathered on
// opening and again only when the document changes), the choice, and the
// active cell's input message.
#include <algorithm>

#include "engine/data/validation_check.h"
#include "engine/document.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/internal/app_commands.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "model/sheet.h"
#include "model/validation.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::popups {

// Finds the validation rule covering a cell and runs the dropdown list built on it. The open popup
// sits in the shared grid state: opening fills it, refreshing compares its stored revision with
// the document's and gathers again or closes it, and choosing sends the item's text out as a
// cell.set command. The active cell's input message uses the same lookup and gives way to a list
// open on that cell. The lookup takes the first matching rule in the sheet's order and returns a
// pointer into the sheet's own list, so it should not be held across edits.
const model::Validation* validation_at(const model::Sheet& sheet, core::CellRef cell) {
  for (const model::Validation& v : sheet.validations) {
    for (const core::RangeRef& r : v.ranges) {
      if (r.contains(cell)) return &v;
    }
  }
  return nullptr;
}

// The button stands outside the cell, one point past its right edge and level with its bottom. Its
// side follows the cell's height within 14 to 22 points: a 40 point row gets a 22 point button,
// while a 10 point row gets 14 and the button rises 4 points above the cell.
std::optional<view::RectF> list_button_rect(const model::Sheet& sheet, const GridViewport& v, core::CellRef cell) {
  const model::Validation* rule = validation_at(sheet, cell);
  if (rule == nullptr || rule->kind != model::ValidationKind::List || !rule->in_cell_dropdown) return std::nullopt;
  if (v.geometry().is_under_frozen_panes(cell.row, cell.col)) return std::nullopt;
  const view::RectF r = v.cell_rect(cell.row, cell.col);
  const float side = std::clamp(r.height(), 14.0f, 22.0f);
  return view::RectF{r.right + 1.0f, r.bottom - side, r.right + 1.0f + side, r.bottom};
}

// Vertically the button is held to its cell's pane, but horizontally to the whole cells area: it
// lies to the right of its cell, so a button on the last frozen column would be cut off by the
// pane's own right edge.
view::RectF list_button_clip(const GridViewport& v, core::CellRef cell) {
  const view::RectF pane = v.pane_rect_of(cell.row, cell.col);
  return view::RectF{v.cells_rect.left, pane.top, v.cells_rect.right, pane.bottom};
}

namespace {

void gather_items(const engine::Engine& engine, GridPopup& popup) {
  // Cleared before the early returns, so that a missing sheet, cell or rule leaves an empty list
  // and not outdated items.
  popup.items.clear();
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || !popup.cell) return;
  // Recorded before the rule is looked up, so the revision counts as gathered even when no rule is
  // found.
  popup.items_revision = doc->revision;
  ++popup.gathers;
  const model::Validation* rule = validation_at(*sheet, *popup.cell);
  if (rule == nullptr) return;
  popup.items = engine::list_item_texts(*doc->workbook, doc->workbook->active_sheet, *rule, popup.cell->row,
                                        popup.cell->col);
}

}  // namespace

void open_validation_list(const PopupParts& ctx, core::CellRef cell) {
  const engine::Document* doc = ctx.view.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const std::optional<GridViewport> v =
      page_layout::viewport_showing(ctx.view, cell);  // on the pages, the cell's page
  // All conditions are checked before the shared state is touched, so a request that cannot be met
  // leaves a popup that is already open as it was.
  if (sheet == nullptr || !v || validation_at(*sheet, cell) == nullptr) return;
  GridPopup popup;
  popup.kind = PopupKind::ValidationList;
  popup.cell = cell;
  popup.document = doc->id;
  popup.opened_frame = ctx.view.grid.popups.frame;
  const view::RectF r = v->cell_rect(cell.row, cell.col);
  popup.anchor = v->mirror_point(view::PointF{r.left, r.bottom});
  gather_items(ctx.view.engine, popup);
  // The popup is stored only once it is complete, and it replaces whichever popup was open.
  ctx.view.grid.popups.open = std::move(popup);
  ctx.window.repaint = true;
}

void refresh_list_items(const PopupParts& ctx) {
  // Filter popups are refreshed from here too, before the kind of the open popup is tested, so one
  // call serves both kinds.
  refresh_filter_items(ctx);
  auto& open = ctx.view.grid.popups.open;
  if (!open || open->kind != PopupKind::ValidationList) return;
  const engine::Document* doc = ctx.view.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || !open->cell) return;
  if (validation_at(*sheet, *open->cell) == nullptr) {
    close_popup(ctx);  // the cell lost its rule
    return;
  }
  // With an unchanged revision the items stay as they are, which keeps repeated calls cheap and
  // the indexes into the list steady.
  if (open->items_revision != doc->revision) gather_items(ctx.view.engine, *open);
}

void choose_list_item(const PopupParts& ctx, std::size_t index) {
  auto& open = ctx.view.grid.popups.open;
  // The index refers to the items as last gathered; one past their end is ignored.
  if (!open || open->kind != PopupKind::ValidationList || !open->cell || index >= open->items.size()) return;
  core::json::JsonValue p = core::json::JsonValue::object();
  // The cell and the text go into the command before close_popup is called, since open refers to
  // the very popup being closed.
  p.set("cell", open->cell->to_a1());
  p.set("input", open->items[index]);
  close_popup(ctx);
  ctx.commands.execute_and_report("cell.set", std::move(p));
}

std::optional<InputMessage> input_message(const SheetViewParts& parts, const EditSession& editing) {
  if (editing.cell_editor) return std::nullopt;
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return std::nullopt;
  const core::CellRef active = doc->selection.active;
  const std::optional<GridViewport> v =
      page_layout::viewport_showing(parts, active);  // on the pages, the cell's page
  if (!v) return std::nullopt;
  const auto& open = parts.grid.popups.open;
  // Only a list open on this same cell hides the message; a list open on another cell does not.
  if (open && open->kind == PopupKind::ValidationList && open->cell == active) return std::nullopt;
  const model::Validation* rule = validation_at(*sheet, active);
  // Either a title or a message is enough; a rule that asks for a message but has neither shows
  // nothing.
  if (rule == nullptr || !rule->show_input || (rule->input_title.empty() && rule->input_message.empty())) {
    return std::nullopt;
  }
  if (v->geometry().is_under_frozen_panes(active.row, active.col)) return std::nullopt;
  // Placed by the part of the cell its pane shows: a cell partly under the
  // frozen columns or rows hangs its message from its edge at the freeze
  // line, not from the part hidden under the frozen pane.
  const view::RectF r = v->cell_rect(active.row, active.col).intersect(v->pane_rect_of(active.row, active.col));
  // Hangs 8 points in from the visible left edge and 6 below the visible bottom: a cell whose
  // visible part starts at 100 and ends at 50 gives (108, 56) before mirroring.
  return InputMessage{rule->input_title, rule->input_message, v->mirror_point(view::PointF{r.left + 8.0f, r.bottom + 6.0f}),
                      v->right_to_left, r.top};
}

}  // namespace tabloom::gui::grid::popups
