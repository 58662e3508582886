// Editing a text box in place.
#include "gui/editor/internal/text_box_edit.h"

#include <algorithm>
#include <cmath>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_key.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/internal/refusal_text.h"
#include "gui/editor/internal/text_units.h"
#include "gui/grid/input/internal/grid_input.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {

bool begin_text_box_edit(const TextBoxEditParts& p, std::uint32_t shape_id) {
  if (!p.commands.commit_cell_edit(0, 0, false, false)) return false;
  if (std::optional<std::string> error = commit_text_box_edit(p.commands, p.engine, p.editing)) {
    p.messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return false;
  }
  const engine::Document* doc = p.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const std::optional<SheetKey> key = active_sheet_key_of(p.engine);
  if (sheet == nullptr || !key) return false;
  const model::Shape* shape = nullptr;
  for (const model::Shape& s : sheet->shapes) {
    if (s.id == shape_id && s.kind == model::ShapeKind::TextBox) {
      shape = &s;
      break;
    }
  }
  if (shape == nullptr) return false;
  if (sheet->is_protected()) {
    p.messages.message_box =
        MessageBox{kTextBoxTitle, "The cell or chart you're trying to change is on a protected sheet."};
    return false;
  }
  // The caret starts after the text, where typing most often goes on.
  p.editing.text_box_edit = TextBoxEdit{
      shape->text, shape->text, *key, char_count(shape->text), shape_id, true, std::nullopt, {}, 0, 0};
  p.sheet_view.selected_chart = shape_id;
  p.sheet_view.drag_selecting = false;
  p.sheet_view.drag_anchor.reset();
  p.sheet_view.drag_last.reset();
  p.editing.focus_text_box_editor = true;
  return true;
}

std::optional<std::string> commit_text_box_edit(AppCommands& commands, const engine::Engine& engine,
                                                EditSession& editing) {
  if (!editing.text_box_edit) return std::nullopt;
  TextBoxEdit edit = std::move(*editing.text_box_edit);
  editing.text_box_edit.reset();
  if (active_sheet_key_of(engine) != std::optional<SheetKey>(edit.sheet)) {
    editing.text_box_edit = std::move(edit);
    return std::string("The text box's worksheet is no longer active.");
  }
  if (edit.text == edit.initial_text) return std::nullopt;
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("id", static_cast<std::uint64_t>(edit.shape_id));
  params.set("text", edit.text);
  core::Result<core::json::JsonValue> done = commands.run_engine_command("shape.setText", std::move(params));
  if (!done.ok()) {
    editing.text_box_edit = std::move(edit);
    return done.error();
  }
  editing.focus_text_box_editor = false;
  commands.drain_host_requests();
  return std::nullopt;
}

void cancel_text_box_edit(EditSession& editing) {
  editing.text_box_edit.reset();
  editing.focus_text_box_editor = false;
}

bool drop_edit_of_missing_text_box(EditSession& editing, const engine::Engine& engine) {
  if (!editing.text_box_edit ||
      active_sheet_key_of(engine) != std::optional<SheetKey>(editing.text_box_edit->sheet))
    return false;
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return false;
  for (const model::Shape& s : sheet->shapes)
    if (s.id == editing.text_box_edit->shape_id && s.kind == model::ShapeKind::TextBox) return false;
  cancel_text_box_edit(editing);
  return true;
}

bool is_editing_text_box(const EditSession& editing, const engine::Engine& engine, std::uint32_t shape_id) {
  if (!editing.text_box_edit || editing.text_box_edit->shape_id != shape_id) return false;
  return active_sheet_key_of(engine) == std::optional<SheetKey>(editing.text_box_edit->sheet);
}

std::string_view text_box_room_for(std::string_view text, std::string_view typed) {
  const std::size_t used = core::utf16_length(text);
  std::size_t room = used >= kTextBoxMostUnits ? 0 : kTextBoxMostUnits - used;
  std::size_t pos = 0;
  while (pos < typed.size()) {
    std::size_t next = pos;
    const std::uint32_t cp = core::decode_utf8(typed, next);
    const std::size_t units = cp > 0xFFFF ? 2 : 1;
    if (units > room) break;
    room -= units;
    pos = next;
  }
  return typed.substr(0, pos);
}

namespace {

// Typing stops at the editor's limit: what does not fit is not inserted.
void text_box_insert(TextBoxEdit& edit, std::string_view typed) {
  const std::string_view fits = text_box_room_for(edit.text, typed);
  if (fits.empty()) return;
  edit.text.insert(byte_at_char(edit.text, edit.cursor), fits);
  edit.cursor += char_count(fits);
}

}  // namespace

