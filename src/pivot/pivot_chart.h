// PivotCharts: the link text a chart's `pivot` member holds (written, read
// and matched), and the series a chart linked to a PivotTable gets from the
// laid-out report: categories from the innermost row items, one series per
// item column, subtotals and grand totals left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "model/chart.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::pivot {

struct RenderedPivot;

// Charted rows beyond this many are left out of every reference.
inline constexpr std::size_t kMaxPivotChartRows = 10'000;

// Sheet!PivotTable1, the sheet name quoted as in a formula.
std::string pivot_link_text(std::string_view sheet_name, std::string_view pivot_name);
// (sheet name, PivotTable name), or none for a text that names no PivotTable.
std::optional<std::pair<std::string, std::string>> parse_pivot_link(std::string_view link);
// Both parts equal ignoring ASCII case.
bool pivot_link_matches(std::string_view link, std::string_view sheet_name, std::string_view pivot_name);

// The cells of one report column at the listed row offsets from the origin,
// consecutive rows joined into runs: Sheet!$B$5:$B$9 or (run,run); none
// for an empty list.
std::optional<std::string> pivot_cells_reference(std::string_view sheet_name, core::CellRef origin,
                                                 std::uint32_t column_offset,
                                                 std::span<const std::uint32_t> rows);
std::vector<model::Series> pivot_chart_series(std::string_view sheet_name, core::CellRef origin,
                                              const RenderedPivot& rendered);
// Rebuilds the series of every chart linked to the PivotTable; a new series
// keeps the error bars of the old series of the same name.
void refresh_pivot_charts(model::Workbook& workbook, std::string_view sheet_name, std::string_view pivot_name,
                          core::CellRef origin, const RenderedPivot& rendered);

}  // namespace tabloom::pivot
