// Formula text as OOXML stores it: no leading "=", newer functions and
// parameters with their file prefixes, placeholder forms where a program
// reading the file needs them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/cell.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The stored form of a formula given as program text, for formulas outside
// cells (names, validations, conditional formats, tables, chart series).
std::string formula_to_ooxml(std::string_view program_text);

// Appends the stored form of a cell's formula to `out`; the workbook and
// sheet let bare table names be recognised.
void cell_formula_to_ooxml(const model::SavedFormula& formula, const model::Workbook& workbook,
                           std::size_t sheet_index, std::string& out);

}  // namespace tabloom::io::xlsx
