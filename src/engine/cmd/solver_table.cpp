// The Solver's command table: solving, reports, the saved model block and
// resetting the sheet's model.
#include <vector>

#include "engine/cmd/internal/solver_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Describes the Solver commands, which work around a model kept with the sheet. Solving takes its
// model from the parameters or from the saved one, and its result can go straight to the report
// command, which falls back on the saved model as well. Saving writes a model into cells from a
// given first cell, loading reads such a block back and makes it the active sheet's model, and
// resetting removes that model. All rows are Recordable and Undoable, and the solve and report
// rows also carry OpenParams.
std::vector<CommandDescriptor> solver_commands() {
  using enum CommandFlags;
  using T = ParamType;
  // The literals are split after some byte escapes on purpose: a hex escape takes in every hex
  // digit that follows, so the 2 of 200 or the 1 of 100 would be read as part of the character
  // before it. An escape followed by a space needs no split. Defaults stand twice, as words in
  // params and as JSON text in default_json, and must agree: the method is "grg" with inner
  // quotes, the population size a bare 100. Numeric options are typed Any, and each spec sets
  // handler_checks.
  return built_commands({
      {.id = "data.solver",
       .label = "Solver\xE2\x80\xA6",
       .menu = {"Data", "Analysis"},
       .params =
           "{objective: \"B10\" (formula cell), goal?: max|min|value (default max), value?: number (for goal value), "
           "variables: \"B2:B4,D1\" (\xE2\x89\xA4" "200 constant cells, same sheet), constraints?: [\"B5 <= 10\", "
           "\"B2:B4 >= C2:C4\", \"B2 int\", \"B3 bin\", \"B2:B4 dif\" (all different), {lhs: \"B6\", op: \"=\", rhs: 3 "
           "| \"C6\"}], nonNegative?: bool (default true: variables without a lower bound get 0), method?: "
           "grg|simplex|evolutionary (default grg), populationSize?: 100, mutationRate?: 0.075, randomSeed?: 0 (a "
           "fixed seed, so runs repeat), convergence?: 0.0001, generationsWithoutImprovement?: 50, requireBounds?: "
           "bool (default true: every variable needs both bounds; false searches within \xC2\xB1" "100 of the start) "
           "(Evolutionary options), keep?: bool (default true; false restores the original values), saveModel?: bool "
           "(default true: hidden Solver model names and options), maxEvaluations?: 20000 (capped at 200000), "
           "integerOptimality?: percent (default 0), saved?: bool (solve the sheet's saved model; other params "
           "override), reports?: [answer|sensitivity|limits] (Sensitivity currently requires a continuous Simplex LP "
           "model)} \xE2\x86\x92 {status: optimal|converged|cannotImprove|iterationLimit|infeasible|unbounded|notLinear, "
           "message, objective, values: {cell: value}, original: {cell: value}, model: the model as params, "
           "evaluations, changed, reports?: [sheet names], sensitivityAvailable?: bool}. No `objective` \xE2\x86\x92 "
           "{model: the saved model} (the menu opens the dialog).",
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
       .params =
           "{reports: [answer|sensitivity|limits], values?: {cell: number} (the solution; default the variable cells' "
           "current values), original?: {cell: number} (the values before solving; default `values`), message?: text "
           "(the result line), model?: data.solver params (default the sheet's saved model, with any data.solver "
           "params given here over it)} \xE2\x86\x92 {sheets: [names]}. Writes Answer, Sensitivity and Limits reports "
           "on new sheets before the model's sheet; Sensitivity currently needs continuous Simplex LP, while Limits "
           "needs Simplex LP or GRG Nonlinear without integer constraints. data.solver's result can be passed as is.",
       .param_specs = {{.name = "reports", .type = T::Array, .required = true, .handler_checks = true},
                       {.name = "values", .type = T::Object, .handler_checks = true},
                       {.name = "original", .type = T::Object, .handler_checks = true},
                       {.name = "message", .type = T::Text, .handler_checks = true},
                       {.name = "model", .type = T::Object, .handler_checks = true}},
       .handler = solver_report,
       .flags = Recordable | Undoable | OpenParams},
      {.id = "data.solverSaveModel",
       .label = "Save Model",
       .params =
           "{to: \"H1\" (first cell on the model's sheet), model?: data.solver params (default the sheet's saved "
           "model), overwrite?: false} \xE2\x86\x92 {range}. Writes objective, variables, constraints and ten Solver "
           "options (method, non-negative, population size, mutation rate, random seed, require bounds, convergence, "
           "generations without improvement, maximum evaluations, Integer Optimality percent) into worksheet "
           "formulas; replacing existing data requires overwrite: true.",
       .param_specs = {{.name = "to", .type = T::Cell, .required = true, .handler_checks = true},
                       {.name = "model", .type = T::Object, .handler_checks = true},
                       {.name = "overwrite", .type = T::Boolean, .default_json = "false", .handler_checks = true}},
       .handler = solver_save_model,
       .flags = Recordable | Undoable},
      {.id = "data.solverLoadModel",
       .label = "Load Model",
       .params = "{from: \"H1:H6\" (range on the active sheet; one cell reads down)} \xE2\x86\x92 {model}. Reads a "
                 "complete model written by Save Model and makes it the active sheet's Solver model.",
       .param_specs = {{.name = "from", .type = T::Range, .required = true, .handler_checks = true}},
       .handler = solver_load_model,
       .flags = Recordable | Undoable},
      {.id = "data.solverReset",
       .label = "Reset All",
       .params = "{} \xE2\x86\x92 {removed, masked}. Removes the active sheet's Solver model; a workbook-level model "
                 "is masked only on this sheet.",
       .handler = solver_reset,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
