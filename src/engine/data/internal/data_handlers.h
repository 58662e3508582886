// Handlers of the data commands registered by data_commands()
// (data/data_table.cpp): sorting (data_sort_cmds.cpp), the AutoFilter
// (data_filter_cmds.cpp), validation rules (data_validation_cmds.cpp) and
// the data tools that remove duplicates and split text into columns
// (data_tools_cmds.cpp) and the outline (data_outline_cmds.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"
#include "engine/param_spec.h"

namespace tabloom::engine {

class Engine;

// data.sortAscending / data.sortDescending {range?, column?, filter?}
CommandResult<core::json::JsonValue> sort_ascending(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> sort_descending(Engine& engine, const core::json::JsonValue& params);
// data.sort {range?, header?, keys, orientation?, matchCase?}
CommandResult<core::json::JsonValue> sort_command(Engine& engine, const core::json::JsonValue& params);
// The members of one sort level of data.sort's `keys`, which sort_command checks.
std::vector<ParamSpec> sort_key_specs();
// data.filter {range?}: switches the AutoFilter (or a table's filter) on or off
CommandResult<core::json::JsonValue> toggle_autofilter(Engine& engine, const core::json::JsonValue& params);
// The switching-on step of data.filter and data.filterBy
CommandResult<core::json::JsonValue> enable_autofilter(Engine& engine, const core::json::JsonValue& params);
// data.filterBy {column, values?, dates?, blanks?, custom?, top?, aboveAverage?, clear?}
CommandResult<core::json::JsonValue> filter_by_column(Engine& engine, const core::json::JsonValue& params);
// data.clearFilter {} and data.reapply {}
CommandResult<core::json::JsonValue> clear_autofilter(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> reapply_autofilter(Engine& engine, const core::json::JsonValue& params);
// data.validation {range?, sheet?, type, operator?, formula1, formula2?, ...}
CommandResult<core::json::JsonValue> set_validation(Engine& engine, const core::json::JsonValue& params);
// data.validate {cell?, input}, data.circleInvalid {}, data.clearValidationCircles {}
CommandResult<core::json::JsonValue> validate_entry(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> circle_invalid(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> clear_validation_circles(Engine& engine, const core::json::JsonValue& params);
// data.removeDuplicates {range?, columns?, header?}
CommandResult<core::json::JsonValue> remove_duplicates(Engine& engine, const core::json::JsonValue& params);
// data.textToColumns {range?, sheet?, delimiters?, other?, fixedWidths?, treatConsecutive?, textQualifier?,
// destination?}
CommandResult<core::json::JsonValue> text_to_columns(Engine& engine, const core::json::JsonValue& params);
// data.group / data.ungroup {rows?, cols?, by?} (data_outline_cmds.cpp)
CommandResult<core::json::JsonValue> group_outline(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> ungroup_outline(Engine& engine, const core::json::JsonValue& params);
// data.hideDetail / data.showDetail {rows?, cols?, by?, level?}
CommandResult<core::json::JsonValue> hide_outline_detail(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> show_outline_detail(Engine& engine, const core::json::JsonValue& params);
// data.showLevels {rows?, cols?} and data.clearOutline {range?, sheet?}
CommandResult<core::json::JsonValue> show_levels(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> clear_outline(Engine& engine, const core::json::JsonValue& params);
// data.autoOutline {range?, sheet?, by?} -> {changed, groups, by}
CommandResult<core::json::JsonValue> auto_outline(Engine& engine, const core::json::JsonValue& params);
// data.subtotal {range?, groupBy, function?, columns, header?} -> {groups}
CommandResult<core::json::JsonValue> subtotal(Engine& engine, const core::json::JsonValue& params);

// data.flashFill {range?}: edit.flashFill run through the executor
CommandResult<core::json::JsonValue> data_flash_fill(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
