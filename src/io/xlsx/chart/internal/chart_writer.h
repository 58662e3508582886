// Classic chart parts (c:chartSpace) written from model charts: plot groups,
// axes, titles, legend, data table and the series of each group.
#pragma once

#include <cstddef>
#include <string>

#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The whole chart part, from the XML declaration on, for a chart on sheet
// `sheet_index`. Never fails.
std::string write_chart_part(const model::Workbook& workbook, std::size_t sheet_index,
                             const model::Chart& chart);

}  // namespace tabloom::io::xlsx
