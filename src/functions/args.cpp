// Argument readers, number collectors, result builders and the TAKE/DROP
// window and array-size checks shared by the worksheet functions.
#include "functions/args.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/addr.h"

namespace tabloom::functions {

using core::Array;
using core::CellError;
using core::Value;
using core::ValueKind;

// Advances the state by shifts and xors, then multiplies a copy to mix the bits that are returned.
// A state of 0 maps to itself and would give 0.0 on every call, so the state must start nonzero; a
// nonzero state never becomes 0.
double next_random_from(std::uint64_t& state) {
  std::uint64_t x = state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state = x;
  const std::uint64_t mixed = x * 0x2545F4914F6CDD1DULL;
  // The top 53 bits fit a double exactly, so the result runs from 0 up to, but not including, 1.
  return static_cast<double>(mixed >> 11) * 0x1.0p-53;
}

double BasicEvalContext::next_random() { return next_random_from(random_state_); }

ArgResult<const FunctionArg*> required_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return CellError::Value;
  // The pointer refers into the caller's argument list and is valid only as long as that list.
  return &args[i];
}

const FunctionArg* provided_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return nullptr;
  const FunctionArg& arg = args[i];
  // An empty value that did not come from a reference counts as left out. A reference to an empty
  // cell is still a provided argument.
  if (arg.value.is_empty() && !arg.from_reference) return nullptr;
  return &arg;
}

Value arg_scalar(const FunctionArg& arg) { return arg.value.to_scalar(); }

ArgResult<double> number_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return CellError::Value;
  return args[i].value.to_number();
}

ArgResult<double> number_arg_or(ArgList args, std::size_t i, double fallback) {
  // The fallback serves only a list that is too short. An empty value standing at position i goes
  // through to_number instead.
  if (i >= args.size()) return fallback;
  return args[i].value.to_number();
}

