// The handlers of the view module's commands (view/view_table.cpp): the
// show/hide toggles, zoom and frozen panes (view/view_cmds.cpp), the page
// layout, header and footer and theme commands (view/page_layout_cmds.cpp).
#pragma once

#include "core/json.h"
#include "engine/registry.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

using ViewHandlerResult = CommandResult<core::json::JsonValue>;

// A boolean setting of the active sheet or of the workbook, for the toggles.
using SheetFlag = bool& (*)(model::Sheet& sheet);
using WorkbookFlag = bool& (*)(model::Workbook& workbook);

// {on?}: sets or inverts the flag of the active sheet in one edit -> {"on"}.
ViewHandlerResult toggle_sheet_setting(Engine& engine, const core::json::JsonValue& params, SheetFlag flag);
// {on?}: the same on the workbook.
ViewHandlerResult toggle_workbook_setting(Engine& engine, const core::json::JsonValue& params, WorkbookFlag flag);
// {on?}: the formula bar preference; no workbook needed.
ViewHandlerResult view_formula_bar(Engine& engine, const core::json::JsonValue& params);

ViewHandlerResult view_zoom(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult view_zoom100(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult view_zoom_to_selection(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult view_freeze_panes(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult view_freeze_top_row(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult view_freeze_first_column(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult view_unfreeze_panes(Engine& engine, const core::json::JsonValue& params);

ViewHandlerResult page_orientation(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_size(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_margins(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_print_area(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_print_titles(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_scale_to_fit(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_breaks(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_header_footer(Engine& engine, const core::json::JsonValue& params);
ViewHandlerResult page_theme(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
