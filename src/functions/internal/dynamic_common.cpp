// The dynamic-array family's argument helpers, row lists, limits and
// equality keys.
#include "functions/internal/dynamic_common.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/unicode.h"
#include "functions/internal/dynamic_cells.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;
using core::ValueKind;

// Turns call arguments into arrays, integers and flags, moves row lists in and out of result
// arrays, and builds the strings by which values and rows are matched. Argument helpers tell an
// absent argument from a bad one: the optional ones give an empty optional for the first and an
// error for the second. The builders of results refuse empty shapes, then check the cell count,
// and allocate after that. Keys are built by appending to a caller's string, so a row key is the
// keys of its values in column order.
bool within_index_range(double x) { return std::isfinite(x) && std::fabs(x) <= 1e15; }

ArgResult<ArrayArg> array_arg(ArgList args, std::size_t i) {
  const FunctionArg* arg = provided_arg(args, i);
  if (arg == nullptr) return CellError::Value;
  // A single error value leaves here as a failure, so callers don't have to look for an argument
  // that is nothing but an error.
  if (arg->value.is_error()) return arg->value.error_value();
  return ArrayArg(arg->value);
}

ArgResult<std::optional<ArrayArg>> optional_array_arg(ArgList args, std::size_t i) {
  if (provided_arg(args, i) == nullptr) return std::optional<ArrayArg>();
  ArgResult<ArrayArg> a = array_arg(args, i);
  // A provided argument that fails stays an error; it must not turn into the empty optional, which
  // callers read as "use the default".
  if (!a.ok()) return a.error();
  return std::optional<ArrayArg>(std::move(a.value()));
}

ArrayArg transposed_if(const ArrayArg& array, bool transpose) {
  return transpose ? ArrayArg(Value::from_array(array->transpose())) : array;
}

ArgResult<std::optional<std::int64_t>> optional_int_arg(ArgList args, std::size_t i) {
  if (provided_arg(args, i) == nullptr) return std::optional<std::int64_t>();
  ArgResult<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  // The range test has to come before the cast, because converting a double outside the int64
  // range is undefined behaviour. It looks at the value before truncation, so 1e15 + 0.5 is
  // refused although it would truncate to 1e15.
  if (!within_index_range(x.value())) return CellError::Num;
  return std::optional<std::int64_t>(static_cast<std::int64_t>(std::trunc(x.value())));
}

ArgResult<std::vector<std::int64_t>> int_list_arg(const Value& value) {
  ArgResult<IntRuns> runs = int_runs_arg(value);
  if (!runs.ok()) return runs.error();
  std::vector<std::int64_t> out;
  out.reserve(static_cast<std::size_t>(runs.value().size()));
  // Expands each run in order: runs of 5 three times and 2 once give 5, 5, 5, 2.
  for (const IntRun& run : runs.value().runs) out.insert(out.end(), static_cast<std::size_t>(run.count), run.value);
  return out;
}

Value pad_arg(ArgList args, std::size_t i) {
  const FunctionArg* arg = provided_arg(args, i);
  // The missing pad is an ordinary #N/A value to fill cells with, not a failure of the call.
  if (arg == nullptr) return Value::error(CellError::NA);
  return arg->value.to_scalar();
}

ArgResult<bool> include_flag(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Empty: return false;
    case ValueKind::Text: return CellError::Value;
    case ValueKind::Error: return value.error_value();
    default: return value.to_bool();
  }
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // Compares against max - b because a + b could already have wrapped; max - b itself cannot
  // underflow.
  return a > max - b ? max : a + b;
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  // The test a != 0 guards the division; with a at zero the product is plainly 0.
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

std::optional<CellError> check_cell_count(std::uint64_t rows, std::uint64_t cols) {
  if (saturating_mul(rows, cols) > kMaxResultCells) return CellError::Num;
  return std::nullopt;
}

FunctionResult rows_to_array(RowList rows, const Value& pad) {
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.size());
  // Rows that exist but hold no cells count as empty too, so the result has at least one row and
  // one column.
  if (rows.empty() || width == 0) return CellError::Calc;
  // Once this passes, rows.size() * width is within the cell limit and the reserve below cannot
  // overflow.
  if (auto e = check_cell_count(rows.size(), width)) return *e;
  std::vector<Value> data;
  data.reserve(rows.size() * width);
  for (Row& row : rows) {
    for (Value& v : row) data.push_back(std::move(v));
    // Moving the cells out leaves row.size() unchanged, so the difference is still the number of
    // missing cells: a row of 1 at width 3 gets two pads.
    data.insert(data.end(), width - row.size(), pad);
  }
  return array_result(rows.size(), width, std::move(data));
}

