// The handlers of the formulas module's commands, named in the rows of
// cmd/formulas_table.cpp: AutoSum (cmd/formulas_autosum.cpp) and formula
// evaluation (cmd/formulas_evaluate.cpp). The function catalog's two
// commands are still listed by id in its own group (cmd/formulas_catalog.cpp).
#pragma once

#include <span>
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

struct FormulasHandler {
  std::string_view id;
  CommandHandler handler;
};

// formulas.functions, formulas.insertFunction
std::span<const FormulasHandler> catalog_handlers();
// The handler the catalog group gives an id; null when none.
CommandHandler catalog_handler(std::string_view id);

}  // namespace tabloom::engine
