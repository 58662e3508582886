// Where a text box being edited shows over the grid and the pages.
#include "gui/page_layout/internal/page_cells.h"
#include "gui/sheet/internal/text_box_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/internal/refusal_text.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_key.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// The box 4 points in from its edges (a box of no height counts as one
// unit high), before any cut; none when it is not finite.
std::optional<view::RectF> inset_box(const grid::GridViewport& v, const model::Anchor& anchor) {
  const float z = v.zoom;
  // An offset that is not finite counts as zero, which leaves the box at its cell's corner. A
  // width or height that is not finite is kept, and fails the check below.
  const float dx = std::isfinite(anchor.dx) ? anchor.dx : 0.0f;
  const float dy = std::isfinite(anchor.dy) ? anchor.dy : 0.0f;
  const float left = v.column_left(anchor.cell.col) + dx * z;
  const float top = v.row_top(anchor.cell.row) + dy * z;
  // At zoom 2 a box 30 wide with its left at 100 spans 100 to 160, and the inset leaves 104 to
  // 156.
  const float right = left + anchor.width * z;
  const float bottom = top + std::max(anchor.height, 1.0f) * z;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
    return std::nullopt;
  // The inset is in points on the screen, whatever the zoom.
  return view::RectF{left + 4, top + 4, right - 4, bottom - 4};
}

// The inset crosses the edges of a box under 8 across: 100 to 106 becomes 104 to 102. The strict
// comparisons turn that away, as well as a cut that leaves nothing.
bool has_area(const view::RectF& r) { return r.right > r.left && r.bottom > r.top; }

}  // namespace

std::optional<view::RectF> text_box_editor_rect(const grid::GridViewport& v, const model::Anchor& anchor) {
  const std::optional<view::RectF> box = inset_box(v, anchor);
  if (!box) return std::nullopt;
  const view::RectF inside = box->intersect(v.cells_rect);
  if (!has_area(inside)) return std::nullopt;
  // Mirroring comes last, because the box and cells_rect are cut against each other in unmirrored
  // coordinates.
  return v.mirror_rect(inside);
}

// The grid gives at most one piece, with the same cut rectangle twice. Pages give one for each
// block the box reaches, pairing the whole inset box with the part showing there. An empty result
// means the box shows nowhere.
std::vector<TextBoxEditorPiece> text_box_editor_pieces(const grid::SheetViewParts& parts,
                                                       const grid::GridViewport& grid_view,
                                                       const model::Anchor& anchor) {
  std::vector<TextBoxEditorPiece> pieces;
  if (!page_layout::page_layout_shown(parts.engine, parts.pages) || parts.pages == nullptr) {
    if (const std::optional<view::RectF> r = text_box_editor_rect(grid_view, anchor))
      pieces.push_back({*r, *r});
    return pieces;
  }
  // The page of the box's cell first: that is where the editor opens.
  const std::optional<std::pair<std::size_t, std::size_t>> home =
      page_layout::page_of_cell(parts, anchor.cell);
  for (const page_layout::PageBlock& b : parts.pages->blocks) {
    const std::optional<grid::GridViewport> v = page_layout::page_viewport(parts, b.page_row, b.page_column);
    if (!v) continue;
    const std::optional<view::RectF> box = inset_box(*v, anchor);
    if (!box) continue;
    // A box from 104 to 156 on a page whose cells end at 130 is clipped to 104 to 130, while the
    // piece still carries the full 104 to 156.
    const view::RectF clip = box->intersect(b.rect).intersect(v->cells_rect);
    if (!has_area(clip)) continue;
    TextBoxEditorPiece piece{v->mirror_rect(*box), v->mirror_rect(clip)};
    // The other pages keep the order of the blocks: A, B, C with the cell on B gives B, A, C.
    // Without a home page the comparison is false and nothing is moved.
    if (home == std::make_pair(b.page_row, b.page_column)) {
      pieces.insert(pieces.begin(), piece);
    } else {
      pieces.push_back(piece);
    }
  }
  return pieces;
}

namespace {

// The text box being edited on the active sheet and the viewport placing it.
std::optional<std::pair<const model::Shape*, grid::GridViewport>> edited_box(
    const grid::SheetViewParts& parts, const EditSession& editing) {
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || !editing.text_box_edit) return std::nullopt;
  for (const model::Shape& s : sheet->shapes) {
    // The kind must match as well as the id, so an edit whose shape is gone from the sheet, or is
    // no text box, finds nothing.
    if (s.id != editing.text_box_edit->shape_id || s.kind != model::ShapeKind::TextBox) continue;
    std::optional<grid::GridViewport> v = text_box_viewport(parts, s.anchor);
    if (!v) return std::nullopt;
    // The pointer leads into the sheet's own shapes, so the pair is for use at once, before they
    // can change.
    return std::make_pair(&s, std::move(*v));
  }
  return std::nullopt;
}

}  // namespace