RowList rows_of(const Array& array) {
  RowList rows;
  rows.reserve(array.rows());
  const auto& data = array.values();
  for (std::size_t r = 0; r < array.rows(); ++r) {
    const auto first = data.begin() + static_cast<std::ptrdiff_t>(r * array.cols());
    rows.emplace_back(first, first + static_cast<std::ptrdiff_t>(array.cols()));
  }
  return rows;
}

// Each index must be below array.rows(); it is used as an offset unchecked. Rows come out in the
// order of the indexes.
FunctionResult select_rows(const Array& array, std::span<const std::size_t> indexes) {
  const std::size_t width = array.cols();
  if (indexes.empty() || width == 0) return CellError::Calc;
  if (auto e = check_cell_count(indexes.size(), width)) return *e;
  std::vector<Value> data;
  if (!array.is_lazy()) {
    data.reserve(indexes.size() * width);
    const std::vector<Value>& source = array.stored();
    for (std::size_t r : indexes) {
      const auto first = source.begin() + static_cast<std::ptrdiff_t>(r * width);
      data.insert(data.end(), first, first + static_cast<std::ptrdiff_t>(width));
    }
  } else {
    // The cells must exist before copy_row runs, since it writes through a pointer; the k-th
    // chosen row starts at k * width.
    data.resize(indexes.size() * width);
    for (std::size_t k = 0; k < indexes.size(); ++k) copy_row(array, indexes[k], data.data() + k * width);
  }
  return array_result(indexes.size(), width, std::move(data));
}

Value transposed(Value value) {
  if (!value.is_array()) return value;
  return Value::from_array(value.array_value().transpose());
}

namespace {

// The leading letter keeps kinds apart: Empty is "e" while the text "e" is "te", and TRUE is
// "btrue" while the text "true" is "ttrue".
void append_value_key(std::string& out, const Value& value) {
  switch (value.kind()) {
    case ValueKind::Empty:
      out.push_back('e');
      return;
    case ValueKind::Number: {
      double x = value.number_value();
      if (x == 0.0) x = 0.0;  // -0 keys as 0
      // A 64-bit integer has at most 20 decimal digits, so the conversion always fits; the digits
      // are not null-terminated, hence the append up to end.
      char buf[24];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::bit_cast<std::uint64_t>(x));
      (void)ec;
      out.push_back('n');
      out.append(buf, end);
      return;
    }
    case ValueKind::Text: {
      out.push_back('t');
      const std::string_view text = value.text_value();
      if (core::is_ascii(text)) {
        for (char c : text) out.push_back(core::ascii_lower(c));
      } else {
        out += core::to_lower_full(text);
      }
      return;
    }
    case ValueKind::Bool:
      out += value.bool_value() ? "btrue" : "bfalse";
      return;
    case ValueKind::Error:
      out.push_back('x');
      out += std::to_string(core::type_code(value.error_value()));
      return;
    case ValueKind::Array: {
      // An array is keyed by the single value it reduces to, repeating while that value is itself
      // an array.
      Value first = value.to_scalar();
      while (first.is_array()) first = first.to_scalar();
      append_value_key(out, first);
      return;
    }
  }
}

}  // namespace

std::string value_key(const Value& value) {
  std::string out;
  append_value_key(out, value);
  return out;
}

// The lengths keep cell borders unambiguous: "ab", "c" gives 3:tab2:tc, while "a", "bc" gives
// 2:ta3:tbc. Without them, texts containing key letters could make different rows look the same.
void append_row_key(std::string& out, std::span<const Value> row) {
  for (const Value& v : row) {
    // The length prefix goes in front of the key, so the key is written
    // first and its length inserted after.
    const std::size_t start = out.size();
    append_value_key(out, v);
    const std::string length = std::to_string(out.size() - start) + ":";
    out.insert(start, length);
  }
}

std::string row_key(std::span<const Value> row) {
  std::string out;
  append_row_key(out, row);
  return out;
}

}  // namespace tabloom::functions::dynamic
