// Lookups over the action table, shortcut matching, labels, and the
// enabled and checked states cached per workbook snapshot.
#include "gui/actions/internal/actions.h"

#include <algorithm>
#include <unordered_map>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "gui/internal/interface_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

// Tests ctrl, command and alt against one modifier class; shift is left to Shortcut::holds, which
// tests it on its own. The conditions overlap: with ctrl and command both down and alt up, Cmd,
// Ctrl, CmdOrCtrl and CtrlAndCmd all hold, while CtrlWithoutCmd and CmdWithoutCtrl do not.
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

// Any accepts both values; otherwise the two sides must agree. For Tri::No and v false, t ==
// Tri::Yes is false, which equals v, so the test holds; for Tri::No and v true it fails.
bool tri_holds(Tri t, bool v) { return t == Tri::Any || (t == Tri::Yes) == v; }

// Commands and catalog commands run a command id; the others name none.
bool runs_command(const UiAction& action) {
  return action.kind == ActionKind::Command || action.kind == ActionKind::CatalogCommand;
}

// The key as shortcuts are written: the name the control channel's keys
// take (letters, digits, F1 ..., Up, PageDown, punctuation as itself).
std::string key_text(Key key) {
  const int k = static_cast<int>(key);
  // The letter and digit names are counted from the first enumerator, so Key::A to Key::Z and
  // Key::Num0 to Key::Num9 must each stay consecutive and in order: the enumerator two after
  // Key::A gives 'A' + 2, "C".
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
    return std::string(1, static_cast<char>('A' + (k - static_cast<int>(Key::A))));
  if (k >= static_cast<int>(Key::Num0) && k <= static_cast<int>(Key::Num9))
    return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Num0))));
  for (int n = 1; n <= 24; ++n) {
    if (key == function_key(n)) return "F" + std::to_string(n);
  }
  switch (key) {
    case Key::ArrowDown:
      return "Down";
    case Key::ArrowLeft:
      return "Left";
    case Key::ArrowRight:
      return "Right";
    case Key::ArrowUp:
      return "Up";
    case Key::Escape:
      return "Escape";
    case Key::Tab:
      return "Tab";
    case Key::Backspace:
      return "Backspace";
    case Key::Enter:
      return "Enter";
    case Key::Space:
      return "Space";
    case Key::Insert:
      return "Insert";
    case Key::Delete:
      return "Delete";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
    case Key::PageUp:
      return "PageUp";
    case Key::PageDown:
      return "PageDown";
    case Key::Colon:
      return ":";
    case Key::Comma:
      return ",";
    case Key::Backslash:
      return "\\";
    case Key::Slash:
      return "/";
    case Key::Pipe:
      return "|";
    case Key::Questionmark:
      return "?";
    case Key::Exclamationmark:
      return "!";
    case Key::OpenBracket:
      return "[";
    case Key::CloseBracket:
      return "]";
    case Key::OpenCurlyBracket:
      return "{";
    case Key::CloseCurlyBracket:
      return "}";
    case Key::Backtick:
      return "`";
    case Key::Minus:
      return "-";
    case Key::Period:
      return ".";
    case Key::Plus:
      return "+";
    case Key::Equals:
      return "=";
    case Key::Semicolon:
      return ";";
    case Key::Quote:
      return "'";
    // A key with no written name gives the empty string, which shortcut_text passes on and
    // shown_shortcut uses to skip the shortcut.
    default:
      return {};
  }
}

// The modifier names of a shortcut's class: the command key is "Ctrl" off
// the Mac and "Cmd" on it, Ctrl is "Control" on the Mac.
std::string_view mods_text(ShortcutMods mods, bool mac) {
  switch (mods) {
    case ShortcutMods::Cmd:
    case ShortcutMods::CmdOrCtrl:
    case ShortcutMods::CmdWithoutCtrl:
      return mac ? "Cmd" : "Ctrl";
    case ShortcutMods::Ctrl:
    case ShortcutMods::CtrlWithoutCmd:
      return mac ? "Control" : "Ctrl";
    case ShortcutMods::CtrlAndCmd:
      return mac ? "Control+Cmd" : "Ctrl";
    case ShortcutMods::Alt:
      return "Alt";
    case ShortcutMods::CtrlAlt:
      return mac ? "Cmd+Alt" : "Ctrl+Alt";
    case ShortcutMods::Plain:
      return "";
  }
  return "";
}

}  // namespace

// Joins modifiers, Shift and key in that order. ShortcutMods::Cmd with shift Tri::Yes and Key::Z
// gives "Ctrl+Shift+Z", or "Cmd+Shift+Z" with mac true; ShortcutMods::Plain without shift gives
// the key alone. Tri::Any and Tri::No look the same in the text.
std::string shortcut_text(const Shortcut& shortcut, bool mac) {
  const std::string key = key_text(shortcut.key);
  if (key.empty()) return {};
  std::string out(mods_text(shortcut.mods, mac));
  if (shortcut.shift == Tri::Yes) out += out.empty() ? "Shift" : "+Shift";
  if (!out.empty()) out += "+";
  return out + key;
}

