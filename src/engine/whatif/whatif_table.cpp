// The what-if command table: Goal Seek, scenarios and their summary, data
// tables, the advanced filter and consolidation.
#include <vector>

#include "engine/registry.h"
#include "engine/whatif/whatif_handlers.h"

namespace tabloom::engine {

// Ties each command id to its handler, its help text and its parameter list. Every parameter sets
// `handler_checks`, and the scenario handlers do test their own arguments, for instance answering
// a missing `name` themselves. Limits and defaults therefore stand in two places: the 32 cells
// here are kMaxScenarioCells, the 255 cells are kMaxSummaryResultCells, and the defaults "rename"
// and false are repeated in the handlers' value_or calls. Change both sides together.
std::vector<CommandDescriptor> whatif_commands() {
  using enum CommandFlags;
  using T = ParamType;
  // The path shared by Goal Seek, Scenario Manager and Data Table. The filter and consolidation
  // entries give paths of their own, and the remaining scenario commands set none. The views point
  // at string literals, which live for the whole program, so the copies held by the descriptors
  // stay valid.
  const std::vector<std::string_view> what_if_menu = {"Data", "Forecast", "What-If Analysis"};
  // Symbols in the texts are written as UTF-8 bytes. Where a digit follows such an escape the
  // literal is split, as before "32 cells" and "100,000 cells", because a hex escape takes in
  // every hex digit after it and would swallow the number. `default_json` holds JSON text, so a
  // default string carries its own quotes, as in "\"rename\"", while false stands bare. An entry
  // whose handler changes the workbook carries Recordable and Undoable, as all but the Scenario
  // Manager do here.
  return built_commands({
      {.id = "data.goalSeek",
       .label = "Goal Seek\xE2\x80\xA6",
       .menu = what_if_menu,
       .params = "{set: \"B5\" (formula cell), to: number, changing: \"B2\" (constant cell)} \xE2\x86\x92 {value, result, "
                 "iterations, converged}. Secant search with bisection once the answer is bracketed; stops within "
                 "Maximum Change (0.001) or after Maximum Iterations (100) from File \xE2\x80\xBA Options \xE2\x80\xBA "
                 "Formulas. Writes the found value into `changing`.",
       .param_specs = {{.name = "set", .type = T::Cell, .required = true, .description = "the formula cell", .handler_checks = true},
                       {.name = "to", .type = T::Any, .required = true, .description = "the value `set` should reach", .handler_checks = true},
                       {.name = "changing", .type = T::Cell, .required = true, .description = "the input cell", .handler_checks = true}},
       .handler = goal_seek,
       .flags = Recordable | Undoable},
      {.id = "data.scenarioManager",
       .label = "Scenario Manager\xE2\x80\xA6",
       .menu = what_if_menu,
       .params = "{sheet?} \xE2\x86\x92 {scenarios: [{name, sheet, changing, values, comment}]} (scenarios of the "
                 "active sheet; `sheet: \"*\"` lists all)",
       .param_specs = {{.name = "sheet", .type = T::Text, .description = "a sheet name, or * for every sheet", .handler_checks = true}},
       .handler = scenario_manager},
      {.id = "data.scenarioAdd",
       .label = "Add Scenario",
       .params = "{name, changing: \"B2:B4\" or \"B2,B4\" (\xE2\x89\xA4" "32 cells, active sheet), values?: [..] "
                 "(default: the cells' current values), comment?, replace?: bool, original?: name of the scenario an "
                 "edit replaces (renaming it)}",
       .param_specs = {{.name = "name", .type = T::Text, .required = true, .handler_checks = true},
                       {.name = "changing", .type = T::Text, .required = true, .description = "up to 32 cells", .handler_checks = true},
                       {.name = "values", .type = T::Array, .description = "one value per changing cell", .handler_checks = true},
                       {.name = "comment", .type = T::Text, .handler_checks = true},
                       {.name = "replace", .type = T::Boolean, .default_json = "false", .handler_checks = true},
                       {.name = "original", .type = T::Text,
                        .description = "the scenario an edit replaces in its place (it may rename it)",
                        .handler_checks = true}},
       .handler = scenario_add,
       .flags = Recordable | Undoable},
      {.id = "data.scenarioShow",
       .label = "Show Scenario",
       .params = "{name} writes the scenario's values into its changing cells",
       .param_specs = {{.name = "name", .type = T::Text, .required = true, .handler_checks = true}},
       .handler = scenario_show,
       .flags = Recordable | Undoable},
      {.id = "data.scenarioDelete",
       .label = "Delete Scenario",
       .params = "{name}",
       .param_specs = {{.name = "name", .type = T::Text, .required = true, .handler_checks = true}},
       .handler = scenario_delete,
       .flags = Recordable | Undoable},
      {.id = "data.scenarioMerge",
       .label = "Merge Scenarios",
       .params = "{from: workbook title or \"id:N\", sheet?: (default the workbook's active sheet), sameNames?: "
                 "rename|replace|keep} copies that sheet's scenarios to the active sheet, for the same cells; "
                 "\xE2\x86\x92 {added, from, kept, renamed, replaced, sheet}",
       .param_specs = {{.name = "from", .type = T::Text, .required = true, .description = "an open workbook", .handler_checks = true},
                       {.name = "sheet", .type = T::Text, .description = "a sheet of that workbook", .handler_checks = true},
                       {.name = "sameNames", .type = T::Choice, .choices = {"rename", "replace", "keep"},
                        .default_json = "\"rename\"", .handler_checks = true}},
       .handler = scenario_merge,
       .flags = Recordable | Undoable},
      {.id = "data.scenarioSummary",
       .label = "Scenario Summary",
       .params = "{resultCells?: \"B10\" or \"B10:B12,D4\"} inserts a \"Scenario Summary\" sheet: changing cells and "
                 "result cells for the current values and each scenario",
       .param_specs = {{.name = "resultCells", .type = T::Text, .description = "up to 255 cells", .handler_checks = true}},
       .handler = scenario_summary,
       .flags = Recordable | Undoable},
      {.id = "data.dataTable",
       .label = "Data Table\xE2\x80\xA6",
       .menu = what_if_menu,
       .params = "{range: \"D2:E10\", rowInput?: \"B1\", columnInput?: \"B2\"} one-variable (values down the first "
                 "column with columnInput, or across the top row with rowInput; formulas in the other edge) or "
                 "two-variable (formula in the top-left corner). Computes every result by substitution and writes "
                 "static values (a snapshot, not a live {=TABLE()}); \xE2\x89\xA4" "100,000 cells.",
       .param_specs = {{.name = "range", .type = T::Range, .required = true, .handler_checks = true},
                       {.name = "rowInput", .type = T::Cell, .description = "receives the top row's values", .handler_checks = true},
                       {.name = "columnInput", .type = T::Cell, .description = "receives the left column's values", .handler_checks = true}},
       .handler = data_table,
       .flags = Recordable | Undoable},
      {.id = "data.advancedFilter",
       .label = "Advanced\xE2\x80\xA6",
       .menu = {"Data", "Sort & Filter"},
       .params = "{range? (list with headers; default current region), criteria: \"H1:I3\" (header row of field "
                 "names; rows OR'ed, columns AND'ed; \">100\", \"=abc\", \"a*\", \"<>\"; blank-headed formula cells "
                 "are computed criteria for the first data row), copyTo?: \"K1\" (else filter in place by hiding "
                 "rows), unique?: bool, overwrite?: bool (replace data in the extract range)}",
       .param_specs = {{.name = "range", .type = T::Range, .handler_checks = true},
                       {.name = "criteria", .type = T::Range, .required = true, .handler_checks = true},
                       {.name = "copyTo", .type = T::Cell, .handler_checks = true},
                       {.name = "unique", .type = T::Boolean, .default_json = "false", .handler_checks = true},
                       {.name = "overwrite", .type = T::Boolean, .default_json = "false", .handler_checks = true}},
       .handler = advanced_filter,
       .flags = Recordable | Undoable},
      {.id = "data.consolidate",
       .label = "Consolidate\xE2\x80\xA6",
       .menu = {"Data", "Data Tools"},
       .params = "{sources: [\"Sheet2!A1:C10\", ..], destination?: \"A1\" (default active cell), function?: "
                 "sum|count|countNums|average|max|min|product, topRow?: bool, leftColumn?: bool (consolidate by "
                 "labels; else by position)}",
       .param_specs = {{.name = "sources", .type = T::Array, .required = true, .handler_checks = true},
                       {.name = "destination", .type = T::Cell, .handler_checks = true},
                       {.name = "function", .type = T::Choice,
                        .choices = {"sum", "count", "countNums", "average", "max", "min", "product"},
                        .default_json = "\"sum\"", .handler_checks = true},
                       {.name = "topRow", .type = T::Boolean, .default_json = "false", .handler_checks = true},
                       {.name = "leftColumn", .type = T::Boolean, .default_json = "false", .handler_checks = true}},
       .handler = consolidate,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
