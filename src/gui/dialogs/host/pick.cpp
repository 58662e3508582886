// Reference picks: waiting for a grid selection, writing it, putting the
// first selection back.
#include "gui/dialogs/host/internal/pick.h"

#include "engine/document.h"
#include "engine/engine.h"
#include "formula/language.h"
#include "formula/printer.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Active sheet index plus the selection's A1 text. Comparing two of these tells whether the
// selection changed and whether the sheet did.
std::optional<std::pair<std::size_t, std::string>> selection_signature(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return std::nullopt;
  return std::make_pair(static_cast<std::size_t>(doc->workbook->active_sheet), doc->selection.to_a1_text());
}

// Counts characters rather than bytes, skipping UTF-8 continuation bytes (binary 10xxxxxx). "é" is
// the bytes C3 A9: C3 counts, A9 doesn't, giving 1.
std::size_t utf8_chars(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> cycle_reference_text(std::string_view text, std::size_t cursor) {
  // A field holds references without the formula's "=": the formula code
  // reads them once one stands before them.
  std::optional<std::pair<std::string, std::size_t>> out =
      toggle_reference_anchors("=" + std::string(text), cursor + 1, formula::FormulaLanguage::English);
  // A cursor of 0 would lie before the added "=", and the subtraction below would wrap around.
  // Otherwise both the "=" and its place in the cursor are taken off again: "=$A$1" with cursor 5
  // becomes "$A$1" with cursor 4.
  if (!out || out->second == 0) return std::nullopt;
  out->first.erase(0, 1);
  out->second -= 1;
  return out;
}

// The collapsed field wins over the waiting one. The cursor is stored back only after the text was
// accepted, so pressing F4 again finds the same reference and steps it further.
bool cycle_picked_reference(DialogState& dialog) {
  const std::optional<std::string>& key = dialog.pick.collapsed ? dialog.pick.collapsed : dialog.pick.field;
  if (!key) return false;
  const JsonValue v = dialog_value(dialog, *key);
  if (!v.is_string()) return false;
  std::optional<std::pair<std::string, std::size_t>> cycled = cycle_reference_text(v.as_string(), dialog.pick.cursor);
  if (!cycled || !set_dialog_value(dialog, *key, std::move(cycled->first)).ok()) return false;
  dialog.pick.cursor = cycled->second;
  return true;
}

// Called for each reference field that gets the focus, but the origin is recorded only while there
// is none, so moving from field to field keeps the selection from before the first pick.
bool begin_reference_edit(const engine::Engine& engine, DialogState& dialog, std::string_view key) {
  const engine::Document* doc = engine.active_document();
  if (!dialog.pick.selection_origin && doc != nullptr && doc->workbook->active() != nullptr) {
    dialog.pick.selection_origin = SelectionOrigin{doc->workbook->active()->name, doc->selection.to_a1_text(),
                                                   doc->selection.active.to_a1(), doc->id,
                                                   static_cast<std::size_t>(doc->workbook->active_sheet)};
  }
  dialog.pick.field = std::string(key);
  dialog.pick.noncontiguous = false;
  std::optional<std::pair<std::size_t, std::string>> now = selection_signature(engine);
  if (!now) return false;
  // Marks the present selection as already seen; otherwise the next frame would overwrite the
  // field's text with it before the user has picked anything.
  dialog.pick.last = std::move(now);
  return true;
}

// Keeps `last` and `selection_origin`, so the selection can still be put back after the focus has
// moved on.
void clear_pending_pick(DialogState& dialog) {
  dialog.pick.field.reset();
  dialog.pick.noncontiguous = false;
}

// With A1:B2 and D4:E5 selected on the origin sheet, `all_ranges` gives "A1:B2,D4:E5" and without
// it the result is "D4:E5". On another sheet the prefix is repeated before each range, since a
// sheet name applies only to the reference it precedes.
std::string selection_address_text(const engine::Engine& engine, const DialogState& dialog, bool all_ranges) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || doc->selection.ranges.empty()) return {};
  // A range picked on another sheet than the dialog's names its sheet, so
  // the command applies it there rather than on the sheet it runs on.
  const model::Sheet* sheet = doc->workbook->active();
  const std::string prefix =
      dialog.pick.selection_origin && sheet != nullptr && sheet->name != dialog.pick.selection_origin->sheet
          ? formula::quote_sheet_name(sheet->name) + "!"
          : std::string();
  const std::vector<core::RangeRef>& ranges = doc->selection.ranges;
  std::string out;
  // Starting at `size() - 1` relies on the check for empty ranges above, as the unsigned
  // subtraction would wrap.
  for (std::size_t i = all_ranges ? 0 : ranges.size() - 1; i < ranges.size(); ++i) {
    if (!out.empty()) out += ",";
    out += prefix + ranges[i].to_a1();
  }
  return out;
}

