// The array shaping functions: stacking, flattening, wrapping, taking and
// dropping, choosing rows or columns, and expanding. Values are copied as
// data, errors included.
#include <algorithm>
#include <cmath>

#include "core/addr.h"
#include "functions/internal/dynamic_cells.h"
#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

namespace {

// Reshapes array arguments in a common pattern: an impl reads its arguments, refuses a result that
// is too large before building it, copies the cells into a row-major vector or selects rows, and
// returns a FunctionResult that the public function passes to finish_function_result. Where a
// function has a row form and a column form, the code is mostly written once for rows, and the
// column form transposes the input, the result or both. Padding is written first as the fill of
// the whole grid in the stacking and expanding code, and the real cells are copied over it.
Value na() { return Value::error(CellError::NA); }

// Stacks the parts at the width of the widest one, with #N/A in the cells a narrower part leaves
// open. A 2 by 3 array over a 1 by 2 array gives 3 by 3, with #N/A in the last cell.
FunctionResult vstack_impl(ArgList args) {
  std::vector<ArrayArg> parts;
  std::uint64_t cells = 0;
  std::size_t rows = 0;
  std::size_t width = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    ArgResult<ArrayArg> a = array_arg(args, i);
    if (!a.ok()) return a.error();
    cells = saturating_add(cells, saturating_mul(a.value()->rows(), a.value()->cols()));
    // The result has at least as many cells as its inputs together, so a running total past the
    // limit can be refused early, before more arguments are read and held.
    if (cells > kMaxResultCells) return CellError::Num;
    rows += a.value()->rows();
    width = std::max(width, a.value()->cols());
    parts.push_back(std::move(a.value()));
  }
  if (rows == 0 || width == 0) return CellError::Calc;
  // Padding can make the grid far larger than its inputs: 1 by 10,000 over 10,000 by 1 is only
  // 20,000 cells, but stacks to 10,001 by 10,000.
  if (auto e = check_cell_count(rows, width)) return *e;
  std::vector<Value> data(rows * width, na());
  Value* out = data.data();
  for (const ArrayArg& held : parts) {
    const Array& a = *held;
    // The output pointer moves by the full width and not by the part's own column count, so each
    // row starts on a grid row and the cells to its right keep their #N/A.
    for (std::size_t r = 0; r < a.rows(); ++r, out += width) copy_row(a, r, out);
  }
  return array_result(rows, width, std::move(data));
}

// The sideways counterpart of vstack_impl: heights take the maximum and widths add up, with
// saturating sums so that a huge width cannot wrap to a small one. The size is checked before the
// empty case here.
FunctionResult hstack_impl(ArgList args) {
  std::vector<ArrayArg> parts;
  std::uint64_t cells = 0;
  std::uint64_t rows = 0;
  std::uint64_t width = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    ArgResult<ArrayArg> a = array_arg(args, i);
    if (!a.ok()) return a.error();
    rows = std::max<std::uint64_t>(rows, a.value()->rows());
    width = saturating_add(width, a.value()->cols());
    cells = saturating_add(cells, saturating_mul(a.value()->rows(), a.value()->cols()));
    if (cells > kMaxResultCells) return CellError::Num;
    parts.push_back(std::move(a.value()));
  }
  if (auto e = check_cell_count(rows, width)) return *e;
  if (rows == 0 || width == 0) return CellError::Calc;
  std::vector<Value> data(rows * width, na());
  std::size_t left = 0;
  for (const ArrayArg& held : parts) {
    const Array& a = *held;
    // A cell's place is row times full width plus the columns already filled. With a 2 by 1 part
    // before a 3 by 2 part, the second starts at left = 1, and the first cell of the third row
    // stays #N/A.
    for (std::size_t r = 0; r < a.rows(); ++r) copy_row(a, r, data.data() + r * width + left);
    left += a.cols();
  }
  return array_result(rows, width, std::move(data));
}

