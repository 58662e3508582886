// UNIQUE and FILTER: the distinct rows (or columns) of an array, and the
// rows or columns whose include flag is TRUE.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

namespace {

// The equality key of a row as the cells that differ from the array's fill,
// each with its column: two rows of one array are the same exactly when
// these keys are, so a row the array holds no cell of keys as "".
class RowKeys {
 public:
  explicit RowKeys(const Array& array) : fill_key_(value_key(array.fill())) {}

  // Adds the held cell (column, value) to the key of the current row.
  void add(std::size_t col, const Value& value) {
    cell_.clear();
    append_row_key(cell_, std::span<const Value>(&value, 1));
    if (std::string_view(cell_).substr(cell_.find(':') + 1) == fill_key_) return;
    buffer_ += std::to_string(col);
    buffer_.push_back('@');
    buffer_ += cell_;
  }
  // Ends the current row, the array's row `row`.
  void end_row(std::size_t row) {
    rows_.push_back(row);
    ends_.push_back(buffer_.size());
  }
  // The rows the array holds cells of, ascending, and their keys.
  const std::vector<std::size_t>& rows() const { return rows_; }
  std::vector<std::string_view> keys() const {
    std::vector<std::string_view> out(rows_.size());
    for (std::size_t k = 0, begin = 0; k < rows_.size(); begin = ends_[k], ++k) {
      out[k] = std::string_view(buffer_).substr(begin, ends_[k] - begin);
    }
    return out;
  }

 private:
  std::string fill_key_;
  std::string cell_;
  std::string buffer_;
  std::vector<std::size_t> ends_;
  std::vector<std::size_t> rows_;
};

FunctionResult unique_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  ArgResult<bool> by_col = bool_arg_or(args, 1, false);
  if (!by_col.ok()) return by_col.error();
  ArgResult<bool> exactly_once = bool_arg_or(args, 2, false);
  if (!exactly_once.ok()) return exactly_once.error();
  const ArrayArg held = transposed_if(input.value(), by_col.value());
  const Array& array = *held;

  // Keys of the rows the array holds cells of; every other row reads as
  // the fill and keys as "".
  const std::size_t width = array.cols();
  std::vector<std::size_t> held_rows;
  std::vector<std::string_view> keys;
  // An array holding every cell keys each row whole, in one buffer whose
  // views are taken once it stops growing.
  std::string buffer;
  RowKeys row_keys(array);
  if (!array.is_lazy()) {
    const std::size_t count = array.rows();
    std::vector<std::size_t> ends(count);
    held_rows.resize(count);
    for (std::size_t r = 0; r < count; ++r) {
      append_row_key(buffer, std::span<const Value>(array.values()).subspan(r * width, width));
      ends[r] = buffer.size();
      held_rows[r] = r;
    }
    keys.resize(count);
    for (std::size_t r = 0, begin = 0; r < count; begin = ends[r], ++r) {
      keys[r] = std::string_view(buffer).substr(begin, ends[r] - begin);
    }
  } else {
    std::size_t current = 0;
    bool open = false;
    array.for_each_held([&](std::uint64_t at, const Value& v) {
      const auto row = static_cast<std::size_t>(at / width);
      if (open && row != current) row_keys.end_row(current);
      current = row;
      open = true;
      row_keys.add(static_cast<std::size_t>(at % width), v);
    });
    if (open) row_keys.end_row(current);
    held_rows = row_keys.rows();
    keys = row_keys.keys();
  }
  const std::size_t implicit_rows = array.rows() - held_rows.size();
  std::size_t first_implicit = 0;
  while (first_implicit < held_rows.size() && held_rows[first_implicit] == first_implicit) ++first_implicit;

  std::unordered_map<std::string_view, std::size_t> occurrences;
  occurrences.reserve(keys.size() + 1);
  for (std::string_view key : keys) ++occurrences[key];
  if (implicit_rows != 0) occurrences[std::string_view()] += implicit_rows;
  std::vector<std::size_t> kept;
  auto visit = [&](std::size_t row, std::string_view key) {
    std::size_t& seen = occurrences[key];
    if (exactly_once.value()) {
      if (seen == 1) kept.push_back(row);
    } else if (seen != 0) {
      kept.push_back(row);
      seen = 0;  // later rows with this key are repeats
    }
  };
  // Of the implicit rows only the first can be kept: the others repeat it.
  bool implicit_visited = implicit_rows == 0;
  for (std::size_t k = 0; k < held_rows.size(); ++k) {
    if (!implicit_visited && first_implicit < held_rows[k]) {
      visit(first_implicit, std::string_view());
      implicit_visited = true;
    }
    visit(held_rows[k], keys[k]);
  }
  if (!implicit_visited) visit(first_implicit, std::string_view());
  if (kept.empty()) return CellError::Calc;
  FunctionResult result = select_rows(array, kept);
  if (!result.ok()) return result.error();
  return by_col.value() ? transposed(std::move(result.value())) : std::move(result.value());
}

// The include flags in row-major order; the first value that is no flag
// decides the error. The implicit cells of a lazy array share one flag.
ArgResult<std::vector<bool>> include_flags(const Array& include) {
  std::vector<bool> flags;
  flags.reserve(static_cast<std::size_t>(include.cell_count()));
  std::optional<CellError> failed;
  include.for_each_run(
      [&](const Value* first, std::uint64_t count) {
        for (std::uint64_t k = 0; k < count; ++k) {
          ArgResult<bool> flag = include_flag(first[k]);
          if (!flag.ok()) {
            failed = flag.error();
            return false;
          }
          flags.push_back(flag.value());
        }
        return true;
      },
      [&](const Value& fill, std::uint64_t count) {
        ArgResult<bool> flag = include_flag(fill);
        if (!flag.ok()) {
          failed = flag.error();
          return false;
        }
        flags.insert(flags.end(), static_cast<std::size_t>(count), flag.value());
        return true;
      });
  if (failed) return *failed;
  return flags;
}

FunctionResult filter_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  ArgResult<ArrayArg> include = array_arg(args, 1);
  if (!include.ok()) return include.error();
  const Array& array = *input.value();
  const Array& flags_array = *include.value();

  bool by_rows = false;
  if (flags_array.cols() == 1 && flags_array.rows() == array.rows()) {
    by_rows = true;
  } else if (!(flags_array.rows() == 1 && flags_array.cols() == array.cols())) {
    return CellError::Value;
  }
  ArgResult<std::vector<bool>> flags = include_flags(flags_array);
  if (!flags.ok()) return flags.error();

  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < flags.value().size(); ++k) {
    if (flags.value()[k]) kept.push_back(k);
  }
  if (kept.empty()) {
    if (const FunctionArg* if_empty = provided_arg(args, 2)) return if_empty->value;
    return CellError::Calc;
  }
  if (by_rows) return select_rows(array, kept);
  if (auto e = check_cell_count(array.rows(), kept.size())) return *e;
  std::vector<Value> data;
  data.reserve(array.rows() * kept.size());
  for (std::size_t r = 0; r < array.rows(); ++r) {
    for (std::size_t c : kept) data.push_back(*array.get(r, c));
  }
  return array_result(array.rows(), kept.size(), std::move(data));
}

}  // namespace

Value unique_fn(ArgList args, EvalContext&) { return finish_function_result(unique_impl(args)); }

Value filter_fn(ArgList args, EvalContext&) { return finish_function_result(filter_impl(args)); }

}  // namespace tabloom::functions::dynamic
