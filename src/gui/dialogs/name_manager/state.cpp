// The defined-name list, its actions and Paste Name's insertion.
#include "gui/dialogs/name_manager/internal/state.h"

#include <memory>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "formula/printer.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/pane_host.h"
#include "gui/editor/internal/text_units.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/params.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_model.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Runs the listing command when the active document's id or revision differs from the cached pair,
// else returns the stored result. With no document both count as 0. The returned reference points
// into the thread's own cache, so its contents change at a later call that refreshes; copy what
// must outlive that.
const JsonValue& defined_name_list(engine::Engine& engine) {
  static thread_local PaneQuery cache;
  const engine::Document* doc = engine.active_document();
  const std::uint64_t id = doc != nullptr ? doc->id : 0;
  const std::uint64_t revision = doc != nullptr ? doc->revision : 0;
  // `asked` makes the very first call run the query even if id and revision happen to equal the
  // cache's initial values.
  if (!cache.asked || cache.document != id || cache.revision != revision) {
    // A listing query: not recorded, not undoable, and asked only when the workbook changed.
    core::Result<JsonValue> listed = engine::execute(engine, "formulas.nameManager", JsonValue::object());
    // A failed command stores an empty array, and the key is still updated below, so the command
    // is not repeated until the document or its revision changes.
    cache.result = listed.ok() && listed.value().is_array() ? std::move(listed).value() : JsonValue::array();
    // The reply may also be an object that carries the array under "names"; without this step such
    // a reply would show as an empty list.
    if (listed.ok() && listed.value().is_object()) {
      if (const JsonValue* names = listed.value().find("names"); names != nullptr && names->is_array())
        cache.result = *names;
    }
    cache.asked = true;
    cache.document = id;
    cache.revision = revision;
  }
  return cache.result;
}

std::string paste_name_caption(const JsonValue& entry) {
  const std::string name = text_param(entry, "name").value_or("");
  // An entry without a scope counts as a workbook-level name and gets no suffix.
  const std::string scope = text_param(entry, "scope").value_or("Workbook");
  return scope == "Workbook" ? name : name + "  (" + scope + ")";
}

// With Sheet1 active, "Rate" scoped to Sheet1 stays "Rate", while "Rate" scoped to Sheet2 gets the
// sheet name, as `quote_sheet_name` writes it, then "!Rate". If there is no active sheet, a
// sheet-level name is qualified too.
std::string paste_name_text(const engine::Engine& engine, const JsonValue& entry) {
  const std::string name = text_param(entry, "name").value_or("");
  const std::string scope = text_param(entry, "scope").value_or("Workbook");
  if (scope == "Workbook") return name;
  const engine::Document* doc = engine.active_document();
  const model::Sheet* active = doc != nullptr ? doc->workbook->active() : nullptr;
  if (active != nullptr && active->name == scope) return name;
  return formula::quote_sheet_name(scope) + "!" + name;
}

// Builds the whole new text first, from the open editor or from the active cell, then hands it
// over and places the caret behind the inserted name.
void insert_name_into_formula(const DialogContext& ctx, const std::string& name) {
  std::string text;
  std::size_t caret = 0;  // in characters
  if (ctx.editing.cell_editor) {
    text = ctx.editing.cell_editor->text;
    caret = ctx.editing.cell_editor->cursor;
  } else {
    const engine::Document* doc = ctx.engine.active_document();
    const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
    const std::string input =
        sheet != nullptr ? sheet->input_text_at(doc->selection.active.row, doc->selection.active.col) : std::string();
    // A formula is kept and extended at its end: "=A1+" becomes "=A1+Rate". A constant such as
    // "42" or an empty cell is started afresh as "=", giving "=Rate".
    text = !input.empty() && input[0] == '=' ? input : std::string("=");
    caret = char_count(text);
  }
  // The caret counts characters but `insert` wants a byte offset. In "=é+" a caret of 2 is byte 3,
  // because "é" takes two bytes in UTF-8; using 2 directly would split it.
  const std::size_t at = core::utf8_prefix(text, caret).size();
  text.insert(at, name);
  if (ctx.editing.cell_editor) {
    ctx.editing.cell_editor->text = text;
  } else {
    ctx.commands.begin_cell_edit(text, false);
  }
  // Tested again, since `begin_cell_edit` above may just have opened the editor. If there is still
  // none, no caret is set.
  if (ctx.editing.cell_editor) {
    // `caret` is still the position before the insertion, so adding the name's length in
    // characters puts the cursor right after it.
    ctx.editing.cell_editor->cursor = caret + char_count(name);
    ctx.editing.cell_editor->wants_cursor_move = true;
    ctx.editing.cell_editor->wants_focus = true;
  }
}

// Copies just the members the entry has, so an absent comment or scope stays absent in the params
// instead of turning into an empty text.
JsonValue edit_name_params(const JsonValue& entry) {
  JsonValue p = JsonValue::object();
  for (std::string_view key : {"name", "scope", "scopeIdentity", "comment", "refersTo"}) {
    if (const JsonValue* v = entry.find(key)) p.set(std::string(key), *v);
  }
  // The name as listed is held under its own key, so "name" can be changed in the form without
  // losing which entry is being edited.
  p.set("oldName", text_param(entry, "name").value_or(""));
  return p;
}

void delete_defined_name(AppCommands& commands, const JsonValue& entry) {
  JsonValue p = JsonValue::object();
  p.set("name", text_param(entry, "name").value_or(""));
  const JsonValue* identity = entry.find("scopeIdentity");
  // The scope sent is the entry's `scopeIdentity`, not its displayed "scope"; a missing or null
  // identity means the workbook.
  p.set("scope", identity != nullptr && !identity->is_null() ? *identity : JsonValue("Workbook"));
  commands.execute_and_report("formulas.deleteName", std::move(p));
}

core::Status open_name_list_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue&) {
  // The list is asked of the workbook; the highlighted row is the dialog's `list_index`.
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  // The model belongs to the dialog state assigned just above, so it has to be attached after that
  // assignment.
  ctx.dialog->model = std::make_unique<ValuelessDialog>();
  return core::ok_status();
}

}  // namespace tabloom::gui
