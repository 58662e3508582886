// Helpers of the text-family tests: calls of registry rows by name with
// plain values, omitted arguments and blank cells, value builders, printing
// and a runner for tables of cases.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/general_number.h"
#include "core/value.h"
#include "functions/registry.h"
#include "../support/show_value.h"

namespace tabloom::functions::text_testing {

using core::CellError;
using core::Value;

inline Value num(double x) { return Value::number(x); }
inline Value txt(std::string_view s) { return Value::text(s); }
inline Value boolean(bool b) { return Value::boolean(b); }
inline Value err(CellError e) { return Value::error(e); }
inline Value arr(std::initializer_list<std::initializer_list<Value>> rows) {
  std::vector<Value> data;
  std::size_t cols = 0;
  for (const auto& r : rows) {
    cols = r.size();
    data.insert(data.end(), r.begin(), r.end());
  }
  return Value::from_array(*core::Array::create(rows.size(), cols, std::move(data)));
}

// Marks an argument written but left empty (as in LEFT("abc",)).
inline Value omitted() { return Value(); }

using test_support::show;

// Calls a row through the registry: every value is a typed argument (an
// Empty value is an omitted argument); arrays come as ranges.
inline Value call_args(std::string_view name, std::vector<FunctionArg> args, bool date_1904 = false) {
  const FunctionSpec* spec = lookup_function(name);
  EXPECT_NE(spec, nullptr) << name;
  if (spec == nullptr) return Value();
  BasicEvalContext context(0.0, date_1904);
  return spec->invoke(args, context);
}

inline Value call(std::string_view name, std::vector<Value> values) {
  std::vector<FunctionArg> args;
  for (Value& v : values) {
    const bool range = v.is_array();
    args.push_back(FunctionArg{std::move(v), range});
  }
  return call_args(name, std::move(args));
}

struct Case {
  const char* name;
  std::vector<Value> args;
  Value expected;
};

inline std::string describe(const Case& c) {
  std::string out = std::string(c.name) + "(";
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    if (i > 0) out += ", ";
    out += show(c.args[i]);
  }
  return out + ")";
}

inline void expect_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Value v = call(c.name, c.args);
    EXPECT_EQ(v, c.expected) << describe(c) << " gave " << show(v) << ", expected " << show(c.expected);
  }
}

// A text of n copies of one character given as UTF-8.
inline std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out.append(unit);
  return out;
}

}  // namespace tabloom::functions::text_testing
