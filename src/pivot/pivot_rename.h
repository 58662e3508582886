// Keeping PivotTables pointed at their data when a sheet is renamed: the
// sources that name the sheet and the PivotChart links that name it.
#pragma once

#include <string_view>

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::pivot {

// Rewrites every PivotTable source whose sheet part names `old_name`
// (letter case ignored) to name `new_name`, and every chart's PivotTable
// link likewise. Table names and sources without a sheet are left alone.
// The renaming command calls it on its working copy.
void rename_sheet_in_pivots(model::Workbook& workbook, std::string_view old_name, std::string_view new_name);

}  // namespace tabloom::pivot
