// The command registry, the availability checks and the command listing.
#include "engine/registry.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/cmd/internal/module_tables.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Gathers the modules' command tables into one registry, finds commands by id, and checks,
// normalises and lists them. The registry is built on first use, with a sorted index of pointers
// beside it, and a scoped override can stand in for both on its own thread. Checking and
// normalising parameters resolve names through the same lookup, so they agree on which spec
// applies. The availability checks return the reason a command is disabled, or nullopt, and the
// listing derives its enabled flag from that.
std::optional<std::string> enabled_always(const Engine&) { return std::nullopt; }

std::optional<std::string> enabled_with_workbook(const Engine& engine) {
  if (engine.active_document() == nullptr) return std::string("no workbook open");
  return std::nullopt;
}

std::optional<std::string> enabled_with_clipboard(const Engine& engine) {
  // Tested first, so with neither a workbook nor a clipboard the reason given is the missing
  // workbook.
  if (std::optional<std::string> reason = enabled_with_workbook(engine)) return reason;
  if (!engine.has_clipboard()) return std::string("the clipboard is empty");
  return std::nullopt;
}

std::optional<std::string> enabled_undo(const Engine& engine) {
  if (std::optional<std::string> reason = enabled_with_workbook(engine)) return reason;
  // The check above has already returned when there is no active document, so the pointer is not
  // null here.
  if (engine.active_document()->undo.empty()) return std::string("nothing to undo");
  return std::nullopt;
}

std::optional<std::string> enabled_redo(const Engine& engine) {
  if (std::optional<std::string> reason = enabled_with_workbook(engine)) return reason;
  if (engine.active_document()->redo.empty()) return std::string("nothing to redo");
  return std::nullopt;
}

// Returns a pointer into the command's own specs, or null for an unknown name.
const ParamSpec* find_param_spec(const CommandDescriptor& command, std::string_view name) {
  const ParamSpec* range = nullptr;
  for (const ParamSpec& spec : command.param_specs) {
    if (spec.name == name) return &spec;
    if (spec.name == "range") range = &spec;
  }
  // Reached only after the whole list was searched, so a command with its own `cell` spec uses
  // that one, wherever it stands relative to `range`.
  return name == "cell" ? range : nullptr;
}

// Stops at the first fault: the given members are checked in their order, and only then are
// missing required ones looked for.
CommandStatus check_params(const CommandDescriptor& command, const JsonValue& params) {
  if (!params.is_object()) {
    return CommandError::invalid_params(std::string(command.id),
                                        "the parameters must be a JSON object of named members");
  }
  const bool open = has_flag(command.flags, CommandFlags::OpenParams);
  for (const JsonValue::Member& member : params.members()) {
    const ParamSpec* spec = find_param_spec(command, member.first);
    if (spec == nullptr) {
      // An open command lets unknown names through with no check at all, the path check included.
      if (open) continue;
      std::string message = "unknown parameter " + backticked(member.first) + "; " + backticked(command.id) + " takes ";
      if (command.param_specs.empty()) message += "no parameters";
      for (std::size_t i = 0; i < command.param_specs.size(); ++i) {
        message += (i == 0 ? "" : ", ") + std::string(command.param_specs[i].name);
      }
      return CommandError::invalid_params(std::string(command.id), std::move(message));
    }
    // A path that names no file is refused whoever checks the rest.
    if (std::optional<std::string> fault = check_param_paths(*spec, member.second, member.first))
      return CommandError::invalid_params(std::string(command.id), std::move(*fault));
    // Null is left to the handler: for most parameters it means left out, for some "none".
    if (member.second.is_null() || spec->handler_checks) continue;
    // The renaming below relies on the problem text opening with the quoted spec name: for `range`
    // it cuts 5 + 2 = 7 characters and puts the caller's name there.
    if (std::optional<std::string> problem = check_param_value(*spec, member.second)) {
      // The spec of `range` checks `cell` too, under the name the caller used.
      if (spec->name != member.first) problem = backticked(member.first) + problem->substr(spec->name.size() + 2);
      return CommandError::invalid_params(std::string(command.id), std::move(*problem));
    }
  }
  for (const ParamSpec& spec : command.param_specs) {
    // A required parameter that its handler checks is not reported here when missing.
    if (!spec.required || spec.handler_checks) continue;
    const JsonValue* given = params.find(spec.name);
    // A cell given for a required range is that range.
    if (given == nullptr && spec.name == "range") given = params.find("cell");
    if (given == nullptr) {
      return CommandError::invalid_params(std::string(command.id), "missing " + backticked(spec.name));
    }
  }
  return CommandOk{};
}

// Rewrites the values in place. Members without a spec stay as they are, and `cell` is normalised
// by the spec of `range` when the command has no `cell` of its own.
void normalise_params(const CommandDescriptor& command, JsonValue& params) {
  if (!params.is_object()) return;
  for (JsonValue::Member& member : params.members()) {
    if (const ParamSpec* spec = find_param_spec(command, member.first)) normalise_param_value(*spec, member.second);
  }
}

// Drops the rows that have no handler and keeps the others in order.
std::vector<CommandDescriptor> built_commands(std::vector<CommandDescriptor> rows) {
  std::erase_if(rows, [](const CommandDescriptor& row) { return row.handler == nullptr; });
  return rows;
}

