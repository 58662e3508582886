// The Chart Design commands: how they find their chart, the shared edit
// step, the layout, colour, data and type handlers, and the chart elements
// with their trend lines and error bars.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"
#include "engine/objects/internal/chart_build.h"

namespace tabloom::engine {

class Engine;

// The chart `chart` names by id on the active sheet (the last one without it).
CommandResult<ChartTarget> resolve_chart_arg(const Engine& engine, const core::json::JsonValue& params);
// Resolves the chart, refuses a protected sheet, and runs `step` on it in one
// edit; the result names the chart: {"chart": id}.
CommandResult<core::json::JsonValue> run_chart_edit(Engine& engine, const core::json::JsonValue& params,
                                                    const std::function<CommandStatus(model::Chart&)>& step);

CommandResult<core::json::JsonValue> quick_layout_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> change_colors_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> select_data_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> change_chart_type_command(Engine& engine, const core::json::JsonValue& params);

CommandResult<core::json::JsonValue> format_selection_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> shape_outline_command(Engine& engine, const core::json::JsonValue& params);
// Runs `edit` in one edit on the active sheet's shape `id` names (the newest
// without it); the result is null.
CommandResult<core::json::JsonValue> edit_shape_by_id(Engine& engine, const core::json::JsonValue& params,
                                                      const std::function<void(model::Shape&)>& edit);

CommandResult<core::json::JsonValue> add_chart_element_command(Engine& engine, const core::json::JsonValue& params);

// One element of a chart switched on or off; `position` places the legend.
CommandStatus apply_chart_element(std::string_view element, bool on, const std::optional<std::string>& position,
                                  const core::json::JsonValue& params, model::Chart& chart);
// Trend lines and error bars of one series (`series`) or of every series.
CommandStatus apply_trendline_element(model::Chart& chart, const core::json::JsonValue& params, bool on);
CommandStatus apply_error_bars_element(model::Chart& chart, const core::json::JsonValue& params, bool on);
CommandResult<model::Trendline> parse_trendline_options(const core::json::JsonValue& params);
CommandResult<model::ErrorBars> parse_error_bar_options(const core::json::JsonValue& params);
// The reference, name or one-row array a custom error amount reads; none when blank.
CommandResult<std::optional<std::string>> parse_custom_error_ref(const core::json::JsonValue& params,
                                                                 std::string_view key);
// The text of `key`, `fallback` when absent or null, an error for another type.
CommandResult<std::string> arg_text_or(const core::json::JsonValue& params, std::string_view key,
                                       std::string_view fallback);

// Move Chart: to the sheet `sheet` and the cell `at`.
CommandResult<core::json::JsonValue> chart_move(Engine& engine, const core::json::JsonValue& params);
// Shape Fill: the shape `id` when `kind` is "shape", else the chart's selection.
CommandResult<core::json::JsonValue> chart_shape_fill(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
