// Upkeep the edit transaction runs on a working copy: table upkeep, the
// growth and re-application of AutoFilters, and row-height fitting.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "calc/context.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// Table upkeep without the edit's changed cells: every header cell of every
// table is revisited. The transaction should prefer the overload of
// tables_upkeep.h, which looks only at the changed header cells and reports
// when formulas were rewritten.
void sync_tables(model::Workbook& workbook);
// Grows AutoFilter ranges over changed cells right below them; gives the
// sheets whose range grew, in sheet order.
std::vector<std::uint64_t> extend_autofilter_ranges(model::Workbook& workbook,
                                                    std::span<const calc::CellKey> changed);
// Re-applies a sheet's AutoFilter to its data rows' hidden flags; nothing
// when the sheet or its AutoFilter is missing.
void refresh_autofilter(model::Workbook& workbook, std::uint64_t sheet);

// Rows of text taller than this are not grown further (pixels).
inline constexpr double kMaxFittedRowHeight = 546.0;
// Re-fits one row's automatic height to its contents; a row whose height
// the user set (its record is `custom`) keeps it.
void fit_row_height(model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row);
// The rows of the sheet, ascending, holding a cell that fit_row_height
// measures: a font above the default size, wrapped text or a line break.
// Fitting any other row only drops its stored size. One pass over the
// stored cells, each style judged once.
std::vector<std::uint32_t> rows_with_cells_to_measure(const model::Workbook& workbook, std::uint64_t sheet);

}  // namespace tabloom::engine
