// TRIMRANGE and the trim-range operators: a reference is clipped to the
// used range, read once and narrowed to its non-blank rows and columns; an
// array is copied without its blank outer rows and columns.
#include "calc/internal/fn_trim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "calc/internal/fn_reference.h"
#include "calc/internal/special.h"

namespace tabloom::calc {

using core::CellError;
using core::RangeRef;
using core::Value;
using formula::Expr;

namespace {

// The sum is taken in 64 bits so that it cannot wrap: 4294967290 plus 10 gives 4294967295, where
// 32-bit arithmetic would give 4.
std::uint32_t saturating_offset(std::uint32_t start, std::uint64_t offset) {
  const std::uint64_t sum = std::uint64_t{start} + offset;
  return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(sum);
}

// Gives back a reference rather than values: the cells are read only to find the bounds, which
// then move the requested edges of the area.
EvalResult trim_reference(Evaluator& ev, const Reference& ref, bool rows_leading, bool rows_trailing,
                          bool cols_leading, bool cols_trailing) {
  // A reference of several areas, or of none, is #VALUE!; past this check front() is valid.
  if (ref.size() != 1) return EvalResult::error(CellError::Value);
  // With no side to trim the reference goes back unread, so a wholly blank area is not an error
  // here.
  if (!rows_leading && !rows_trailing && !cols_leading && !cols_trailing) return ref;
  const SheetRange& area = ref.front();
  RangeRef clipped = clip_to_current_used_range(ev, area);
  // Checked before the read, so that an oversized area is refused without its values being
  // collected.
  if (clipped.cell_count() > kMaxTrimCells) return EvalResult::error(CellError::Num);
  std::vector<Value> values = ev.context().range_values(area.sheet, clipped);
  // Reading brings the formulas of the area up to date; an array one of
  // them spills may reach past the range first clipped to.
  if (const RangeRef reclipped = clip_to_current_used_range(ev, area); reclipped != clipped) {
    // The range and the values must change together: the column count of the range is what splits
    // the flat list into rows below.
    clipped = reclipped;
    if (clipped.cell_count() > kMaxTrimCells) return EvalResult::error(CellError::Num);
    values = ev.context().range_values(area.sheet, clipped);
  }
  // An area with no non-blank cell is #REF!, even when just one side is to be trimmed.
  const std::optional<NonBlankBounds> bounds = nonblank_bounds(values, clipped.col_count());
  if (!bounds) return EvalResult::error(CellError::Ref);
  const RangeRef& full = area.range;
  RangeRef out;
  // Clipping moves only the bottom-right corner, so offsets within the clipped block also count
  // from the full area's start. With a start row of 4 and non-blank rows at offsets 2 to 6, the
  // result runs from row 6 to row 10.
  out.start.row = rows_leading ? saturating_offset(full.start.row, bounds->first_row) : full.start.row;
  // An untrimmed trailing side keeps the end of the full area, not the clipped one.
  out.end.row = rows_trailing ? saturating_offset(full.start.row, bounds->last_row) : full.end.row;
  out.start.col = cols_leading ? saturating_offset(full.start.col, bounds->first_col) : full.start.col;
  out.end.col = cols_trailing ? saturating_offset(full.start.col, bounds->last_col) : full.end.col;
  return Reference{SheetRange{out, area.sheet}};
}

// Widens the bounds to a non-blank cell met in row-major order.
void widen_bounds(std::optional<NonBlankBounds>& bounds, std::uint64_t row, std::uint64_t col) {
  // The first cell met sets all four bounds; a default of zeros would wrongly pin the first row
  // and column to 0.
  if (!bounds) {
    bounds = NonBlankBounds{row, row, col, col};
    return;
  }
  bounds->last_row = row;  // rows only grow along row-major order
  bounds->first_col = std::min(bounds->first_col, col);
  bounds->last_col = std::max(bounds->last_col, col);
}

// The counterpart of trim_reference for values: a blank result is #CALC! here, not #REF!, and a
// single non-array value passes through unchanged.
EvalResult trim_value(const Value& v, bool rows_leading, bool rows_trailing, bool cols_leading,
                      bool cols_trailing) {
  const bool any = rows_leading || rows_trailing || cols_leading || cols_trailing;
  if (v.is_empty()) return any ? EvalResult::error(CellError::Calc) : EvalResult(v);
  if (!v.is_array() || !any) return v;
  const core::Array& a = v.array_value();
  if (!a.is_well_formed()) return EvalResult::error(CellError::Value);
  // The implicit cells of a lazy array are all blank or all not: the
  // bounds come from the stored block or span the whole array.
  std::optional<NonBlankBounds> bounds;
  if (a.is_lazy() && !a.fill().is_empty()) {
    bounds = NonBlankBounds{0, a.rows() - 1, 0, a.cols() - 1};
  } else if (a.is_sparse()) {
    // Positions count over the whole array, hence the division by its full column count. The cells
    // must come in rising order, as widen_bounds overwrites the last row each time.
    a.for_each_held([&](std::uint64_t at, const Value& cell) {
      if (!cell.is_empty()) widen_bounds(bounds, at / a.cols(), at % a.cols());
    });
  } else {
    // The stored block is split by its own width, which need not be that of the array.
    bounds = nonblank_bounds(a.stored(), a.stored_cols());
  }
  if (!bounds) return EvalResult::error(CellError::Calc);
  const std::size_t r0 = rows_leading ? bounds->first_row : 0;
  const std::size_t r1 = rows_trailing ? bounds->last_row : a.rows() - 1;
  const std::size_t c0 = cols_leading ? bounds->first_col : 0;
  const std::size_t c1 = cols_trailing ? bounds->last_col : a.cols() - 1;
  // The bounds are inclusive, so rows 2 to 4 make a slice of 3 rows.
  return Value::from_array(a.slice(r0, c0, r1 - r0 + 1, c1 - c0 + 1));
}

EvalResult trimrange_handler(Evaluator& ev, std::string_view, std::span<const Expr> args) {
  return evaluate_trimrange(ev, args);
}

const SpecialFunction kTrimFunctions[] = {
    {"TRIMRANGE", trimrange_handler},
};

}  // namespace

std::span<const SpecialFunction> trim_special_functions() { return kTrimFunctions; }

// Quotient and remainder by the width turn a list position into row and column: with width 3,
// values at positions 4 and 8 give rows 1 to 2 and columns 1 to 2.
std::optional<NonBlankBounds> nonblank_bounds(std::span<const Value> values, std::uint64_t width) {
  const std::uint64_t w = std::max<std::uint64_t>(width, 1);
  std::optional<NonBlankBounds> bounds;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].is_empty()) continue;
    widen_bounds(bounds, i / w, i % w);
  }
  return bounds;
}

