// The guard in front of the engine's one executor: drafts stored first where
// a command needs it, the interface's own ids kept from the engine, and the
// interface state brought up to date after an engine command.
#include <array>

#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/internal/app.h"
#include "gui/internal/control_methods.h"
#include "gui/internal/params.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Commands before which an open text-box edit is stored, besides every "file." id.
constexpr std::array<std::string_view, 16> kTextBoxGuardedIds = {
    "window.activate", "sheet.activate",    "sheet.next",        "sheet.previous",
    "sheet.move",      "sheet.hide",        "sheet.unhide",      "view.newWindow",
    "view.hideWindow", "view.unhideWindow", "home.insertSheet",  "home.deleteSheet",
    "edit.undo",       "edit.redo",         "object.delete",     "object.move"};

// The prefix test takes in file commands that are not in the table, such as "file.save". An id
// outside both, such as "view.zoom", leaves the text box open.
bool stores_text_box_first(std::string_view id) {
  if (id.substr(0, 5) == "file.") return true;
  for (std::string_view guarded : kTextBoxGuardedIds) {
    if (guarded == id) return true;
  }
  return false;
}

}  // namespace

core::Result<JsonValue> GuiApp::execute_with_draft_guard(std::string_view id, JsonValue params) {
  // The cell draft is tried only when closing with an editor open. A draft that cannot be stored
  // is no error to the caller: the result is ok, with "closed" false and "draft" true, and the
  // engine is never asked to close.
  if (id == "file.close" && cell_editor && !commit_cell_edit(0, 0, false, false)) {
    open_invalid_draft_prompt("file.close");
    JsonValue r = JsonValue::object();
    r.set("closed", false);
    r.set("draft", true);
    return r;
  }
  // Runs before the engine command so that the positions are stored by the time the engine writes
  // the workbook.
  if (id == "file.save" || id == "file.saveAs" || id == "file.saveBytes") store_scroll_positions();
  if (stores_text_box_first(id)) {
    // A text box that cannot be stored ends the command here, before the interface or the engine
    // has acted on it.
    if (std::optional<std::string> error = commit_text_box_edit(*this)) return core::make_error(*error);
  }
  // A command the interface handles returns its result at once, so none of the steps after the
  // engine command run for it.
  if (std::optional<core::Result<JsonValue>> handled = apply_ui_command(*this, id, params)) {
    return std::move(*handled);
  }
  if (id == "file.exportPdf" && engine::find_command(id) == nullptr) {
    // This build's engine writes no PDF: say so rather than name an unknown command.
    return core::make_error("PDF export is not available in this version of YXO Sheets.");
  }
  // The parameters are moved away here; the steps below may read only the id and the result.
  core::Result<JsonValue> result = run_engine_command(id, std::move(params));
  if (result.ok() && id == "data.circleInvalid") {
    if (std::optional<SheetKey> key = active_sheet_key()) {
      // The circles belong to one sheet, named by its key. Entries that are not strings or not A1
      // references are skipped, and an empty list still replaces the circles of an earlier run.
      ValidationCircles circles{*key, {}};
      if (const JsonValue* invalid = result.value().find("invalid"); invalid != nullptr && invalid->is_array()) {
        for (const JsonValue& cell : invalid->items()) {
          if (!cell.is_string()) continue;
          if (std::optional<core::CellRef> ref = core::CellRef::parse_a1(cell.as_string())) {
            circles.cells.push_back(*ref);
          }
        }
      }
      validation_circles = std::move(circles);
    }
  }
  if (result.ok() && id == "data.clearValidationCircles") validation_circles.reset();
  // Runs after a failed command as well as after a successful one.
  drain_host_requests();
  if (result.ok() && id == "file.close") {
    const std::optional<bool> closed = flag_param(result.value(), "closed");
    // A close that answers "closed" false leaves the circles in place, because the workbook is
    // still open.
    if (closed && *closed) validation_circles.reset();
  }
  if (result.ok() && id == "insert.chart") {
    if (const JsonValue* chart = result.value().find("chart"); chart != nullptr && chart->is_number()) {
      selected_chart = static_cast<std::uint32_t>(chart->as_number().as_f64());
    }
  }
  if (result.ok() && id == "file.exportPdf") deliver_exported_pdf(result.value());
  return result;
}

// The document id together with the sheet's identity, so that sheets of two open documents are
// told apart.
std::optional<SheetKey> GuiApp::active_sheet_key() const {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return std::nullopt;
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return std::nullopt;
  return SheetKey{doc->id, sheet->identity};
}

}  // namespace tabloom::gui
