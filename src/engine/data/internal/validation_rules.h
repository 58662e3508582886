// The bookkeeping of data validation rules that every writer of rules
// shares: the anchor their relative formulas are written from, and taking
// ranges out of the rules of a sheet with their formulas re-anchored.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "model/validation.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// The smallest start cell of the ranges, by row then column; none for no ranges.
std::optional<core::CellRef> ranges_anchor(std::span<const core::RangeRef> ranges);

// Takes the ranges out of every rule (each rule's pieces in top, bottom,
// left, right order), moves a rule's formulas when its anchor moved, and
// drops the rules left without ranges.
void remove_validation_ranges(std::vector<model::Validation>& rules, std::span<const core::RangeRef> removed);

// The first formula of a rule as stored: trimmed, leading "=" removed; for a
// list, text that is not a formula (or a bare name the sheet does not
// define, typed without "=") becomes a quoted literal list.
std::string validation_formula1(std::string_view typed, model::ValidationKind kind, const model::Workbook& workbook,
                                std::uint64_t sheet);

}  // namespace tabloom::engine
