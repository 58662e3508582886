// Argument readers, number collectors, result builders and the TAKE/DROP
// window and array-size checks shared by the worksheet functions.
#include "functions/args.h"

#include <cmath>
#include <limits>

#include "core/addr.h"

namespace tabloom::functions {

using core::Array;
using core::CellError;
using core::Value;
using core::ValueKind;

double next_random_from(std::uint64_t& state) {
  std::uint64_t x = state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state = x;
  const std::uint64_t mixed = x * 0x2545F4914F6CDD1DULL;
  return static_cast<double>(mixed >> 11) * 0x1.0p-53;
}

double BasicEvalContext::next_random() { return next_random_from(random_state_); }

ArgResult<const FunctionArg*> required_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return CellError::Value;
  return &args[i];
}

const FunctionArg* provided_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return nullptr;
  const FunctionArg& arg = args[i];
  if (arg.value.is_empty() && !arg.from_reference) return nullptr;
  return &arg;
}

Value arg_scalar(const FunctionArg& arg) { return arg.value.to_scalar(); }

ArgResult<double> number_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return CellError::Value;
  return args[i].value.to_number();
}

ArgResult<double> number_arg_or(ArgList args, std::size_t i, double fallback) {
  if (i >= args.size()) return fallback;
  return args[i].value.to_number();
}

ArgResult<std::int64_t> number_to_integer(double x) {
  if (!std::isfinite(x) || std::fabs(x) > kMaxExactInteger) return CellError::Num;
  return static_cast<std::int64_t>(std::trunc(x));
}

ArgResult<std::int64_t> integer_arg(ArgList args, std::size_t i) {
  ArgResult<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  return number_to_integer(x.value());
}

ArgResult<std::int64_t> integer_arg_or(ArgList args, std::size_t i, std::int64_t fallback) {
  if (i >= args.size()) return fallback;
  return integer_arg(args, i);
}

ArgResult<std::string> text_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return CellError::Value;
  return args[i].value.display_text();
}

ArgResult<bool> bool_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return CellError::Value;
  return args[i].value.to_bool();
}

ArgResult<bool> bool_arg_or(ArgList args, std::size_t i, bool fallback) {
  if (i >= args.size()) return fallback;
  return args[i].value.to_bool();
}

ArrayArg::ArrayArg(const Value& value)
    : holder_(value.is_array() ? value : Value::from_array(Array::from_value(value))) {}

ArrayArg value_as_array(const Value& value) { return ArrayArg(value); }

namespace {

enum class CollectMode { Plain, Counting };

// Adds the numbers of one argument; an error ends the collection.
std::optional<CellError> collect_one(const Value& value, bool from_reference, CollectMode mode,
                                     std::vector<double>& out) {
  switch (value.kind()) {
    case ValueKind::Number:
      out.push_back(value.number_value());
      return std::nullopt;
    case ValueKind::Error:
      return value.error_value();
    case ValueKind::Empty:
      return std::nullopt;
    case ValueKind::Text: {
      if (from_reference) {
        if (mode == CollectMode::Counting) out.push_back(0.0);
        return std::nullopt;
      }
      core::CellResult<double> x = value.to_number();
      if (!x.ok()) return x.error();
      out.push_back(x.value());
      return std::nullopt;
    }
    case ValueKind::Bool:
      if (from_reference && mode == CollectMode::Plain) return std::nullopt;
      out.push_back(value.bool_value() ? 1.0 : 0.0);
      return std::nullopt;
    case ValueKind::Array:
      for (const Value& e : value.array_value().values()) {
        switch (e.kind()) {
          case ValueKind::Number:
            out.push_back(e.number_value());
            break;
          case ValueKind::Error:
            return e.error_value();
          case ValueKind::Text:
            if (mode == CollectMode::Counting) out.push_back(0.0);
            break;
          case ValueKind::Bool:
            if (mode == CollectMode::Counting) out.push_back(e.bool_value() ? 1.0 : 0.0);
            break;
          default:
            break;
        }
      }
      return std::nullopt;
  }
  return std::nullopt;
}

ArgResult<std::vector<double>> collect(ArgList args, CollectMode mode) {
  std::vector<double> out;
  for (const FunctionArg& arg : args) {
    if (auto e = collect_one(arg.value, arg.from_reference, mode, out)) return *e;
  }
  return out;
}

}  // namespace

ArgResult<std::vector<double>> collect_numbers(ArgList args) { return collect(args, CollectMode::Plain); }

ArgResult<std::vector<double>> collect_numbers_a(ArgList args) { return collect(args, CollectMode::Counting); }

