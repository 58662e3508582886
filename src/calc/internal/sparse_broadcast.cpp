// Planning the broadcasts of lookups and references over arrays that hold
// only some of their cells.
#include "calc/internal/sparse_broadcast.h"

#include <algorithm>

#include "functions/args.h"

namespace tabloom::calc::internal {

std::optional<HeldBroadcast> held_broadcast(std::span<const core::Array* const> operands, std::uint64_t rows,
                                            std::uint64_t cols, std::uint64_t min_cells) {
  std::vector<const core::Array*> shaped;
  bool sparse = false;
  bool lazy = true;
  for (const core::Array* a : operands) {
    if (a->rows() == 1 && a->cols() == 1) continue;
    if (a->rows() != rows || a->cols() != cols) return std::nullopt;
    sparse = sparse || a->is_sparse();
    lazy = lazy && a->is_lazy();
    shaped.push_back(a);
  }
  if (shaped.empty() || (!sparse && (!lazy || rows * cols <= min_cells))) return std::nullopt;
  const functions::SharedBlock block = functions::shared_block(shaped);
  HeldBroadcast plan;
  plan.sparse = block.sparse;
  if (block.sparse) {
    plan.positions = block.positions;
    // The first position missing from the ascending list.
    std::uint64_t next = 0;
    for (const std::uint64_t at : plan.positions) {
      if (at != next) break;
      ++next;
    }
    // Every cell held: the fill stands for none, and any element will do.
    plan.rest = next < rows * cols ? next : 0;
    return plan;
  }
  plan.block_rows = block.rows;
  plan.block_cols = block.cols;
  if (block.rows >= rows && block.cols >= cols) return std::nullopt;
  plan.rest = block.rows < rows ? block.rows * cols : block.cols;
  return plan;
}

}  // namespace tabloom::calc::internal
