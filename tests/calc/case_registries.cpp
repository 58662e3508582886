// The named function registries of the formula-case files.
#include "case_registries.h"

#include <vector>

#include "calc_test_util.h"

namespace tabloom::calc::testing {
namespace {

int g_ticks = 0;

// TICK([x]): counts its calls; gives x, or 1 without an argument.
Value tick(ArgList args, EvalContext&) {
  ++g_ticks;
  return args.empty() ? num(1) : args[0].value;
}
Value na(ArgList, EvalContext&) { return err(CellError::NA); }
// The argument count, so a call through the registry can be told apart.
Value registered_choose(ArgList args, EvalContext&) { return num(100 + static_cast<double>(args.size())); }
Value third_arg(ArgList args, EvalContext&) { return args.size() > 2 ? args[2].value : err(CellError::NA); }
Value fourth_arg(ArgList args, EvalContext&) { return args.size() > 3 ? args[3].value : err(CellError::NA); }
Value ninety_nine(ArgList, EvalContext&) { return num(99); }

const functions::FunctionRegistry& basic_registry() {
  static const functions::FunctionRegistry registry([] {
    std::vector<functions::FunctionSpec> rows(test_registry().specs().begin(), test_registry().specs().end());
    rows.push_back(spec("TICK", tick, 0, 1));
    rows.push_back(spec("NA", na, 0, 0));
    rows.push_back(spec("CHOOSE", registered_choose, 2));
    rows.push_back(spec("GROUPBY", third_arg, 3));
    rows.push_back(spec("PIVOTBY", fourth_arg, 4));
    // An external-provider name listed by the registry is still never computed.
    rows.push_back(spec("WEBSERVICE", ninety_nine));
    return rows;
  }());
  return registry;
}

}  // namespace

const functions::FunctionRegistry* case_registry(std::string_view name) {
  if (name == "test") return &test_registry();
  if (name == "basic") return &basic_registry();
  return nullptr;
}

bool case_registry_known(std::string_view name) { return name == "real" || case_registry(name) != nullptr; }

int& basic_tick_count() { return g_ticks; }

}  // namespace tabloom::calc::testing
