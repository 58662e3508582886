// The guard in front of the engine's one executor: drafts stored first where
// a command needs it, the interface's own ids kept from the engine, and the
// interface state brought up to date after an engine command.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/document.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/actions/internal/actions.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/command_hooks.h"
#include "gui/app/internal/control_methods.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/internal/params.h"
#include "gui/internal/refusal_text.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shortcuts/internal/shortcuts.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Commands before which an open text-box edit is stored: every command of
// the File tab, and those that leave the sheet or undo.
constexpr std::array<std::string_view, 29> kTextBoxGuardedIds = {
    "file.new",         "file.open",         "file.save",         "file.saveAs",      "file.saveBytes",
    "file.close",       "file.exportCsv",    "file.exportHtml",   "file.exportPdf",   "file.properties",
    "file.options",     "file.print",        "file.printPreview", "window.activate",  "sheet.activate",
    "sheet.next",       "sheet.previous",    "sheet.move",        "sheet.hide",       "sheet.unhide",
    "view.newWindow",   "view.hideWindow",   "view.unhideWindow", "home.insertSheet", "home.deleteSheet",
    "edit.undo",        "edit.redo",         "object.delete",     "object.move"};

bool stores_text_box_first(std::string_view id) {
  return std::find(kTextBoxGuardedIds.begin(), kTextBoxGuardedIds.end(), id) != kTextBoxGuardedIds.end();
}

}  // namespace

core::Result<JsonValue> with_error_text(engine::CommandResult<JsonValue> result) {
  if (!result.ok()) return core::make_error(result.error().text());
  return std::move(result).value();
}

engine::CommandResult<JsonValue> GuiApp::run_guarded(std::string_view id, JsonValue params) {
  if (std::optional<JsonValue> answer = run_guard_hooks(*this, id)) return std::move(*answer);
  if (stores_text_box_first(id)) {
    if (std::optional<std::string> error = commit_text_box_edit(*this, engine, editing))
      return engine::CommandError::failed(*error);
  }
  if (std::optional<core::Result<JsonValue>> handled = apply_ui_command(*this, id, params)) {
    if (!handled->ok()) return engine::CommandError::failed(handled->error());
    return std::move(*handled).value();
  }
  ++clock.engine_commands_run;
  engine::CommandResult<JsonValue> result = engine::dispatch_command(engine, id, std::move(params));
  if (result.ok()) run_after_hooks(*this, id, HookStage::BeforeHostRequests, &result.value());
  drain_host_requests();
  if (result.ok()) run_after_hooks(*this, id, HookStage::AfterHostRequests, &result.value());
  return result;
}

engine::CommandResult<JsonValue> GuiApp::run_action(std::string_view id, JsonValue params) {
  engine::CommandResult<JsonValue> result = run_guarded(id, std::move(params));
  if (result.ok()) run_after_hooks(*this, id, HookStage::AfterAction, &result.value());
  return result;
}

void GuiApp::execute_and_report(std::string_view id, JsonValue params) {
  if (run_instead_hooks(*this, id, HookStage::Run, params, ActionSurface::Reported)) return;
  engine::CommandResult<JsonValue> r = run_action(id, std::move(params));
  if (!r.ok()) report_command_error(r.error());
}

namespace {

// A passing notice (nothing to paste, a command not available now) is a
// toast that blocks nothing; a refusal to read is the message box.
void show_refusal(GuiApp& app, RefusalText shown) {
  if (shown.notice) {
    app.messages.toast = std::make_pair(std::move(shown.text), app.clock.last_frame_at);
  } else {
    app.messages.message_box = MessageBox{"YXO Sheets", std::move(shown.text)};
  }
}

}  // namespace

namespace {

// A save refused because it would cost the file it replaces what the reader
// skipped (or its password) becomes the question whether to save anyway.
bool ask_before_losing_source(GuiApp& app, std::string_view error) {
  constexpr std::string_view kLoses = ": saving over the file it was read from would lose ";
  const std::size_t at = error.find(kLoses);
  if (at == std::string_view::npos) return false;
  JsonValue p = JsonValue::object();
  p.set("path", std::string(error.substr(0, at)));
  app.run_command("saveOverSource", p);
  return true;
}

}  // namespace