// The number is truncated before it is compared, so 1.9 acts as 1 and -0.5 as 0; 4 or -1 is
// #VALUE!.
core::CellResult<TrimFlags> trim_mode_arg(Evaluator& ev, std::span<const Expr> args, std::size_t index) {
  if (index >= args.size() || args[index].is(Expr::Kind::Missing)) return TrimFlags{true, true};
  const Value v = ev.evaluate_value(args[index]).to_scalar();
  if (v.is_error()) return v.error_value();
  const core::CellResult<double> x = v.to_number();
  if (!x.ok()) return x.error();
  const double mode = std::trunc(x.value());
  if (mode == 0) return TrimFlags{false, false};
  if (mode == 1) return TrimFlags{true, false};
  if (mode == 2) return TrimFlags{false, true};
  if (mode == 3) return TrimFlags{true, true};
  return CellError::Value;
}

// Both modes are settled before the range is evaluated, so an error in a mode wins over one in the
// range, and the row mode's error over the column mode's.
EvalResult evaluate_trimrange(Evaluator& ev, std::span<const Expr> args) {
  if (args.empty() || args.size() > 3) return EvalResult::error(CellError::Value);
  const core::CellResult<TrimFlags> rows = trim_mode_arg(ev, args, 1);
  if (!rows.ok()) return EvalResult::error(rows.error());
  const core::CellResult<TrimFlags> cols = trim_mode_arg(ev, args, 2);
  if (!cols.ok()) return EvalResult::error(cols.error());
  EvalResult range = ev.evaluate(args[0]);
  return apply_trim(ev, std::move(range), rows.value().leading, rows.value().trailing, cols.value().leading,
                    cols.value().trailing);
}

// The kind of the operand decides the kind of a successful result: a reference stays a reference,
// a value stays a value.
EvalResult apply_trim(Evaluator& ev, EvalResult operand, bool rows_leading, bool rows_trailing,
                      bool cols_leading, bool cols_trailing) {
  switch (operand.kind()) {
    case EvalResult::Kind::Lambda:
      return EvalResult::error(CellError::Value);
    case EvalResult::Kind::Reference:
      return trim_reference(ev, operand.reference(), rows_leading, rows_trailing, cols_leading,
                            cols_trailing);
    case EvalResult::Kind::Value:
      break;
  }
  return trim_value(operand.value(), rows_leading, rows_trailing, cols_leading, cols_trailing);
}

}  // namespace tabloom::calc
