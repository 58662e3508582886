// What a ribbon control's click does (the same path for a press on a drawn
// control, a keytip and `ui.ribbon {"click"}`): a command with the
// program's steps around a ribbon gesture and the table or object it acts
// on, a dialog or pane, a drop-down opened, a tab chosen, or a grid action.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "gui/actions/internal/actions.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/internal/ui_state.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/header_footer_tab.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "model/sheet.h"
#include "model/table.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Does not report errors: text that fails to parse, or parses to something other than an object
// such as `[1]`, gives an empty object. Callers can therefore set keys on the result at once.
JsonValue parsed_args(std::string_view text) {
  core::Result<JsonValue> v = core::json::parse(text);
  return v.ok() && v.value().is_object() ? std::move(v).value() : JsonValue::object();
}

// The table or chart a contextual command acts on, when the command takes
// one and the control did not name it.
void add_context_params(const engine::Engine& engine, const SheetViewRequests& sheet_view, const UiAction& action,
                        std::string_view command_id, JsonValue& params) {
  const engine::CommandDescriptor* c = engine::find_command(command_id);
  if (c == nullptr) return;
  // A parameter is filled in only when the command declares it and `params` lacks it, so a value
  // that is already there wins.
  if (engine::find_param_spec(*c, "table") != nullptr && params.find("table") == nullptr) {
    const engine::Document* doc = engine.active_document();
    const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
    // The table is looked up at the active cell, not over the whole selection. Outside a table the
    // key stays unset.
    if (const model::Table* t =
            s != nullptr ? s->table_at(doc->selection.active.row, doc->selection.active.col) : nullptr) {
      params.set("table", t->name);
    }
  }
  if (action.acts_on == ActsOn::SelectedChart && sheet_view.selected_chart &&
      engine::find_param_spec(*c, "chart") != nullptr && params.find("chart") == nullptr) {
    params.set("chart", static_cast<std::uint64_t>(*sheet_view.selected_chart));
  }
}

// Bring Forward and Send Backward act on the selected picture, shape or
// chart; false (with the user told) when none is selected.
bool add_selected_object(const engine::Engine& engine, const SheetViewRequests& sheet_view,
                         UserMessages& messages, const UiAction& action, std::string_view command_id,
                         JsonValue& params) {
  // True means that the click may go on, not that something was added: other actions, and params
  // that already carry an id, pass unchanged.
  if (action.acts_on != ActsOn::SelectedObject || params.find("id") != nullptr) return true;
  const engine::CommandDescriptor* c = engine::find_command(command_id);
  // Both parameters have to be declared, because they are set together below.
  if (c == nullptr || engine::find_param_spec(*c, "id") == nullptr ||
      engine::find_param_spec(*c, "kind") == nullptr)
    return true;
  const engine::Document* doc = engine.active_document();
  const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
  // `selected_chart` holds the id of whichever object is selected, so the kind has to be looked up
  // on the sheet. No document, no active sheet and no selection all end in the message below.
  const std::optional<std::string> kind = s != nullptr && sheet_view.selected_chart
                                              ? objects::object_kind_of(*s, *sheet_view.selected_chart)
                                              : std::nullopt;
  if (!kind || *kind == "slicer") {
    messages.message_box = MessageBox{"YXO Sheets", "Select a picture, shape or chart first."};
    return false;
  }
  params.set("kind", *kind);
  // The optional can be read here: `kind` has a value only when `selected_chart` has one.
  params.set("id", static_cast<std::uint64_t>(*sheet_view.selected_chart));
  return true;
}

}  // namespace

ActionScene ribbon_scene(const RibbonParts& parts) {
  return ActionScene{parts.engine, parts.ui, effective_dark(parts.ui, parts.display),
                     page_layout::edited_header_sheet(parts.page_layout), parts.clock.engine_commands_run};
}

void run_ribbon_action(const RibbonParts& parts, std::string_view action_id) {
  const UiAction* a = find_ui_action(action_id);
  if (a == nullptr) return;
  // Resolved before the switch, so a checked control runs with the kind, target and args of its
  // replacement.
  a = &ribbon_action_now(ribbon_scene(parts), *a);
  // Set for every known action, even one of a kind that then does nothing; an unknown id has
  // already returned.
  parts.ribbon.ran_in_panel = true;
  AppCommands& commands = parts.commands;
  switch (a->kind) {
    case ActionKind::Command:
    case ActionKind::CatalogCommand: {
      if (a->kind == ActionKind::CatalogCommand && engine::find_command(a->target) == nullptr) return;
      JsonValue params = parsed_args(a->args);
      const std::string_view id = a->target;
      constexpr ActionSurface kFrom = ActionSurface::Ribbon;
      // The Instead hook sees only the action's own args, and taking the gesture ends the click
      // before any preparation. The Run hook below is asked with the parameters filled in, just
      // before the command would run.
      if (commands.gesture_taken(id, HookStage::Instead, params, kFrom)) return;
      // Preparation comes before the context parameters, so the active cell and selected object
      // are read from the state it leaves.
      commands.prepare_gesture(id, params, kFrom);
      add_context_params(parts.engine, parts.sheet_view, *a, id, params);
      if (!add_selected_object(parts.engine, parts.sheet_view, parts.messages, *a, id, params)) return;
      if (commands.gesture_taken(id, HookStage::Run, params, kFrom)) return;
      // `params` is moved away here, so nothing after this may read it. The two steps below follow
      // whatever the command's outcome.
      commands.execute_and_report(id, std::move(params));
      commands.after_gesture(id, nullptr, kFrom);
      parts.sheet_view.scroll_to_active = true;
      return;
    }
    case ActionKind::Dialog: {
      JsonValue params = parsed_args(a->args);
      // Unlike `add_context_params`, this replaces a chart named in the args and does not ask
      // whether the target declares one.
      if (a->acts_on == ActsOn::SelectedChart && parts.sheet_view.selected_chart)
        params.set("chart", static_cast<std::uint64_t>(*parts.sheet_view.selected_chart));
      commands.run_command(a->target, params);
      return;
    }
    case ActionKind::Picker:
      // The drop-down is not opened here: the request waits in the ribbon state, and the repaint
      // brings a frame without further input.
      parts.ribbon.open_request = std::string(a->target);
      commands.request_repaint();
      return;
    case ActionKind::Tab:
      // Choosing a tab by its action unfolds the ribbon and, unlike `press_tab`, never folds it.
      parts.ui.ribbon_tab = std::string(a->target);
      parts.ui.ribbon_collapsed = false;
      return;
    case ActionKind::Grid:
      commands.carry_out_key_action(key_action_of(*a), Modifiers{});
      return;
    case ActionKind::Unavailable:
      return;
  }
}

}  // namespace tabloom::gui
