// The handlers of the sheet module's commands built so far, named in the
// rows of cmd/sheet_table.cpp: switching the active sheet (sheet_switch.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

// sheet.activate {sheet: index | name}
CommandResult<core::json::JsonValue> activate_sheet_command(Engine& engine, const core::json::JsonValue& params);
// sheet.next {}
CommandResult<core::json::JsonValue> next_sheet_command(Engine& engine, const core::json::JsonValue& params);
// sheet.previous {}
CommandResult<core::json::JsonValue> previous_sheet_command(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
