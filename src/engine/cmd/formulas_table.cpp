// The formulas module's command table: AutoSum, the function catalog and
// Insert Function, defined names, formula auditing, evaluation, external
// formula results and calculation. A row whose handler is not built yet is
// left out of the registry.
#include <vector>

#include "engine/formulas_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

std::vector<CommandDescriptor> formulas_commands() {
  using M = std::vector<std::string_view>;
  const M none;
  const M library{"Formulas", "Function Library"};
  const M names{"Formulas", "Defined Names"};
  const M auditing{"Formulas", "Formula Auditing"};
  const M queries{"Data", "Queries & Connections"};
  const M calculation{"Formulas", "Calculation"};
  const auto wb = enabled_with_workbook;
  const auto always = enabled_always;
  // id, label, menu, shortcut, mac shortcut, params, enabled, handler (from its group), recordable, undoable
  const std::vector<CommandDescriptor> rows = {
      {"formulas.autoSum", "AutoSum", library, "Cmd+Shift+T", {},
       "{function?: SUM|AVERAGE|COUNT|MAX|MIN, range?}", wb, nullptr, true, true},
      {"formulas.insertFunction", "Insert Function\u2026", library, "Shift+F3", {},
       "{name?: \"VLOOKUP\"} (UI opens the dialog; with a name, starts the formula in the active cell)", wb,
       nullptr, true, true},
      {"formulas.functions", "List Functions", none, {}, {},
       "{category?, search?} \u2192 [{name, category, signature, description}]", always, nullptr, false, false},
      {"formulas.defineName", "Define Name\u2026", names, {}, {},
       "{name, refersTo?: \"=Sheet1!$A$1:$A$10\" (default: the selection), scope?: null|\"Workbook\"|sheet "
       "name|{sheet: name}, comment?, oldName?, oldScope?: null|\"Workbook\"|sheet name|{sheet: name}} (oldName "
       "edits that scoped name)",
       wb, nullptr, true, true},
      {"formulas.deleteName", "Delete Name", none, {}, {},
       "{name, scope?: null|\"Workbook\"|sheet name|{sheet: name} (default/null: every scope)}", wb, nullptr,
       true, true},
      {"formulas.nameManager", "Name Manager", names, "Cmd+F3", {}, "{} \u2192 names with values", wb, nullptr,
       false, false},
      {"formulas.createFromSelection", "Create from Selection", names, "Cmd+Shift+F3", {},
       "{range?, top?: true, left?: false, bottom?: false, right?: false, replace?: false (existing names are "
       "kept and listed in `skipped`)}",
       wb, nullptr, true, true},
      {"formulas.tracePrecedents", "Trace Precedents", auditing, {}, {}, "{cell?} \u2192 ranges", wb, nullptr,
       false, false},
      {"formulas.traceDependents", "Trace Dependents", auditing, {}, {}, "{cell?} \u2192 cells", wb, nullptr,
       false, false},
      {"formulas.traceError", "Trace Error", auditing, {}, {},
       "{cell?} \u2192 error source and arrows; follows matching errors through precedents, capped at 10,000 "
       "links",
       wb, nullptr, false, false},
      {"formulas.removeArrows", "Remove Arrows", auditing, {}, {}, "{}", wb, nullptr, true, false},
      {"formulas.showFormulas", "Show Formulas", auditing, "Ctrl+`", {}, "{on?}", wb, nullptr, true, true},
      {"formulas.errorChecking", "Error Checking", auditing, {}, {}, "{} \u2192 cells with errors", wb, nullptr,
       false, false},
      {"formulas.evaluateFormula", "Evaluate Formula", auditing, {}, {}, "{cell?, formula?} \u2192 steps", wb,
       nullptr, false, false},
      {"formulas.evaluate", "Evaluate", none, {}, {},
       "{formula: \"=SUM(A1:A3)\", cell?} \u2192 value without changing the sheet", wb, nullptr, false, false},
      {"formulas.externalData.status", "External Formula Status", none, {}, {},
       "{cell?} \u2192 external calls in the cell and their cached status", wb, nullptr, false, false},
      {"formulas.externalData.pending", "Pending External Formulas", none, {}, {},
       "{} \u2192 every external call in the workbook that needs a provider result", wb, nullptr, false, false},
      {"formulas.externalData.setResult", "Set External Formula Result", none, {}, {},
       "{call? (or cell with exactly one external call), value, provider?, refreshedAt?} \u2192 cache a bounded "
       "provider result and recalculate",
       wb, nullptr, true, true},
      {"formulas.externalData.clearResult", "Clear External Formula Result", none, {}, {},
       "{call? (or cell with exactly one external call)} \u2192 clear cached provider data and recalculate", wb,
       nullptr, true, true},
      {"formulas.externalData.refresh", "Refresh External Formulas", queries, {}, {},
       "{cell?} \u2192 queue unresolved calls for the host provider", wb, nullptr, true, false},
      {"formulas.calculateNow", "Calculate Now", calculation, "F9", {}, "{}", wb, nullptr, true, false},
      {"formulas.calculateSheet", "Calculate Sheet", calculation, "Shift+F9", {}, "{}", wb, nullptr, true, false},
      {"formulas.calculationOptions", "Calculation Options", calculation, {}, {},
       "{mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative calculation), "
       "maxIterations?: 1\u201332767 (100), maxChange?: number (0.001)} \u2192 the settings. File \u203a "
       "Options \u203a Formulas \u203a Calculation options; stored in the workbook.",
       wb, nullptr, true, true},
  };
  std::vector<CommandDescriptor> built;
  for (CommandDescriptor row : rows) {
    row.handler = find_formulas_handler(row.id);
    if (row.handler == nullptr) continue;
    built.push_back(std::move(row));
  }
  return built;
}

CommandHandler find_formulas_handler(std::string_view id) {
  for (std::span<const FormulasHandler> group : {autosum_handlers(), catalog_handlers(), evaluate_handlers()}) {
    for (const FormulasHandler& h : group) {
      if (h.id == id) return h.handler;
    }
  }
  return nullptr;
}

}  // namespace tabloom::engine
