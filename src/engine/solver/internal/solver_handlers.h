// Handlers of the Solver commands registered by solver_commands()
// (solver_table.cpp): solving and reports (solver_cmds.cpp), and the saved
// model block and reset (solver_model_cmds.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

CommandResult<core::json::JsonValue> solver_solve(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> solver_report(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> solver_save_model(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> solver_load_model(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> solver_reset(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
