// The native scripts kept in the workbook (`_zq_scripts` for the steps,
// `_zq_script_metadata` for descriptions and shortcuts): name, description
// and shortcut rules, saving, reading and listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

inline constexpr std::size_t kMaxScriptNameBytes = 128;
inline constexpr std::size_t kMaxScriptDescriptionBytes = 512;
inline constexpr std::size_t kMaxScriptJsonBytes = 1'048'576;

// {description?, shortcut?} from the request, the shortcut normalised
// (CTRL+SHIFT+M); `saved_shortcut` is the same-named script's stored one.
CommandResult<core::json::JsonValue> parse_script_metadata(const core::json::JsonValue& params,
                                                           std::string_view command,
                                                           const std::optional<std::string>& saved_shortcut);
CommandStatus check_shortcut_unique(const model::Workbook& workbook, std::string_view name,
                                    const std::optional<std::string>& shortcut, std::string_view command);
bool is_valid_script_name(std::string_view name);

CommandResult<core::json::JsonValue> new_script(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> get_script(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> list_scripts(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
