// Helpers of the QUERY and FILTERXML tests: value builders, an evaluation
// context with a data hint column, and callers of the two implementations.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "functions/args.h"
#include "functions/web_query.h"
#include "support/values.h"

namespace tabloom::functions::query_testing {

using core::CellError;
using core::Value;
using test_support::show;

using test_support::arr;
using test_support::boolean;
using test_support::err;
using test_support::num;
using test_support::txt;
using test_support::column_of;

// Expected error results shared by the tests. Being const at namespace scope, they have internal
// linkage, so each test source that includes this header gets its own copies without a duplicate
// definition.
const Value kValue = err(CellError::Value);
const Value kNum = err(CellError::Num);
const Value kNA = err(CellError::NA);

// A calculation context whose QUERY data range starts at a given column.
class QueryContext final : public EvalContext {
 public:
  // The column counts from zero: 0 makes the data start at A, while 2 makes it start at C, so
  // "select C" reads the first data column and "select B" gives kValue.
  explicit QueryContext(std::uint32_t first_column = 0, bool date_1904 = false)
      : first_column_(first_column), date_1904_(date_1904) {}
  std::uint32_t hint_column() const override { return first_column_; }
  bool date_1904() const override { return date_1904_; }
  // Clock and random source are constants, so a result can't vary from run to run.
  double now_serial() override { return 0.0; }
  double next_random() override { return 0.0; }
  std::optional<bool> evaluate_formula_criterion(std::uint64_t, std::uint64_t, const core::Array&,
                                                 std::uint64_t) override {
    return std::nullopt;
  }
  bool has_lambda() const override { return false; }
  std::optional<Value> call_lambda(const Value&) override { return std::nullopt; }

 private:
  std::uint32_t first_column_;
  bool date_1904_;
};

// QUERY(data, query[, headers]); the data comes as a range.
inline Value run_query(const Value& data, std::string_view query, std::optional<Value> headers = std::nullopt,
                       std::uint32_t first_column = 0, bool date_1904 = false) {
  std::vector<FunctionArg> args{FunctionArg{data, true}, FunctionArg::from_value(Value::text(query))};
  // Leaving headers out passes two arguments and lets the header rows be guessed; an empty Value()
  // still adds a third argument, which reads as 0 header rows.
  if (headers) args.push_back(FunctionArg::from_value(*headers));
  QueryContext context(first_column, date_1904);
  return query_function(args, context);
}

// Both texts go in as plain values, not ranges. The hint column stays 0, so only the date system
// can be varied here.
inline Value run_filterxml(std::string_view xml, std::string_view xpath, bool date_1904 = false) {
  const std::vector<FunctionArg> args{FunctionArg::from_value(Value::text(xml)),
                                      FunctionArg::from_value(Value::text(xpath))};
  QueryContext context(0, date_1904);
  return filterxml_function(args, context);
}

}  // namespace tabloom::functions::query_testing
