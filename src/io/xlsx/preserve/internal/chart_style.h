// Chart style and colour-style parts kept as raw text for each chart read
// (bounded per workbook), and the relationships of chart user-shape
// drawings, for the drawing and chart readers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/read_context.h"
#include "model/chart.h"

namespace tabloom::io::xlsx {

inline constexpr std::uint64_t kMaxChartStylePartBytes = 4'194'304;
inline constexpr std::uint64_t kMaxChartStyleBytesPerWorkbook = 33'554'432;

// Fills the chart's style and colour-style texts from the first part of
// each kind that the chart part relates to; problems become warnings.
void keep_chart_style_parts(WorkbookReadContext& context, std::string_view chart_part, model::Chart& chart);
// The chart's user-shape drawings; none after a warning.
std::optional<std::vector<std::string>> chart_user_shape_targets(WorkbookReadContext& context,
                                                                 std::string_view chart_part);
// The relationships of a user-shape drawing; empty after a warning.
std::vector<Relationship> read_chart_drawing_relationships(WorkbookReadContext& context,
                                                           std::string_view part_name);

}  // namespace tabloom::io::xlsx
