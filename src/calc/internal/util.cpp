// The recalculation profile switch and its clock, and the layout of
// broadcasts over lazy arrays.
#include "calc/internal/util.h"

#include <algorithm>
#include <cstdlib>

#include "core/date.h"

namespace tabloom::calc::internal {

// Lets a broadcast be answered from the cells its arrays store instead of every position, with a
// profiling check and a clock beside it. For lazy operands, lazy_broadcast gives the top-left
// block to compute and outside_value what each operand reads beyond it. For sparse ones,
// sparse_broadcast_fits tests the shapes, and element_at_position reads an operand at a listed
// position.
bool profiling() { return std::getenv("TABLOOM_PROFILE") != nullptr; }

double wall_millis() { return core::now_unix_millis().value_or(0.0); }

// Gives nothing when no operand is a lazy array larger than one cell.
std::optional<LazyBlock> lazy_broadcast(std::span<const core::Value* const> operands, std::size_t rows,
                                        std::size_t cols) {
  LazyBlock block;
  bool lazy = false;
  for (const core::Value* operand : operands) {
    if (!operand->is_array()) continue;
    const core::Array& a = operand->array_value();
    if (a.rows() == 1 && a.cols() == 1) continue;
    if (a.rows() != rows || a.cols() != cols || !a.is_lazy() || a.is_sparse()) return std::nullopt;
    lazy = true;
    // The block must cover what every operand stores: stored blocks of 2x5 and 4x3 give 4x5, so
    // past it each one reads only its fill.
    block.rows = std::max(block.rows, a.stored_rows());
    block.cols = std::max(block.cols, a.stored_cols());
  }
  if (!lazy) return std::nullopt;
  return block;
}

const core::Value& outside_value(const core::Value& operand) {
  // Static because the function returns a reference, which must outlive the call.
  static const core::Value kEmpty;
  if (!operand.is_array()) return operand;
  const core::Array& a = operand.array_value();
  if (a.is_lazy()) return a.fill();
  return a.first() != nullptr ? *a.first() : kEmpty;
}

}  // namespace tabloom::calc::internal

namespace tabloom::calc::internal {

namespace {

// The arrays of a broadcast that are not single values.
std::vector<const core::Array*> shaped_arrays(std::span<const core::Value* const> operands) {
  std::vector<const core::Array*> out;
  for (const core::Value* operand : operands) {
    if (!operand->is_array()) continue;
    const core::Array& a = operand->array_value();
    if (a.rows() != 1 || a.cols() != 1) out.push_back(&a);
  }
  return out;
}

}  // namespace

bool any_sparse(std::span<const core::Value* const> operands) {
  for (const core::Value* operand : operands) {
    if (operand->is_array() && operand->array_value().is_sparse()) return true;
  }
  return false;
}

bool sparse_broadcast_fits(std::span<const core::Value* const> operands, std::size_t rows, std::size_t cols) {
  if (!any_sparse(operands)) return false;
  for (const core::Array* a : shaped_arrays(operands)) {
    if (a->rows() != rows || a->cols() != cols) return false;
  }
  return true;
}

std::vector<std::uint64_t> sparse_broadcast_positions(std::span<const core::Value* const> operands) {
  return core::held_positions(shaped_arrays(operands));
}

// Positions held by several arrays count once for each, so this can exceed the list's length: {0,
// 3} and {3, 7} give 4 for three positions.
std::uint64_t sparse_broadcast_bound(std::span<const core::Value* const> operands) {
  std::uint64_t n = 0;
  for (const core::Array* a : shaped_arrays(operands)) n = saturating_add(n, a->held_count());
  return n;
}

const core::Value& element_at_position(const core::Value& operand, std::uint64_t position) {
  static const core::Value kEmpty;
  if (!operand.is_array()) return operand;
  const core::Array& a = operand.array_value();
  // A one-cell array repeats its element everywhere, so the position must not index it.
  if (a.rows() == 1 && a.cols() == 1) return a.first() != nullptr ? *a.first() : kEmpty;
  return a.at(position);
}

}  // namespace tabloom::calc::internal
