// SEQUENCE and RANDARRAY: arrays of a requested size, of evenly stepped
// numbers or of numbers from the calculation's random sequence.
#include <cmath>

#include "core/addr.h"
#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"

namespace tabloom::functions::dynamic {

using core::CellError;
using core::Value;

namespace {

// Both functions settle their arguments left to right, then fill a row-major vector and hand it to
// array_result. array_dimensions bounds the size first, so the later rows * cols product and the
// reserve stay within the cell limit. The two optional-number helpers supply defaults for omitted
// arguments, one truncating and one not. Errors return before the fill loop starts, so a failed
// RANDARRAY draws nothing from the context's random sequence.
ArgResult<double> truncated_or(ArgList args, std::size_t i, double fallback) {
  if (provided_arg(args, i) == nullptr) return fallback;
  ArgResult<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  return std::trunc(x.value());
}

ArgResult<double> number_or(ArgList args, std::size_t i, double fallback) {
  if (provided_arg(args, i) == nullptr) return fallback;
  return number_arg(args, i);
}

struct Dimensions {
  std::size_t rows = 0;
  std::size_t cols = 0;
};

// Negative sizes #VALUE!, then a zero size #CALC!, then sizes beyond the
// sheet or 10,000,000 cells #NUM!.
ArgResult<Dimensions> array_dimensions(ArgList args, std::size_t i, std::size_t j) {
  ArgResult<double> rows = truncated_or(args, i, 1.0);
  if (!rows.ok()) return rows.error();
  ArgResult<double> cols = truncated_or(args, j, 1.0);
  if (!cols.ok()) return cols.error();
  const double r = rows.value();
  const double c = cols.value();
  // NaN needs its own test, since it compares false with everything and would otherwise reach the
  // casts below. A size of -0.5 has already been truncated to -0.0, which is not below zero, so it
  // gives #CALC! and not #VALUE!.
  if (std::isnan(r) || std::isnan(c) || r < 0.0 || c < 0.0) return CellError::Value;
  if (r == 0.0 || c == 0.0) return CellError::Calc;
  // The product is taken in double, so it cannot wrap as an integer could: 5000 by 4000 gives
  // 20,000,000 and #NUM!.
  if (r > core::kMaxRows || c > core::kMaxCols || r * c > static_cast<double>(kMaxResultCells)) {
    return CellError::Num;
  }
  return Dimensions{static_cast<std::size_t>(r), static_cast<std::size_t>(c)};
}

FunctionResult sequence_impl(ArgList args) {
  ArgResult<Dimensions> size = array_dimensions(args, 0, 1);
  if (!size.ok()) return size.error();
  ArgResult<double> start = number_or(args, 2, 1.0);
  if (!start.ok()) return start.error();
  ArgResult<double> step = number_or(args, 3, 1.0);
  if (!step.ok()) return step.error();
  const std::size_t n = size.value().rows * size.value().cols;
  std::vector<Value> data;
  data.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Each term is computed from k and not added to the one before, so rounding errors do not
    // build up. Start 5 and step -2 in a 2 by 2 array give 5, 3 and then 1, -1.
    data.push_back(Value::number(start.value() + step.value() * static_cast<double>(k)));
  }
  return array_result(size.value().rows, size.value().cols, std::move(data));
}

FunctionResult randarray_impl(ArgList args, EvalContext& context) {
  ArgResult<Dimensions> size = array_dimensions(args, 0, 1);
  if (!size.ok()) return size.error();
  ArgResult<double> min = number_or(args, 2, 0.0);
  if (!min.ok()) return min.error();
  ArgResult<double> max = number_or(args, 3, 1.0);
  if (!max.ok()) return max.error();
  bool whole = false;
  if (provided_arg(args, 4) != nullptr) {
    ArgResult<bool> flag = bool_arg(args, 4);
    if (!flag.ok()) return flag.error();
    whole = flag.value();
  }
  const double lo_value = min.value();
  const double hi_value = max.value();
  // The defaults take part in this test: a min of 2 with max omitted compares 2 with 1 and gives
  // #VALUE!.
  if (lo_value > hi_value) return CellError::Value;
  const std::size_t n = size.value().rows * size.value().cols;
  std::vector<Value> data;
  data.reserve(n);
  if (whole) {
    const double lo = std::ceil(lo_value);
    const double hi = std::floor(hi_value);
    // Rounding inwards can leave no whole number in the range: 1.2 to 1.8 becomes lo 2 and hi 1.
    if (lo > hi) return CellError::Value;
    for (std::size_t k = 0; k < n; ++k) {
      const double r = context.next_random();
      // With lo 1 and hi 6, a draw of 0.5 gives 1 + floor(3.0) = 4. If the product ever came to
      // the full 6, the sum would be 7, and the min holds it to hi.
      data.push_back(Value::number(std::min(lo + std::floor(r * (hi - lo + 1.0)), hi)));
    }
  } else {
    for (std::size_t k = 0; k < n; ++k) {
      const double r = context.next_random();
      data.push_back(Value::number(lo_value + r * (hi_value - lo_value)));
    }
  }
  return array_result(size.value().rows, size.value().cols, std::move(data));
}

}  // namespace

Value sequence_fn(ArgList args, EvalContext&) { return finish_function_result(sequence_impl(args)); }

Value randarray_fn(ArgList args, EvalContext& context) {
  return finish_function_result(randarray_impl(args, context));
}

}  // namespace tabloom::functions::dynamic
