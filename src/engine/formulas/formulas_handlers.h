// The handlers of the formulas module's commands, named in the rows of
// cmd/formulas_table.cpp: AutoSum (cmd/formulas_autosum.cpp) and formula
// evaluation (cmd/formulas_evaluate.cpp). The function catalog's two
// commands are still listed by id in its own group (cmd/formulas_catalog.cpp).
#pragma once

#include <string_view>

#include "core/json.h"
#include "engine/registry.h"

namespace tabloom::engine {

// formulas.autoSum {function?, range?}
CommandResult<core::json::JsonValue> auto_sum(Engine& engine, const core::json::JsonValue& params);
// formulas.evaluateFormula {cell?, formula?} -> steps
CommandResult<core::json::JsonValue> evaluate_formula_steps(Engine& engine, const core::json::JsonValue& params);
// formulas.evaluate {formula, cell?} -> value
CommandResult<core::json::JsonValue> evaluate_formula(Engine& engine, const core::json::JsonValue& params);

// formulas.functions {category?, search?} -> [{name, category, signature, description}]
CommandResult<core::json::JsonValue> list_functions(Engine& engine, const core::json::JsonValue& params);
// formulas.insertFunction {name?}: starts the formula, or asks the UI for its dialog
CommandResult<core::json::JsonValue> insert_function(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
