// The handlers of the PivotTable commands (pivot_*.cpp) and the
// source-text routines that creation, a change of source and the
// recommendations share.
#pragma once

#include <string>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

using PivotHandlerResult = CommandResult<core::json::JsonValue>;

// `source` (or `range`) trimmed, "=" removed, a bare range qualified with
// the active sheet; blank or absent: the table or region at the selection.
CommandResult<std::string> source_text_from_args(const Engine& engine, const core::json::JsonValue& args);
CommandResult<std::string> source_text_from_selection(const Engine& engine);

// Creation (pivot_create.cpp).
PivotHandlerResult insert_pivot_table(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult summarize_with_pivot(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult recommended_pivot_tables(Engine& engine, const core::json::JsonValue& args);

// Whole PivotTables (pivot_source_cmds.cpp).
PivotHandlerResult change_pivot_source(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult refresh_pivot(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult refresh_all_pivots(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult delete_pivot(Engine& engine, const core::json::JsonValue& args);

// Fields, values and calculated fields (pivot_field_cmds.cpp).
PivotHandlerResult pivot_add_field(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_remove_field(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_move_field(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_value_settings(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_calculated_field(Engine& engine, const core::json::JsonValue& args);

// Items, layout and options (pivot_item_cmds.cpp).
PivotHandlerResult pivot_sort(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_group(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_filter(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_collapse(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_layout(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_grand_totals(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_subtotals(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_options(Engine& engine, const core::json::JsonValue& args);

// Listings, details and charts (pivot_read_cmds.cpp, pivot_details.cpp).
PivotHandlerResult pivot_list(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_fields(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult pivot_show_details(Engine& engine, const core::json::JsonValue& args);
PivotHandlerResult insert_pivot_chart(Engine& engine, const core::json::JsonValue& args);

}  // namespace tabloom::engine
