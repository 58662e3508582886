// Handlers of the table tools (table_tool_cmds.cpp), listed by
// table_tool_commands() (table_tool_table.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

CommandResult<core::json::JsonValue> table_resize(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> table_remove_duplicates(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