ArgResult<std::int64_t> number_to_integer(double x) {
  // The range is tested before the cast, since converting NaN or an out-of-range double to an
  // integer is undefined. Fractions are cut toward zero: -2.7 gives -2.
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

// Wraps a single value in an array, so holder_ contains an array whichever kind came in and
// callers need only one code path.
ArrayArg::ArrayArg(const Value& value)
    : holder_(value.is_array() ? value : Value::from_array(Array::from_value(value))) {}

ArrayArg value_as_array(const Value& value) { return ArrayArg(value); }

namespace {

// How text and booleans inside arrays and references are treated: Plain skips them, Counting takes
// text as 0 and booleans as 1 or 0.
enum class CollectMode { Plain, Counting };

// The number an element of an array contributes: none when it is skipped.
std::optional<double> element_number(const Value& e, CollectMode mode) {
  switch (e.kind()) {
    case ValueKind::Number:
      return e.number_value();
    case ValueKind::Text:
      if (mode == CollectMode::Counting) return 0.0;
      return std::nullopt;
    case ValueKind::Bool:
      if (mode == CollectMode::Counting) return e.bool_value() ? 1.0 : 0.0;
      return std::nullopt;
    // Errors also land here and would be skipped silently, so the caller must test for them first,
    // as visit_numbers does.
    default:
      return std::nullopt;
  }
}

// Hands the numbers of one argument, in order, to add(x, count) (count
// copies of x); an error ends the walk. The implicit cells of a lazy array
// come as one call.
template <class Add>
std::optional<CellError> visit_numbers(const Value& value, bool from_reference, CollectMode mode, Add&& add) {
  switch (value.kind()) {
    case ValueKind::Number:
      return add(value.number_value(), 1);
    case ValueKind::Error:
      return value.error_value();
    case ValueKind::Empty:
      return std::nullopt;
    case ValueKind::Text: {
      // Text reached through a reference is cell content and follows the mode. Text given directly
      // is converted, so "5" adds 5, and text that is no number ends the walk with the
      // conversion's error.
      if (from_reference) {
        if (mode == CollectMode::Counting) return add(0.0, 1);
        return std::nullopt;
      }
      core::CellResult<double> x = value.to_number();
      if (!x.ok()) return x.error();
      return add(x.value(), 1);
    }
    case ValueKind::Bool:
      // A boolean given directly counts as 1 or 0 in both modes; only one from a reference is
      // skipped in Plain mode.
      if (from_reference && mode == CollectMode::Plain) return std::nullopt;
      return add(value.bool_value() ? 1.0 : 0.0, 1);
    case ValueKind::Array: {
      // Serves both as the result and as the stop signal: the callbacks return false as soon as it
      // is set, which ends the walk over the array.
      std::optional<CellError> failed;
      const auto one = [&](const Value& e, std::uint64_t count) {
        if (e.is_error()) {
          failed = e.error_value();
        } else if (const std::optional<double> x = element_number(e, mode)) {
          failed = add(*x, count);
        }
        return !failed;
      };
      // The first callback receives a block of cells and hands them on singly; the second receives
      // one value with its repeat count. A long run of empty cells therefore costs one call and
      // contributes nothing.
      value.array_value().for_each_run(
          [&](const Value* cells, std::uint64_t count) {
            for (std::uint64_t i = 0; i < count; ++i) {
              if (!one(cells[i], 1)) return false;
            }
            return true;
          },
          one);
      return failed;
    }
  }
  return std::nullopt;
}

ArgResult<std::vector<double>> collect(ArgList args, CollectMode mode) {
  std::vector<double> out;
  const auto push = [&out](double x, std::uint64_t count) -> std::optional<CellError> {
    if (count == 1) {
      out.push_back(x);
      return std::nullopt;
    }
    // The remaining room is computed first, so neither the subtraction nor a sum with count can
    // wrap. If the limit were 10 with 8 numbers held, the room would be 2 and a run of 3 would
    // give #NUM!.
    if (count > kMaxExpandedCells - std::min<std::uint64_t>(out.size(), kMaxExpandedCells)) return CellError::Num;
    out.insert(out.end(), static_cast<std::size_t>(count), x);
    return std::nullopt;
  };
  for (const FunctionArg& arg : args) {
    // The first error in argument order becomes the result, and the numbers gathered so far are
    // dropped.
    if (auto e = visit_numbers(arg.value, arg.from_reference, mode, push)) return *e;
  }
  return out;
}

}  // namespace

ArgResult<std::vector<double>> collect_numbers(ArgList args) { return collect(args, CollectMode::Plain); }

ArgResult<std::vector<double>> collect_numbers_a(ArgList args) { return collect(args, CollectMode::Counting); }

ArgResult<std::vector<std::pair<double, std::uint64_t>>> collect_counted_numbers(ArgList args) {
  std::vector<std::pair<double, std::uint64_t>> out;
  const auto push = [&out](double x, std::uint64_t count) -> std::optional<CellError> {
    // Runs stay packed as a value and its count, so no expansion limit is needed. Equal values are
    // not merged and may occupy several pairs.
    if (count > 0) out.emplace_back(x, count);
    return std::nullopt;
  };
  for (const FunctionArg& arg : args) {
    if (auto e = visit_numbers(arg.value, arg.from_reference, CollectMode::Plain, push)) return *e;
  }
  return out;
}

ArgResult<std::vector<double>> collect_numbers_of_value(const Value& value) {
  std::vector<double> out;
  const auto push = [&out](double x, std::uint64_t count) -> std::optional<CellError> {
    if (count > kMaxExpandedCells) return CellError::Num;
    out.insert(out.end(), static_cast<std::size_t>(count), x);
    return std::nullopt;
  };
  // The value is treated as given directly, so a lone text is converted and a lone boolean counts
  // as 1 or 0. Inside an array both are skipped.
  if (auto e = visit_numbers(value, false, CollectMode::Plain, push)) return *e;
  return out;
}

ArgResult<double> sum_numbers(ArgList args) {
  double sum = 0.0;
  const auto add = [&sum](double x, std::uint64_t count) -> std::optional<CellError> {
    sum = count == 1 ? sum + x : add_repeated(sum, x, count);
    return std::nullopt;
  };
  for (const FunctionArg& arg : args) {
    if (auto e = visit_numbers(arg.value, arg.from_reference, CollectMode::Plain, add)) return *e;
  }
  return sum;
}

ArgResult<NumberSummary> summarize_numbers(ArgList args, bool counting) {
  NumberSummary out;
  const auto add = [&out](double x, std::uint64_t count) -> std::optional<CellError> {
    // The first number sets both extremes, so the initial min and max of the summary never take
    // part. The count must be raised last, because these tests need its old value.
    out.min = out.count == 0 ? x : std::min(out.min, x);
    out.max = out.count == 0 ? x : std::max(out.max, x);
    out.sum = count == 1 ? out.sum + x : add_repeated(out.sum, x, count);
    out.count += count;
    return std::nullopt;
  };
  const CollectMode mode = counting ? CollectMode::Counting : CollectMode::Plain;
  for (const FunctionArg& arg : args) {
    if (auto e = visit_numbers(arg.value, arg.from_reference, mode, add)) return *e;
  }
  return out;
}

SharedBlock shared_block(std::span<const core::Array* const> arrays) {
  SharedBlock block;
  for (const core::Array* a : arrays) {
    // A single sparse array switches the whole group to a list of positions, computed from all the
    // arrays and not just the sparse one.
    if (!a->is_sparse()) continue;
    block.sparse = true;
    block.positions = core::held_positions(arrays);
    return block;
  }
  for (const core::Array* a : arrays) {
    // The block grows to the largest stored extent on each axis: arrays of 3 by 2 and 1 by 5 give
    // 3 by 5.
    block.rows = std::max(block.rows, a->stored_rows());
    block.cols = std::max(block.cols, a->stored_cols());
  }
  // A block of no rows or no columns holds nothing.
  if (block.rows == 0 || block.cols == 0) block = SharedBlock{};
  return block;
}

double add_repeated(double sum, double x, std::uint64_t count) {
  // Adding zeros changes nothing, so a huge run of them skips the loop below.
  if (x == 0.0 || count == 0) return sum;
  constexpr double kExact = 9007199254740992.0;  // 2^53
  // An upper bound on how far the sum can move. Together with the size of the starting sum it
  // covers every partial sum, whatever the signs.
  const double span = std::fabs(x) * static_cast<double>(count);
  const bool integral = std::trunc(x) == x && std::trunc(sum) == sum;
  // Every partial sum of integers below 2^53 is exact: the additions one by
  // one give this same number.
  if (integral && std::fabs(sum) + span < kExact) return sum + x * static_cast<double>(count);
  // No array of that many cells can be held: the sum is taken at once.
  if (count > kMaxExpandedCells) return sum + x * static_cast<double>(count);
  // Rounding makes repeated addition differ from one multiplication: ten times 0.1 added to 0
  // gives 0.9999999999999999, while 0.1 * 10 is 1. The loop keeps the result equal to adding the
  // cells one by one.
  for (std::uint64_t i = 0; i < count; ++i) sum += x;
  return sum;
}

// Opens arrays one level deep and keeps errors, empties and text as they are, so callers must deal
// with every kind of value.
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
  // The division detects a product too large for size_t before rows * cols is formed; a wrapped
  // product could pass the limit below. The test for 0 rows avoids dividing by zero.
  if (rows != 0 && cols > std::numeric_limits<std::size_t>::max() / rows) return CellError::Num;
  if (rows * cols > kMaxResultCells) return CellError::Num;
  std::optional<Array> array = Array::create(rows, cols, std::move(values));
  if (!array) return CellError::Calc;
  return Value::from_array(std::move(*array));
}

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  // Counts at the first byte of each UTF-8 sequence. A four-byte sequence needs a surrogate pair
  // and counts 2, shorter ones count 1, so a two-byte letter followed by an emoji gives 3.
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
  // Well-formed UTF-8 never has more UTF-16 units than bytes, so the cheap byte length settles
  // most texts and only longer ones are walked.
  if (v.is_text() && v.text_value().size() > core::kMaxTextUtf16 && utf16_units(v.text_value()) > core::kMaxTextUtf16) {
    return Value::error(CellError::Value);
  }
  return std::move(v);
}