// The values of TOROW and TOCOL in scan order, skipping per `ignore`.
ArgResult<std::vector<Value>> flatten(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  std::int64_t ignore = 0;
  if (provided_arg(args, 1) != nullptr) {
    ArgResult<double> x = number_arg(args, 1);
    if (!x.ok()) return x.error();
    const double t = std::trunc(x.value());
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    // Truncation comes first, so 3.9 counts as 3 and -0.5 as 0.
    if (!(t >= 0.0 && t <= 3.0)) return CellError::Value;
    ignore = static_cast<std::int64_t>(t);
  }
  ArgResult<bool> scan = bool_arg_or(args, 2, false);
  if (!scan.ok()) return scan.error();
  // The walk below goes along rows, so a scan by column walks the transposed array: 1, 2 over 3, 4
  // is read as 1, 3, 2, 4.
  const ArrayArg held = transposed_if(input.value(), scan.value());
  const Array& array = *held;
  const bool skip_empty = ignore == 1 || ignore == 3;
  const bool skip_errors = ignore == 2 || ignore == 3;
  auto kept = [&](const Value& v) { return !((skip_empty && v.is_empty()) || (skip_errors && v.is_error())); };
  // Counted first: the implicit cells of a lazy array are kept or skipped
  // all at once, and a list past the result limit is never built.
  const std::uint64_t count = count_cells_where(array, kept);
  // An input whose cells are all skipped has no list to return, so to_line can count on at least
  // one value.
  if (count == 0) return CellError::Calc;
  if (count > kMaxResultCells) return CellError::Num;
  std::vector<Value> out;
  out.reserve(static_cast<std::size_t>(count));
  array.for_each_run(
      [&](const Value* first, std::uint64_t n) {
        for (std::uint64_t k = 0; k < n; ++k) {
          if (kept(first[k])) out.push_back(first[k]);
        }
        return true;
      },
      [&](const Value& fill, std::uint64_t n) {
        // One test settles the whole run of fill cells. The cast of n cannot lose anything,
        // because a kept run is part of the count already held to the limit.
        if (kept(fill)) out.insert(out.end(), static_cast<std::size_t>(n), fill);
        return true;
      });
  return out;
}

FunctionResult to_line(ArgList args, bool as_column) {
  ArgResult<std::vector<Value>> values = flatten(args);
  if (!values.ok()) return values.error();
  // The length is read before the vector is moved into the call, as a moved-from vector no longer
  // has a dependable size.
  const std::size_t n = values.value().size();
  return as_column ? array_result(n, 1, std::move(values.value()))
                   : array_result(1, n, std::move(values.value()));
}

// Lays the vector out in rows of the wrap length and pads the last one; the column form is the
// same grid transposed. Five values wrapped at 2 need (5 + 2 - 1) / 2 = 3 rows and one pad cell,
// so WRAPROWS gives 3 by 2 and WRAPCOLS 2 by 3.
FunctionResult wrap(ArgList args, bool rows_first) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  const Array& vector = *input.value();
  if (vector.rows() != 1 && vector.cols() != 1) return CellError::Value;
  ArgResult<double> count = number_arg(args, 1);
  if (!count.ok()) return count.error();
  const double wrap_count = std::trunc(count.value());
  if (!(wrap_count >= 1.0)) return CellError::Num;
  const Value pad = pad_arg(args, 2);
  // One row or column: few enough cells to hold one by one.
  std::vector<Value> data = vector.dense_copy().stored();
  const std::size_t n = data.size();
  // The comparison is made in double before the cast, so a count too large for size_t is never
  // converted. A wrap count beyond the length also adds no padding: 4 values wrapped at 10 stay
  // one row of 4.
  const std::size_t width = wrap_count >= static_cast<double>(n) ? n : static_cast<std::size_t>(wrap_count);
  const std::size_t rows = (n + width - 1) / width;
  data.resize(rows * width, pad);
  FunctionResult grid = array_result(rows, width, std::move(data));
  if (!grid.ok() || rows_first) return grid;
  return transposed(std::move(grid.value()));
}

// TAKE and DROP differ only in the window that take_drop_window works out. From there both copy
// the half-open ranges row_start to row_end and col_start to col_end.
FunctionResult take_or_drop(ArgList args, bool is_take) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  const Array& array = *input.value();
  ArgResult<TakeDropWindow> window = take_drop_window(array.rows(), array.cols(), args, is_take);
  if (!window.ok()) return window.error();
  const TakeDropWindow& w = window.value();
  const std::size_t rows = w.row_end - w.row_start;
  const std::size_t cols = w.col_end - w.col_start;
  // A window of a lazy array (a whole column read as a value) stays lazy:
  // its stored cells are copied, the fill is not. A sparse one holds no
  // more cells than it had, whatever the window's size.
  if (array.is_lazy() && rows != 0 && cols != 0) {
    // Dividing the limit by rows avoids a product that could overflow; the enclosing test has
    // already ruled out zero rows.
    if (!array.is_sparse() && cols > kMaxResultCells / rows) return CellError::Num;
    return Value::from_array(array.slice(w.row_start, w.col_start, rows, cols));
  }
  std::vector<Value> data;
  data.reserve(rows * cols);
  for (std::size_t r = w.row_start; r < w.row_end; ++r) {
    for (std::size_t c = w.col_start; c < w.col_end; ++c) data.push_back(*array.get(r, c));
  }
  return array_result(rows, cols, std::move(data));
}

