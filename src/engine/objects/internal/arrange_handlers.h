// Handlers of the Arrange group: stacking order, alignment, grouping, the
// selection pane's list of the active sheet's floating objects and hiding them.
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

// Moves the active sheet's object `id` of `kind` one step (or, with toFront
// or toBack, all the way) up when `forward`, else down its list.
CommandResult<core::json::JsonValue> order_object(Engine& engine, const core::json::JsonValue& params, bool forward);
CommandResult<core::json::JsonValue> bring_forward_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> send_backward_command(Engine& engine, const core::json::JsonValue& params);
// Lines up the objects `ids` of `kind` on one edge or centre of their bounds.
CommandResult<core::json::JsonValue> align_objects(Engine& engine, const core::json::JsonValue& params);
// A left alignment of `ids`, whatever `align` says.
CommandResult<core::json::JsonValue> group_objects_command(Engine& engine, const core::json::JsonValue& params);
// Hides or shows the object `id` (of any kind) of the sheet `sheet` (the
// active one without it); an unknown id is refused. {"hidden", "id"}.
CommandResult<core::json::JsonValue> set_object_hidden(Engine& engine, const core::json::JsonValue& params);
// Hides or shows every object of the sheet in one step. {"changed", "hidden"}.
CommandResult<core::json::JsonValue> set_all_objects_hidden(Engine& engine, const core::json::JsonValue& params);
// The active sheet's shapes, pictures and charts, each list in stacking order.
CommandResult<core::json::JsonValue> list_sheet_objects(Engine& engine, const core::json::JsonValue& params);

// A quarter turn of the shape `id`: its frame's width and height change places.
CommandResult<core::json::JsonValue> arrange_rotate(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
