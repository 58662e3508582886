// Cells: construction, the blank and filled rules, the editor text and
// equality; file function prefixes; recognising LAMBDA definitions.
#include "model/cell.h"

#include "core/unicode.h"
#include "formula/ast.h"

namespace tabloom::model {

std::string_view variant_name(FileFunctionPrefix prefix) {
  return prefix == FileFunctionPrefix::Xlfn ? "Xlfn" : "XlfnXlws";
}

std::string_view prefix_text(FileFunctionPrefix prefix) {
  return prefix == FileFunctionPrefix::Xlfn ? "_xlfn." : "_xlfn._xlws.";
}

std::string prefixed_name(FileFunctionPrefix prefix, std::string_view name) {
  std::string out(prefix_text(prefix));
  out += name;
  return out;
}

SavedFormula::SavedFormula(std::string text, FileFunctions file_functions, std::optional<core::RangeRef> array,
                           bool legacy_implicit)
    : text(std::move(text)),
      file_functions(std::move(file_functions)),
      array(array),
      legacy_implicit(legacy_implicit) {}

bool SavedFormula::operator==(const SavedFormula& other) const {
  if (text != other.text || file_functions != other.file_functions || array != other.array ||
      legacy_implicit != other.legacy_implicit)
    return false;
  if (!tree_ || !other.tree_) return !tree_ && !other.tree_;
  return tree_ == other.tree_ || formula::Expr::equals(*tree_, *other.tree_);
}

bool same_formula(const FormulaRef& a, const FormulaRef& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

Cell Cell::from_value(core::Value value) { return Cell{std::move(value), nullptr, 0}; }

Cell Cell::with_formula(SavedFormula formula) {
  return Cell{core::Value(), std::make_shared<const SavedFormula>(std::move(formula)), 0};
}

std::string input_text_of(const core::Value& value, const FormulaRef& formula) {
  if (formula) return "=" + formula->text;
  if (value.is_text()) return std::string(value.text_value());
  return value.to_text();
}

std::string Cell::input_text() const { return input_text_of(value, formula); }

bool Cell::operator==(const Cell& other) const {
  return style == other.style && value == other.value && same_formula(formula, other.formula);
}

bool is_lambda_definition(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '=') ++i;
  for (;;) {
    std::size_t next = i;
    if (next >= text.size() || !core::is_white_space(core::decode_utf8(text, next))) break;
    i = next;
  }
  const std::string_view rest = text.substr(i);
  return core::starts_with_ascii_ci(rest, "LAMBDA(");
}

}  // namespace tabloom::model