const Shortcut* shown_shortcut(const UiAction& action, bool mac) {
  const Shortcut* shown = nullptr;
  std::size_t fewest = 0;
  for (const Shortcut& s : action.shortcuts) {
    if (!tri_holds(s.mac, mac) || key_text(s.key).empty()) continue;
    const std::string text = shortcut_text(s, mac);
    // The last character is left out of the count so that the plus key itself is not taken for a
    // separator: "Ctrl++" counts 1, as "Ctrl+A" does. The text cannot be empty here, since keys
    // without a name were skipped above, so end() - 1 is valid.
    const std::size_t parts = static_cast<std::size_t>(std::count(text.begin(), text.end() - 1, '+'));
    // The strict comparison keeps the earlier shortcut on a tie, so the order of action.shortcuts
    // decides between equals.
    if (shown == nullptr || parts < fewest) {
      shown = &s;
      fewest = parts;
    }
  }
  return shown;
}

bool Shortcut::holds(Key pressed, const Modifiers& modifiers, bool mac_layout) const {
  return key == pressed && mods_hold(mods, modifiers) && tri_holds(shift, modifiers.shift) &&
         tri_holds(mac, mac_layout);
}

const UiAction* find_ui_action(std::string_view id) {
  // Built once, on the first call. Its keys and pointers refer to the storage behind ui_actions(),
  // which must therefore stay in place for the rest of the run. emplace keeps the first row of a
  // repeated id.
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

// Expects a freshly made Key: without a document the document fields are not written and keep
// their zero defaults, so a reused Key would carry over the previous document's values.
void ActionStates::key_of(const ActionScene& scene, Key& key) {
  const engine::Document* doc = scene.engine.active_document();
  key.commands_run = scene.commands_run;
  key.painter_armed = scene.engine.format_painter.has_value();
  if (doc != nullptr) {
    key.document = doc->id;
    key.revision = doc->revision;
    key.workbook = doc->workbook.get();
    // Row in the high 32 bits, column in the low 32, so row 1, column 2 and row 2, column 1 give
    // different keys. Row 2, column 3 is 2 * 2^32 + 3 = 8589934595.
    key.selection = (static_cast<std::uint64_t>(doc->selection.active.row) << 32) | doc->selection.active.col;
  }
  key.dark = scene.dark;
  key.ui_dark = scene.ui.dark;
  key.system_theme = scene.ui.system_theme;
  key.animations = scene.ui.animations;
  key.interface_scale = scene.ui.interface_scale;
  key.grid_scale = scene.ui.grid_scale;
  key.language = scene.ui.language;
  key.formula_bar = scene.engine.prefs.formula_bar;
  key.ruler_hidden = scene.engine.hide_ruler;
  key.comments_shown = scene.engine.show_comments;
  if (scene.header_sheet) key.header_sheet = *scene.header_sheet;
}

ActionState ActionStates::state(const ActionScene& scene, std::size_t action_index) {
  Key key;
  key_of(scene, key);
  // The key is rebuilt on every call, but the queries run only when it differs from the stored one
  // or nothing is stored yet.
  if (!key_ || !(*key_ == key)) refresh(scene, key);
  return action_index < states_.size() ? states_[action_index] : ActionState{};
}

ActionState ActionStates::state(const ActionScene& scene, std::string_view action_id) {
  const UiAction* action = find_ui_action(action_id);
  if (action == nullptr) return {};
  // find_ui_action returns a pointer into the span of ui_actions(), so its distance from the start
  // is the row's index, the same index refresh stores the state under.
  return state(scene, static_cast<std::size_t>(action - ui_actions().data()));
}

void ActionStates::refresh(const ActionScene& scene, const Key& key) {
  key_ = key;
  ++refreshes_;
  const std::span<const UiAction> actions = ui_actions();
  states_.assign(actions.size(), ActionState{});
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const UiAction& a = actions[i];
    bool enabled = true;
    // The row's own query comes first and replaces the command's availability. Interface commands
    // count as enabled, an engine command unknown to the registry as disabled, and a dialog needs
    // a registered view. Kinds that reach no branch, such as Picker, Tab and Grid, keep the
    // initial true.
    if (a.enabled != nullptr) {
      enabled = a.enabled(scene);
    } else if (runs_command(a) && is_interface_command(a.target)) {
      enabled = true;
    } else if (runs_command(a)) {
      const engine::CommandDescriptor* c = engine::find_command(a.target);
      enabled = c != nullptr && (c->enabled == nullptr || !c->enabled(scene.engine));
    } else if (a.kind == ActionKind::Dialog) {
      enabled = find_view(a.target) != nullptr;
    }
    states_[i] = ActionState{enabled, a.checked != nullptr && a.checked(scene)};
  }
}

}  // namespace tabloom::gui
