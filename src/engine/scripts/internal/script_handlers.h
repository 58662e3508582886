// Handlers of the script store commands that live beside the script table
// (script_cmds.cpp); the others are declared with the store, the runner and
// the checks.
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

CommandResult<core::json::JsonValue> trust_scripts(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> delete_script(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
