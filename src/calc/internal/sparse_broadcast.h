// Broadcasts of the evaluator's lookup and reference functions over arrays
// that hold only some of their cells: one element per held cell and one for
// all the others.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/value.h"

namespace tabloom::calc::internal {

// How a broadcast over the operands is answered by the cells they hold:
// every operand is a single value or has the result's shape, and either
// one of them is held by its cells (`sparse`: the row-major positions any
// of them holds) or, beyond `min_cells`, all of them are lazy (the
// block_rows x block_cols block they store at the top left). `rest` is a
// position none of them holds, whose element stands for all such cells.
struct HeldBroadcast {
  bool sparse = false;
  std::vector<std::uint64_t> positions;
  std::uint64_t block_rows = 0;
  std::uint64_t block_cols = 0;
  std::uint64_t rest = 0;
  // The elements to compute, the rest aside.
  std::uint64_t held_cells() const { return sparse ? positions.size() : block_rows * block_cols; }
};

std::optional<HeldBroadcast> held_broadcast(std::span<const core::Array* const> operands, std::uint64_t rows,
                                            std::uint64_t cols, std::uint64_t min_cells);

// The result of such a broadcast: element(row, col) at each held cell and
// at the rest, which becomes the fill. Nothing when the array cannot be
// built.
template <class Element>
std::optional<core::Value> broadcast_held(const HeldBroadcast& plan, std::uint64_t rows, std::uint64_t cols,
                                          Element&& element) {
  std::vector<core::Value> cells;
  cells.reserve(plan.held_cells());
  if (plan.sparse) {
    for (const std::uint64_t at : plan.positions) cells.push_back(element(at / cols, at % cols).to_scalar());
  } else {
    for (std::uint64_t r = 0; r < plan.block_rows; ++r) {
      for (std::uint64_t c = 0; c < plan.block_cols; ++c) cells.push_back(element(r, c).to_scalar());
    }
  }
  core::Value fill = element(plan.rest / cols, plan.rest % cols).to_scalar();
  std::optional<core::Array> out =
      plan.sparse ? core::Array::create_sparse(rows, cols, plan.positions, std::move(cells), std::move(fill))
                  : core::Array::create_lazy(rows, cols, plan.block_rows, plan.block_cols, std::move(cells),
                                             std::move(fill));
  if (!out) return std::nullopt;
  return core::Value::from_array(std::move(*out));
}

}  // namespace tabloom::calc::internal
