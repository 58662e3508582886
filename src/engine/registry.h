// The command registry: command descriptors in their fixed order, lookup by
// id, the availability checks with their reason texts, and the listing form
// shown to users and agents.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "engine/command_error.h"
#include "engine/param_spec.h"

namespace tabloom::engine {

class Engine;

// Success (none) or the reason the command cannot run now.
using EnabledPredicate = std::optional<std::string> (*)(const Engine& engine);
using CommandHandler = CommandResult<core::json::JsonValue> (*)(Engine& engine,
                                                                const core::json::JsonValue& params);

std::optional<std::string> enabled_always(const Engine& engine);
std::optional<std::string> enabled_with_workbook(const Engine& engine);
std::optional<std::string> enabled_with_clipboard(const Engine& engine);
std::optional<std::string> enabled_undo(const Engine& engine);
std::optional<std::string> enabled_redo(const Engine& engine);

// What the executor does around a successful run: Recordable commands go to
// the journal (and the macro recorder), Undoable ones push an undo step.
// Commands whose parameters pass objects through unchanged take members
// their specs do not name (OpenParams); every other command refuses a
// parameter name it does not know.
enum class CommandFlags : std::uint8_t {
  None = 0,
  Recordable = 1 << 0,
  Undoable = 1 << 1,
  OpenParams = 1 << 2,
};

constexpr CommandFlags operator|(CommandFlags a, CommandFlags b) {
  return static_cast<CommandFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr bool has_flag(CommandFlags set, CommandFlags flag) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

// One row of a command table, written with designated initializers; a field
// left out takes the default below (every member has one, so that a row
// names only what it sets). A row without a handler is a command not
// built yet: built_commands() leaves it out of the registry.
struct CommandDescriptor {
  std::string_view id{};
  std::string_view label{};
  std::vector<std::string_view> menu{};
  std::optional<std::string_view> shortcut{};
  std::optional<std::string_view> shortcut_mac{};
  // What a listing says after the parameters' synopsis: what the command
  // answers ("\u2192 {chart}") or a remark on how it reads them.
  std::string_view notes{};
  // The typed parameters, in the order listings show them; listings print
  // their synopsis from these.
  std::vector<ParamSpec> param_specs{};
  EnabledPredicate enabled = enabled_with_workbook;
  CommandHandler handler = nullptr;
  CommandFlags flags = CommandFlags::None;

  bool recordable() const { return has_flag(flags, CommandFlags::Recordable); }
  bool undoable() const { return has_flag(flags, CommandFlags::Undoable); }
};

// Success, or an InvalidParams error about the first member of `params` (an
// object) that the command's typed parameters refuse: a name it does not take
// (with the names it does take), a required one missing, or a value of the
// wrong type or outside its choices or bounds, or a path that names no file
// (at any depth, also for parameters their handlers check). A null member
// is left to the handler (most read it as left out). OpenParams commands take names they do not
// declare; a command without specs takes no members.
CommandStatus check_params(const CommandDescriptor& command, const core::json::JsonValue& params);

// The parameters as the command's handler reads them: normalise_param_value
// of each member with a spec (3.0 for an integer becomes 3).
void normalise_params(const CommandDescriptor& command, core::json::JsonValue& params);

// The spec a member name of `command` is read as: its own, or the `range`
// spec for `cell` (the range routines read either). None when undeclared.
const ParamSpec* find_param_spec(const CommandDescriptor& command, std::string_view name);

// The rows that have a handler, in their order: what every module returns.
std::vector<CommandDescriptor> built_commands(std::vector<CommandDescriptor> rows);

// Every command of the built modules, module by module in the fixed order.
std::vector<CommandDescriptor> all_command_specs();
// Built once, on first use (thread-safe), then read without locks.
std::span<const CommandDescriptor> command_registry();
// Makes command_registry answer with other commands on the current thread
// while it lives (tests of the executor and of handlers in isolation).
class ScopedCommandRegistryOverride {
 public:
  explicit ScopedCommandRegistryOverride(std::span<const CommandDescriptor> commands);
  ~ScopedCommandRegistryOverride();
  ScopedCommandRegistryOverride(const ScopedCommandRegistryOverride&) = delete;
  ScopedCommandRegistryOverride& operator=(const ScopedCommandRegistryOverride&) = delete;

 private:
  std::span<const CommandDescriptor> commands_;
  std::vector<const CommandDescriptor*> by_id_;
  const ScopedCommandRegistryOverride* previous_;

  friend const CommandDescriptor* find_command(std::string_view id);
  friend std::span<const CommandDescriptor> command_registry();
};

// Exact, case-sensitive id match by binary search over the ids in byte
// order; none for an unknown id.
const CommandDescriptor* find_command(std::string_view id);

struct CommandInfo {
  std::string id;
  std::string label;
  std::vector<std::string> menu;
  std::optional<std::string> shortcut;
  std::optional<std::string> shortcut_mac;
  // The synopsis of the typed parameters, then the row's notes.
  std::string params;
  // The typed parameters: params_listing of the row's specs.
  core::json::JsonValue parameters;
  bool enabled = false;
  std::optional<std::string> disabled_reason;

  // Keys in byte order; "shortcut" null when absent, "shortcut_mac" and
  // "disabled_reason" left out when absent; "parameters" is the typed list.
  core::json::JsonValue to_json() const;
};

std::vector<CommandInfo> list_command_infos(const Engine& engine);
// The shortcut as shown beside the command: Cmd becomes Ctrl off the Mac,
// Ctrl becomes Control on the Mac.
std::optional<std::string> display_shortcut(const CommandInfo& info, bool on_mac);
// The same for a shortcut's text ("Cmd+Shift+T").
std::string display_keys(std::string_view keys, bool on_mac);

}  // namespace tabloom::engine
