// The Solver's command table: solving, reports, the saved model block and
// resetting the sheet's model.
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/solver/internal/solver_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Builds the descriptors for five commands and hands them to built_commands; no solving happens
// here, since each entry only names the handler that does the work. The entries fit together
// through their JSON shapes: values, original, message and model in the result of data.solver are
// also parameters of data.solverReport, so one result can feed the other. Likewise the block
// written by data.solverSaveModel is what data.solverLoadModel reads back. A field renamed in one
// entry must therefore be renamed in its partner and in the handlers. Every parameter is marked
// handler_checks, and all five commands are both Recordable and Undoable.
std::vector<CommandDescriptor> solver_commands() {
  using enum CommandFlags;
  using T = ParamType;
  // Designated initialisers must keep the member order of the descriptor, or the table does not
  // compile. A default_json value is JSON text, so a text default carries its own quotes, as in
  // "\"max\"", while a number or boolean stands bare. The notes and the first label spell the
  // arrow and the ellipsis as UTF-8 bytes; a hex escape swallows any hex digits that follow it, so
  // keep a space or the string's end after the last byte. The objective is not marked required
  // because calling data.solver without it is valid and returns the saved model. OpenParams is set
  // only on data.solver and data.solverReport.
  return built_commands({
      {.id = "data.solver",
       .label = "Solver\xE2\x80\xA6",
       .menu = {"Data", "Analysis"},
       .notes = "\xE2\x86\x92 {status: optimal|converged|cannotImprove|iterationLimit|infeasible|unbounded|notLinear, message, objective, values: {cell: value}, original: {cell: value}, model: the model as params, evaluations, changed, reports?: [sheet names], sensitivityAvailable?: bool}. No `objective` \xE2\x86\x92 {model: the saved model} (the menu opens the dialog).",
       .param_specs = {{.name = "objective", .type = T::Cell, .description = "the formula cell to optimise", .handler_checks = true},
                       {.name = "goal", .type = T::Text, .default_json = "\"max\"", .description = "max, min or value", .handler_checks = true},
                       {.name = "value", .type = T::Any, .description = "the target of goal value", .handler_checks = true},
                       {.name = "variables", .type = T::Text, .description = "the cells the Solver may change", .handler_checks = true},
                       {.name = "constraints", .type = T::Array, .description = "constraint texts or {lhs, op, rhs}", .handler_checks = true},
                       {.name = "nonNegative", .type = T::Boolean, .default_json = "true", .handler_checks = true},
                       {.name = "method", .type = T::Text, .default_json = "\"grg\"",
                        .description = "grg, simplex or evolutionary", .handler_checks = true},
                       {.name = "populationSize", .type = T::Any, .default_json = "100", .handler_checks = true},
                       {.name = "mutationRate", .type = T::Any, .default_json = "0.075", .handler_checks = true},
                       {.name = "randomSeed", .type = T::Any, .default_json = "0", .handler_checks = true},
                       {.name = "convergence", .type = T::Any, .default_json = "0.0001", .handler_checks = true},
                       {.name = "generationsWithoutImprovement", .type = T::Any, .default_json = "50", .handler_checks = true},
                       {.name = "requireBounds", .type = T::Boolean, .default_json = "true", .handler_checks = true},
                       {.name = "keep", .type = T::Boolean, .default_json = "true", .handler_checks = true},
                       {.name = "saveModel", .type = T::Boolean, .default_json = "true", .handler_checks = true},
                       {.name = "maxEvaluations", .type = T::Any, .default_json = "20000", .handler_checks = true},
                       {.name = "integerOptimality", .type = T::Any, .default_json = "0", .handler_checks = true},
                       {.name = "saved", .type = T::Boolean, .default_json = "false", .handler_checks = true},
                       {.name = "reports", .type = T::Array, .description = "answer, sensitivity, limits", .handler_checks = true}},
       .handler = solver_solve,
       .flags = Recordable | Undoable | OpenParams},
      {.id = "data.solverReport",
       .label = "Solver Reports",
       .notes = "\xE2\x86\x92 {sheets: [names]}. Writes Answer, Sensitivity and Limits reports on new sheets before the model's sheet; Sensitivity currently needs continuous Simplex LP, while Limits needs Simplex LP or GRG Nonlinear without integer constraints. data.solver's result can be passed as is.",
       .param_specs = {{.name = "reports", .type = T::Array, .required = true, .handler_checks = true},
                       {.name = "values", .type = T::Object, .handler_checks = true},
                       {.name = "original", .type = T::Object, .handler_checks = true},
                       {.name = "message", .type = T::Text, .handler_checks = true},
                       {.name = "model", .type = T::Object, .handler_checks = true}},
       .handler = solver_report,
       .flags = Recordable | Undoable | OpenParams},
      {.id = "data.solverSaveModel",
       .label = "Save Model",
       .notes = "\xE2\x86\x92 {range}. Writes objective, variables, constraints and ten Solver options (method, non-negative, population size, mutation rate, random seed, require bounds, convergence, generations without improvement, maximum evaluations, Integer Optimality percent) into worksheet formulas; replacing existing data requires overwrite: true.",
       .param_specs = {{.name = "to", .type = T::Cell, .required = true, .handler_checks = true},
                       {.name = "model", .type = T::Object, .handler_checks = true},
                       {.name = "overwrite", .type = T::Boolean, .default_json = "false", .handler_checks = true}},
       .handler = solver_save_model,
       .flags = Recordable | Undoable},
      {.id = "data.solverLoadModel",
       .label = "Load Model",
       .notes = "\xE2\x86\x92 {model}. Reads a complete model written by Save Model and makes it the active sheet's Solver model.",
       .param_specs = {{.name = "from", .type = T::Range, .required = true, .handler_checks = true}},
       .handler = solver_load_model,
       .flags = Recordable | Undoable},
      {.id = "data.solverReset",
       .label = "Reset All",
       .notes = "\xE2\x86\x92 {removed, masked}. Removes the active sheet's Solver model; a workbook-level model is masked only on this sheet.",
       .handler = solver_reset,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
