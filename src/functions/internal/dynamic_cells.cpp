// Rows, cells and integer runs of lazy and sparse arrays for the
// dynamic-array family.
#include "functions/internal/dynamic_cells.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "functions/internal/dynamic_common.h"

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

// Reads single rows and integer lists from arrays without expanding their implicit cells. copy_row
// serves three storage forms: full, sparse entries, and a stored block surrounded by the fill
// value; `out` must have room for cols() values. int_runs_arg converts values through list_integer
// and collects them with append_run.
void copy_row(const Array& array, std::size_t row, Value* out) {
  const std::size_t width = array.cols();
  if (!array.is_lazy()) {
    const Value* first = array.stored().data() + row * width;
    std::copy(first, first + width, out);
    return;
  }
  std::fill(out, out + width, array.fill());
  if (array.is_sparse()) {
    const std::span<const std::uint64_t> positions = array.entry_positions();
    const std::uint64_t start = std::uint64_t{row} * width;
    // Positions are row-major and must be ascending: with width 4, row 2 covers positions 8 to 11.
    auto it = std::lower_bound(positions.begin(), positions.end(), start);
    for (; it != positions.end() && *it < start + width; ++it) {
      out[*it - start] = array.entry_values()[static_cast<std::size_t>(it - positions.begin())];
    }
    return;
  }
  // Rows below the stored block keep the fill value written above, as do the columns to its right.
  if (row < array.stored_rows()) {
    const Value* first = array.stored().data() + row * array.stored_cols();
    std::copy(first, first + array.stored_cols(), out);
  }
}

std::uint64_t IntRuns::size() const {
  std::uint64_t n = 0;
  for (const IntRun& run : runs) n += run.count;
  return n;
}

namespace {

ArgResult<std::int64_t> list_integer(const Value& v) {
  core::CellResult<double> x = v.to_number();
  if (!x.ok()) return x.error();
  // The range test has to precede the cast, which is undefined for a double that the integer type
  // cannot hold.
  if (!within_index_range(x.value())) return CellError::Value;
  return static_cast<std::int64_t>(std::trunc(x.value()));
}

// Neighbouring runs never share a value: 1, 1, 2 becomes (1, 2 times) and (2, once).
void append_run(IntRuns& out, std::int64_t value, std::uint64_t count) {
  if (!out.runs.empty() && out.runs.back().value == value) {
    out.runs.back().count += count;
  } else {
    out.runs.push_back(IntRun{value, count});
  }
}

}  // namespace

ArgResult<IntRuns> int_runs_arg(const Value& value) {
  IntRuns out;
  if (!value.is_array()) {
    ArgResult<std::int64_t> x = list_integer(value);
    if (!x.ok()) return x.error();
    append_run(out, x.value(), 1);
    return out;
  }
  // The callbacks return only a bool, so the error leaves them through this variable.
  std::optional<CellError> failed;
  value.array_value().for_each_run(
      [&](const Value* first, std::uint64_t count) {
        for (std::uint64_t k = 0; k < count; ++k) {
          ArgResult<std::int64_t> x = list_integer(first[k]);
          if (!x.ok()) {
            failed = x.error();
            return false;
          }
          append_run(out, x.value(), 1);
        }
        return true;
      },
      [&](const Value& fill, std::uint64_t count) {
        // The fill value is converted once for the whole run, so a million implicit cells add at
        // most one run.
        ArgResult<std::int64_t> x = list_integer(fill);
        if (!x.ok()) {
          failed = x.error();
          return false;
        }
        append_run(out, x.value(), count);
        return true;
      });
  if (failed) return *failed;
  return out;
}

}  // namespace tabloom::functions::dynamic
