// Handlers of the what-if commands registered by whatif_commands()
// (whatif_table.cpp): Goal Seek, scenarios and their summary, data
// tables, consolidation and the advanced filter.
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

// A declaration is enough here because the handlers take the engine by reference.
class Engine;

// All handlers share one signature, which lets whatif_commands() put each of them in the `handler`
// field of its descriptor. A new command needs both a declaration here and an entry there.
CommandResult<core::json::JsonValue> goal_seek(Engine& engine, const core::json::JsonValue& params);
// The one command in the table without the Recordable and Undoable flags; it only lists scenarios
// and runs no edit.
CommandResult<core::json::JsonValue> scenario_manager(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> scenario_add(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> scenario_show(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> scenario_delete(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> scenario_merge(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> scenario_summary(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> data_table(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> advanced_filter(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> consolidate(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
