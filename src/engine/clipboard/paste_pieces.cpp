// The pieces of a pasted cell: which `what` and `operation` a text names,
// the formula a pasted cell gets, the combining of numbers, and formula
// texts moved from one cell to another.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/general_number.h"
#include "engine/clipboard/internal/paste_apply.h"
#include "formula/adjust.h"
#include "formula/parser.h"
#include "formula/printer.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::Value;

// Texts are mapped to PasteWhat and PasteOperation values, and the other functions work out single
// pieces of a pasted cell: its formula, its combined value, or a formula text moved to another
// position. They share no state and write to no sheet; each returns its result to the caller.
// pasted_formula works on stored trees and hands back the same formula object where nothing
// changes, while translate_formula_text parses and prints plain text.
std::optional<PasteWhat> parse_paste_what(std::string_view text) {
  static constexpr std::pair<std::string_view, PasteWhat> kNames[] = {
      {"all", PasteWhat::All},
      {"formulas", PasteWhat::Formulas},
      {"values", PasteWhat::Values},
      {"formats", PasteWhat::Formats},
      {"comments", PasteWhat::Comments},
      {"notes", PasteWhat::Comments},
      {"validation", PasteWhat::Validation},
      {"allExceptBorders", PasteWhat::AllExceptBorders},
      {"columnWidths", PasteWhat::ColumnWidths},
      {"formulasAndNumberFormats", PasteWhat::FormulasAndNumberFormats},
      {"valuesAndNumberFormats", PasteWhat::ValuesAndNumberFormats},
  };
  for (const auto& [name, what] : kNames) {
    if (name == text) return what;
  }
  return std::nullopt;
}

// An unknown text becomes Other instead of an empty result, so a caller that wants to refuse it
// has to test for Other.
PasteOperation parse_paste_operation(std::string_view text) {
  if (text == "none") return PasteOperation::None;
  if (text == "add") return PasteOperation::Add;
  if (text == "subtract") return PasteOperation::Subtract;
  if (text == "multiply") return PasteOperation::Multiply;
  if (text == "divide") return PasteOperation::Divide;
  return PasteOperation::Other;
}

// x is the left operand and y the right one, which matters for Subtract and Divide. Text in x
// takes part if it converts to a number, but text in y does not, even if it looks like one; such a
// y is returned as it is.
Value combine_paste_values(const Value& x, const Value& y, PasteOperation operation) {
  const bool y_plain = y.is_number() || y.is_empty();
  const core::CellResult<double> xn = x.to_number();
  const core::CellResult<double> yn = y.to_number();
  if (xn.ok() && yn.ok() && (x.is_number() || x.is_empty() || x.is_text()) && y_plain) {
    const double a = xn.value();
    const double b = yn.value();
    switch (operation) {
      case PasteOperation::Add:
        return Value::number(a + b);
      case PasteOperation::Subtract:
        return Value::number(a - b);
      case PasteOperation::Multiply:
        return Value::number(a * b);
      case PasteOperation::Divide:
        // A zero divisor gives the cell error, not the infinity or NaN of a floating-point
        // division.
        return b == 0.0 ? Value::error(core::CellError::Div0) : Value::number(a / b);
      case PasteOperation::None:
      case PasteOperation::Other:
        return y;
    }
  }
  // A label or an error in x survives a number or blank in y: "Total" plus 5 stays "Total". In the
  // remaining cases y replaces x.
  if ((x.is_text() || x.is_error()) && y_plain) return x;
  return y;
}

// A copy shifts relative references by the distance from `from` to `to`; a move leaves them
// pointing at the same cells. The result is null when there is no formula or it has no tree.
model::FormulaRef pasted_formula(const model::FormulaRef& formula, CellRef from, CellRef to, bool move,
                                 bool same_sheet, std::string_view source_sheet_name) {
  if (!formula) return nullptr;
  const model::ExprRef tree = formula->expr_view();
  if (!tree) return nullptr;
  const std::int64_t dr = std::int64_t{to.row} - from.row;
  const std::int64_t dc = std::int64_t{to.col} - from.col;
  if (!move) {
    // With no distance or no relative reference the shift would change nothing, so the object is
    // shared. Array formulas do not take this shortcut.
    if (!formula->array() && ((dr == 0 && dc == 0) || !formula::formula_has_relative_refs(*tree)))
      return formula;
    // A copy shares the source's tree where nothing would be rebuilt
    // differently: no flags or prefixes, no reference leaving the sheet.
    if (!formula->legacy_implicit() && formula->file_functions().empty()) {
      if (std::optional<model::SavedFormula> moved = formula->moved_by(dr, dc))
        return std::make_shared<const model::SavedFormula>(std::move(*moved));
    }
    // The tree belongs to the source formula, so a clone is shifted and the source stays as it is.
    formula::Expr shifted = formula::offset_relative_refs(tree->clone_tree(), dr, dc);
    return std::make_shared<const model::SavedFormula>(
        model::SavedFormula::with_expr(*formula, std::move(shifted)));
  }
  std::optional<RangeRef> array = formula->array();
  if (array) {
    const std::optional<CellRef> a = array->start.checked_offset(dr, dc);
    const std::optional<CellRef> b = array->end.checked_offset(dr, dc);
    // The array range travels with the cell: B2:B4 moved from B2 to D5 becomes D5:D7. If either
    // corner falls off the sheet, the formula loses its array range.
    array = a && b ? std::optional<RangeRef>(RangeRef{*a, *b}) : std::nullopt;
  }
  bool named = false;
  formula::Expr copy;
  if (!same_sheet) {
    copy = tree->clone_tree();
    copy.walk_mut([&](formula::Expr& node) {
      formula::RefExpr* ref = node.get_if<formula::RefExpr>();
      // A reference without a sheet means the formula's own sheet, so on another sheet it would
      // change its target. Moved from Sheet1 to Sheet2, A1 becomes Sheet1!A1.
      if (ref != nullptr && ref->sheet.is_none()) {
        ref->sheet = formula::RefSheet::single(std::string(source_sheet_name));
        named = true;
      }
    });
  }
  // Nothing to rebuild: no reference was given a sheet and the array range is the same.
  if (!named && array == formula->array()) return formula;
  model::SavedFormula next = named ? model::SavedFormula::with_expr(*formula, std::move(copy)) : *formula;
  next = next.with_array(array);
  next = next.with_legacy_implicit(formula->legacy_implicit());
  return std::make_shared<const model::SavedFormula>(std::move(next));
}

std::string translate_formula_text(std::string_view text, CellRef from, CellRef to) {
  if (from == to) return std::string(text);
  std::string_view body = text;
  while (body.starts_with('=')) body.remove_prefix(1);
  formula::ParseResult<formula::Expr> tree = formula::parse_formula(body);
  if (!tree.ok()) return std::string(text);
  // Printed before and after the shift to see whether it matters. If both prints agree, the given
  // text is returned with its own spacing and spelling instead of the printer's.
  const std::string before = formula::print_formula(tree.value());
  const formula::Expr shifted = formula::offset_relative_refs(
      std::move(tree).value(), std::int64_t{to.row} - from.row, std::int64_t{to.col} - from.col);
  std::string after = formula::print_formula(shifted);
  if (after == before) return std::string(text);
  // "=A1+B$1" moved from C1 to C3 becomes "=A3+B$1"; text given without "=" comes back without it.
  return text.starts_with('=') ? "=" + after : after;
}

}  // namespace tabloom::engine
