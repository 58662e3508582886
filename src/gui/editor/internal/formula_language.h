// The bridge between the canonical formulas and values the workbook stores
// and the formula language and regional format the user reads and types in
// the interface: shown formulas, committed cell input, function names and hints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/region.h"
#include "core/result.h"
#include "formula/language.h"
#include "gui/i18n/language.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui {

// Spanish, German and Ukrainian interfaces write formulas in their own
// language; every other interface language writes English.
formula::FormulaLanguage formula_language_for(std::string_view language_code);

// The text holds "_xludf." in any letter case.
bool has_xludf_prefix(std::string_view text);
// A formula's "_xludf." prefixes of function names left out; anything that
// is not a formula, or does not lex, unchanged.
std::string strip_xludf_prefixes(std::string_view text, formula::FormulaLanguage lang);

// A stored input text ("=SUM(A1,B1)") as the user reads it in the language;
// the canonical text when it has no form there.
std::string display_formula_text(std::string_view text, formula::FormulaLanguage lang,
                                 const model::Workbook& workbook, std::uint64_t sheet);
// display_formula_text, except that a just-opened call "=NAME(" shows its
// name in the language.
std::string display_formula_input(std::string_view text, formula::FormulaLanguage lang,
                                  const model::Workbook& workbook, std::uint64_t sheet);
// The function name in the language, unless that spelling is a defined name
// or a table of the workbook, which the parser would read instead.
std::string display_function_name(std::string_view canonical, formula::FormulaLanguage lang,
                                   const model::Workbook& workbook, std::uint64_t sheet);
std::optional<std::string> localized_function_signature(std::string_view name, formula::FormulaLanguage lang);
// What the function does in the interface language `ui`; the name is read
// in the formula language. The catalog's English where `ui` has no text.
std::optional<std::string> localized_function_description(std::string_view name, formula::FormulaLanguage lang,
                                                          i18n::Language ui);

// Where the typed text goes in the workbook.
struct CellInputTarget {
  const model::Workbook* workbook = nullptr;
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

// What the user typed, in canonical form: formulas re-read in the language
// (up to 8 missing ")" added), regional numbers and dates in en-US form.
core::Result<std::string> localize_formula_input(std::string_view typed, formula::FormulaLanguage lang,
                                                 const CellInputTarget& at, core::Region region);
// The typed text read as a day-first date when the cell's number format
// writes one ("dd/mm/yyyy"): its serial.
std::optional<double> day_first_date_input(std::string_view typed, const CellInputTarget& at);

struct CanonicalInput {
  std::string input;
  std::optional<std::string> number_format;
};
// The "input" and "numberFormat" of the cell.set that stores a committed edit.
core::Result<CanonicalInput> canonical_cell_input(std::string_view typed, formula::FormulaLanguage lang,
                                                  const CellInputTarget& at, core::Region region);

}  // namespace tabloom::gui
