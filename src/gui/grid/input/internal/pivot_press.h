// Whether a cell is a value cell of a PivotTable report on its sheet: its
// row and its column both map to items of the report, so a double-click
// there shows the records behind it.
#pragma once

#include "core/addr.h"

namespace tabloom::model {
struct Sheet;
}

namespace tabloom::gui::grid::input {

bool is_pivot_value_cell(const model::Sheet& sheet, core::CellRef cell);

}  // namespace tabloom::gui::grid::input
