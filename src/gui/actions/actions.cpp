// Lookups over the action table, shortcut matching, labels, and the
// enabled and checked states cached per workbook snapshot.
#include "gui/actions/internal/actions.h"

#include <unordered_map>

#include "engine/engine.h"
#include "engine/registry.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

bool mods_hold(ShortcutMods c, const Modifiers& m) {
  switch (c) {
    case ShortcutMods::Cmd:
      return m.command && !m.alt;
    case ShortcutMods::Ctrl:
      return m.ctrl && !m.alt;
    case ShortcutMods::Alt:
      return m.alt && !m.ctrl && !m.command;
    case ShortcutMods::CtrlAlt:
      return m.alt && (m.ctrl || m.command);
    case ShortcutMods::Plain:
      return !m.ctrl && !m.command && !m.alt;
    case ShortcutMods::CmdOrCtrl:
      return (m.command || m.ctrl) && !m.alt;
    case ShortcutMods::CtrlWithoutCmd:
      return m.ctrl && !m.command && !m.alt;
    case ShortcutMods::CmdWithoutCtrl:
      return m.command && !m.ctrl && !m.alt;
    case ShortcutMods::CtrlAndCmd:
      return m.ctrl && m.command && !m.alt;
  }
  return false;
}

bool tri_holds(Tri t, bool v) { return t == Tri::Any || (t == Tri::Yes) == v; }

// Commands and catalog commands run a command id; the others name none.
bool runs_command(const UiAction& action) {
  return action.kind == ActionKind::Command || action.kind == ActionKind::CatalogCommand;
}

}  // namespace

bool Shortcut::holds(Key pressed, const Modifiers& modifiers, bool mac_layout) const {
  return key == pressed && mods_hold(mods, modifiers) && tri_holds(shift, modifiers.shift) &&
         tri_holds(mac, mac_layout);
}

const UiAction* find_ui_action(std::string_view id) {
  static const std::unordered_map<std::string_view, const UiAction*> by_id = [] {
    std::unordered_map<std::string_view, const UiAction*> m;
    for (const UiAction& a : ui_actions()) m.emplace(a.id, &a);
    return m;
  }();
  const auto it = by_id.find(id);
  return it == by_id.end() ? nullptr : it->second;
}

std::string action_label(const UiAction& action) {
  if (!action.label.empty()) return std::string(action.label);
  if (runs_command(action)) {
    if (const engine::CommandDescriptor* c = engine::find_command(action.target))
      return std::string(c->label);
    if (std::optional<std::string_view> label = interface_command_label(action.target))
      return std::string(*label);
  }
  if (action.kind == ActionKind::Dialog) {
    if (const ViewRow* view = find_view(action.target)) return std::string(view->title);
  }
  return std::string(action.id);
}

KeyAction key_action_of(const UiAction& action) {
  switch (action.kind) {
    case ActionKind::Dialog:
      return {KeyAction::Kind::Dialog, action.target, action.args, 0};
    case ActionKind::Grid:
      return {action.grid, {}, "{}", action.delta};
    default:
      return {KeyAction::Kind::Command, action.target, action.args, 0};
  }
}

std::optional<std::string> pending_command_text(std::span<const UiAction> actions, std::string_view command_id) {
  for (const UiAction& a : actions) {
    if (a.pending && a.target == command_id && engine::find_command(command_id) == nullptr) {
      return action_label(a) + " is not available yet.";
    }
  }
  return std::nullopt;
}

std::optional<std::string> pending_command_text(std::string_view command_id) {
  return pending_command_text(ui_actions(), command_id);
}

ActionState ActionStates::state(const GuiApp& app, std::size_t action_index) {
  const engine::Document* doc = app.engine.active_document();
  Key key;
  key.commands_run = app.clock.engine_commands_run;
  key.painter_armed = app.engine.format_painter.has_value();
  if (doc != nullptr) {
    key.document = doc->id;
    key.revision = doc->revision;
    key.workbook = doc->workbook.get();
    key.selection = (static_cast<std::uint64_t>(doc->selection.active.row) << 32) | doc->selection.active.col;
  }
  if (!key_ || !(*key_ == key)) refresh(app, key);
  return action_index < states_.size() ? states_[action_index] : ActionState{};
}

ActionState ActionStates::state(const GuiApp& app, std::string_view action_id) {
  const UiAction* action = find_ui_action(action_id);
  if (action == nullptr) return {};
  return state(app, static_cast<std::size_t>(action - ui_actions().data()));
}

void ActionStates::refresh(const GuiApp& app, const Key& key) {
  key_ = key;
  ++refreshes_;
  const std::span<const UiAction> actions = ui_actions();
  states_.assign(actions.size(), ActionState{});
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const UiAction& a = actions[i];
    bool enabled = true;
    if (a.enabled != nullptr) {
      enabled = a.enabled(app);
    } else if (runs_command(a) && is_interface_command(a.target)) {
      enabled = true;
    } else if (runs_command(a)) {
      const engine::CommandDescriptor* c = engine::find_command(a.target);
      enabled = c != nullptr && (c->enabled == nullptr || !c->enabled(app.engine));
    } else if (a.kind == ActionKind::Dialog) {
      enabled = find_view(a.target) != nullptr;
    }
    states_[i] = ActionState{enabled, a.checked != nullptr && a.checked(app)};
  }
}

}  // namespace tabloom::gui
