// Handlers of the theme, Draw Border and named cell style commands
// (theme_cmds.cpp, cell_style_cmds.cpp), listed by theme_style_commands()
// (theme_style_table.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

CommandResult<core::json::JsonValue> theme_colors(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> theme_fonts(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> theme_effects(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_border(Engine& engine, const core::json::JsonValue& params);

// Named cell styles.
CommandResult<core::json::JsonValue> new_cell_style(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> merge_styles(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