void text_box_input(const TextBoxEditParts& p, const InputEvent& e) {
  TextBoxEdit& edit = *p.editing.text_box_edit;
  edit.just_opened = false;
  if (e.kind == InputEvent::Kind::Text) {
    text_box_insert(edit, e.text);
    return;
  }
  if (e.kind != InputEvent::Kind::Key || !e.pressed) return;
  if (e.key == Key::S && (e.modifiers.ctrl || e.modifiers.command)) {
    // Saving stores the edit first, so the file has what was typed.
    p.commands.execute_and_report(e.modifiers.shift ? "file.saveAs" : "file.save", core::json::JsonValue::object());
    return;
  }
  switch (e.key) {
    case Key::Escape:
      cancel_text_box_edit(p.editing);
      break;
    case Key::Enter:
      if (e.modifiers.command || e.modifiers.ctrl) {
        if (std::optional<std::string> error = commit_text_box_edit(p.commands, p.engine, p.editing)) {
          p.messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
        }
      } else {
        text_box_insert(edit, "\n");
      }
      break;
    case Key::Backspace:
      if (edit.cursor > 0) {
        const std::size_t from = byte_at_char(edit.text, edit.cursor - 1);
        edit.text.erase(from, byte_at_char(edit.text, edit.cursor) - from);
        --edit.cursor;
      }
      break;
    case Key::ArrowLeft:
      if (edit.cursor > 0) --edit.cursor;
      break;
    case Key::ArrowRight:
      if (byte_at_char(edit.text, edit.cursor) < edit.text.size()) ++edit.cursor;
      break;
    default:
      break;
  }
}

namespace {

// The box 4 points in from its edges (a box of no height counts as one
// unit high), before any cut; none when it is not finite.
std::optional<view::RectF> inset_box(const grid::GridViewport& v, const model::Anchor& anchor) {
  const float z = v.zoom;
  const float dx = std::isfinite(anchor.dx) ? anchor.dx : 0.0f;
  const float dy = std::isfinite(anchor.dy) ? anchor.dy : 0.0f;
  const float left = v.column_left(anchor.cell.col) + dx * z;
  const float top = v.row_top(anchor.cell.row) + dy * z;
  const float right = left + anchor.width * z;
  const float bottom = top + std::max(anchor.height, 1.0f) * z;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return std::nullopt;
  // The inset is in points on the screen, whatever the zoom.
  return view::RectF{left + 4, top + 4, right - 4, bottom - 4};
}

bool has_area(const view::RectF& r) { return r.right > r.left && r.bottom > r.top; }

}  // namespace

std::optional<view::RectF> text_box_editor_rect(const grid::GridViewport& v, const model::Anchor& anchor) {
  const std::optional<view::RectF> box = inset_box(v, anchor);
  if (!box) return std::nullopt;
  const view::RectF inside = box->intersect(v.cells_rect);
  if (!has_area(inside)) return std::nullopt;
  return v.mirror_rect(inside);
}

std::vector<TextBoxEditorPiece> text_box_editor_pieces(const grid::SheetViewParts& parts,
                                                       const grid::GridViewport& grid_view,
                                                       const model::Anchor& anchor) {
  std::vector<TextBoxEditorPiece> pieces;
  if (!page_layout::page_layout_shown(parts.engine, parts.pages) || parts.pages == nullptr) {
    if (const std::optional<view::RectF> r = text_box_editor_rect(grid_view, anchor)) pieces.push_back({*r, *r});
    return pieces;
  }
  // The page of the box's cell first: that is where the editor opens.
  const std::optional<std::pair<std::size_t, std::size_t>> home =
      page_layout::page_of_cell(parts, anchor.cell);
  for (const page_layout::PageBlock& b : parts.pages->blocks) {
    const std::optional<grid::GridViewport> v =
        page_layout::page_viewport(parts, b.page_row, b.page_column);
    if (!v) continue;
    const std::optional<view::RectF> box = inset_box(*v, anchor);
    if (!box) continue;
    const view::RectF clip = box->intersect(b.rect).intersect(v->cells_rect);
    if (!has_area(clip)) continue;
    TextBoxEditorPiece piece{v->mirror_rect(*box), v->mirror_rect(clip)};
    if (home == std::make_pair(b.page_row, b.page_column)) {
      pieces.insert(pieces.begin(), piece);
    } else {
      pieces.push_back(piece);
    }
  }
  return pieces;
}

float text_box_editor_font_size(float zoom) { return 14.0f * zoom; }

