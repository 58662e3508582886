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
#include "core/region.h"
#include "core/value.h"
#include "numfmt/format_cache.h"
#include "numfmt/number_format.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::model {

// Codes longer than this render as General (they cannot fill the format cache).
inline constexpr std::size_t kMaxDisplayCodeBytes = numfmt::kMaxSharedCodeBytes;

// The value through the code (from the shared format cache) with the
// workbook's date system, in the en-US region or the region given.
numfmt::FormattedText format_with_code(const core::Value& value, std::string_view code,
                                       const model::Workbook& workbook);
numfmt::FormattedText format_with_code_for_region(const core::Value& value, std::string_view code,
                                                  const model::Workbook& workbook, core::Region region);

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

// The text the formula bar and the cell editor start from: the formula, the
// text, a date or time that reads back within a nanoday, a large integer
// written out in full, else the value's input text.
std::string cell_edit_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                           std::uint32_t col, core::Region region);
// cell_edit_text in the workbook's display region.
std::string cell_edit_text_for_workbook(const model::Workbook& workbook, const model::Sheet& sheet,
                                        std::uint32_t row, std::uint32_t col);
// |x| in [1e15, 1e20) written in plain decimals without exponent or
// separators (1e15 + 0.5 gives 1000000000000000.5); none otherwise.
std::optional<std::string> plain_decimal_text(double x);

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
