// The handlers of the insert module's object commands, named in the rows of
// cmd/insert_table.cpp: charts (objects/chart_cmds.cpp); sparklines, pictures,
// shapes, icons and text boxes (object_insert_cmds.cpp); moving, anchoring
// and deleting objects (object_place_cmds.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

#define YXO_OBJECT_HANDLER(name) \
  CommandResult<core::json::JsonValue> name(Engine& engine, const core::json::JsonValue& params)

YXO_OBJECT_HANDLER(insert_chart_command);
YXO_OBJECT_HANDLER(recommended_charts_command);
YXO_OBJECT_HANDLER(chart_recommendations_command);
YXO_OBJECT_HANDLER(chart_set_command);
YXO_OBJECT_HANDLER(chart_switch_row_column_command);
YXO_OBJECT_HANDLER(chart_delete_command);

YXO_OBJECT_HANDLER(insert_sparkline_command);
YXO_OBJECT_HANDLER(insert_picture_command);
YXO_OBJECT_HANDLER(insert_shape_command);
YXO_OBJECT_HANDLER(insert_text_box_command);
YXO_OBJECT_HANDLER(insert_icon_command);
YXO_OBJECT_HANDLER(shape_set_text_command);

YXO_OBJECT_HANDLER(object_move_command);
YXO_OBJECT_HANDLER(object_delete_command);
YXO_OBJECT_HANDLER(object_set_anchor_mode_command);

#undef YXO_OBJECT_HANDLER

}  // namespace tabloom::engine
