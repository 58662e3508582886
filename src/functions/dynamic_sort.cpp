// SORT and SORTBY: the rows (or columns) of an array in the stable order of
// their own columns or of other arrays.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "functions/internal/dynamic_cells.h"
#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"
#include "functions/internal/dynamic_order.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

namespace {

// The integers of an optional list argument; [1] when absent.
ArgResult<IntRuns> list_or_one(ArgList args, std::size_t i) {
  const FunctionArg* arg = provided_arg(args, i);
  // A single run of one 1 serves both lists: as an index it means the first column, as an order it
  // means ascending.
  if (arg == nullptr) return IntRuns{{IntRun{1, 1}}};
  return int_runs_arg(arg->value);
}

// The sort keys (column, direction) of the index and order lists, each key
// once: a key that comes again compares rows that its first use left
// equal, so it never changes the order.
std::vector<std::pair<std::int64_t, std::int64_t>> distinct_keys(const IntRuns& index, const IntRuns& order) {
  std::vector<std::pair<std::int64_t, std::int64_t>> keys;
  auto add = [&keys](std::int64_t column, std::int64_t direction) {
    const std::pair<std::int64_t, std::int64_t> key{column, direction};
    // The pair is compared as a whole, so column 2 ascending and column 2 descending remain two
    // keys. The first use keeps its place, which matters because earlier keys outrank later ones.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  // A lone order applies to each index, so only the values of the index runs matter and not their
  // lengths.
  if (order.size() == 1) {
    for (const IntRun& run : index.runs) add(run.value, order.runs.front().value);
    return keys;
  }
  // As many orders as indexes: the two lists pair up run by run.
  std::size_t o = 0;
  // How much of the current order run has been paired already. It stays below that run's count,
  // and goes back to 0 when the code steps to the next run.
  std::uint64_t used = 0;
  for (const IntRun& run : index.runs) {
    for (std::uint64_t left = run.count; left != 0;) {
      // Takes the longest stretch over which both values stay the same, so the work follows the
      // number of runs and not of entries. Index 1 three times against orders 1, 1, -1 takes n = 2
      // for (1, 1), then n = 1 for (1, -1). Equal list lengths, checked by sort_impl, keep o
      // within the order runs.
      const std::uint64_t n = std::min(left, order.runs[o].count - used);
      add(run.value, order.runs[o].value);
      left -= n;
      used += n;
      if (used == order.runs[o].count) {
        ++o;
        used = 0;
      }
    }
  }
  return keys;
}

// Sorts rows only. With by_col set it works on the transposed input, so sort_index then counts the
// original rows, and the result is transposed back at the end.
FunctionResult sort_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  ArgResult<bool> by_col = bool_arg_or(args, 3, false);
  if (!by_col.ok()) return by_col.error();
  const ArrayArg held = transposed_if(input.value(), by_col.value());
  const Array& array = *held;

  ArgResult<IntRuns> indexes = list_or_one(args, 1);
  if (!indexes.ok()) return indexes.error();
  ArgResult<IntRuns> orders = list_or_one(args, 2);
  if (!orders.ok()) return orders.error();
  const IntRuns& index = indexes.value();
  const IntRuns& order = orders.value();
  if (index.runs.empty() || order.runs.empty()) return CellError::Value;
  for (const IntRun& i : index.runs) {
    // The test for values below 1 comes first, so the cast to unsigned only sees positive numbers.
    if (i.value < 1 || static_cast<std::uint64_t>(i.value) > array.cols()) return CellError::Value;
  }
  for (const IntRun& o : order.runs) {
    if (o.value != 1 && o.value != -1) return CellError::Value;
  }
  // A single order is shared by all indexes; two or more must match them one for one, which the
  // pairing in distinct_keys depends on.
  if (order.size() >= 2 && order.size() != index.size()) return CellError::Value;
  // The sorted rows are the result: one past the limit is refused before
  // any key is read.
  if (auto e = check_cell_count(array.rows(), array.cols())) return *e;

  std::vector<std::int64_t> directions;
  std::vector<std::size_t> columns;
  for (const auto& [column, direction] : distinct_keys(index, order)) {
    columns.push_back(static_cast<std::size_t>(column - 1));
    directions.push_back(direction);
  }
  std::vector<const Value*> keys;
  keys.reserve(array.rows() * columns.size());
  for (std::size_t r = 0; r < array.rows(); ++r) {
    // Keys lie row after row, one pointer per sort column, in the same column order as directions.
    // They point at cells and do not copy them, so `held` has to stay alive until the sort is
    // done.
    for (std::size_t c : columns) keys.push_back(array.get(r, c));
  }
  const std::vector<std::size_t> sorted = stable_sorted_order(keys, array.rows(), directions);
  FunctionResult result = select_rows(array, sorted);
  if (!result.ok()) return result.error();
  return by_col.value() ? transposed(std::move(result.value())) : std::move(result.value());
}

// One SORTBY key: the array whose values are compared, held for as long as the sort points into
// it, and its direction, 1 or -1.
struct ByArray {
  ArrayArg values;
  std::int64_t order = 1;
};

FunctionResult sortby_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  std::vector<ByArray> by;
  // Arguments come in pairs of array and optional order. For (array, A, -1, B), i = 1 reads A with
  // -1 and i = 3 reads B, whose missing order leaves the default 1.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    ArgResult<ArrayArg> values = array_arg(args, i);
    if (!values.ok()) return values.error();
    std::int64_t order = 1;
    if (provided_arg(args, i + 1) != nullptr) {
      ArgResult<double> x = number_arg(args, i + 1);
      if (!x.ok()) return x.error();
      const double t = std::trunc(x.value());
      // NaN differs from both values and is refused as well; -1.7 has been truncated to -1 and is
      // accepted.
      if (t != 1.0 && t != -1.0) return CellError::Value;
      order = static_cast<std::int64_t>(t);
    }
    by.push_back({std::move(values.value()), order});
  }
  if (by.empty()) return CellError::Value;

  const Array& array = *input.value();
  const Array& first = *by.front().values;
  bool by_rows = false;
  // The shape of the first by-array decides the direction: a column as tall as the array sorts
  // rows, a row as wide as it sorts columns. The column test comes first, so a 1 by 1 key with a
  // one-row array sorts that single row and changes nothing.
  if (first.cols() == 1 && first.rows() == array.rows()) {
    by_rows = true;
  } else if (!(first.rows() == 1 && first.cols() == array.cols())) {
    return CellError::Value;
  }
  for (const ByArray& b : by) {
    if (b.values->rows() != first.rows() || b.values->cols() != first.cols()) return CellError::Value;
  }
  if (auto e = check_cell_count(array.rows(), array.cols())) return *e;
  const ArrayArg held = transposed_if(input.value(), !by_rows);
  const Array& working = *held;
  const std::size_t count = working.rows();
  std::vector<const Value*> keys;
  keys.reserve(count * by.size());
  for (std::size_t r = 0; r < count; ++r) {
    // Each by-array is a single row or column of `count` cells, so one running index reaches its
    // r-th value either way.
    for (const ByArray& b : by) keys.push_back(&b.values->at(r));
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
