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
#include "support/values.h"

namespace tabloom::functions::text_testing {

using core::CellError;
using core::Value;

using test_support::arr;
using test_support::boolean;
using test_support::err;
using test_support::num;
using test_support::txt;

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

using test_support::repeat;

}  // namespace tabloom::functions::text_testing
