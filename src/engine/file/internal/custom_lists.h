// The application's Custom Lists commands (engine/file/custom_list_cmds.cpp)
// and their shared checks. The lists live in Prefs::custom_lists.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

inline constexpr std::size_t kMaxCustomLists = 255;
inline constexpr std::size_t kMaxCustomListItems = 10'000;
inline constexpr std::size_t kMaxCustomListItemBytes = 4'096;
// Item text of all lists together (trimmed bytes).
inline constexpr std::size_t kMaxCustomListBytes = 1'048'576;

// `index` (a JSON integer of at least 1) to a 0-based position of a stored list.
CommandResult<std::size_t> parse_list_index(const Engine& engine, const core::json::JsonValue& params,
                                            std::string_view id);
// `items` to trimmed texts: 1 to 10,000 texts without line breaks, each 1 to
// 4,096 bytes, 1 MiB in all.
CommandResult<std::vector<std::string>> parse_list_items(const core::json::JsonValue& params, std::string_view id);
// The list count (when adding) and the total text size with the new items in
// place of the list at `replaced`.
CommandStatus check_list_capacity(const Engine& engine, std::optional<std::size_t> replaced,
                                  const std::vector<std::string>& items, std::string_view id);

CommandResult<core::json::JsonValue> custom_lists_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> add_custom_list_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> replace_custom_list_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> delete_custom_list_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> import_custom_list_command(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