bool pointer_over_text_box_editor(const grid::SheetViewParts& parts, const EditSession& editing, float x,
                                  float y) {
  // With no active sheet the key is empty and differs from the edit's, so this returns false too.
  if (!editing.text_box_edit ||
      active_sheet_key_of(parts.engine) != std::optional<SheetKey>(editing.text_box_edit->sheet))
    return false;
  const TextBoxEdit& edit = *editing.text_box_edit;
  if (edit.editor_rect) {
    if (edit.editor_rect->contains(x, y)) return true;
    return std::any_of(edit.editor_pieces.begin(), edit.editor_pieces.end(),
                       [&](const Rect& r) { return r.contains(x, y); });
  }
  // Not drawn yet this edit: where this frame's grid (or pages) put it.
  const std::optional<std::pair<const model::Shape*, grid::GridViewport>> box = edited_box(parts, editing);
  if (!box) return false;
  // The box's own viewport stands in when the grid has none; the page branch does not read this
  // argument.
  const std::optional<grid::GridViewport> grid_view = grid::current_viewport(parts);
  for (const TextBoxEditorPiece& piece :
       text_box_editor_pieces(parts, grid_view.value_or(box->second), box->first->anchor))
    if (piece.clip.contains(view::PointF{x, y})) return true;
  return false;
}

bool text_box_wheel(const grid::SheetViewParts& parts, EditSession& editing, WindowRequests& window,
                    const InputEvent& e) {
  // Passing this test also proves that text_box_edit is set, which the dereference below relies
  // on.
  if (!pointer_over_text_box_editor(parts, editing, e.x, e.y)) return false;
  TextBoxEdit& edit = *editing.text_box_edit;
  if (e.zoom > 0.0f && e.zoom != 1.0f) return true;
  // The wheel is taken without scrolling here; before the editor has a rectangle there is no
  // height to work out the range from.
  if (e.modifiers.ctrl || e.modifiers.command || !edit.editor_rect) return true;
  // A notch moves the text three lines of its size.
  const std::optional<std::pair<const model::Shape*, grid::GridViewport>> box = edited_box(parts, editing);
  // With a font size of 10 a line is 13, so a dy of -1 asks for 39 more. From 20, with content 200
  // high in a rectangle of 150, the scroll stops at 50.
  const float line = text_box_editor_font_size(box ? box->second.zoom : 1.0f) * 1.3f;
  // Content shorter than the editor would make this negative, and std::clamp needs an upper bound
  // no lower than its lower one.
  const float most = std::max(edit.content_height - edit.editor_rect->h, 0.0f);
  edit.scroll = std::clamp(edit.scroll - e.dy * 3.0f * line, 0.0f, most);
  window.repaint = true;
  return true;
}

std::optional<grid::GridViewport> text_box_viewport(const grid::SheetViewParts& parts,
                                                    const model::Anchor& anchor) {
  // The anchor's cell alone picks the viewport, however far the box reaches past it.
  return page_layout::viewport_showing(parts, anchor.cell);
}

// Gives the full box, neither inset nor cut to the visible cells, so it may run past them.
std::optional<Rect> anchor_screen_rect(const grid::SheetViewParts& parts, const model::Anchor& anchor) {
  const std::optional<grid::GridViewport> v = text_box_viewport(parts, anchor);
  if (!v) return std::nullopt;
  const float z = v->zoom;
  const float w = anchor.width * z;
  const float h = anchor.height * z;
  // A box without height is refused here, where inset_box would count it as one unit high.
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return std::nullopt;
  const float dx = std::isfinite(anchor.dx) ? anchor.dx : 0.0f;
  const float dy = std::isfinite(anchor.dy) ? anchor.dy : 0.0f;
  const float left = v->column_left(anchor.cell.col) + dx * z;
  const float top = v->row_top(anchor.cell.row) + dy * z;
  const view::RectF r = v->mirror_rect(view::RectF{left, top, left + w, top + h});
  return Rect{r.left, r.top, w, h};
}

// Each path returns true, so the press counts as handled even when an edit does not begin or a
// draft cannot be stored.
bool press_on_text_box(const TextBoxEditParts& p, const grid::SheetViewParts& parts, std::uint32_t id,
                       float x, float y, bool double_press) {
  // This has to precede the double press check, or a double press inside the open editor would
  // begin the edit again.
  if (is_editing_text_box(p.editing, p.engine, id) && pointer_over_text_box_editor(parts, p.editing, x, y))
    return true;
  if (double_press) {
    (void)begin_text_box_edit(p, id);
    return true;
  }
  // A single press stores any open draft and selects the box.
  if (!p.commands.commit_cell_edit(0, 0, false, false)) return true;
  // The cell's draft is committed first, then the text box's. If either fails, the selection stays
  // as it was.
  if (std::optional<std::string> error = commit_text_box_edit(p.commands, p.engine, p.editing)) {
    p.messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return true;
  }
  p.sheet_view.selected_chart = id;
  return true;
}

}  // namespace tabloom::gui
