// Defined names: JSON form, name lookup, LAMBDA-call spelling and the
// reference test of formula texts.
#include "model/names.h"

#include <array>

#include "core/json.h"
#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/cell.h"
#include "model/record_codec.h"
#include "model/workbook.h"

namespace tabloom::model {

namespace {

namespace rc = record_codec;

// The comment, held as shared text.
struct Comment {
  static core::Status read(core::json::Source& s, SharedText& v) {
    YXO_ASSIGN_OR_RETURN(std::string text, s.read_string());
    v = SharedText(std::move(text));
    return core::ok_status();
  }
  static void write(core::json::Writer& w, const SharedText& v) { w.string(v.view()); }
};

using DN = DefinedName;
constexpr auto kNamesSchema =
    rc::schema<DN>("struct DefinedName", rc::field<&DN::name, rc::Str>("name"),
                   rc::field<&DN::scope, rc::Opt<rc::Usize>>("scope", rc::FieldKind::Optional),
                   rc::field<&DN::formula, rc::Str>("formula"), rc::field<&DN::comment, Comment>("comment"),
                   rc::field<&DN::hidden, rc::Bool>("hidden"));

}  // namespace

void DefinedName::write_json(core::json::Writer& w) const { kNamesSchema.write(w, *this); }

core::Result<DefinedName> DefinedName::read_json(core::json::Source& src) { return kNamesSchema.read(src); }

bool formula_has_references(std::string_view formula_text) {
  auto parsed = formula::parse_formula(formula_text);
  if (!parsed.ok()) return true;
  bool found = false;
  parsed.value().walk([&](const formula::Expr& node) {
    switch (node.kind()) {
      case formula::Expr::Kind::Ref:
      case formula::Expr::Kind::Name:
      case formula::Expr::Kind::Structured:
      case formula::Expr::Kind::Invoke:
        found = true;
        break;
      default:
        break;
    }
  });
  return found;
}

const DefinedName* Workbook::defined_name(std::string_view name, std::uint64_t sheet_index) const {
  for (const DefinedName& dn : names)
    if (dn.scope == sheet_index && core::equals_ascii_ci(dn.name, name)) return &dn;
  for (const DefinedName& dn : names)
    if (!dn.scope && core::equals_ascii_ci(dn.name, name)) return &dn;
  return nullptr;
}

std::vector<std::string> Workbook::lambda_names() const {
  std::vector<std::string> out;
  for (const DefinedName& dn : names)
    if (is_lambda_definition(dn.formula)) out.push_back(dn.name);
  return out;
}

formula::Expr Workbook::normalize_lambda_calls(formula::Expr tree) const {
  return normalize_function_names(std::move(tree), lambda_names());
}

void Workbook::normalize_all_lambda_calls() {
  const std::vector<std::string> lambdas = lambda_names();
  if (lambdas.empty()) return;
  for (std::size_t si = 0; si < sheets.size(); ++si) {
    std::vector<std::pair<core::CellRef, FormulaRef>> noted;
    for (auto [pos, cell] : sheets[si]->cells.iter()) {
      const FormulaRef& old = cell.formula();
      if (!old) continue;
      const ExprRef tree = old->expr_view();  // text that does not parse is skipped
      if (!tree) continue;
      formula::Expr normalized = normalize_function_names(*tree, lambdas);
      if (!formula::Expr::differs(normalized, *tree)) continue;
      SavedFormula next =
          SavedFormula::with_expr(*old, std::move(normalized)).with_flags(old->array(), old->legacy_implicit());
      noted.emplace_back(pos, std::make_shared<const SavedFormula>(std::move(next)));
    }
    if (noted.empty()) continue;
    Sheet* sheet = sheet_mut(si);
    for (auto& [pos, formula] : noted)
      if (auto cell = sheet->cells.get_mut(pos.row, pos.col)) cell->set_formula(std::move(formula));
  }
  for (DefinedName& dn : names) {
    auto parsed = formula::parse_formula(dn.formula);
    if (!parsed.ok()) continue;
    formula::Expr normalized = normalize_function_names(parsed.value(), lambdas);
    if (formula::Expr::differs(normalized, parsed.value())) dn.formula = formula::print_formula(normalized);
  }
}

}  // namespace tabloom::model
