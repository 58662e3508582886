// The PivotTable module's command table: creating, recommending and
// charting PivotTables, their fields, values, items, layout and options,
// listings, Show Details, refresh, a change of source and deletion.
#include <vector>

#include "engine/pivot/internal/pivot_commands.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Builds the rows that tie each PivotTable command id to its label, menu place, parameter text,
// handler and flags. No PivotTable work happens here: a row only names the function to run, and
// the finished rows go back to the caller through built_commands. Several ids may share a handler,
// so a change to one handler can alter more than one command: pivot_fields answers both
// pivot.fields and pivot.fieldList, and pivot_layout serves pivot.layout, pivot.reportLayout and
// pivot.style. Ids need not start with "pivot.", as insert.pivotTable, table.summarizePivot and
// data.refreshAll show.
std::vector<CommandDescriptor> pivot_commands() {
  using enum CommandFlags;
  // The flags for rows whose handler can change the workbook, joined once so that the rows stay
  // alike. The listing rows pivot.fields, pivot.fieldList and pivot.list leave `.flags` out and so
  // keep the descriptor's default. A command that only sometimes changes something still takes
  // these flags: insert.recommendedPivotTables returns suggestions when `apply` is absent but
  // creates a PivotTable when it is given. A new row that edits needs `.flags = edit` written out,
  // since nothing in this table adds it.
  constexpr auto edit = Recordable | Undoable;
  // The initializers name their fields, and C++ requires those names in the order the descriptor
  // declares them, so a new `.shortcut` goes between `.menu` and `.params`, as in pivot.refresh.
  // Fields may be skipped: pivot.addField, for one, has no menu. Adjacent string pieces are joined
  // with nothing between them, so a piece that breaks between words must keep its trailing space.
  // The parameter text is written apart from the handlers, so a parameter added to pivot_layout
  // has to be described in each row that uses it.
  return built_commands({
      {.id = "insert.pivotTable",
       .label = "PivotTable",
       .menu = {"Insert", "Tables"},
       .params =
           "{source?: \"Sheet1!$A$1:$E$200\" | table name (default: the table or current region of the "
           "selection), range? (read when source is absent), destination?: \"new\" (default: new sheet "
           "before the current one, report at A3) | \"Sheet1!H3\", location? (read when destination is "
           "absent), name?, rows?: [field | {field, group?: years|quarters|months|days}], columns?: [..], "
           "values?: [field | {field, func?, name?}], filters?: [field], replace?: bool} \u2192 {id, name, "
           "sheet, anchor, fields}",
       .handler = insert_pivot_table,
       .flags = edit},
      {.id = "insert.recommendedPivotTables",
       .label = "Recommended PivotTables",
       .menu = {"Insert", "Tables"},
       .params = "{source?, range?, apply?: index, destination?, replace?} \u2192 suggestions [{index, "
                 "title, rows, "
                 "columns, values}]; with apply, creates that one",
       .handler = recommended_pivot_tables,
       .flags = edit},
      {.id = "table.summarizePivot",
       .label = "Summarize with PivotTable",
       .menu = {"Table Design", "Tools"},
       .params =
           "{table?, destination?, location?, name?, rows?, columns?, values?, filters?, replace?, source? "
           "(replaced by the table)} creates a PivotTable from the table",
       .handler = summarize_with_pivot,
       .flags = edit},
      {.id = "pivot.calculatedField",
       .label = "Calculated Field",
       .menu = {"PivotTable Analyze", "Calculations"},
       .params =
           "{pivot?, cell?, name, formula?: \"=Sales*0.1\" (fields bare or 'quoted'; evaluated on each "
           "cell's sums), delete?: bool, values?: bool (add a new field to Values, default true), replace?} "
           "adds, changes or deletes a calculated field; without `name` opens the dialog \u2192 {name, "
           "formula, calculatedFields}",
       .handler = pivot_calculated_field,
       .flags = edit},
      {.id = "insert.pivotChart",
       .label = "PivotChart",
       .menu = {"Insert", "Charts"},
       .params =
           "{pivot?: name | id | a cell of the report (\"Sheet2!B5\"; default: the PivotTable at the active "
           "cell), cell?, type?: column|bar|line|pie|area|\u2026 (default column), subtype?, title?, at?: "
           "\"H2\", width?, height?, mode?, anchorMode?} adds a chart bound to the PivotTable's report: "
           "categories are the innermost row items, series the column items \u00d7 value fields; it follows "
           "refreshes and layout changes \u2192 {chart, pivot, series}",
       .handler = insert_pivot_chart,
       .flags = edit},
      {.id = "pivot.fields",
       .label = "PivotTable Fields",
       .params = "{pivot?, cell?} \u2192 source fields (name, numeric, date, samples, areas) and the current "
                 "layout",
       .handler = pivot_fields},
      {.id = "pivot.fieldList",
       .label = "Field List",
       .menu = {"PivotTable Analyze", "Show"},
       .params = "{pivot?, cell?} (same as pivot.fields)",
       .handler = pivot_fields},
      {.id = "pivot.options",
       .label = "PivotTable Options",
       .menu = {"PivotTable Analyze", "PivotTable"},
       .params = "{pivot?, cell?, enableShowDetails?: bool}",
       .handler = pivot_options,
       .flags = edit},
      {.id = "pivot.showDetails",
       .label = "Show Details",
       .menu = {"PivotTable Analyze", "Actions"},
       .params = "{pivot?, cell?} creates a new sheet with the source records behind a PivotTable value",
       .handler = pivot_show_details,
       .flags = edit},
      {.id = "pivot.list",
       .label = "PivotTables",
       .params = "{} \u2192 every PivotTable in the workbook",
       .handler = pivot_list},
      {.id = "pivot.addField",
       .label = "Add Field",
       .params =
           "{pivot?, cell?, field, area: rows|columns|values|filters, func?: "
           "sum|count|average|max|min|product|countNumbers|stdDev|stdDevP|var|varP, name?, position?: index, "
           "replace?}",
       .handler = pivot_add_field,
       .flags = edit},
      {.id = "pivot.removeField",
       .label = "Remove Field",
       .params = "{pivot?, cell?, field (or value caption), area?: rows|columns|values|filters, replace?}",
       .handler = pivot_remove_field,
       .flags = edit},
      {.id = "pivot.moveField",
       .label = "Move Field",
       .params =
           "{pivot?, cell?, field (\"\u03a3 Values\" moves the value fields between rows and columns; in "
           "columns it stays after the last field), from: rows|columns|values|filters, to: "
           "rows|columns|values|filters, position?: index, replace?}",
       .handler = pivot_move_field,
       .flags = edit},
      {.id = "pivot.valueSettings",
       .label = "Value Field Settings",
       .menu = {"PivotTable Analyze", "Active Field"},
       .params = "{pivot?, cell?, field: caption or source field, index?: n, func?, name?, showAs?: "
                 "normal|percentOfGrandTotal|percentOfColumnTotal|percentOfRowTotal|runningTotal|rank, "
                 "numberFormat?: \"#,##0\" | null, replace?}",
       .handler = pivot_value_settings,
       .flags = edit},
      {.id = "pivot.filter",
       .label = "Filter Items",
       .params = "{pivot?, cell?, field, selected: [\"East\", ..] | null (all), replace?}",
       .handler = pivot_filter,
       .flags = edit},
      {.id = "pivot.sort",
       .label = "Sort Field",
       .params = "{pivot?, cell?, field, order: asc|desc|none, replace?}",
       .handler = pivot_sort,
       .flags = edit},
      {.id = "pivot.group",
       .label = "Group Field",
       .menu = {"PivotTable Analyze", "Group"},
       .params = "{pivot?, cell?, field, by: years|quarters|months|days|none, replace?}",
       .handler = pivot_group,
       .flags = edit},
      {.id = "pivot.collapse",
       .label = "Expand/Collapse Field",
       .menu = {"PivotTable Analyze", "Active Field"},
       .params = "{pivot?, cell?, field, items?: [labels] (default: all), collapse?: true, replace?}",
       .handler = pivot_collapse,
       .flags = edit},
      {.id = "pivot.layout",
       .label = "PivotTable Layout",
       .menu = {"PivotTable Design", "Layout"},
       .params =
           "{pivot?, cell?, layout?: compact|outline|tabular, grandTotalsRows?: bool, grandTotalsCols?: "
           "bool, "
           "subtotals?: bool|top|bottom|none, style?: \"PivotStyleLight16\", showHeaders?: bool, replace?}",
       .handler = pivot_layout,
       .flags = edit},
      {.id = "pivot.grandTotals",
       .label = "Grand Totals",
       .menu = {"PivotTable Design", "Layout"},
       .params = "{pivot?, cell?, mode?: off|on|rows|columns, rows?: bool, cols?: bool, layout?, "
                 "grandTotalsRows?, grandTotalsCols?, subtotals?, style?, showHeaders?, replace?}",
       .handler = pivot_grand_totals,
       .flags = edit},
      {.id = "pivot.subtotals",
       .label = "Subtotals",
       .menu = {"PivotTable Design", "Layout"},
       .params =
           "{pivot?, cell?, mode: none|top|bottom, layout?, grandTotalsRows?, grandTotalsCols?, style?, "
           "showHeaders?, replace?}",
       .handler = pivot_subtotals,
       .flags = edit},
      {.id = "pivot.reportLayout",
       .label = "Report Layout",
       .menu = {"PivotTable Design", "Layout"},
       .params =
           "{pivot?, cell?, layout: compact|outline|tabular, grandTotalsRows?, grandTotalsCols?, subtotals?, "
           "style?, showHeaders?, replace?}",
       .handler = pivot_layout,
       .flags = edit},
      {.id = "pivot.style",
       .label = "PivotTable Styles",
       .menu = {"PivotTable Design", "PivotTable Styles"},
       .params = "{pivot?, cell?, style: \"PivotStyleMedium9\", layout?, grandTotalsRows?, grandTotalsCols?, "
                 "subtotals?, showHeaders?, replace?}",
       .handler = pivot_layout,
       .flags = edit},
      {.id = "pivot.refresh",
       .label = "Refresh",
       .menu = {"PivotTable Analyze", "Data"},
       .shortcut = "Alt+F5",
       .params = "{pivot?, cell?, replace?}",
       .handler = refresh_pivot,
       .flags = edit},
      {.id = "data.refreshAll",
       .label = "Refresh All",
       .menu = {"Data", "Queries & Connections"},
       .shortcut = "Cmd+Alt+F5",
       .params = "{replace?} refreshes every PivotTable \u2192 {refreshed, errors}",
       .handler = refresh_all_pivots,
       .flags = edit},
      {.id = "pivot.changeSource",
       .label = "Change Data Source",
       .menu = {"PivotTable Analyze", "Data"},
       .params = "{pivot?, cell?, source: \"Sheet1!$A$1:$E$300\" | table name, range? (read when source is "
                 "absent), replace?} (fields missing from the new source are removed)",
       .handler = change_pivot_source,
       .flags = edit},
      {.id = "pivot.delete",
       .label = "Delete PivotTable",
       .menu = {"PivotTable Analyze", "Actions"},
       .params = "{pivot?, cell?} clears the report and removes the PivotTable",
       .handler = delete_pivot,
       .flags = edit},
  });
}

}  // namespace tabloom::engine