void GuiApp::report_command_error(const engine::CommandError& error) {
  if (error.kind() == engine::CommandError::Kind::Failed && ask_before_losing_source(*this, error.message())) return;
  show_refusal(*this, refusal_text(error));
}

void GuiApp::report_error(std::string_view error) {
  if (ask_before_losing_source(*this, error)) return;
  show_refusal(*this, refusal_text(error));
}

bool GuiApp::keytips_may_act() const {
  // Not while an editor, dialog, message or text entry of the interface
  // holds the keyboard, nor under a toolkit popup (a menu, the palette).
  if (editing.cell_editor || dialog || messages.message_box || formula_bar.name_box_draft ||
      editing.text_box_edit || chrome.sheet_tabs.rename ||
      (display.toolkit_keyboard.popup_open && !keytips_hold_drop_down(chrome.keytip_mode, chrome.ribbon))) {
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

void GuiApp::run_ribbon_action(std::string_view action_id) {
  gui::run_ribbon_action(ribbon_parts_of(*this), action_id);
}

void GuiApp::run_menu_command(std::string_view command, JsonValue params) {
  if (!run_instead_hooks(*this, command, HookStage::Instead, params, ActionSurface::Menu))
    execute_and_report(command, std::move(params));
}

void GuiApp::carry_out_key_action(const KeyAction& action, const Modifiers& modifiers) {
  gui::carry_out_key_action(shortcut_parts_of(*this), action, modifiers);
}

bool GuiApp::gesture_taken(std::string_view command, HookStage stage, JsonValue& params, ActionSurface surface) {
  return run_instead_hooks(*this, command, stage, params, surface);
}

void GuiApp::prepare_gesture(std::string_view command, JsonValue& params, ActionSurface surface) {
  run_prepare_hooks(*this, command, params, surface);
}

void GuiApp::after_gesture(std::string_view command, const JsonValue* result, ActionSurface surface) {
  run_after_hooks(*this, command, HookStage::AfterGesture, result, surface);
}

void GuiApp::run_key_action(const QueuedKeyAction& action) {
  // A row of an action with parameters of its own runs that action.
  if (!action.action.empty() && find_ui_action(action.action) != nullptr) {
    run_ribbon_action(action.action);
    return;
  }
  // A command or dialog keytip does what its ribbon button does now
  // (Unprotect Sheet on a protected sheet, Protect Workbook's password).
  if (action.kind == QueuedKeyAction::Kind::Command || action.kind == QueuedKeyAction::Kind::Dialog) {
    const bool dialog = action.kind == QueuedKeyAction::Kind::Dialog;
    const ActionKind kind = dialog ? ActionKind::Dialog : ActionKind::Command;
    const auto runs_it = [&](const UiAction* a) {
      return a != nullptr && a->target == action.target && a->args == "{}" && a->kind == kind;
    };
    const UiAction* a = find_ui_action(dialog ? "dialog:" + action.target : action.target);
    // An action named otherwise than by its target (Background).
    if (!runs_it(a)) {
      a = nullptr;
      for (const UiAction& other : ui_actions()) {
        if (runs_it(&other)) {
          a = &other;
          break;
        }
      }
    }
    if (a != nullptr) {
      run_ribbon_action(a->id);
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
    case QueuedKeyAction::Kind::Command: {
      JsonValue params = JsonValue::object();
      if (!run_instead_hooks(*this, action.target, HookStage::Instead, params, ActionSurface::Keytip))
        execute_and_report(action.target, std::move(params));
      return;
    }
    case QueuedKeyAction::Kind::Dialog:
      run_command(action.target, JsonValue::object());
      return;
    case QueuedKeyAction::Kind::CatalogCommand:
      if (engine::find_command(action.target) != nullptr)
        execute_and_report(action.target, JsonValue::object());
      return;
    case QueuedKeyAction::Kind::Picker:
      open_ribbon_picker(ui_state, *this, action.target);
      return;
  }
}

std::optional<SheetKey> GuiApp::active_sheet_key() const { return active_sheet_key_of(engine); }

std::optional<SheetKey> active_sheet_key_of(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return std::nullopt;
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return std::nullopt;
  return SheetKey{doc->id, sheet->identity};
}

}  // namespace tabloom::gui
