// Rewriting the references of a whole workbook for one structural edit of
// one sheet: stored formulas, array ranges, shape text links and defined
// names. Used by the move of cut cells and by the row, column and cell
// insert and delete commands.
#pragma once

#include <string_view>

#include "formula/adjust.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// Formulas keep their values; only sheets holding a changed formula are written.
void apply_ref_edit(model::Workbook& workbook, std::string_view sheet_name, const formula::RefEdit& edit);

}  // namespace tabloom::engine
