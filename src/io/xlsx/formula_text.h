// Formula text as workbook files store it, turned into the program's formula
// text: the file prefixes of newer functions and parameters removed, the
// placeholders other programs write for unknown functions restored, and for
// cells the prefixes that differ from the default spelling recorded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formula/ast.h"
#include "io/codecs.h"
#include "model/cell.h"

namespace tabloom::io::xlsx {

// The stored name of a function on the list of newer functions ("_xlfn.X" or
// "_xlfn._xlws.X", the name upper-cased); none for any other function.
std::optional<std::string> file_function_name(std::string_view name);
// The key a function-name token is recorded under: one "_xlfn._xlws." or
// "_xlfn." (any case) removed, then one "_xlpm.", then ASCII upper case.
std::string normalize_function_token(std::string_view token);

// Program text of a stored formula; text that does not parse comes back
// without its leading "=" and otherwise unchanged.
std::string formula_from_ooxml(std::string_view stored);
// As formula_from_ooxml; with `is_supported`, placeholder formulas whose
// hidden formula the program can evaluate are replaced by that formula.
std::string formula_from_ooxml_with(std::string_view stored, IsLocalFunction is_supported);
// The stored formula of a cell, with the file prefixes that differ from the
// default spelling recorded in `file_functions`; `array` is left empty.
model::SavedFormula cell_formula_from_ooxml(std::string_view stored, IsLocalFunction is_supported);

// Whether reading the formula as a file written before dynamic arrays does,
// with implicit intersection, may give another result than reading it as a
// dynamic-array formula: it holds a range, a name or an array where one
// value is expected, or a call that may give an array.
bool intersection_may_change(const formula::Expr& tree);
// A formula stored without dynamic-array metadata: flagged for implicit
// intersection where that may change its result.
model::SavedFormula legacy_cell_formula(model::SavedFormula formula);

}  // namespace tabloom::io::xlsx
