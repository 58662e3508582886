// Checking a saved script by a dry run on a disposable copy of the engine
// (automate.validateScript), and the macro recorder (automate.recordActions).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

CommandResult<core::json::JsonValue> validate_script(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> record_actions(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
