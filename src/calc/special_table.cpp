// The table of functions the evaluator computes itself, one handler per
// name: the volatile functions' row here and the rows each module of
// evaluator-handled functions gives. A name without a row goes to the
// function registry.
#include <vector>

#include "calc/dispatch.h"
#include "calc/internal/special.h"

namespace tabloom::calc {

namespace {

const SpecialFunction kVolatileFunctions[] = {
    {"NOW", evaluate_volatile_call},       {"TODAY", evaluate_volatile_call},
    {"RAND", evaluate_volatile_call},      {"RANDBETWEEN", evaluate_volatile_call},
    {"RANDARRAY", evaluate_volatile_call},
};

}  // namespace

std::span<const SpecialFunction> special_function_table() {
  static const std::vector<SpecialFunction> table = [] {
    std::vector<SpecialFunction> rows(std::begin(kVolatileFunctions), std::end(kVolatileFunctions));
    for (std::span<const SpecialFunction> module :
         {basic_special_functions(), lookup_special_functions(), reference_special_functions(),
          trim_special_functions(), lambda_special_functions(), elementwise_special_functions(),
          cell_special_functions(), pivot_special_functions()}) {
      rows.insert(rows.end(), module.begin(), module.end());
    }
    return rows;
  }();
  return table;
}

}  // namespace tabloom::calc
