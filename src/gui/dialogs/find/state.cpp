// Find and Replace: every button is an engine command with the find values.
#include "gui/dialogs/find/internal/state.h"

#include <memory>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Fills a local model first and assigns the context's dialog last, so a value the model refuses
// returns an error and leaves the current dialog in place.
core::Status open_find_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  FindDialog find;
  bool replace = false;
  if (params.is_object()) {
    // Not one of the find values: it only chooses the tab shown at the start, and anything but a
    // true boolean means Find.
    if (const JsonValue* r = params.find("replace")) replace = r->is_bool() && r->as_bool();
    // These must match the names FindDialog::visit gives its fields, since `set` looks them up by
    // name. A key left out keeps the field's default.
    for (const char* key : {"what", "with", "within", "lookIn", "matchCase", "wholeCell"}) {
      const JsonValue* v = params.find(key);
      if (v == nullptr) continue;
      if (core::Status set = find.set(key, *v); !set.ok()) return set;
    }
  }
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.model = std::make_unique<FindDialog>(std::move(find));
  d.tab = replace ? "Replace" : "Find";
  ctx.dialog = std::move(d);
  return core::ok_status();
}

FindDialog* find_dialog_of(DialogState& dialog) { return dialog.typed<FindDialog>(); }

std::string find_scope(const engine::Engine& engine, bool within_workbook) {
  // Workbook wins over any selection, so the active document is not even looked at.
  if (within_workbook) return "workbook";
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return "sheet";
  const auto& ranges = doc->selection.ranges;
  // Several ranges count as a selection even when each is a single cell.
  if (ranges.size() > 1) return "selection";
  for (const auto& r : ranges) {
    // A lone range B2:B2 falls through to "sheet", while B2:C2 differs in its end column and gives
    // "selection". No ranges at all also gives "sheet".
    if (r.start.row != r.end.row || r.start.col != r.end.col) return "selection";
  }
  return "sheet";
}

JsonValue find_params(const engine::Engine& engine, DialogState& d) {
  FindDialog* find = find_dialog_of(d);
  if (find == nullptr) return JsonValue::object();
  // Only "workbook" is kept from the dialog; "sheet" and "selection" are worked out again from the
  // selection at each call, so the scope follows the user's clicks between two searches.
  const std::string scope = find_scope(engine, find->within == "workbook");
  find->within = scope;
  JsonValue p = JsonValue::object();
  p.set("what", find->what);
  // A box never touched is sent as false, but the dialog's own value stays none.
  p.set("matchCase", find->match_case.value_or(false));
  p.set("wholeCell", find->whole_cell.value_or(false));
  p.set("within", scope);
  return p;
}

core::Result<JsonValue> find_next(const DialogContext& ctx, DialogState& d) {
  core::Result<JsonValue> r = run_tool_command(ctx, d, "edit.find", find_params(ctx.engine, d));
  // Set whether or not the search succeeded, so the view returns to the active cell either way.
  ctx.sheet_view.scroll_to_active = true;
  return r;
}

// Runs the command directly instead of through run_tool_command, because the answer has to be kept
// as the dialog's result list. On failure the old list is dropped, so rows of an earlier search do
// not stand beside the new values.
core::Result<JsonValue> find_all(AppCommands& commands, const engine::Engine& engine, DialogState& d) {
  JsonValue p = find_params(engine, d);
  p.set("all", true);
  core::Result<JsonValue> r = with_error_text(commands.run_action("edit.find", std::move(p)));
  if (r.ok()) d.result = r.value();
  else d.result.reset();
  return r;
}

namespace {

// An empty string when the dialog is not Find and Replace, matching find_params, which gives an
// empty object then.
std::string replacement_of(DialogState& d) {
  const FindDialog* find = find_dialog_of(d);
  return find != nullptr ? find->with : std::string();
}

// Gives the count as JSON text, ready for the toast and for replace_one's comparison with "1". An
// answer that is no object or has no count yields the text "null".
std::string find_replaced_count(const JsonValue& answer) {
  const JsonValue* n = answer.is_object() ? answer.find("replaced") : nullptr;
  return n == nullptr ? "null" : core::json::to_string(*n);
}

}  // namespace

core::Result<JsonValue> replace_all(const DialogContext& ctx, DialogState& d) {
  JsonValue p = find_params(ctx.engine, d);
  // find_params leaves the replacement out because a search has no use for it, so both replace
  // commands add it here.
  p.set("with", replacement_of(d));
  p.set("all", true);
  core::Result<JsonValue> r = run_tool_command(ctx, d, "edit.replace", std::move(p));
  if (r.ok()) ctx.commands.show_toast("All done. We made " + find_replaced_count(r.value()) + " replacements.");
  return r;
}

core::Result<JsonValue> replace_one(const DialogContext& ctx, DialogState& d) {
  JsonValue p = find_params(ctx.engine, d);
  p.set("with", replacement_of(d));
  p.set("all", false);
  core::Result<JsonValue> r = run_tool_command(ctx, d, "edit.replace", std::move(p));
  // A refused replacement ends here, so there is no toast and the search does not move on past a
  // match that was left unchanged.
  if (!r.ok()) return r;
  const std::string n = find_replaced_count(r.value());
  ctx.commands.show_toast(n == "1" ? std::string("Replaced 1 cell.") : "Replaced " + n + " cells.");
  // On to the next match; the end of the matches is no failure of Replace.
  core::Result<JsonValue> next = with_error_text(ctx.commands.run_action("edit.find", find_params(ctx.engine, d)));
  (void)next;
  ctx.sheet_view.scroll_to_active = true;
  // The answer is the replacement's, not that of the search after it, so running out of matches
  // still reports success.
  return r;
}

void go_to_found(AppCommands& commands, SheetViewRequests& sheet_view, const JsonValue& row) {
  if (!row.is_object()) return;
  // The sheet is activated before the cell is selected, because the selection command below is
  // given only the cell. A row without a sheet name selects on the sheet already active.
  if (const JsonValue* sheet = row.find("sheet"); sheet != nullptr && sheet->is_string()) {
    JsonValue p = JsonValue::object();
    p.set("sheet", sheet->as_string());
    (void)commands.run_action("sheet.activate", std::move(p));
  }
  JsonValue p = JsonValue::object();
  const JsonValue* cell = row.find("cell");
  // A row without a cell sends null, leaving it to the command to judge.
  p.set("cell", cell != nullptr ? *cell : JsonValue());
  (void)commands.run_action("selection.set", std::move(p));
  sheet_view.scroll_to_active = true;
}

core::Result<JsonValue> confirm_find_dialog(const DialogContext& ctx) {
  return confirm_tool_dialog(ctx, find_next, false);
}

}  // namespace tabloom::gui
