// A cell's table look through the table style rules.
#include "engine/tables/table_look.h"

#include "engine/tables/internal/table_style.h"
#include "model/workbook.h"

namespace tabloom::engine {

// Finds the table covering a cell and returns the cell's stored style with the table's look laid
// over it. A missing sheet or a cell outside tables gives no value, not a default style.
std::optional<model::Style> table_look_at(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row,
                                          std::uint32_t col) {
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return std::nullopt;
  const model::Table* table = s->table_at(row, col);
  if (table == nullptr) return std::nullopt;
  return table_cell_style(workbook, sheet, *table, row, col);
}

}  // namespace tabloom::engine
