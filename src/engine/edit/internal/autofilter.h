// The AutoFilter of a sheet evaluated: the row test of its criteria, the
// column statistics of top-N and above-average criteria, the custom
// comparisons and the date reading of cells. The growth of a filter range
// after an edit and the re-filtering pass that sets the rows' hidden flags
// are declared in edit_upkeep.h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "core/date.h"
#include "core/value.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
struct AutoFilter;
}  // namespace tabloom::model

namespace tabloom::engine {

// What a top-N or above-average criterion compares with, per column.
struct FilterColumnStats {
  std::optional<double> top_threshold;  // none without numbers (and for above-average)
  double average = 0.0;                 // 0 without numbers
};
// Keyed by the column offset from the filter range's first column.
using FilterStats = std::map<std::uint32_t, FilterColumnStats>;

// Statistics of the top-N and above-average columns over the data rows,
// leaving out the excluded column.
FilterStats filter_column_stats(const model::Sheet& sheet, const model::AutoFilter& filter,
                                std::optional<std::uint32_t> excluded);
// Every criterion (but the excluded column's) lets the row through.
bool row_passes_autofilter(const model::Workbook& workbook, const model::Sheet& sheet,
                           const model::AutoFilter& filter, std::uint32_t row, const FilterStats& stats,
                           std::optional<std::uint32_t> excluded);
// One condition of a custom filter on a cell's value and shown text; an
// operator it does not know lets every cell through.
bool custom_filter_matches(const core::Value& value, std::string_view shown, std::string_view op,
                           std::string_view operand);
// The date and time of a cell holding a date serial shown through a date
// format (time-only formats do not count), rounded to whole seconds.
std::optional<core::DateTimeParts> cell_date_parts(const model::Workbook& workbook, const model::Sheet& sheet,
                                                   std::uint32_t row, std::uint32_t col);

}  // namespace tabloom::engine
