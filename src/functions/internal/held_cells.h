// Walks over arrays that may be lazy or sparse in work that grows with their
// held cells: two arrays paired position by position, and the numbers of an
// array every cell of which must be a number.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions {

// fn(value, count) for the cells of an array in row-major order: each held
// cell with a count of 1, each run of implicit cells as one call with its
// length. A call returning false stops the walk, and the result is then
// false.
template <class F>
bool for_each_cell(const core::Array& array, F&& fn) {
  return array.for_each_run(
      [&](const core::Value* cells, std::uint64_t count) {
        for (std::uint64_t k = 0; k < count; ++k) {
          if (!fn(cells[k], std::uint64_t{1})) return false;
        }
        return true;
      },
      [&](const core::Value& fill, std::uint64_t count) { return fn(fill, count); });
}

// Walks two arrays of one cell count together in row-major order:
// pair(a, b) for each position either holds, gap(fill_a, fill_b, count) for
// each run of positions neither holds. A callback returning false stops the
// walk, and the result is then false.
template <class Pair, class Gap>
bool walk_pairs(const core::Array& a, const core::Array& b, Pair&& pair, Gap&& gap) {
  if (!a.is_lazy() && !b.is_lazy()) {
    const std::vector<core::Value>& as = a.stored();
    const std::vector<core::Value>& bs = b.stored();
    for (std::size_t k = 0; k < as.size() && k < bs.size(); ++k) {
      if (!pair(as[k], bs[k])) return false;
    }
    return true;
  }
  const std::array<const core::Array*, 2> both{&a, &b};
  if (a.rows() == b.rows() && a.cols() == b.cols() && !a.is_sparse() && !b.is_sparse()) {
    // Stored blocks at the top left: the block holding both, row by row.
    const SharedBlock block = shared_block(both);
    const std::uint64_t right = a.cols() - block.cols;
    for (std::size_t r = 0; r < block.rows; ++r) {
      for (std::size_t c = 0; c < block.cols; ++c) {
        if (!pair(*a.get(r, c), *b.get(r, c))) return false;
      }
      if (right != 0 && !gap(a.fill(), b.fill(), right)) return false;
    }
    const std::uint64_t below = std::uint64_t{a.rows() - block.rows} * a.cols();
    return below == 0 || gap(a.fill(), b.fill(), below);
  }
  const std::vector<std::uint64_t> held = core::held_positions(both);
  std::uint64_t next = 0;
  for (std::uint64_t at : held) {
    if (at > next && !gap(a.fill(), b.fill(), at - next)) return false;
    if (!pair(a.at(at), b.at(at))) return false;
    next = at + 1;
  }
  const std::uint64_t count = a.cell_count();
  return next >= count || gap(a.fill(), b.fill(), count - next);
}

// Every cell of the array in row-major order as a number: the first that is
// not one gives its error, or #VALUE!; more numbers than kMaxExpandedCells
// give #NUM!.
ArgResult<std::vector<double>> every_cell_number(const core::Array& array);

}  // namespace tabloom::functions