namespace {

// The text box being edited on the active sheet and the viewport placing it.
std::optional<std::pair<const model::Shape*, grid::GridViewport>> edited_box(const grid::SheetViewParts& parts,
                                                                             const EditSession& editing) {
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || !editing.text_box_edit) return std::nullopt;
  for (const model::Shape& s : sheet->shapes) {
    if (s.id != editing.text_box_edit->shape_id || s.kind != model::ShapeKind::TextBox) continue;
    std::optional<grid::GridViewport> v = text_box_viewport(parts, s.anchor);
    if (!v) return std::nullopt;
    return std::make_pair(&s, std::move(*v));
  }
  return std::nullopt;
}

}  // namespace

bool pointer_over_text_box_editor(const grid::SheetViewParts& parts, const EditSession& editing, float x, float y) {
  if (!editing.text_box_edit ||
      active_sheet_key_of(parts.engine) != std::optional<SheetKey>(editing.text_box_edit->sheet))
    return false;
  const TextBoxEdit& edit = *editing.text_box_edit;
  if (edit.editor_rect) {
    if (edit.editor_rect->contains(x, y)) return true;
    return std::any_of(edit.editor_pieces.begin(), edit.editor_pieces.end(), [&](const Rect& r) { return r.contains(x, y); });
  }
  // Not drawn yet this edit: where this frame's grid (or pages) put it.
  const std::optional<std::pair<const model::Shape*, grid::GridViewport>> box = edited_box(parts, editing);
  if (!box) return false;
  const std::optional<grid::GridViewport> grid_view = grid::current_viewport(parts);
  for (const TextBoxEditorPiece& piece :
       text_box_editor_pieces(parts, grid_view.value_or(box->second), box->first->anchor))
    if (piece.clip.contains(view::PointF{x, y})) return true;
  return false;
}

bool text_box_wheel(const grid::SheetViewParts& parts, EditSession& editing, WindowRequests& window,
                    const InputEvent& e) {
  if (!pointer_over_text_box_editor(parts, editing, e.x, e.y)) return false;
  TextBoxEdit& edit = *editing.text_box_edit;
  if (e.zoom > 0.0f && e.zoom != 1.0f) return true;
  if (e.modifiers.ctrl || e.modifiers.command || !edit.editor_rect) return true;
  // A notch moves the text three lines of its size.
  const std::optional<std::pair<const model::Shape*, grid::GridViewport>> box =
      edited_box(parts, editing);
  const float line = text_box_editor_font_size(box ? box->second.zoom : 1.0f) * 1.3f;
  const float most = std::max(edit.content_height - edit.editor_rect->h, 0.0f);
  edit.scroll = std::clamp(edit.scroll - e.dy * 3.0f * line, 0.0f, most);
  window.repaint = true;
  return true;
}

std::optional<grid::GridViewport> text_box_viewport(const grid::SheetViewParts& parts, const model::Anchor& anchor) {
  return grid::input::viewport_showing(parts, anchor.cell);
}

std::optional<Rect> anchor_screen_rect(const grid::SheetViewParts& parts, const model::Anchor& anchor) {
  const std::optional<grid::GridViewport> v = text_box_viewport(parts, anchor);
  if (!v) return std::nullopt;
  const float z = v->zoom;
  const float w = anchor.width * z;
  const float h = anchor.height * z;
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return std::nullopt;
  const float dx = std::isfinite(anchor.dx) ? anchor.dx : 0.0f;
  const float dy = std::isfinite(anchor.dy) ? anchor.dy : 0.0f;
  const float left = v->column_left(anchor.cell.col) + dx * z;
  const float top = v->row_top(anchor.cell.row) + dy * z;
  const view::RectF r = v->mirror_rect(view::RectF{left, top, left + w, top + h});
  return Rect{r.left, r.top, w, h};
}

bool press_on_text_box(const TextBoxEditParts& p, const grid::SheetViewParts& parts, std::uint32_t id, float x, float y,
                       bool double_press) {
  if (is_editing_text_box(p.editing, p.engine, id) &&
      pointer_over_text_box_editor(parts, p.editing, x, y))
    return true;
  if (double_press) {
    (void)begin_text_box_edit(p, id);
    return true;
  }
  // A single press stores any open draft and selects the box.
  if (!p.commands.commit_cell_edit(0, 0, false, false)) return true;
  if (std::optional<std::string> error = commit_text_box_edit(p.commands, p.engine, p.editing)) {
    p.messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return true;
  }
  p.sheet_view.selected_chart = id;
  return true;
}

}  // namespace tabloom::gui