ArgResult<std::vector<double>> collect_numbers_of_value(const Value& value) {
  std::vector<double> out;
  if (auto e = collect_one(value, false, CollectMode::Plain, out)) return *e;
  return out;
}

std::vector<Value> flatten_arg_values(ArgList args) {
  std::vector<Value> out;
  for (const FunctionArg& arg : args) {
    if (arg.value.is_array()) {
      const auto& data = arg.value.array_value().values();
      out.insert(out.end(), data.begin(), data.end());
    } else {
      out.push_back(arg.value);
    }
  }
  return out;
}

FunctionResult number_result(double x) {
  if (!std::isfinite(x)) return CellError::Num;
  return Value::number(x);
}

FunctionResult text_result(std::string text) { return Value::text_from_string(std::move(text)); }

FunctionResult text_result_from_str(std::string_view text) { return Value::text(text); }

FunctionResult array_result(std::size_t rows, std::size_t cols, std::vector<Value> values) {
  if (rows != 0 && cols > std::numeric_limits<std::size_t>::max() / rows) return CellError::Num;
  if (rows * cols > kMaxResultCells) return CellError::Num;
  std::optional<Array> array = Array::create(rows, cols, std::move(values));
  if (!array) return CellError::Calc;
  return Value::from_array(std::move(*array));
}

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char b : text) {
    if (b < 0x80) {
      units += 1;
    } else if (b < 0xC0) {
      // continuation byte
    } else if (b >= 0xF0) {
      units += 2;
    } else {
      units += 1;
    }
  }
  return units;
}

Value finish_function_result(FunctionResult result) {
  if (!result.ok()) return Value::error(result.error());
  Value& v = result.value();
  if (v.is_number()) return Value::number(v.number_value());
  if (v.is_text() && v.text_value().size() > core::kMaxTextUtf16 && utf16_units(v.text_value()) > core::kMaxTextUtf16) {
    return Value::error(CellError::Value);
  }
  return std::move(v);
}

ArgResult<std::pair<std::size_t, std::size_t>> checked_array_size(double rows, double cols) {
  for (double x : {rows, cols}) {
    if (std::isnan(x) || !std::isfinite(x) || x < 1.0) return CellError::Value;
  }
  const double r = std::trunc(rows);
  const double c = std::trunc(cols);
  if (r > static_cast<double>(core::kMaxRows) || c > static_cast<double>(core::kMaxCols)) return CellError::Num;
  if (r * c > static_cast<double>(kMaxResultCells)) return CellError::Num;
  return std::pair<std::size_t, std::size_t>{static_cast<std::size_t>(r), static_cast<std::size_t>(c)};
}

namespace {

// The optional count of TAKE or DROP at position i.
ArgResult<std::optional<double>> window_count(ArgList args, std::size_t i) {
  if (provided_arg(args, i) == nullptr) return std::optional<double>();
  ArgResult<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  if (!std::isfinite(x.value()) || std::fabs(x.value()) > 1e15) return CellError::Num;
  return std::optional<double>(std::trunc(x.value()));
}

ArgResult<std::pair<std::size_t, std::size_t>> window_axis(std::size_t total, std::optional<double> count,
                                                           bool is_take) {
  using Span = std::pair<std::size_t, std::size_t>;
  if (!count) return Span{0, total};
  const double c = *count;
  const double magnitude = std::fabs(c);
  const std::size_t m = magnitude >= static_cast<double>(total) ? total : static_cast<std::size_t>(magnitude);
  Span span;
  if (is_take) {
    if (c == 0.0) return CellError::Calc;
    span = c > 0 ? Span{0, m} : Span{total - m, total};
  } else {
    span = c >= 0 ? Span{m, total} : Span{0, total - m};
    if (span.first >= span.second) return CellError::Calc;
  }
  return span;
}

}  // namespace

ArgResult<TakeDropWindow> take_drop_window(std::size_t rows, std::size_t cols, ArgList args, bool is_take) {
  TakeDropWindow w;
  auto row_count = window_count(args, 1);
  if (!row_count.ok()) return row_count.error();
  auto row_span = window_axis(rows, row_count.value(), is_take);
  if (!row_span.ok()) return row_span.error();
  auto col_count = window_count(args, 2);
  if (!col_count.ok()) return col_count.error();
  auto col_span = window_axis(cols, col_count.value(), is_take);
  if (!col_span.ok()) return col_span.error();
  w.row_start = row_span.value().first;
  w.row_end = row_span.value().second;
  w.col_start = col_span.value().first;
  w.col_end = col_span.value().second;
  return w;
}

}  // namespace tabloom::functions
