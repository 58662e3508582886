// Handlers of the Function Library group, Use in Formula, the add-ins notice
// (library_cmds.cpp) and the watch window (watch_cmds.cpp), listed by
// function_library_commands() (library_table.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

// Each handler takes the engine and the command's parameters as JSON, and gives back either a JSON
// value or a command error, so that one table can hold them all. The category handlers differ only
// in the category they list. An engine reference in a signature needs no full type, so the class
// is just declared here and the sources include its header.
class Engine;

CommandResult<core::json::JsonValue> library_financial(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> library_logical(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> library_text(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> library_date_time(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> library_lookup(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> library_math_trig(Engine& engine, const core::json::JsonValue& params);
// Unlike the other category handlers, this one reads its category from the parameters.
CommandResult<core::json::JsonValue> library_more(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> recently_used_functions(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> use_in_formula(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> add_ins_notice(Engine& engine, const core::json::JsonValue& params);

// The watch window.
CommandResult<core::json::JsonValue> watch_window(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
