// The guard in front of the engine's one executor: drafts stored first where
// a command needs it, the interface's own ids kept from the engine, and the
// interface state brought up to date after an engine command.
#include <array>
#include <utility>

#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/actions/internal/actions.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/audit_marks.h"
#include "gui/internal/params.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/views/invalid_draft/invalid_draft.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Commands before which an open text-box edit is stored, besides every "file." id.
constexpr std::array<std::string_view, 16> kTextBoxGuardedIds = {
    "window.activate", "sheet.activate",    "sheet.next",       "sheet.previous",
    "sheet.move",      "sheet.hide",        "sheet.unhide",     "view.newWindow",
    "view.hideWindow", "view.unhideWindow", "home.insertSheet", "home.deleteSheet",
    "edit.undo",       "edit.redo",         "object.delete",    "object.move"};

// The cells Circle Invalid Data found, marked on the active sheet.
void keep_validation_circles(GuiApp& app, const JsonValue& result) {
  const std::optional<SheetKey> key = app.active_sheet_key();
  if (!key) return;
  ValidationCircles circles{*key, {}};
  if (const JsonValue* invalid = result.find("invalid"); invalid != nullptr && invalid->is_array()) {
    for (const JsonValue& cell : invalid->items()) {
      if (!cell.is_string()) continue;
      if (std::optional<core::CellRef> ref = core::CellRef::parse_a1(cell.as_string())) {
        circles.cells.push_back(*ref);
      }
    }
  }
  app.sheet_view.validation_circles = std::move(circles);
}

void clear_validation_circles(GuiApp& app, const JsonValue&) { app.sheet_view.validation_circles.reset(); }

void forget_circles_of_closed_workbook(GuiApp& app, const JsonValue& result) {
  const std::optional<bool> closed = flag_param(result, "closed");
  if (closed && *closed) app.sheet_view.validation_circles.reset();
}

void keep_traces(GuiApp& app, const JsonValue& result) { grid::keep_trace_arrows(app, result); }
void remove_traces(GuiApp& app, const JsonValue&) { grid::clear_trace_arrows(app); }

void select_inserted_chart(GuiApp& app, const JsonValue& result) {
  if (const JsonValue* chart = result.find("chart"); chart != nullptr && chart->is_number()) {
    app.sheet_view.selected_chart = static_cast<std::uint32_t>(chart->as_number().as_f64());
  }
}

void deliver_pdf(GuiApp& app, const JsonValue& result) {
  app.show_pdf_job_notes(result, false);
  app.deliver_exported_pdf(result);
}

void note_print_warnings(GuiApp& app, const JsonValue& result) { app.show_pdf_job_notes(result, true); }

// What the interface keeps of a successful engine command's result, before
// or after the requests the command left for the host are carried out.
struct CommandEcho {
  std::string_view id;
  bool before_host_requests;
  void (*apply)(GuiApp& app, const JsonValue& result);
};
constexpr CommandEcho kCommandEchoes[] = {
    {"data.circleInvalid", true, keep_validation_circles},
    {"data.clearValidationCircles", true, clear_validation_circles},
    {"formulas.tracePrecedents", true, keep_traces},
    {"formulas.traceDependents", true, keep_traces},
    {"formulas.traceError", true, keep_traces},
    {"formulas.removeArrows", true, remove_traces},
    {"file.close", false, forget_circles_of_closed_workbook},
    {"insert.chart", false, select_inserted_chart},
    {"file.exportPdf", false, deliver_pdf},
    {"file.print", false, note_print_warnings},
};

bool stores_text_box_first(std::string_view id) {
  if (id.substr(0, 5) == "file.") return true;
  for (std::string_view guarded : kTextBoxGuardedIds) {
    if (guarded == id) return true;
  }
  return false;
}

}  // namespace

