// The handlers of the formulas module's commands, named in the rows of
// formulas/formulas_table.cpp: AutoSum (formulas/formulas_autosum.cpp), formula
// evaluation (formulas/formulas_evaluate.cpp), defined names
// (names/names_cmds.cpp), auditing, Show Formulas and Error Checking
// (audit/audit_cmds.cpp), external formula results (external/external_cmds.cpp)
// and calculation (formulas/calc_cmds.cpp). The function catalog's two
// commands are still listed by id in its own group
// (formulas/formulas_catalog.cpp).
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

// ---- defined names ----
CommandResult<core::json::JsonValue> define_name(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> delete_name(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> name_manager(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> create_names_from_selection(Engine& engine, const core::json::JsonValue& params);

// ---- auditing ----
CommandResult<core::json::JsonValue> trace_precedents(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> trace_dependents(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> trace_error(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> remove_arrows(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> show_formulas(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> error_checking(Engine& engine, const core::json::JsonValue& params);

// ---- external formula results ----
CommandResult<core::json::JsonValue> external_status(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> external_pending(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> external_set_result(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> external_clear_result(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> external_refresh(Engine& engine, const core::json::JsonValue& params);

// ---- calculation ----
// formulas.calculateNow and formulas.calculateSheet: every sheet recalculated.
CommandResult<core::json::JsonValue> calculate_now(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> calculation_options(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
