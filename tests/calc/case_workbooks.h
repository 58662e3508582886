// The workbooks that formula-case files name with "@workbook": built in C++
// so that cells, styles and names are set exactly as the cases expect.
#pragma once

#include <optional>
#include <string_view>

#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::calc::testing {

// The workbook of that name; none for an unknown name.
std::optional<model::Workbook> case_workbook(std::string_view name);

// Gives a cell of the first sheet a style with this number format, horizontal
// alignment and locking.
void style_cell(model::Workbook& wb, std::string_view a1, std::string_view format_code,
                model::HAlign align = model::HAlign::General, bool locked = true);

// Places the sample PivotTable of the "pivot_report" workbook on a sheet over
// the cells it has there: an unrendered table, then the rendered one with a
// current report of `extra_axes` more row items than its own three.
void place_sample_pivot(model::Workbook& wb, std::size_t sheet, std::size_t extra_axes = 0);

}  // namespace tabloom::calc::testing
