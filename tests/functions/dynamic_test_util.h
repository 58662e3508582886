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

#include "core/general_number.h"
#include "core/value.h"
#include "functions/args.h"
#include "functions/registry.h"

namespace tabloom::functions::dyntest {

using core::CellError;
using core::Value;

inline Value n(double x) { return Value::number(x); }
inline Value t(std::string_view s) { return Value::text(s); }
inline Value e(CellError err) { return Value::error(err); }
inline Value b(bool x) { return Value::boolean(x); }
inline Value grid(std::size_t rows, std::size_t cols, std::vector<Value> data) {
  return Value::from_array(*core::Array::create(rows, cols, std::move(data)));
}
inline Value column(std::vector<Value> data) {
  const std::size_t size = data.size();
  return grid(size, 1, std::move(data));
}
inline Value row(std::vector<Value> data) {
  const std::size_t size = data.size();
  return grid(1, size, std::move(data));
}

// Arguments as the evaluator passes them: typed values, ranges, omissions.
inline FunctionArg val(Value v) { return FunctionArg{std::move(v), false}; }
inline FunctionArg ref(Value v) { return FunctionArg{std::move(v), true}; }
inline FunctionArg omitted() { return FunctionArg{Value(), false}; }

// 1, "a", TRUE, #N/A, <empty>, {1,2;3,4}.
inline std::string show(const Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty: return "<empty>";
    case core::ValueKind::Number: return core::format_general_number(v.number_value());
    case core::ValueKind::Text: return "\"" + std::string(v.text_value()) + "\"";
    case core::ValueKind::Bool: return v.bool_value() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(core::as_str(v.error_value()));
    case core::ValueKind::Array: {
      std::string out = "{";
      const core::Array& a = v.array_value();
      for (std::size_t r = 0; r < a.rows(); ++r) {
        for (std::size_t c = 0; c < a.cols(); ++c) out += (c ? "," : (r ? ";" : "")) + show(*a.get(r, c));
      }
      return out + "}";
    }
  }
  return "?";
}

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
