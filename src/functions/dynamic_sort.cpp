// SORT and SORTBY: the rows (or columns) of an array in the stable order of
// their own columns or of other arrays.
#include <cmath>

#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"
#include "functions/internal/dynamic_order.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

namespace {

// The integers of an optional list argument; [1] when absent.
ArgResult<std::vector<std::int64_t>> list_or_one(ArgList args, std::size_t i) {
  const FunctionArg* arg = provided_arg(args, i);
  if (arg == nullptr) return std::vector<std::int64_t>{1};
  return int_list_arg(arg->value);
}

FunctionResult sort_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  ArgResult<bool> by_col = bool_arg_or(args, 3, false);
  if (!by_col.ok()) return by_col.error();
  const ArrayArg held = transposed_if(input.value(), by_col.value());
  const Array& array = *held;

  ArgResult<std::vector<std::int64_t>> indexes = list_or_one(args, 1);
  if (!indexes.ok()) return indexes.error();
  ArgResult<std::vector<std::int64_t>> orders = list_or_one(args, 2);
  if (!orders.ok()) return orders.error();
  const std::vector<std::int64_t>& index = indexes.value();
  const std::vector<std::int64_t>& order = orders.value();
  if (index.empty() || order.empty()) return CellError::Value;
  for (std::int64_t i : index) {
    if (i < 1 || static_cast<std::uint64_t>(i) > array.cols()) return CellError::Value;
  }
  for (std::int64_t o : order) {
    if (o != 1 && o != -1) return CellError::Value;
  }
  if (order.size() >= 2 && order.size() != index.size()) return CellError::Value;

  std::vector<std::int64_t> directions;
  for (std::size_t k = 0; k < index.size(); ++k)
    directions.push_back(k < order.size() ? order[k] : order.back());
  std::vector<const Value*> keys;
  keys.reserve(array.rows() * index.size());
  for (std::size_t r = 0; r < array.rows(); ++r) {
    for (std::int64_t i : index) keys.push_back(array.get(r, static_cast<std::size_t>(i - 1)));
  }
  const std::vector<std::size_t> sorted = stable_sorted_order(keys, array.rows(), directions);
  FunctionResult result = select_rows(array, sorted);
  if (!result.ok()) return result.error();
  return by_col.value() ? transposed(std::move(result.value())) : std::move(result.value());
}

struct ByArray {
  ArrayArg values;
  std::int64_t order = 1;
};

FunctionResult sortby_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  std::vector<ByArray> by;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    ArgResult<ArrayArg> values = array_arg(args, i);
    if (!values.ok()) return values.error();
    std::int64_t order = 1;
    if (provided_arg(args, i + 1) != nullptr) {
      ArgResult<double> x = number_arg(args, i + 1);
      if (!x.ok()) return x.error();
      const double t = std::trunc(x.value());
      if (t != 1.0 && t != -1.0) return CellError::Value;
      order = static_cast<std::int64_t>(t);
    }
    by.push_back({std::move(values.value()), order});
  }
  if (by.empty()) return CellError::Value;

  const Array& array = *input.value();
  const Array& first = *by.front().values;
  bool by_rows = false;
  if (first.cols() == 1 && first.rows() == array.rows()) {
    by_rows = true;
  } else if (!(first.rows() == 1 && first.cols() == array.cols())) {
    return CellError::Value;
  }
  for (const ByArray& b : by) {
    if (b.values->rows() != first.rows() || b.values->cols() != first.cols()) return CellError::Value;
  }
  const ArrayArg held = transposed_if(input.value(), !by_rows);
  const Array& working = *held;
  const std::size_t count = working.rows();
  std::vector<const Value*> keys;
  keys.reserve(count * by.size());
  for (std::size_t r = 0; r < count; ++r) {
    for (const ByArray& b : by) keys.push_back(&b.values->values()[r]);
  }
  std::vector<std::int64_t> directions;
  for (const ByArray& b : by) directions.push_back(b.order);
  const std::vector<std::size_t> sorted = stable_sorted_order(keys, count, directions);
  FunctionResult result = select_rows(working, sorted);
  if (!result.ok()) return result.error();
  return by_rows ? std::move(result.value()) : transposed(std::move(result.value()));
}

}  // namespace

Value sort_fn(ArgList args, EvalContext&) { return finish_function_result(sort_impl(args)); }

Value sortby_fn(ArgList args, EvalContext&) { return finish_function_result(sortby_impl(args)); }

}  // namespace tabloom::functions::dynamic
