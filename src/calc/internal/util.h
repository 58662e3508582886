// Small helpers shared by the evaluator's source files: saturating counts,
// the shape and broadcast elements of values, missing arguments, and the
// recalculation profile switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::calc::internal {

// Broadcasts of lookups and references larger than this many cells are refused.
inline constexpr std::uint64_t kMaxBroadcastCells = 16'000'000;

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

inline std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

inline std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

inline std::size_t rows_of(const core::Value& v) { return v.is_array() ? v.array_value().rows() : 1; }
inline std::size_t cols_of(const core::Value& v) { return v.is_array() ? v.array_value().cols() : 1; }

// The element of a value at (row, col): arrays broadcast, scalars repeat.
inline core::Value element_at(const core::Value& v, std::size_t row, std::size_t col) {
  return v.is_array() ? v.array_value().get_broadcast(row, col) : v;
}

// The stored block of a broadcast that can stay lazy (see lazy_broadcast).
struct LazyBlock {
  std::size_t rows = 0;
  std::size_t cols = 0;
};

// A rows x cols broadcast of the operands whose result can be lazy: each
// operand is a single value (a scalar or a 1 x 1 array) or an array of that
// shape, at least one of them lazy and none of them a full array. Outside
// the smallest top-left block holding every operand's stored block, each
// operand reads one value (outside_value). None otherwise.
std::optional<LazyBlock> lazy_broadcast(std::span<const core::Value* const> operands, std::size_t rows,
                                        std::size_t cols);
// The value an operand of a lazy broadcast gives outside the block.
const core::Value& outside_value(const core::Value& operand);

// Whether a rows x cols broadcast of the operands can be sparse: each is a
// single value or an array of that shape, and at least one is sparse.
bool sparse_broadcast_fits(std::span<const core::Value* const> operands, std::size_t rows, std::size_t cols);
// The cells such a broadcast holds: the positions any of its arrays holds;
// every other cell reads each operand's outside_value.
std::vector<std::uint64_t> sparse_broadcast_positions(std::span<const core::Value* const> operands);
// Most cells such a broadcast holds, without finding them.
std::uint64_t sparse_broadcast_bound(std::span<const core::Value* const> operands);
// The element of an operand of such a broadcast at a row-major position.
const core::Value& element_at_position(const core::Value& operand, std::uint64_t position);
// True when some operand is a sparse array.
bool any_sparse(std::span<const core::Value* const> operands);

// The argument at `index` was written (not left out, as in F(a,,c)).
inline bool is_given(std::span<const formula::Expr> args, std::size_t index) {
  return index < args.size() && !args[index].is(formula::Expr::Kind::Missing);
}

// Recalculation prints its timings to standard error when TABLOOM_PROFILE is set.
bool profiling();
double wall_millis();

}  // namespace tabloom::calc::internal
