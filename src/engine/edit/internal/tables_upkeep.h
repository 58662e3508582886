// Table upkeep after an edit: each table's column names follow the texts of
// its header cells, header cells become plain unique texts, and a renamed
// column is renamed in every structured reference that points at it.
#pragma once

#include <span>

#include "calc/context.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// Visits the header cells among `changed`, or every table's header cells
// when `structure_changed` is set. When a column was renamed (other than in
// ASCII letter case) and formulas were brought in line, `structure_changed`
// is raised, since cells outside the changed list were rewritten. Costs
// nothing without tables. Never fails.
void sync_tables(model::Workbook& workbook, std::span<const calc::CellKey> changed, bool& structure_changed);

}  // namespace tabloom::engine