namespace {

// The field takes the selection's address; the box puts its caret at the end.
void write_picked_text(const engine::Engine& engine, DialogState& dialog, const std::string& key) {
  std::string text = selection_address_text(engine, dialog, key == "variables");
  // Counted in characters because `cycle_picked_reference` reads it as a character position; a
  // sheet name with non-ASCII letters has more bytes than characters.
  dialog.pick.cursor = utf8_chars(text);
  dialog.pick.edited = true;
  (void)set_dialog_value(dialog, key, std::move(text));
  // Picking an output range also switches the dialog's output choice to "range", so the picked
  // address is the one in effect.
  if (key == "output") (void)set_dialog_value(dialog, "outputTo", "range");
}

}  // namespace

// Writes only on a change against `last`, so calling it every frame doesn't overwrite what the
// user types into the field while the selection stands still.
void offer_grid_selection(const engine::Engine& engine, DialogState& dialog) {
  if (!dialog.pick.field) return;
  std::optional<std::pair<std::size_t, std::string>> now = selection_signature(engine);
  if (!now || now == dialog.pick.last) return;
  const bool other_sheet = dialog.pick.last && dialog.pick.last->first != now->first;
  // Updated before the early returns, so a selection that is skipped counts as seen. With `last`
  // at sheet 0 "A1", going to sheet 1 where "B2" is selected stores (1, "B2") and writes nothing;
  // selecting C3 there then differs on the same sheet and is written.
  dialog.pick.last = std::move(now);
  // Going to another sheet alone changes nothing: the field waits for a
  // selection made there.
  if (other_sheet) return;
  const std::string key = *dialog.pick.field;
  // A field that takes one range keeps its text while several are selected.
  if (engine.active_document()->selection.ranges.size() > 1 && key != "variables") {
    // The flag stays set until a later selection of one range, a new pick or `clear_pending_pick`
    // resets it.
    dialog.pick.noncontiguous = true;
    return;
  }
  dialog.pick.noncontiguous = false;
  write_picked_text(engine, dialog, key);
}

// Runs the command first and then reads back the selection it left, so the field shows what the
// engine actually selected. `dc` counts columns, which grow leftwards on a right-to-left sheet:
// the right arrow's 1 becomes -1 there.
bool move_collapsed_reference(const DialogContext& ctx, DialogState& dialog, int dr, int dc, bool extend, bool jump) {
  if (!dialog.pick.collapsed) return false;
  const engine::Document* doc = ctx.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return false;
  // On a sheet drawn right to left the arrows go the way they point.
  if (sheet->right_to_left) dc = -dc;
  const std::string key = *dialog.pick.collapsed;
  JsonValue p = JsonValue::object();
  p.set("dr", static_cast<std::int64_t>(dr));
  p.set("dc", static_cast<std::int64_t>(dc));
  p.set("extend", extend);
  p.set("jump", jump);
  (void)ctx.commands.run_engine_command("selection.move", std::move(p));
  // The grid shows where the keys went, as it does for its own arrow keys.
  ctx.sheet_view.scroll_to_active = true;
  // When extending, the corner that moved is the one to bring into view, not the active cell,
  // which stays put.
  ctx.sheet_view.reveal_far_corner = extend;
  std::optional<std::pair<std::size_t, std::string>> now = selection_signature(ctx.engine);
  if (!now) return false;
  dialog.pick.field = key;
  // Recorded as seen because the text is written right here; `offer_grid_selection` then finds no
  // change and doesn't write it again.
  dialog.pick.last = std::move(now);
  dialog.pick.noncontiguous = false;
  write_picked_text(ctx.engine, dialog, key);
  return true;
}

