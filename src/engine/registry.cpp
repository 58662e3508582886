// The command registry, the availability checks and the command listing.
#include "engine/registry.h"

#include <iterator>

#include "engine/engine.h"

namespace tabloom::engine {

using core::json::JsonValue;

std::optional<std::string> enabled_always(const Engine&) { return std::nullopt; }

std::optional<std::string> enabled_with_workbook(const Engine& engine) {
  if (engine.active_document() == nullptr) return std::string("no workbook open");
  return std::nullopt;
}

std::optional<std::string> enabled_with_clipboard(const Engine& engine) {
  if (std::optional<std::string> reason = enabled_with_workbook(engine)) return reason;
  if (!engine.has_clipboard()) return std::string("the clipboard is empty");
  return std::nullopt;
}

std::optional<std::string> enabled_undo(const Engine& engine) {
  if (std::optional<std::string> reason = enabled_with_workbook(engine)) return reason;
  if (engine.active_document()->undo.empty()) return std::string("nothing to undo");
  return std::nullopt;
}

std::optional<std::string> enabled_redo(const Engine& engine) {
  if (std::optional<std::string> reason = enabled_with_workbook(engine)) return reason;
  if (engine.active_document()->redo.empty()) return std::string("nothing to redo");
  return std::nullopt;
}

std::vector<CommandDescriptor> built_commands(std::vector<CommandDescriptor> rows) {
  std::erase_if(rows, [](const CommandDescriptor& row) { return row.handler == nullptr; });
  return rows;
}

std::vector<CommandDescriptor> all_command_specs() {
  std::vector<CommandDescriptor> all;
  for (auto builder : {file_commands, edit_commands, sheet_commands, formulas_commands, inspect_commands,
                       spelling_commands, slicer_commands, insert_commands}) {
    std::vector<CommandDescriptor> module = builder();
    all.insert(all.end(), std::make_move_iterator(module.begin()), std::make_move_iterator(module.end()));
  }
  return all;
}

namespace {

thread_local std::optional<std::span<const CommandDescriptor>> registry_override;

}  // namespace

ScopedCommandRegistryOverride::ScopedCommandRegistryOverride(std::span<const CommandDescriptor> commands)
    : previous_(registry_override.value_or(std::span<const CommandDescriptor>())),
      had_previous_(registry_override.has_value()) {
  registry_override = commands;
}

ScopedCommandRegistryOverride::~ScopedCommandRegistryOverride() {
  if (had_previous_) {
    registry_override = previous_;
  } else {
    registry_override.reset();
  }
}

std::span<const CommandDescriptor> command_registry() {
  if (registry_override) return *registry_override;
  static const std::vector<CommandDescriptor> registry = all_command_specs();
  return registry;
}

const CommandDescriptor* find_command(std::string_view id) {
  for (const CommandDescriptor& d : command_registry()) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

JsonValue CommandInfo::to_json() const {
  JsonValue out = JsonValue::object();
  if (disabled_reason) out.set_ordered("disabled_reason", *disabled_reason);
  out.set_ordered("enabled", enabled);
  out.set_ordered("id", id);
  out.set_ordered("label", label);
  JsonValue menu_items = JsonValue::array();
  for (const std::string& m : menu) menu_items.push_back(m);
  out.set_ordered("menu", std::move(menu_items));
  out.set_ordered("params", params);
  out.set_ordered("shortcut", shortcut ? JsonValue(*shortcut) : JsonValue());
  if (shortcut_mac) out.set_ordered("shortcut_mac", *shortcut_mac);
  return out;
}

std::vector<CommandInfo> list_command_infos(const Engine& engine) {
  std::vector<CommandInfo> out;
  out.reserve(command_registry().size());
  auto owned = [](const std::optional<std::string_view>& s) {
    return s ? std::optional<std::string>(std::string(*s)) : std::nullopt;
  };
  for (const CommandDescriptor& d : command_registry()) {
    CommandInfo info;
    info.id = std::string(d.id);
    info.label = std::string(d.label);
    for (std::string_view m : d.menu) info.menu.emplace_back(m);
    info.shortcut = owned(d.shortcut);
    info.shortcut_mac = owned(d.shortcut_mac);
    info.params = std::string(d.params);
    info.disabled_reason = d.enabled(engine);
    info.enabled = !info.disabled_reason.has_value();
    out.push_back(std::move(info));
  }
  return out;
}

std::optional<std::string> display_shortcut(const CommandInfo& info, bool on_mac) {
  const std::optional<std::string>& picked = on_mac && info.shortcut_mac ? info.shortcut_mac : info.shortcut;
  if (!picked) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = picked->find('+', start);
    std::string piece = picked->substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    if (!on_mac && piece == "Cmd") piece = "Ctrl";
    if (on_mac && piece == "Ctrl") piece = "Control";
    out += piece;
    if (plus == std::string::npos) break;
    out += '+';
    start = plus + 1;
  }
  return out;
}

}  // namespace tabloom::engine
