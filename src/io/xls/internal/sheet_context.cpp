// The per-worksheet context of the .xls reader and its cell stores.
#include "io/xls/internal/sheet_context.h"

#include <algorithm>

#include "formula/printer.h"

namespace tabloom::io::xls {

XlsSheetContext::XlsSheetContext(std::string name, const XlsGlobals& g, const std::vector<model::StyleId>& ids)
    : sheet(std::move(name)), globals(g), style_ids(ids) {}

std::optional<CellKey> XlsSheetContext::cell_position(std::uint16_t row, std::uint16_t col) {
  if (col >= 256) {
    ++cells_outside_grid;
    return std::nullopt;
  }
  return CellKey{row, col};
}

model::StyleId XlsSheetContext::style_for_xf(std::uint16_t xf) const {
  return xf < style_ids.size() ? style_ids[xf] : 0;
}

XlsxResult<std::optional<CellKey>> XlsSheetContext::put_value(ImportBudget& budget, std::uint16_t row,
                                                              std::uint16_t col, std::uint16_t xf,
                                                              core::Value value) {
  const std::optional<CellKey> pos = cell_position(row, col);
  if (!pos) return std::optional<CellKey>{};
  const model::StyleId style = style_for_xf(xf);
  if (value.is_empty() && style == 0) return pos;
  YXO_XLSX_TRY(budget.count_cell());
  sheet.cells.insert(pos->first, pos->second, model::Cell{std::move(value), nullptr, style});
  return pos;
}

bool XlsSheetContext::put_formula(std::uint32_t row, std::uint32_t col, const ParsedFormulaBytes& formula,
                                  FormulaContext context, std::optional<core::RangeRef> array,
                                  ImportBudget* budget) {
  DecodeResult decoded = decode_biff_formula(formula.rgce, formula.extra, row, col, context, globals.links);
  if (!decoded.ok()) {
    warn(decoded.error());
    return true;
  }
  const std::string text = formula::print_formula(*decoded);
  const core::CellRef at{row, col};
  // Only plain formulas are shared, and every plain formula of this reader
  // carries the same flags, so a moved tree that prints the same text is
  // the formula a parse would give.
  std::optional<model::SavedFormula> moved = array ? std::nullopt : sharer.find_text(text, at);
  std::size_t text_size = text.size();
  if (!moved) {
    model::SavedFormula saved = model::SavedFormula::from_text(text);
    if (!saved.cached_expr()) {
      warn("syntax YXO Sheets can't parse yet");
      return true;
    }
    text_size = saved.text_size();
    saved = saved.with_flags(array, !array.has_value());
    moved = array ? std::move(saved) : sharer.share_tree(std::move(saved), at);
  }
  // A long token array can print as a short text; charging the larger of
  // the two keeps the work of expanding one shared formula over many cells
  // bounded as well as the text it adds.
  if (budget && !budget->try_charge_text(std::max(text_size, formula.rgce.size()))) return false;
  auto shared = std::make_shared<const model::SavedFormula>(std::move(*moved));
  if (auto cell = sheet.cells.get_mut(row, col)) {
    cell->set_formula(std::move(shared));
  } else {
    sheet.cells.insert(row, col, model::Cell{core::Value(), std::move(shared), 0});
  }
  return true;
}

void XlsSheetContext::warn(std::string_view message) {
  if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.emplace_back(message);
}

void XlsSheetContext::warn_bad_validation(ImportWarnings& warnings) {
  if (validation_warned) return;
  validation_warned = true;
  warnings.push_str(
      "Some .xls data validation rules were malformed, unsupported, or exceeded safe import limits and were "
      "skipped.");
}

XlsxResult<ParsedFormulaBytes> read_parsed_formula(RecordCursor& cursor) {
  auto length = cursor.read_u16();
  if (!length.ok()) return std::move(length).take_error();
  std::vector<std::uint8_t> rest = cursor.rest_bytes();
  if (rest.size() < *length) return xls_error_str("formula runs past the end of its record");
  ParsedFormulaBytes out;
  out.extra.assign(rest.begin() + *length, rest.end());
  rest.resize(*length);
  out.rgce = std::move(rest);
  return out;
}

}  // namespace tabloom::io::xls
