// One-off evaluation of a formula against a workbook's current contents,
// the calculation clock, and the number format a formula's outermost
// function implies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::calc {

// The current date-time as a UTC date serial; 46302.5 when the clock reads
// earlier than 1970.
double current_datetime_serial();

// The value of the formula at (sheet, row, col), every cell read as stored;
// nothing is changed. Arrays stay arrays; random numbers start from a fixed
// state each time.
core::Value evaluate_formula_once(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row,
                                  std::uint32_t col, const formula::Expr& formula);
// The same for a formula text (one leading "=" removed); #NAME? when it does
// not parse. A single-cell reference to an empty cell gives 0.
core::Value evaluate_formula_text(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row,
                                  std::uint32_t col, std::string_view text);

// The number-format code the formula's outermost function implies (NOW:
// "m/d/yyyy h:mm"), looking through parentheses and ARRAYFORMULA.
std::optional<std::string> implied_number_format(const formula::Expr& formula);

// The private random state every one-off evaluation starts from.
inline constexpr std::uint64_t kOneOffRandomState = 0x123456789ABCDEF0ULL;

}  // namespace tabloom::calc
