// Handlers of the script commands and their neighbouring window, chart,
// shape, name and table-list commands.
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

// Declares command handlers that share one shape: the engine and a JSON object of parameters go
// in, and a JSON reply or a command error comes out. The engine is taken by reference only, so
// this forward declaration is enough here; a source file that calls into the engine needs its full
// definition.
class Engine;

CommandResult<core::json::JsonValue> view_new_window(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_hide_window(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_switch_windows(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> chart_move(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> chart_shape_fill(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> arrange_rotate(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> use_in_formula(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> queries_connections(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
