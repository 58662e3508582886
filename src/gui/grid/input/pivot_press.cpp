// The value cells of PivotTable reports, for the grid's double-click.
#include "gui/grid/input/internal/pivot_press.h"

#include "model/pivot_report.h"
#include "model/pivot_table.h"
#include "model/sheet.h"

namespace tabloom::gui::grid::input {

// Looks through the sheet's pivots for one whose last range holds the cell and whose report has a
// position for the cell's row and column items together; pivots without a range or report are
// passed over.
bool is_pivot_value_cell(const model::Sheet& sheet, core::CellRef cell) {
  for (const model::PivotTable& p : sheet.pivots) {
    if (!p.last_range || !p.last_range->contains(cell) || !p.report) continue;
    const model::PivotReport& report = *p.report;
    // Keeps the subtractions below from going under zero. With the report starting at row 4, a
    // cell in row 6 looks for offset 2.
    if (cell.row < report.range.start.row || cell.col < report.range.start.col) continue;
    const model::ReportAxis* row = nullptr;
    const model::ReportAxis* column = nullptr;
    for (const model::ReportAxis& a : report.rows)
      if (row == nullptr && a.offset == cell.row - report.range.start.row) row = &a;
    for (const model::ReportAxis& a : report.columns)
      if (column == nullptr && a.offset == cell.col - report.range.start.col) column = &a;
    if (row != nullptr && column != nullptr && report.cell_position(*row, *column)) return true;
  }
  return false;
}

}  // namespace tabloom::gui::grid::input
