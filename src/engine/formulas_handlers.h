// The formulas module is written in several files: the command table
// (cmd/formulas_table.cpp) and the handlers of each group, each group
// listing its handlers by command id. A row of the table whose id no group
// handles is not registered.
#pragma once

#include <span>
#include <string_view>

#include "engine/registry.h"

namespace tabloom::engine {

struct FormulasHandler {
  std::string_view id;
  CommandHandler handler;
};

std::span<const FormulasHandler> autosum_handlers();   // formulas.autoSum (formulas_autosum.cpp)
std::span<const FormulasHandler> catalog_handlers();   // formulas.functions, formulas.insertFunction
std::span<const FormulasHandler> evaluate_handlers();  // formulas.evaluateFormula, formulas.evaluate

// The handler of a formulas command from the groups above; null when none.
CommandHandler find_formulas_handler(std::string_view id);

}  // namespace tabloom::engine
