// UNIQUE and FILTER: the distinct rows (or columns) of an array, and the
// rows or columns whose include flag is TRUE.
#include <string_view>
#include <unordered_map>

#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

namespace {

FunctionResult unique_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  ArgResult<bool> by_col = bool_arg_or(args, 1, false);
  if (!by_col.ok()) return by_col.error();
  ArgResult<bool> exactly_once = bool_arg_or(args, 2, false);
  if (!exactly_once.ok()) return exactly_once.error();
  const ArrayArg held = transposed_if(input.value(), by_col.value());
  const Array& array = *held;

  // Every row key in one buffer; the views are taken once it stops growing.
  const std::size_t count = array.rows();
  const std::size_t width = array.cols();
  std::string buffer;
  std::vector<std::size_t> ends(count);
  for (std::size_t r = 0; r < count; ++r) {
    append_row_key(buffer, std::span<const Value>(array.values()).subspan(r * width, width));
    ends[r] = buffer.size();
  }
  std::vector<std::string_view> keys(count);
  for (std::size_t r = 0, begin = 0; r < count; begin = ends[r], ++r) {
    keys[r] = std::string_view(buffer).substr(begin, ends[r] - begin);
  }

  std::unordered_map<std::string_view, std::size_t> occurrences;
  occurrences.reserve(count);
  for (std::string_view key : keys) ++occurrences[key];
  std::vector<std::size_t> kept;
  for (std::size_t r = 0; r < count; ++r) {
    std::size_t& seen = occurrences[keys[r]];
    if (exactly_once.value()) {
      if (seen == 1) kept.push_back(r);
    } else if (seen != 0) {
      kept.push_back(r);
      seen = 0;  // later rows with this key are repeats
    }
  }
  if (kept.empty()) return CellError::Calc;
  FunctionResult result = select_rows(array, kept);
  if (!result.ok()) return result.error();
  return by_col.value() ? transposed(std::move(result.value())) : std::move(result.value());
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
  std::vector<bool> flags;
  flags.reserve(flags_array.values().size());
  for (const Value& v : flags_array.values()) {
    ArgResult<bool> flag = include_flag(v);
    if (!flag.ok()) return flag.error();
    flags.push_back(flag.value());
  }

  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < flags.size(); ++k) {
    if (flags[k]) kept.push_back(k);
  }
  if (kept.empty()) {
    if (const FunctionArg* if_empty = provided_arg(args, 2)) return if_empty->value;
    return CellError::Calc;
  }
  if (by_rows) return select_rows(array, kept);
  RowList rows(array.rows());
  for (std::size_t r = 0; r < array.rows(); ++r) {
    rows[r].reserve(kept.size());
    for (std::size_t c : kept) rows[r].push_back(*array.get(r, c));
  }
  return rows_to_array(std::move(rows), Value());
}

}  // namespace

Value unique_fn(ArgList args, EvalContext&) { return finish_function_result(unique_impl(args)); }

Value filter_fn(ArgList args, EvalContext&) { return finish_function_result(filter_impl(args)); }

}  // namespace tabloom::functions::dynamic
