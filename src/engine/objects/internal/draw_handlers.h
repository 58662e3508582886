// The handlers of the draw module's commands built so far, named in the rows
// of objects/draw_table.cpp (draw_cmds.cpp; the custom pens in draw_pen_cmds.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

// draw.pen {on?, color?, width?, tool?}
CommandResult<core::json::JsonValue> draw_pen_command(Engine& engine, const core::json::JsonValue& params);
// draw.eraser {on?}
CommandResult<core::json::JsonValue> draw_eraser_command(Engine& engine, const core::json::JsonValue& params);
// draw.lasso {}
CommandResult<core::json::JsonValue> draw_lasso_command(Engine& engine, const core::json::JsonValue& params);
// draw.effectSelect {effect?}
CommandResult<core::json::JsonValue> draw_effect_select_command(Engine& engine,
                                                                const core::json::JsonValue& params);
// draw.textureImport, draw.textureList, draw.textureSelect, draw.textureRemove (draw_texture_cmds.cpp)
CommandResult<core::json::JsonValue> draw_texture_import_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_texture_list_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_texture_select_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_texture_remove_command(Engine& engine, const core::json::JsonValue& params);
// draw.penList {}, draw.penAdd, draw.penUpdate, draw.penSelect, draw.penDeselect, draw.penDelete
CommandResult<core::json::JsonValue> draw_pen_list_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_pen_add_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_pen_update_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_pen_select_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_pen_deselect_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> draw_pen_delete_command(Engine& engine, const core::json::JsonValue& params);
// draw.stroke {points, color?, width?, tool?, effect?, texture?, textureScale?, pressure?}
CommandResult<core::json::JsonValue> draw_stroke_command(Engine& engine, const core::json::JsonValue& params);
// draw.inkToShape {id?}
CommandResult<core::json::JsonValue> draw_ink_to_shape_command(Engine& engine,
                                                               const core::json::JsonValue& params);

}  // namespace tabloom::engine
