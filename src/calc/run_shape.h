// The shape of a run of formulas in one column that read the same ranges
// relative to their rows: each precedent's rows are fixed or the formula's
// row plus a delta, its sheet and columns fixed. Turns a shape back into the
// precedents of one member and finds by arithmetic which members read a
// given block of rows. A run across a row is the same thing with rows and
// columns swapped: its ranges are kept transposed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "calc/context.h"
#include "core/addr.h"

namespace tabloom::calc::detail {

// One precedent of every member of a run.
struct RunRange {
  std::uint64_t sheet = 0;
  std::uint32_t col_start = 0;
  std::uint32_t col_end = 0;
  std::int32_t row_start = 0;  // the row, or the delta from the member's row when relative
  std::int32_t row_end = 0;
  bool start_relative = false;
  bool end_relative = false;

  bool operator==(const RunRange&) const = default;

  std::int64_t start_at(std::uint32_t row) const { return start_relative ? std::int64_t{row} + row_start : row_start; }
  std::int64_t end_at(std::uint32_t row) const { return end_relative ? std::int64_t{row} + row_end : row_end; }

  // The precedent of the member at `row` (which must be a member).
  SheetRange at(std::uint32_t row) const {
    return SheetRange{core::RangeRef{core::CellRef{static_cast<std::uint32_t>(start_at(row)), col_start},
                                     core::CellRef{static_cast<std::uint32_t>(end_at(row)), col_end}},
                      sheet};
  }

  // The member rows within [first, last] whose precedent meets rows
  // [lo, hi]; an empty interval (first > last) when none does. Both row
  // bounds grow with the member's row, so the answer is one interval.
  void members_meeting(std::uint32_t lo, std::uint32_t hi, std::int64_t& first, std::int64_t& last) const {
    // start_at(r) <= hi
    if (start_relative) {
      last = std::min<std::int64_t>(last, std::int64_t{hi} - row_start);
    } else if (row_start > static_cast<std::int64_t>(hi)) {
      last = first - 1;
      return;
    }
    // end_at(r) >= lo
    if (end_relative) {
      first = std::max<std::int64_t>(first, std::int64_t{lo} - row_end);
    } else if (row_end < static_cast<std::int64_t>(lo)) {
      last = first - 1;
    }
  }
};

// The range with rows and columns swapped: how a run across a row keeps
// its precedents, so that the arithmetic of runs down a column serves it.
inline SheetRange transposed(const SheetRange& r) {
  return SheetRange{core::RangeRef{core::CellRef{r.range.start.col, r.range.start.row},
                                   core::CellRef{r.range.end.col, r.range.end.row}},
                    r.sheet};
}

inline void transpose_ranges(const std::vector<SheetRange>& ranges, std::vector<SheetRange>& out) {
  out.clear();
  out.reserve(ranges.size());
  for (const SheetRange& r : ranges) out.push_back(transposed(r));
}

// The shape under which `lower` (the precedents of the formula at row + 1)
// are `upper` (those of the formula at `row`) moved down one row: rows that
// stay are fixed, rows that move by one are relative. None when some range
// differs in another way, is not normalised, or the lists differ in length.
inline std::optional<std::vector<RunRange>> derive_run_shape(const std::vector<SheetRange>& upper,
                                                             std::uint32_t row,
                                                             const std::vector<SheetRange>& lower) {
  if (upper.size() != lower.size()) return std::nullopt;
  std::vector<RunRange> shape;
  shape.reserve(upper.size());
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const core::RangeRef& a = upper[i].range;
    const core::RangeRef& b = lower[i].range;
    if (upper[i].sheet != lower[i].sheet || a.start.col != b.start.col || a.end.col != b.end.col) return std::nullopt;
    if (a.start.row > a.end.row || a.start.col > a.end.col || b.start.row > b.end.row) return std::nullopt;
    RunRange r;
    r.sheet = upper[i].sheet;
    r.col_start = a.start.col;
    r.col_end = a.end.col;
    auto coordinate = [row](std::uint32_t at_upper, std::uint32_t at_lower, std::int32_t& value, bool& relative) {
      if (at_lower == at_upper) {
        value = static_cast<std::int32_t>(at_upper);
        relative = false;
        return true;
      }
      if (at_lower != at_upper + 1) return false;
      value = static_cast<std::int32_t>(std::int64_t{at_upper} - row);
      relative = true;
      return true;
    };
    if (!coordinate(a.start.row, b.start.row, r.row_start, r.start_relative) ||
        !coordinate(a.end.row, b.end.row, r.row_end, r.end_relative)) {
      return std::nullopt;
    }
    shape.push_back(r);
  }
  return shape;
}

// Whether `ranges` are exactly the shape's precedents for a member at `row`.
inline bool run_shape_matches(const std::vector<RunRange>& shape, std::uint32_t row,
                              const std::vector<SheetRange>& ranges) {
  if (shape.size() != ranges.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const RunRange& s = shape[i];
    const SheetRange& r = ranges[i];
    if (r.sheet != s.sheet || r.range.start.col != s.col_start || r.range.end.col != s.col_end ||
        std::int64_t{r.range.start.row} != s.start_at(row) || std::int64_t{r.range.end.row} != s.end_at(row)) {
      return false;
    }
  }
  return true;
}

}  // namespace tabloom::calc::detail
