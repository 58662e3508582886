// Helpers of the dynamic-array family's tests: value builders, argument
// records as the evaluator makes them, a readable value form, calls through
// the registry, and a context with scripted random numbers and lambda.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "functions/args.h"
#include "functions/registry.h"
#include "support/values.h"

namespace tabloom::functions::dyntest {

using core::CellError;
using core::Value;

// Short names for the shared builders: the tables of these tests are dense.
inline Value n(double x) { return test_support::num(x); }
inline Value t(std::string_view s) { return test_support::txt(s); }
inline Value e(CellError err) { return test_support::err(err); }
inline Value b(bool x) { return test_support::boolean(x); }
using test_support::grid;
inline Value column(std::vector<Value> data) { return test_support::column_of(std::move(data)); }
inline Value row(std::vector<Value> data) { return test_support::row_of(std::move(data)); }

// Arguments as the evaluator passes them: typed values, ranges, omissions.
inline FunctionArg val(Value v) { return FunctionArg{std::move(v), false}; }
inline FunctionArg ref(Value v) { return FunctionArg{std::move(v), true}; }
inline FunctionArg omitted() { return FunctionArg{Value(), false}; }

using test_support::show;

// A context whose random numbers and lambda the test scripts.
class ScriptedContext final : public EvalContext {
 public:
  std::vector<double> randoms;  // handed out in turn, then 0.5
  std::function<Value(const Value&)> lambda;
  std::vector<Value> lambda_arguments;

  std::uint32_t hint_column() const override { return 0; }
  bool date_1904() const override { return false; }
  double now_serial() override { return 0.0; }
  double next_random() override { return next_ < randoms.size() ? randoms[next_++] : 0.5; }
  std::optional<bool> evaluate_formula_criterion(std::uint64_t, std::uint64_t, const core::Array&,
                                                 std::uint64_t) override {
    return std::nullopt;
  }
  bool has_lambda() const override { return static_cast<bool>(lambda); }
  std::optional<Value> call_lambda(const Value& argument) override {
    if (!lambda) return std::nullopt;
    lambda_arguments.push_back(argument);
    return lambda(argument);
  }
  std::size_t randoms_used() const { return next_; }

 private:
  std::size_t next_ = 0;
};

inline Value call_in(EvalContext& context, std::string_view name, std::vector<FunctionArg> args) {
  const FunctionSpec* spec = lookup_function(name);
  if (spec == nullptr) return e(CellError::Name);
  return spec->invoke(args, context);
}

inline Value call(std::string_view name, std::vector<FunctionArg> args) {
  BasicEvalContext context;
  return call_in(context, name, std::move(args));
}

}  // namespace tabloom::functions::dyntest
