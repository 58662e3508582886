// Checking an entry against the validation rule that governs a cell: the
// candidate value placed in the cell, the bounds and custom formulas
// evaluated from the rule's anchor, and the items of list rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/value.h"
#include "model/validation.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// A referenced list longer than this is evaluated, not read cell by cell.
inline constexpr std::uint64_t kMaxListReferenceCells = 1'000'000;
// Name chains of a list source are followed this deep.
inline constexpr int kMaxListNameDepth = 15;
// Cells of one rule range that Circle Invalid Data visits.
inline constexpr std::uint64_t kMaxCircledCellsPerRange = 100'000;

struct ValidationFailure {
  model::Validation rule;
  std::string message;
};

// The first rule covering the cell decides; none when the entry passes.
std::optional<ValidationFailure> validate_input_at(const model::Workbook& workbook, std::uint64_t sheet,
                                                   std::uint32_t row, std::uint32_t col, std::string_view entry);
std::optional<ValidationFailure> check_validation(const model::Workbook& workbook, std::uint64_t sheet,
                                                  std::uint32_t row, std::uint32_t col, const model::Validation& rule,
                                                  std::string_view entry);

std::vector<core::Value> list_item_values(const model::Workbook& workbook, std::uint64_t sheet,
                                          const model::Validation& rule, std::uint32_t row, std::uint32_t col);
// The drop-down's items: the shown texts of a referenced range.
std::vector<std::string> list_item_texts(const model::Workbook& workbook, std::uint64_t sheet,
                                         const model::Validation& rule, std::uint32_t row, std::uint32_t col);
// The range a list source names, directly or through defined names.
std::optional<std::pair<std::uint64_t, core::RangeRef>> resolve_list_reference(const model::Workbook& workbook,
                                                                               std::uint64_t sheet,
                                                                               std::string_view text, int depth);

}  // namespace tabloom::engine