// Picks rows by position, in the order asked for and with repeats allowed. For columns, it picks
// rows of the transposed array and turns the result back.
FunctionResult choose(ArgList args, bool columns) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  const ArrayArg held = transposed_if(input.value(), columns);
  const Array& array = *held;
  const auto count = static_cast<std::int64_t>(array.rows());
  std::vector<std::size_t> picked;
  for (std::size_t i = 1; i < args.size(); ++i) {
    ArgResult<IntRuns> positions = int_runs_arg(args[i].value);
    if (!positions.ok()) return positions.error();
    for (const IntRun& run : positions.value().runs) {
      const std::int64_t p = run.value;
      std::size_t row = 0;
      if (p >= 1 && p <= count) {
        row = static_cast<std::size_t>(p - 1);
      } else if (p <= -1 && p >= -count) {
        // Negative positions count from the end: with 5 rows, -2 gives index 3, the fourth row.
        // Position 0 matches neither branch and is #VALUE!.
        row = static_cast<std::size_t>(count + p);
      } else {
        return CellError::Value;
      }
      // The count is checked after each pick, so a run passing the limit
      // fails where its picks would.
      if (auto e = check_cell_count(saturating_add(picked.size(), run.count), array.cols())) return *e;
      picked.insert(picked.end(), static_cast<std::size_t>(run.count), row);
    }
  }
  FunctionResult result = select_rows(array, picked);
  if (!result.ok() || !columns) return result;
  return transposed(std::move(result.value()));
}

FunctionResult expand_impl(ArgList args) {
  ArgResult<ArrayArg> input = array_arg(args, 0);
  if (!input.ok()) return input.error();
  const Array& array = *input.value();
  ArgResult<std::optional<std::int64_t>> rows_arg = optional_int_arg(args, 1);
  if (!rows_arg.ok()) return rows_arg.error();
  ArgResult<std::optional<std::int64_t>> cols_arg = optional_int_arg(args, 2);
  if (!cols_arg.ok()) return cols_arg.error();
  const std::int64_t rows = rows_arg.value().value_or(static_cast<std::int64_t>(array.rows()));
  const std::int64_t cols = cols_arg.value().value_or(static_cast<std::int64_t>(array.cols()));
  // Expanding never shrinks: a size below the array's own is #VALUE!, while an omitted size equals
  // it and passes. This also proves both sizes non-negative before they are cast to size_t.
  if (rows < static_cast<std::int64_t>(array.rows()) || cols < static_cast<std::int64_t>(array.cols())) {
    return CellError::Value;
  }
  if (rows > core::kMaxRows || cols > core::kMaxCols) return CellError::Num;
  const auto r = static_cast<std::size_t>(rows);
  const auto c = static_cast<std::size_t>(cols);
  if (auto e = check_cell_count(r, c)) return *e;
  const Value pad = pad_arg(args, 3);
  std::vector<Value> data(r * c, pad);
  // Rows are copied at a stride of c, the new width. Growing 2 by 2 to 3 by 3 puts the second row
  // at offset 3 and leaves five cells with the pad value.
  for (std::size_t i = 0; i < array.rows(); ++i) copy_row(array, i, data.data() + i * c);
  return array_result(r, c, std::move(data));
}

}  // namespace

Value vstack_fn(ArgList args, EvalContext&) { return finish_function_result(vstack_impl(args)); }
Value hstack_fn(ArgList args, EvalContext&) { return finish_function_result(hstack_impl(args)); }
Value torow_fn(ArgList args, EvalContext&) { return finish_function_result(to_line(args, false)); }
Value tocol_fn(ArgList args, EvalContext&) { return finish_function_result(to_line(args, true)); }
Value wraprows_fn(ArgList args, EvalContext&) { return finish_function_result(wrap(args, true)); }
Value wrapcols_fn(ArgList args, EvalContext&) { return finish_function_result(wrap(args, false)); }
Value take_fn(ArgList args, EvalContext&) { return finish_function_result(take_or_drop(args, true)); }
Value drop_fn(ArgList args, EvalContext&) { return finish_function_result(take_or_drop(args, false)); }
Value chooserows_fn(ArgList args, EvalContext&) { return finish_function_result(choose(args, false)); }
Value choosecols_fn(ArgList args, EvalContext&) { return finish_function_result(choose(args, true)); }
Value expand_fn(ArgList args, EvalContext&) { return finish_function_result(expand_impl(args)); }

}  // namespace tabloom::functions::dynamic
