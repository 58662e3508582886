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
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {

// Runs the life of one in-place text edit, held as an optional in the edit session: present means
// an edit is open, and opening, typing, storing and dropping all work on that one object. Opening
// first stores whatever else is being edited, then copies the shape's text twice, as a working
// draft and as the initial text. Typing changes the draft alone, and the workbook sees it when a
// commit finds the two copies different and sends one command. The edit remembers the key of its
// sheet, and commit, the missing-box check and the is-open test compare it with the active sheet
// before trusting the shape id.
bool begin_text_box_edit(const TextBoxEditParts& p, std::uint32_t shape_id) {
  if (!p.commands.commit_cell_edit(0, 0, false, false)) return false;
  if (std::optional<std::string> error = commit_text_box_edit(p.commands, p.engine, p.editing)) {
    p.messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return false;
  }
  // Looked up only after both commits, because storing the previous edit may change this very
  // shape: reopening the same box must start from the text just stored.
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
  // A refusal here comes after the previous text box edit was stored and closed, so that one does
  // not come back.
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
  // The edit is taken out of the session before anything can fail, so every error return below has
  // to move it back or the typed text is lost.
  TextBoxEdit edit = std::move(*editing.text_box_edit);
  editing.text_box_edit.reset();
  // The command below carries a shape id and no sheet, so the edit is sent only while its own
  // sheet is the active one.
  if (active_sheet_key_of(engine) != std::optional<SheetKey>(edit.sheet)) {
    editing.text_box_edit = std::move(edit);
    return std::string("The text box's worksheet is no longer active.");
  }
  // Compares contents, not keystrokes: typing a letter and deleting it again counts as unchanged,
  // and no command runs.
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
  // An edit that belongs to another sheet is kept, since the active sheet's shapes say nothing
  // about whether its box still exists.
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
  // Text already over the limit gives a room of 0; a plain subtraction would wrap to a huge
  // unsigned number.
  std::size_t room = used >= kTextBoxMostUnits ? 0 : kTextBoxMostUnits - used;
  std::size_t pos = 0;
  while (pos < typed.size()) {
    std::size_t next = pos;
    const std::uint32_t cp = core::decode_utf8(typed, next);
    const std::size_t units = cp > 0xFFFF ? 2 : 1;
    // Stops at the first character that does not fit, even if a later one would: with 1 unit left,
    // an emoji followed by "a" yields nothing. The result is a view into `typed`, so it lives no
    // longer than that text.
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
  // The cursor counts characters while insert wants bytes: in "éa" cursor 1 is byte 2.
  edit.text.insert(byte_at_char(edit.text, edit.cursor), fits);
  edit.cursor += char_count(fits);
}

}  // namespace

void text_box_input(const TextBoxEditParts& p, const InputEvent& e) {
  // An edit must be open, as the optional is not checked. Escape and a successful Ctrl+Enter
  // destroy the object this reference names, so nothing after the switch may use it.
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
        // Removes one whole code point, however many bytes it has: in "aé" with the cursor at 2,
        // bytes 1 to 3 go. A combining mark is therefore deleted before its letter.
        edit.text.erase(from, byte_at_char(edit.text, edit.cursor) - from);
        --edit.cursor;
      }
      break;
    case Key::ArrowLeft:
      if (edit.cursor > 0) --edit.cursor;
      break;
    case Key::ArrowRight:
      // At the end of the text the byte offset equals the size, which keeps the cursor from
      // passing the last character.
      if (byte_at_char(edit.text, edit.cursor) < edit.text.size()) ++edit.cursor;
      break;
    default:
      break;
  }
}

float text_box_editor_font_size(float zoom) { return 14.0f * zoom; }

}  // namespace tabloom::gui
