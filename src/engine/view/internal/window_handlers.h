// Handlers of the workbook view and window commands (window_cmds.cpp),
// listed by window_commands() (window_table.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

// The per-sheet view mode, custom views, the split and the ruler.
CommandResult<core::json::JsonValue> view_normal(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_page_layout(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_page_break_preview(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_custom_views(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_split(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_ruler(Engine& engine, const core::json::JsonValue& params);

// Windows: a linked second window, Arrange All, hiding, unhiding and the list.
CommandResult<core::json::JsonValue> view_new_window(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_arrange_all(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_hide_window(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_unhide_window(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> view_switch_windows(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
