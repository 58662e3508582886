// Display text of cells as the grid shows it (the value through its number
// format, or the formula on a sheet that shows formulas) and the statistics
// of a selection that the status bar reports.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/value.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::model {

// Codes longer than this render as General (they cannot fill the format cache).
inline constexpr std::size_t kMaxDisplayCodeBytes = 1020;

// The value through the code, with the workbook's date system and the en-US
// region; a repeat fill shows as one space where it stands.
std::string format_cell_value(const model::Workbook& workbook, const core::Value& value, std::string_view code);
// The value shown at the position through the number format of the style in force.
std::string display_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                         std::uint32_t col);
// "=" and the formula on a sheet that shows formulas (unless protection hides
// it), else display_text.
std::string display_text_with_formulas(const model::Workbook& workbook, const model::Sheet& sheet,
                                       std::uint32_t row, std::uint32_t col);
// The sheet is protected and the style of the formula's cell (for a spilled
// position, of its anchor) hides formulas.
bool formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                    std::uint32_t col);

struct SelectionStats {
  std::uint64_t count = 0;    // non-empty positions in visible rows
  std::uint64_t numeric = 0;  // of those, the numbers
  double sum = 0.0;
  double min = 0.0;  // 0 without numbers
  double max = 0.0;
  std::optional<double> average;  // none without numbers
};

// Each range cut to the used range; stored cells then spilled values, each
// position counted once (the first visit decides), hidden rows and empty
// values skipped.
SelectionStats selection_stats(const model::Sheet& sheet, std::span<const core::RangeRef> ranges);

}  // namespace tabloom::model