ArgResult<std::pair<std::size_t, std::size_t>> checked_array_size(double rows, double cols) {
  for (double x : {rows, cols}) {
    // The test against 1 comes before truncation: 0.9 is #VALUE!, while 2.9 becomes 2.
    if (std::isnan(x) || !std::isfinite(x) || x < 1.0) return CellError::Value;
  }
  const double r = std::trunc(rows);
  const double c = std::trunc(cols);
  if (r > static_cast<double>(core::kMaxRows) || c > static_cast<double>(core::kMaxCols)) return CellError::Num;
  // The product is formed in double, where it cannot wrap as an integer could.
  if (r * c > static_cast<double>(kMaxResultCells)) return CellError::Num;
  return std::pair<std::size_t, std::size_t>{static_cast<std::size_t>(r), static_cast<std::size_t>(c)};
}

namespace {

// The optional count of TAKE or DROP at position i.
ArgResult<std::optional<double>> window_count(ArgList args, std::size_t i) {
  // No value means the count was left out and the whole axis is kept, which differs from a count
  // of 0.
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
  // A count beyond the axis means all of it. Clamping also keeps total - m from wrapping below.
  const std::size_t m = magnitude >= static_cast<double>(total) ? total : static_cast<std::size_t>(magnitude);
  Span span;
  // Spans are half-open. On an axis of 5, TAKE 2 gives 0 to 2 and TAKE -2 gives 3 to 5; DROP 2
  // gives 2 to 5 and DROP -2 gives 0 to 3.
  if (is_take) {
    if (c == 0.0) return CellError::Calc;
    span = c > 0 ? Span{0, m} : Span{total - m, total};
  } else {
    span = c >= 0 ? Span{m, total} : Span{0, total - m};
    // Dropping everything, as DROP 5 on an axis of 5 does with 5 to 5, leaves no cells and gives
    // #CALC!. An axis that was empty from the start ends here too when a count is given.
    if (span.first >= span.second) return CellError::Calc;
  }
  return span;
}

}  // namespace

ArgResult<TakeDropWindow> take_drop_window(std::size_t rows, std::size_t cols, ArgList args, bool is_take) {
  TakeDropWindow w;
  // The counts stand at argument positions 1 for rows and 2 for columns. The row axis is settled
  // completely first, so its error wins when both are wrong.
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
