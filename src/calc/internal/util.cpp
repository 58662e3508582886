// The recalculation profile switch and its clock, and the layout of
// broadcasts over lazy arrays.
#include "calc/internal/util.h"

#include <algorithm>
#include <cstdlib>

#include "core/date.h"

namespace tabloom::calc::internal {

bool profiling() { return std::getenv("TABLOOM_PROFILE") != nullptr; }

double wall_millis() { return core::now_unix_millis().value_or(0.0); }

std::optional<LazyBlock> lazy_broadcast(std::span<const core::Value* const> operands, std::size_t rows,
                                        std::size_t cols) {
  LazyBlock block;
  bool lazy = false;
  for (const core::Value* operand : operands) {
    if (!operand->is_array()) continue;
    const core::Array& a = operand->array_value();
    if (a.rows() == 1 && a.cols() == 1) continue;
    if (a.rows() != rows || a.cols() != cols || !a.is_lazy()) return std::nullopt;
    lazy = true;
    block.rows = std::max(block.rows, a.stored_rows());
    block.cols = std::max(block.cols, a.stored_cols());
  }
  if (!lazy) return std::nullopt;
  return block;
}

const core::Value& outside_value(const core::Value& operand) {
  static const core::Value kEmpty;
  if (!operand.is_array()) return operand;
  const core::Array& a = operand.array_value();
  if (a.is_lazy()) return a.fill();
  return a.first() != nullptr ? *a.first() : kEmpty;
}

}  // namespace tabloom::calc::internal
