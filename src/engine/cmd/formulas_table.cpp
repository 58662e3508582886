// The formulas module's command table: AutoSum, the function catalog and
// Insert Function, defined names, formula auditing, evaluation, external
// formula results and calculation. Rows without a handler are commands not
// built yet and stay out of the registry.
#include <vector>

#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Describes each formulas command as data and passes the whole list through built_commands(),
// whose result is returned. A row ties a command id to its label, menu path, shortcut, parameter
// text, handler and flags, and leaves out the fields it doesn't need. No command runs here and
// nothing is kept between calls; the handlers are only named. The menu paths are declared first
// because several rows share them, so moving a whole group takes one edit.
std::vector<CommandDescriptor> formulas_commands() {
  using enum CommandFlags;
  using M = std::vector<std::string_view>;
  // Menu path, outer level first. AutoSum and Insert Function use it; formulas.functions has no
  // path, as it returns a list to its caller. The elements view string literals, so they remain
  // valid after this function returns.
  const M library{"Formulas", "Function Library"};
  // Used for defining, managing and creating names. formulas.deleteName carries no path, so it is
  // described by its id, label and parameters alone.
  const M names{"Formulas", "Defined Names"};
  // Shared by the tracing, arrow, show-formulas, error-checking and step-by-step evaluation rows.
  // formulas.evaluate is left without a path: it takes a formula as a parameter and returns a
  // value, while formulas.evaluateFormula returns the steps.
  const M auditing{"Formulas", "Formula Auditing"};
  // The one path here that starts at Data instead of Formulas. It belongs to
  // formulas.externalData.refresh; the other externalData rows have no path. An id's prefix
  // therefore doesn't tell where a command sits in the menus.
  const M queries{"Data", "Queries & Connections"};
  // Covers the two calculate commands and the calculation options, the last of which has no
  // shortcut.
  const M calculation{"Formulas", "Calculation"};
  // Designated initializers must follow the field order of CommandDescriptor; a field may be
  // skipped, but swapping two, such as handler before params, doesn't compile. Adjacent string
  // literals join with nothing between them, so a piece ending in a word needs its own trailing
  // space: "sheet " and "name" give "sheet name". In the parameter text a question mark marks an
  // optional member and the arrow introduces the result. Rows that report, such as
  // formulas.evaluate, set no flags, formulas.calculateNow sets Recordable alone, and rows that
  // edit, such as formulas.defineName, add Undoable.
  return built_commands({
      {.id = "formulas.autoSum",
       .label = "AutoSum",
       .menu = library,
       .shortcut = "Cmd+Shift+T",
       .params = "{function?: SUM|AVERAGE|COUNT|MAX|MIN, range?, enter?: bool (default true; false starts "
                 "editing the total instead)}",
       .handler = auto_sum,
       .flags = Recordable | Undoable},
      {.id = "formulas.insertFunction",
       .label = "Insert Function\u2026",
       .menu = library,
       .shortcut = "Shift+F3",
       .params =
           "{name?: \"VLOOKUP\"} (UI opens the dialog; with a name, starts the formula in the active cell)",
       .handler = insert_function,
       .flags = Recordable | Undoable},
      {.id = "formulas.functions",
       .label = "List Functions",
       .params = "{category?, search?} \u2192 [{name, category, signature, description}]",
       .enabled = enabled_always,
       .handler = list_functions},
      {.id = "formulas.defineName",
       .label = "Define Name\u2026",
       .menu = names,
       .params =
           "{name, refersTo?: \"=Sheet1!$A$1:$A$10\" (default: the selection), scope?: "
           "null|\"Workbook\"|sheet "
           "name|{sheet: name}, comment?, oldName?, oldScope?: null|\"Workbook\"|sheet name|{sheet: name}} "
           "(oldName edits that scoped name)",
       .handler = define_name,
       .flags = Recordable | Undoable},
      {.id = "formulas.deleteName",
       .label = "Delete Name",
       .params = "{name, scope?: null|\"Workbook\"|sheet name|{sheet: name} (default/null: every scope)}",
       .handler = delete_name,
       .flags = Recordable | Undoable},
      {.id = "formulas.nameManager",
       .label = "Name Manager",
       .menu = names,
       .shortcut = "Cmd+F3",
       .params = "{} \u2192 names with values",
       .handler = name_manager},
      {.id = "formulas.createFromSelection",
       .label = "Create from Selection",
       .menu = names,
       .shortcut = "Cmd+Shift+F3",
       .params = "{range?, cell?, top?: true, left?: false, bottom?: false, right?: false, replace?: false "
                 "(existing "
                 "names are kept and listed in `skipped`)}",
       .handler = create_names_from_selection,
       .flags = Recordable | Undoable},
      {.id = "formulas.tracePrecedents",
       .label = "Trace Precedents",
       .menu = auditing,
       .params = "{cell?} \u2192 ranges",
       .handler = trace_precedents},
      {.id = "formulas.traceDependents",
       .label = "Trace Dependents",
       .menu = auditing,
       .params = "{cell?} \u2192 cells",
       .handler = trace_dependents},
      {.id = "formulas.traceError",
       .label = "Trace Error",
       .menu = auditing,
       .params =
           "{cell?} \u2192 error source and arrows; follows matching errors through precedents, capped at "
           "10,000 links",
       .handler = trace_error},
      {.id = "formulas.removeArrows",
       .label = "Remove Arrows",
       .menu = auditing,
       .params = "{}",
       .handler = remove_arrows,
       .flags = Recordable},
      {.id = "formulas.showFormulas",
       .label = "Show Formulas",
       .menu = auditing,
       .shortcut = "Ctrl+`",
       .params = "{on?}",
       .handler = show_formulas,
       .flags = Recordable | Undoable},
      {.id = "formulas.errorChecking",
       .label = "Error Checking",
       .menu = auditing,
       .params = "{} \u2192 cells with errors (at most 10,000; `truncated` is true when more were left out)",
       .handler = error_checking},
      {.id = "formulas.evaluateFormula",
       .label = "Evaluate Formula",
       .menu = auditing,
       .params = "{cell?, formula?} \u2192 steps",
       .handler = evaluate_formula_steps},
      {.id = "formulas.evaluate",
       .label = "Evaluate",
       .params = "{formula: \"=SUM(A1:A3)\", cell?} \u2192 value without changing the sheet",
       .handler = evaluate_formula},
      {.id = "formulas.externalData.status",
       .label = "External Formula Status",
       .params = "{sheet?, cell?} \u2192 external calls in the cell and their cached status",
       .handler = external_status},
      {.id = "formulas.externalData.pending",
       .label = "Pending External Formulas",
       .params = "{} \u2192 every external call in the workbook that needs a provider result",
       .handler = external_pending},
      {.id = "formulas.externalData.setResult",
       .label = "Set External Formula Result",
       .params =
           "{call?, sheet?, cell?, value, provider?, refreshedAt?} (without `call`: the cell's one external "
           "call) \u2192 cache a bounded provider result and recalculate",
       .handler = external_set_result,
       .flags = Recordable | Undoable},
      {.id = "formulas.externalData.clearResult",
       .label = "Clear External Formula Result",
       .params = "{call?, sheet?, cell?} (without `call`: the cell's one external call) \u2192 clear cached "
                 "provider data and recalculate",
       .handler = external_clear_result,
       .flags = Recordable | Undoable},
      {.id = "formulas.externalData.refresh",
       .label = "Refresh External Formulas",
       .menu = queries,
       .params = "{sheet?, cell?} \u2192 queue unresolved calls for the host provider",
       .handler = external_refresh,
       .flags = Recordable},
      {.id = "formulas.calculateNow",
       .label = "Calculate Now",
       .menu = calculation,
       .shortcut = "F9",
       .params = "{}",
       .handler = calculate_now,
       .flags = Recordable},
      {.id = "formulas.calculateSheet",
       .label = "Calculate Sheet",
       .menu = calculation,
       .shortcut = "Shift+F9",
       .params = "{}",
       .handler = calculate_now,
       .flags = Recordable},
      {.id = "formulas.calculationOptions",
       .label = "Calculation Options",
       .menu = calculation,
       .params = "{mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative "
                 "calculation), maxIterations?: 1\u201332767 (100), maxChange?: number (0.001)} \u2192 the "
                 "settings. File \u203a Options \u203a Formulas \u203a Calculation options; stored in the "
                 "workbook.",
       .handler = calculation_options,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
