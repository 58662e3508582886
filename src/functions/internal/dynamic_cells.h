// Cells of arrays that may be lazy or sparse, read for the dynamic-array
// family by their held cells and fill: whole rows, and integer lists as
// runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions::dynamic {

// Writes row `row` of the array (cols() cells) to out[0, cols()): the fill,
// then the cells the array holds in that row.
void copy_row(const core::Array& array, std::size_t row, core::Value* out);

// `count` equal integers in a row of an integer list.
struct IntRun {
  std::int64_t value = 0;
  std::uint64_t count = 0;
};

// An integer list given as runs.
struct IntRuns {
  std::vector<IntRun> runs;
  std::uint64_t size() const;
};

// The integers of int_list_arg, row-major, as runs: the implicit cells of a
// lazy or sparse array are one run, converted once. The first element that
// fails to convert decides the error, as in int_list_arg.
ArgResult<IntRuns> int_runs_arg(const core::Value& value);

}  // namespace tabloom::functions::dynamic
