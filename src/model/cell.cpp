// Cells: construction, the blank and filled rules, the editor text and
// equality; file function prefixes; recognising LAMBDA definitions.
#include "model/cell.h"

#include "core/unicode.h"
#include "formula/ast.h"

namespace tabloom::model {

// Builds cells and stored formulas, compares them, gives the text an editor shows and recognises
// LAMBDA definitions. A formula holds a pointer to a shared body plus an offset, and a null
// pointer reads as one static empty body. Equality runs from cheap to costly: cells compare style
// and value before formulas, and formulas compare pointers and offsets before texts and trees.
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
    : body_(std::make_shared<const Body>(
          Body{std::move(text), std::move(file_functions), array, legacy_implicit, nullptr})) {}

// Being a function-local static, the body outlives every formula, so accessors can return
// references into it.
const SavedFormula::Body& SavedFormula::empty_body() {
  static const Body kEmpty;
  return kEmpty;
}

const FileFunctions& SavedFormula::file_functions() const { return body().file_functions; }

bool SavedFormula::operator==(const SavedFormula& other) const {
  if (body_ == other.body_ && row_offset_ == other.row_offset_ && col_offset_ == other.col_offset_) return true;
  const Body& a = body();
  const Body& b = other.body();
  // The text comes last because a formula with an offset has to print it.
  if (a.file_functions != b.file_functions || a.array != b.array || a.legacy_implicit != b.legacy_implicit ||
      text() != other.text())
    return false;
  // A formula with a tree never equals one without, even when their texts agree.
  if (!a.tree || !b.tree) return !a.tree && !b.tree;
  if (a.tree == b.tree && row_offset_ == other.row_offset_ && col_offset_ == other.col_offset_) return true;
  // Equal texts that parse give equal trees; the trees are compared where
  // they stand all the same, as a text alone does not say which tree it holds.
  const ExprRef mine = expr_view();
  const ExprRef theirs = other.expr_view();
  // Both bodies have a tree at this point, so neither view is null.
  return mine == theirs || formula::Expr::equals(*mine, *theirs);
}

bool same_formula(const FormulaRef& a, const FormulaRef& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

Cell Cell::from_value(core::Value value) { return Cell{std::move(value), nullptr, 0}; }

Cell Cell::with_formula(SavedFormula formula) {
  return Cell{core::Value(), make_formula_ref(std::move(formula)), 0};
}

std::string input_text_of(const core::Value& value, const FormulaRef& formula) {
  // The formula wins over the value: a cell with formula A1+2 and value 5 gives "=A1+2".
  if (formula) {
    std::string out = "=";
    formula->append_text(out);
    return out;
  }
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
  // Here next looks one character ahead, and i follows only past white space. For "= LAMBDA(x,x)"
  // the "=" leaves i at 1, the space moves it to 2, and the rest starts with "LAMBDA(". The size
  // test must come before the decoding, as the text may end here.
  for (;;) {
    std::size_t next = i;
    if (next >= text.size() || !core::is_white_space(core::decode_utf8(text, next))) break;
    i = next;
  }
  const std::string_view rest = text.substr(i);
  return core::starts_with_ascii_ci(rest, "LAMBDA(");
}

}  // namespace tabloom::model
