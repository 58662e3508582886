// INDEX, OFFSET and INDIRECT, their arrays of references for the functions
// that take references, the reading of R1C1 reference texts, and the
// used-range clipping of references the reference functions share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/eval.h"
#include "core/addr.h"
#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::calc {

// ---- the functions ----
EvalResult evaluate_index(Evaluator& evaluator, std::span<const formula::Expr> args);
EvalResult evaluate_offset(Evaluator& evaluator, std::span<const formula::Expr> args);
EvalResult evaluate_indirect(Evaluator& evaluator, std::span<const formula::Expr> args);

// One INDEX selection (row and column 1-based, 0 for all; area 1-based, for
// a reference 0 taken as 1, and a value has only area 1). `two_args`: the
// call had only a target and one number.
EvalResult index_into(const EvalResult& target, std::int64_t row, std::int64_t col, std::int64_t area,
                      bool two_args);
// An operand of broadcast INDEX as an Array value: an array as it is, no
// value as {0}, any other value as a 1x1 array holding it.
core::Value broadcast_operand(const std::optional<core::Value>& operand);

// A number truncated toward zero into signed 64 bits, saturating; NaN is 0.
std::int64_t truncate_to_i64(double x);

// ---- arrays of references ----

// What OFFSET or INDIRECT give over an array of several positions or texts
// to a function that takes references (SUBTOTAL, COUNTIF and their kin): one
// result per element, each a reference or an error value, row-major.
struct ReferenceGrid {
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  std::vector<EvalResult> cells;

  // The element at (row, col) of a broadcast to a larger shape: a dimension
  // of 1 repeats, an element beyond the grid is #N/A.
  EvalResult at(std::uint64_t row, std::uint64_t col) const;
};

// An argument where a function takes references: the grid of an OFFSET or
// INDIRECT call (parentheses aside) over an array of several positions, or
// else the argument's ordinary result.
struct ReferenceArgument {
  EvalResult single;
  std::optional<ReferenceGrid> grid;
};
ReferenceArgument evaluate_reference_argument(Evaluator& evaluator, const formula::Expr& arg);
// Whether the argument is an OFFSET or INDIRECT call, parentheses aside.
bool is_reference_function_call(const formula::Expr& arg);

// ---- R1C1 reference texts ----
struct ReferenceTextResult {
  enum class Kind : std::uint8_t { Converted, NotR1C1, OutOfSheet };
  Kind kind = Kind::NotR1C1;
  std::string text;  // the A1 text when Converted

  bool operator==(const ReferenceTextResult&) const = default;
};

// An R1C1 text (optionally "sheet!" prefixed, optionally a range "a:b")
// relative to the 0-based base cell, as an A1 text.
ReferenceTextResult parse_reference_text(std::string_view text, std::uint32_t base_row, std::uint32_t base_col);
// One R1C1 cell such as "R[1]C3" (ASCII case ignored).
ReferenceTextResult parse_r1c1(std::uint32_t base_row, std::uint32_t base_col, std::string_view text);

struct R1C1Part {
  enum class State : std::uint8_t { Relative, Absolute, Invalid, OutOfRange };
  std::uint32_t value = 0;  // 0-based; meaningful for Relative and Absolute
  State state = State::Invalid;

  bool operator==(const R1C1Part&) const = default;
};

// The row or column part of an R1C1 cell: empty (the base), "[n]" (base + n)
// or "n" (1-based absolute), checked against 0 to limit - 1.
R1C1Part parse_r1c1_part(std::string_view text, std::uint32_t base, std::uint32_t limit);

// ---- clipping ----

// The area with its bottom-right corner pulled in to the sheet's used range,
// where the used range also covers the arrays this recalculation spills on
// the sheet (they are not in the stored workbook yet).
core::RangeRef clip_to_current_used_range(Evaluator& evaluator, const SheetRange& area);

}  // namespace tabloom::calc