// The dialog's own fields are searched first, so a label given there wins over a fixed one for the
// same key.
std::string reference_field_label(const DialogState& dialog, std::string_view key) {
  for (const DialogField& field : dialog.fields) {
    if (field.kind == FieldKind::Reference && field.key == key) return field.label;
  }
  static constexpr std::pair<std::string_view, std::string_view> kFixed[] = {
      {"set", "Set cell:"},          {"changing", "By changing cell:"},
      {"objective", "Set Objective:"}, {"variables", "By Changing Variable Cells:"},
      {"newLhs", "Cell Reference:"}, {"newRhs", "Constraint:"},
      {"saveAt", "Save at:"},        {"output", "Output Range:"},
  };
  for (const auto& [k, label] : kFixed) {
    if (k == key) return std::string(label);
  }
  return std::string(key);
}

// Without a known window area the pointer goes to the grid. The right and bottom edges are
// exclusive: a window at x 10 with width 100 covers 10 up to but not including 110.
bool dialog_lets_grid_pointer(const DialogState& dialog, const InputEvent& e) {
  if (!dialog.pick.field) return false;
  if (e.kind != InputEvent::Kind::PointerButton && e.kind != InputEvent::Kind::PointerMoved) return false;
  if (!dialog.window_area) return true;
  const auto& [x, y, w, h] = *dialog.window_area;
  return !(e.x >= x && e.x < x + w && e.y >= y && e.y < y + h);
}

// Only changes the grid selection; the field gets its text when `offer_grid_selection` next sees
// the change. `anchor` and `lines` live from the press to the release and tell where a drag began
// and whether it began on row or column headers.
void pick_pointer_input(const DialogContext& ctx, const InputEvent& e, const CellHitTest& hit,
                        const LineHitTest& lines) {
  if (!ctx.dialog) return;
  std::optional<std::pair<std::uint32_t, std::uint32_t>>& anchor = ctx.dialog->pick.anchor;
  std::optional<bool>& pick_lines = ctx.dialog->pick.lines;
  // Releasing any button ends the drag, so later pointer movement without an anchor selects
  // nothing.
  if (e.kind == InputEvent::Kind::PointerButton && !e.pressed) {
    anchor.reset();
    pick_lines.reset();
    return;
  }
  if (e.kind == InputEvent::Kind::PointerButton && e.button != PointerButton::Primary) return;
  if (e.kind == InputEvent::Kind::PointerMoved && !anchor) return;
  // Headers pick whole rows or columns, stretched while the drag lasts.
  const bool press = e.kind == InputEvent::Kind::PointerButton;
  // A press may land on either header band, so it passes no band. A drag passes the band it began
  // on and gets that band's nearest line even when the pointer has strayed over the cells.
  if (lines && (press || pick_lines)) {
    if (const std::optional<std::pair<bool, std::uint32_t>> line = lines(e.x, e.y, press ? std::nullopt : pick_lines)) {
      const auto [rows, index] = *line;
      if (press) {
        // The line's index goes into the row or column half of the anchor, with 0 for the other
        // half, so the anchor is also the active cell at the start of that line.
        anchor = rows ? std::make_pair(index, 0u) : std::make_pair(0u, index);
        pick_lines = rows;
      }
      // Dragging can go either way: a press on row index 4 dragged to index 2 selects rows 2 to 4,
      // while the active cell stays in row 4, where the drag began.
      const std::uint32_t from = rows ? anchor->first : anchor->second;
      const core::RangeRef range = rows ? core::RangeRef::whole_rows(std::min(from, index), std::max(from, index))
                                        : core::RangeRef::whole_columns(std::min(from, index), std::max(from, index));
      JsonValue p = JsonValue::object();
      p.set("range", range.to_a1());
      p.set("active", core::CellRef{anchor->first, anchor->second}.to_a1());
      (void)ctx.commands.run_engine_command("selection.set", std::move(p));
      return;
    }
    // A drag begun on headers must not fall through to the cell test, which would shrink whole
    // rows or columns to a block of cells.
    if (pick_lines) return;
  }
  const std::optional<core::CellRef> cell = hit(e.x, e.y);
  if (!cell) return;
  // Set only after a cell was hit. For a drag the anchor is known to exist, as movement without
  // one returned above, so the uses below can rely on it.
  if (e.kind == InputEvent::Kind::PointerButton) anchor = std::make_pair(cell->row, cell->col);
  JsonValue p = JsonValue::object();
  p.set("range", core::RangeRef::make(anchor->first, anchor->second, cell->row, cell->col).to_a1());
  p.set("active", core::CellRef{anchor->first, anchor->second}.to_a1());
  (void)ctx.commands.run_engine_command("selection.set", std::move(p));
}

