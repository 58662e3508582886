// Handlers of the extra command module registered by extra_commands()
// (cmd/extras_table.cpp): workbook views and windows, theme commands and
// Draw Border, named cell styles, table resize, the watch window and the
// script store, the function library and the add-ins notice.
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

using ExtraHandlerResult = CommandResult<core::json::JsonValue>;

// ---- views and windows (extras_view_cmds.cpp) ----
ExtraHandlerResult view_normal(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult view_page_layout(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult view_page_break_preview(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult view_custom_views(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult view_split(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult view_arrange_all(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult view_unhide_window(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult view_ruler(Engine& engine, const core::json::JsonValue& params);

// ---- themes and Draw Border (extras_theme_cmds.cpp) ----
// A copy of the parameters when they are an object, else an empty object.
core::json::JsonValue params_object(const core::json::JsonValue& params);
ExtraHandlerResult theme_colors(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult theme_fonts(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult theme_effects(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult draw_border(Engine& engine, const core::json::JsonValue& params);

// ---- named cell styles (extras_style_cmds.cpp) ----
ExtraHandlerResult new_cell_style(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult merge_styles(Engine& engine, const core::json::JsonValue& params);

// ---- table resize (extras_table_resize.cpp) ----
ExtraHandlerResult table_resize(Engine& engine, const core::json::JsonValue& params);

// ---- watch window and script store (extras_watch_cmds.cpp) ----
ExtraHandlerResult watch_window(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult trust_scripts(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult delete_script(Engine& engine, const core::json::JsonValue& params);

// ---- function library, add-ins and forwarding (extras_library_cmds.cpp) ----
ExtraHandlerResult library_financial(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult library_logical(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult library_text(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult library_date_time(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult library_lookup(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult library_math_trig(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult library_more(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult recently_used_functions(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult add_ins_notice(Engine& engine, const core::json::JsonValue& params);
ExtraHandlerResult table_remove_duplicates(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
