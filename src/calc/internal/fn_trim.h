// TRIMRANGE and the trimming behind the trim-range operators: blank outer
// rows and columns removed from a reference or an array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "calc/eval.h"
#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::calc {

// Largest reference area examined, after clipping to the used range.
inline constexpr std::uint64_t kMaxTrimCells = 16'000'000;

// Offsets of the outermost non-blank values from the block's top-left.
struct NonBlankBounds {
  std::uint64_t first_row = 0;
  std::uint64_t last_row = 0;
  std::uint64_t first_col = 0;
  std::uint64_t last_col = 0;

  bool operator==(const NonBlankBounds&) const = default;
};

// Bounds of the values that are not Empty, the list read row by row with
// `width` values per row (0 taken as 1); none when all are Empty.
std::optional<NonBlankBounds> nonblank_bounds(std::span<const core::Value> values, std::uint64_t width);

struct TrimFlags {
  bool leading = true;
  bool trailing = true;

  bool operator==(const TrimFlags&) const = default;
};

// The trim mode argument at `index` (0 none, 1 leading, 2 trailing, 3 both;
// absent or omitted: both), or the error it gives.
core::CellResult<TrimFlags> trim_mode_arg(Evaluator& evaluator, std::span<const formula::Expr> args,
                                          std::size_t index);

EvalResult evaluate_trimrange(Evaluator& evaluator, std::span<const formula::Expr> args);

}  // namespace tabloom::calc
