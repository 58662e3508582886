// The defined names of .xls workbooks, imported after the sheets so that
// their scopes name the sheets as imported; print areas and print titles.
#include "formula/printer.h"
#include "io/xls/xls_reader.h"
#include "io/xlsx/workbook_reader.h"

namespace tabloom::io::xls {

// Turns the defined names of a workbook into scoped model names, and the two built-in print names
// into print settings of their sheet. import_defined_names first maps each name's one-based sheet
// number through sheet_for_name_scope, then decodes the formula and prints it as text. Number 0
// means the whole workbook; a number that is out of range, or whose sheet has no index, drops the
// name. With sheet_index {0, none, 1}, number 3 gives sheet 1 and number 2 is dropped.
NameScope sheet_for_name_scope(const std::vector<std::optional<std::size_t>>& sheet_index, std::uint16_t k) {
  if (k == 0) return NameScope{true, std::nullopt};
  if (k - 1u >= sheet_index.size() || !sheet_index[k - 1u]) return NameScope{false, std::nullopt};
  return NameScope{true, sheet_index[k - 1u]};
}

void import_defined_names(const XlsGlobals& globals, const std::vector<std::optional<std::size_t>>& sheet_index,
                          model::Workbook& workbook, ImportWarnings& warnings) {
  for (const XlsName& name : globals.names) {
    const NameScope scope = sheet_for_name_scope(sheet_index, name.sheet_index);
    if (!scope.keep) continue;
    DecodeResult decoded =
        decode_biff_formula(name.formula.rgce, name.formula.extra, 0, 0, FormulaContext::Name, globals.links);
    if (!decoded.ok()) {
      // An empty formula that fails to decode is dropped without a warning.
      if (!name.formula.rgce.empty())
        warnings.push("Some defined names use " + std::string(decoded.error()) + " and were skipped.");
      continue;
    }
    // A print-title list is a bare union of areas, as the print settings read it.
    const auto* outer = decoded->get_if<formula::ParenNode>();
    std::string text = formula::print_formula(name.builtin && outer && outer->inner ? *outer->inner : *decoded);
    if (!name.builtin) {
      if (name.macro) {
        warnings.push_str("Macro names were skipped.");
        continue;
      }
      model::DefinedName defined;
      defined.name = name.name;
      defined.scope = scope.sheet;
      defined.formula = std::move(text);
      defined.hidden = name.hidden;
      workbook.names.push_back(std::move(defined));
      continue;
    }
    // Built-in names other than 6 and 7, and those scoped to the whole workbook, are dropped here
    // without a warning, since print settings belong to one sheet.
    if ((name.builtin_code != 6 && name.builtin_code != 7) || !scope.sheet) continue;
    model::Sheet* sheet = workbook.sheet_mut(*scope.sheet);
    if (!sheet) continue;
    if (name.builtin_code == 6) {
      sheet->print.print_area = xlsx::parse_print_area(text);
    } else {
      const xlsx::PrintTitles titles = xlsx::parse_print_titles(text);
      sheet->print.title_rows = titles.rows;
      sheet->print.title_cols = titles.cols;
    }
  }
}

}  // namespace tabloom::io::xls