// Alt combinations and other keys are left for other handlers. An arrow is reported as taken only
// if `move_collapsed_reference` moved the selection.
bool pick_key_input(const DialogContext& ctx, const InputEvent& e) {
  if (!ctx.dialog || !ctx.dialog->pick.collapsed || e.kind != InputEvent::Kind::Key || !e.pressed || e.modifiers.alt) {
    return false;
  }
  int dr = 0, dc = 0;
  switch (e.key) {
    case Key::ArrowDown: dr = 1; break;
    case Key::ArrowUp: dr = -1; break;
    case Key::ArrowLeft: dc = -1; break;
    case Key::ArrowRight: dc = 1; break;
    default: return false;
  }
  return move_collapsed_reference(ctx, *ctx.dialog, dr, dc, e.modifiers.shift, e.modifiers.command);
}

bool select_dialog_reference(const DialogContext& ctx, DialogState& dialog) {
  // The field stops waiting before the old selection is put back; otherwise `offer_grid_selection`
  // would take the restored selection for a new pick and write it over the user's reference.
  clear_pending_pick(dialog);
  dialog.pick.collapsed.reset();
  if (dialog.pick.refused) {
    ctx.messages.message_box = MessageBox{dialog.title,
                                          "The workbook this reference dialog started in is no longer active; the "
                                          "command was canceled."};
    return false;
  }
  // No pick was ever begun with a sheet to return to, so there is nothing to put back and the
  // command may run.
  if (!dialog.pick.selection_origin) return true;
  const engine::Document* doc = ctx.engine.active_document();
  if (doc == nullptr) return false;
  if (doc->id != dialog.pick.selection_origin->document) {
    // Refused for as long as the dialog lives: a second OK must not run the
    // command on a selection of another workbook.
    dialog.pick.refused = true;
    ctx.messages.message_box = MessageBox{dialog.title,
                                          "The workbook this reference dialog started in is no longer active; the "
                                          "command was canceled."};
    return false;
  }
  // Taken out of the dialog, so a pick begun later, if the dialog stays open, records a fresh
  // origin.
  const SelectionOrigin origin = std::move(*dialog.pick.selection_origin);
  dialog.pick.selection_origin.reset();
  const model::Workbook& wb = *doc->workbook;
  std::optional<std::size_t> index;
  // The index alone isn't enough, since sheets may have been moved, added or deleted. If "Data"
  // was at index 2 and a sheet before it was deleted, the name no longer matches there and the
  // search below finds it at 1. A renamed sheet counts as gone.
  if (origin.sheet_index < wb.sheets.size() && wb.sheets[origin.sheet_index]->name == origin.sheet) {
    index = origin.sheet_index;
  } else {
    for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
      if (wb.sheets[i]->name == origin.sheet) index = i;
    }
  }
  if (!index) {
    ctx.messages.message_box = MessageBox{dialog.title,
                                          "The worksheet this dialog started on is no longer available; the current "
                                          "worksheet selection was left in place."};
    return false;
  }
  JsonValue p = JsonValue::object();
  // The sheet goes along with the range, because the user may have picked last on another sheet.
  p.set("sheet", static_cast<std::uint64_t>(*index));
  p.set("range", origin.range);
  p.set("active", origin.active);
  core::Result<JsonValue> done = ctx.commands.run_engine_command("selection.set", std::move(p));
  if (!done.ok()) {
    ctx.messages.message_box = MessageBox{dialog.title, user_error_text(done.error())};
    return false;
  }
  return true;
}

}  // namespace tabloom::gui
