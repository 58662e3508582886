// The named function registries of the formula-case files.
#include "case_registries.h"

#include <vector>

#include "calc_test_util.h"
#include "core/date.h"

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

// DATE(y, m, d) of the 1900 system.
Value elementwise_date(ArgList args, EvalContext&) {
  double parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto x = functions::number_arg(args, i);
    if (!x.ok()) return err(x.error());
    parts[i] = x.value();
  }
  auto serial =
      core::date_to_serial(core::DateSystem::D1900, static_cast<std::int64_t>(parts[0]),
                           static_cast<std::int64_t>(parts[1]), static_cast<std::int64_t>(parts[2]));
  return serial ? num(*serial) : err(CellError::Num);
}

// TO_DOLLARS(n): a 1 x n row of 1e300 (its name implies a currency format).
Value elementwise_big_row(ArgList args, EvalContext&) {
  auto n = functions::number_arg(args, 0);
  if (!n.ok()) return err(n.error());
  return Value::from_array(
      core::Array::from_row(std::vector<Value>(static_cast<std::size_t>(n.value()), num(1e300))));
}

// TEXTS(n, len): a 1 x n row of texts of len "1" characters.
Value elementwise_texts(ArgList args, EvalContext&) {
  auto n = functions::number_arg(args, 0);
  auto len = functions::number_arg(args, 1);
  if (!n.ok() || !len.ok()) return err(CellError::Value);
  const Value text = txt(std::string(static_cast<std::size_t>(len.value()), '1'));
  return Value::from_array(
      core::Array::from_row(std::vector<Value>(static_cast<std::size_t>(n.value()), text)));
}

const functions::FunctionRegistry& elementwise_registry() {
  static const functions::FunctionRegistry registry([] {
    std::vector<functions::FunctionSpec> rows;
    rows.push_back(spec("DATE", elementwise_date, 3, 3));
    rows.push_back(spec("TO_DOLLARS", elementwise_big_row, 1, 1));
    rows.push_back(spec("TEXTS", elementwise_texts, 2, 2));
    return rows;
  }());
  return registry;
}

}  // namespace

const functions::FunctionRegistry* case_registry(std::string_view name) {
  if (name == "test") return &test_registry();
  if (name == "basic") return &basic_registry();
  if (name == "elementwise") return &elementwise_registry();
  return nullptr;
}

bool case_registry_known(std::string_view name) { return name == "real" || case_registry(name) != nullptr; }

int& basic_tick_count() { return g_ticks; }

}  // namespace tabloom::calc::testing
