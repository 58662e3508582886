// One-off evaluation, the calculation clock and implied number formats.
#include "calc/once.h"

#include "calc/context.h"
#include "calc/eval.h"
#include "core/date.h"
#include "formula/parser.h"
#include "functions/catalog.h"

namespace tabloom::calc {

using core::Value;
using formula::Expr;

double current_datetime_serial() {
  const std::optional<double> millis = core::now_unix_millis();
  if (!millis) return 46302.5;
  return core::serial_from_unix_millis(*millis);
}

Value evaluate_formula_once(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row,
                            std::uint32_t col, const Expr& formula) {
  // Local to this call, so no draw carries over into the next evaluation.
  std::uint64_t random_state = kOneOffRandomState;
  // The clock is read once here, so the whole evaluation works from a single date-time.
  RecalcContext context(workbook, random_state, current_datetime_serial());
  Evaluator evaluator(context, sheet, row, col);
  evaluator.intersect_mode = false;
  return evaluator.evaluate_value(formula);
}

Value evaluate_formula_text(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row,
                            std::uint32_t col, std::string_view text) {
  // Only one sign goes: "==A1" reaches the parser as "=A1".
  if (text.starts_with('=')) text.remove_prefix(1);
  formula::ParseResult<Expr> parsed = formula::parse_formula(text);
  if (!parsed.ok()) return Value::error(core::CellError::Name);
  const Expr& tree = parsed.value();
  Value v = evaluate_formula_once(workbook, sheet, row, col, tree);
  // The root node decides: "=A1" on an empty A1 gives 0, but with "=(A1)" the root is a
  // parenthesis node, so an empty result stays empty.
  if (v.is_empty()) {
    const auto* ref = tree.get_if<formula::RefExpr>();
    if (ref != nullptr && std::holds_alternative<formula::RefCoord>(ref->target)) return Value::number(0.0);
  }
  return v;
}

std::optional<std::string> implied_number_format(const Expr& formula) {
  constexpr int kMaxExaminations = 400;
  const Expr* node = &formula;
  const formula::FunctionNode* call = nullptr;
  // Each pass strips one wrapper or finds the call: (ARRAYFORMULA(NOW())) takes three. The finding
  // pass counts too, so 399 wrappers still give an answer and 400 give none.
  for (int examined = 0; examined < kMaxExaminations && call == nullptr; ++examined) {
    if (const auto* paren = node->get_if<formula::ParenNode>()) {
      node = paren->inner.get();
    } else if (const auto* fn = node->get_if<formula::FunctionNode>()) {
      if (fn->name != "ARRAYFORMULA") {
        call = fn;
      } else if (fn->args.empty()) {
        return std::nullopt;
      } else {
        node = &fn->args.front();
      }
    } else {
      // Any other node ends the search, so 1+NOW() implies no format.
      return std::nullopt;
    }
  }
  if (call == nullptr) return std::nullopt;
  const functions::CatalogRow* row = functions::find_catalog_row(call->name);
  // A function without a catalog row and one whose row has an empty format both give none, never
  // an empty string.
  if (row == nullptr || row->facts.implied_format.empty()) return std::nullopt;
  return std::string(row->facts.implied_format);
}

}  // namespace tabloom::calc
