// Cell reading of sheets and workbooks for the PivotTable source checksum.
#include "model/pivot_source.h"

namespace tabloom::model {

// Feeds the checksum with each cell's value and, where the cell has one, its formula text, through
// views that point into the workbook's sheets.
PivotSourceCell SheetPivotSource::cell_at(std::uint32_t row, std::uint32_t col) const {
  PivotSourceCell out;
  out.value = sheet_->value_at(row, col);
  if (auto cell = sheet_->cell(row, col); cell && cell->has_formula()) out.formula = cell->formula()->text();
  return out;
}

WorkbookPivotSource::WorkbookPivotSource(const Workbook& workbook) {
  sheets_.reserve(workbook.sheets.size());
  for (const SheetBlock& s : workbook.sheets) sheets_.emplace_back(*s);
}

// An index past the last sheet gives null; otherwise the pointer lives only as long as this
// object.
const PivotSourceSheet* WorkbookPivotSource::sheet_at(std::size_t index) const {
  return index < sheets_.size() ? &sheets_[index] : nullptr;
}

}  // namespace tabloom::model