core::Result<JsonValue> GuiApp::execute_with_draft_guard(std::string_view id, JsonValue params) {
  if (id == "file.close" && editing.cell_editor && !commit_cell_edit(0, 0, false, false)) {
    open_invalid_draft_prompt(*this, "file.close");
    JsonValue r = JsonValue::object();
    r.set("closed", false);
    r.set("draft", true);
    return r;
  }
  if (id == "file.save" || id == "file.saveAs" || id == "file.saveBytes") store_scroll_positions();
  if (stores_text_box_first(id)) {
    if (std::optional<std::string> error = commit_text_box_edit(*this)) return core::make_error(*error);
  }
  if (std::optional<core::Result<JsonValue>> handled = apply_ui_command(*this, id, params)) {
    return std::move(*handled);
  }
  if (std::optional<std::string> pending = pending_command_text(id)) return core::make_error(*pending);
  core::Result<JsonValue> result = run_engine_command(id, std::move(params));
  auto echo = [this, id, &result](bool before_host_requests) {
    if (!result.ok()) return;
    for (const CommandEcho& e : kCommandEchoes) {
      if (e.id == id && e.before_host_requests == before_host_requests) e.apply(*this, result.value());
    }
  };
  echo(true);
  drain_host_requests();
  echo(false);
  return result;
}

bool GuiApp::keytips_may_act() const {
  // Not while an editor, dialog, message or text entry of the interface
  // holds the keyboard, nor under a toolkit popup (a menu, the palette).
  if (editing.cell_editor || dialog || messages.message_box || formula_bar.name_box_draft ||
      editing.text_box_edit || chrome.sheet_tabs.rename || display.toolkit_keyboard.popup_open) {
    return false;
  }
  // A sequence already under way goes on; a new one does not start while a
  // toolkit widget holds the keyboard (its keys are its own).
  if (chrome.keytip_mode.active && !chrome.keytip_mode.typed.empty()) return true;
  return !display.toolkit_keyboard.widget_focused;
}

void GuiApp::run_queued_key_actions(InputBatch& events) {
  for (const QueuedKeyAction& action : keytip_mode_input(chrome.keytip_mode, events, keytips_may_act())) {
    run_key_action(action);
  }
}

void GuiApp::run_key_action(const QueuedKeyAction& action) {
  // A command or dialog keytip does what its ribbon button does now
  // (Unprotect Sheet on a protected sheet, Protect Workbook's password).
  if (action.kind == QueuedKeyAction::Kind::Command || action.kind == QueuedKeyAction::Kind::Dialog) {
    const bool dialog = action.kind == QueuedKeyAction::Kind::Dialog;
    const UiAction* a = find_ui_action(dialog ? "dialog:" + action.target : action.target);
    if (a != nullptr && a->target == action.target && a->args == "{}" &&
        a->kind == (dialog ? ActionKind::Dialog : ActionKind::Command)) {
      run_ribbon_action(*this, a->id);
      return;
    }
  }
  switch (action.kind) {
    case QueuedKeyAction::Kind::RibbonTab: {
      JsonValue p = JsonValue::object();
      p.set("tab", action.target);
      execute_and_report("ui.ribbonTab", std::move(p));
      ui_state.ribbon_collapsed = false;
      return;
    }
    case QueuedKeyAction::Kind::Command:
      if (action.target == "edit.copy" || action.target == "edit.cut") {
        copy_to_system_clipboard(action.target);
      } else if (action.target == "edit.paste") {
        paste_into_selection();
      } else {
        execute_and_report(action.target, JsonValue::object());
      }
      return;
    case QueuedKeyAction::Kind::Dialog:
      run_command(action.target, JsonValue::object());
      return;
    case QueuedKeyAction::Kind::CatalogCommand:
      if (engine::find_command(action.target) != nullptr)
        execute_and_report(action.target, JsonValue::object());
      return;
    case QueuedKeyAction::Kind::Picker:
      ui_state.keytip_menu = action.target;
      return;
  }
}

std::optional<SheetKey> GuiApp::active_sheet_key() const {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return std::nullopt;
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return std::nullopt;
  return SheetKey{doc->id, sheet->identity};
}

}  // namespace tabloom::gui