std::vector<CommandDescriptor> all_command_specs() {
  std::vector<CommandDescriptor> all;
  // This order is the order of the registry, and so of the command listing. If two modules used
  // the same id, lookup would find the row of the earlier one.
  for (auto builder : {file_commands, custom_list_commands, query_commands, edit_commands, sheet_commands, formulas_commands,
                       inspect_commands, spelling_commands, pivot_commands, slicer_commands, solver_commands,
                       whatif_commands, forecast_commands,
                       insert_commands,
                       draw_commands, view_commands, review_commands, file_extra_commands, print_commands,
                       chart_design_commands, arrange_commands, window_commands, script_commands,
                       table_tool_commands, theme_style_commands, function_library_commands,
                       data_commands, analysis_commands, format_commands}) {
    std::vector<CommandDescriptor> module = builder();
    all.insert(all.end(), std::make_move_iterator(module.begin()), std::make_move_iterator(module.end()));
  }
  return all;
}

namespace {

// Per thread, so an override is seen only by the thread that created it.
thread_local const ScopedCommandRegistryOverride* registry_override = nullptr;

// The result points into the given commands, which must outlive it and must not move.
std::vector<const CommandDescriptor*> sorted_by_id(std::span<const CommandDescriptor> commands) {
  std::vector<const CommandDescriptor*> out;
  out.reserve(commands.size());
  for (const CommandDescriptor& d : commands) out.push_back(&d);
  // Stable, so rows with equal ids keep their registry order.
  std::stable_sort(out.begin(), out.end(),
                   [](const CommandDescriptor* a, const CommandDescriptor* b) { return a->id < b->id; });
  return out;
}

// Needs a list sorted by id. The search yields the first id not less than the key, which may be a
// different command or the end, hence both tests before returning it.
const CommandDescriptor* search_by_id(const std::vector<const CommandDescriptor*>& by_id, std::string_view id) {
  const auto it = std::lower_bound(by_id.begin(), by_id.end(), id,
                                   [](const CommandDescriptor* d, std::string_view key) { return d->id < key; });
  return it != by_id.end() && (*it)->id == id ? *it : nullptr;
}

struct BuiltRegistry {
  // Must stay declared before the index: members are initialised in declaration order, and the
  // index points into this vector. A copied struct would still point into the source's commands.
  std::vector<CommandDescriptor> commands = all_command_specs();
  std::vector<const CommandDescriptor*> by_id = sorted_by_id(commands);
};

const BuiltRegistry& built_registry() {
  // Initialised once, on the first call, even when several threads arrive together.
  static const BuiltRegistry registry;
  return registry;
}

}  // namespace

// Remembers the override in force before installing itself, so overrides can nest. The command
// array is not copied and must outlive this object.
ScopedCommandRegistryOverride::ScopedCommandRegistryOverride(std::span<const CommandDescriptor> commands)
    : commands_(commands), by_id_(sorted_by_id(commands)), previous_(registry_override) {
  registry_override = this;
}

// Nested overrides must end in reverse order, on the thread that made them, or a finished one
// could be put back.
ScopedCommandRegistryOverride::~ScopedCommandRegistryOverride() { registry_override = previous_; }

std::span<const CommandDescriptor> command_registry() {
  if (registry_override != nullptr) return registry_override->commands_;
  return built_registry().commands;
}

const CommandDescriptor* find_command(std::string_view id) {
  // An override replaces the built commands entirely: an id it lacks is not searched for among
  // them.
  if (registry_override != nullptr) return search_by_id(registry_override->by_id_, id);
  return search_by_id(built_registry().by_id, id);
}

// A missing disabled reason or Mac shortcut is left out of the object, while a missing general
// shortcut is written as null.
JsonValue CommandInfo::to_json() const {
  JsonValue out = JsonValue::object();
  if (disabled_reason) out.set_ordered("disabled_reason", *disabled_reason);
  out.set_ordered("enabled", enabled);
  out.set_ordered("id", id);
  out.set_ordered("label", label);
  JsonValue menu_items = JsonValue::array();
  for (const std::string& m : menu) menu_items.push_back(m);
  out.set_ordered("menu", std::move(menu_items));
  out.set_ordered("parameters", parameters);
  out.set_ordered("params", params);
  out.set_ordered("shortcut", shortcut ? JsonValue(*shortcut) : JsonValue());
  if (shortcut_mac) out.set_ordered("shortcut_mac", *shortcut_mac);
  return out;
}

std::vector<CommandInfo> list_command_infos(const Engine& engine) {
  std::vector<CommandInfo> out;
  out.reserve(command_registry().size());
  // Copies the text, so the listing does not depend on the descriptors' views.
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
    info.params = params_synopsis(d.param_specs);
    if (!d.notes.empty()) info.params += " " + std::string(d.notes);
    info.parameters = params_listing(d.param_specs);
    // Evaluated against the engine now; the listing does not follow later changes of state.
    info.disabled_reason = d.enabled(engine);
    info.enabled = !info.disabled_reason.has_value();
    out.push_back(std::move(info));
  }
  return out;
}

// Translates whole key names between plus signs: "Cmd+Shift+Z" becomes "Ctrl+Shift+Z" off the Mac,
// and "Ctrl+A" becomes "Control+A" on it. Empty pieces survive, so "Ctrl++" keeps both plus signs.
std::string display_keys(std::string_view keys, bool on_mac) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = keys.find('+', start);
    std::string piece(keys.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (!on_mac && piece == "Cmd") piece = "Ctrl";
    if (on_mac && piece == "Ctrl") piece = "Control";
    out += piece;
    if (plus == std::string_view::npos) break;
    out += '+';
    start = plus + 1;
  }
  return out;
}

std::optional<std::string> display_shortcut(const CommandInfo& info, bool on_mac) {
  // The Mac shortcut is used only on a Mac; elsewhere a command that has no other shortcut shows
  // none.
  const std::optional<std::string>& picked = on_mac && info.shortcut_mac ? info.shortcut_mac : info.shortcut;
  if (!picked) return std::nullopt;
  return display_keys(*picked, on_mac);
}

}  // namespace tabloom::engine
