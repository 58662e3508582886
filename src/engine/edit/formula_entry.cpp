// A typed formula checked as cell entry checks it, without storing it.
#include "engine/edit/formula_entry.h"

#include <utility>

#include "engine/edit/internal/cell_input.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "model/workbook.h"

namespace tabloom::engine {

// Retries the parse with one more closing parenthesis at a time, so "=SUM(A1,ABS(B1" parses after
// two and comes back as "=SUM(A1,ABS(B1))". The tree serves only the arity check; the result is
// the typed text plus those parentheses, not a print of the tree.
CommandResult<std::string> formula_as_entered(const model::Workbook& workbook, std::string_view text) {
  const std::string_view body = text.starts_with('=') ? text.substr(1) : text;
  std::string supplied(body);
  formula::ParseResult<formula::Expr> parsed = formula::parse_formula(supplied);
  if (!parsed.ok()) {
    // Saved before the loop overwrites parsed, whose later messages would describe text the user
    // never typed.
    const std::string typed_error = parsed.error().message;
    for (int appended = 0; !parsed.ok() && appended < kMaxSuppliedParens; ++appended) {
      supplied += ')';
      parsed = formula::parse_formula(supplied);
    }
    if (!parsed.ok()) return CommandError::failed("There's a problem with this formula: " + typed_error);
  }
  const formula::Expr tree = workbook.normalize_lambda_calls(std::move(parsed).value());
  YXO_CMD_TRY(check_function_arity(tree));
  return "=" + supplied;
}

}  // namespace tabloom::engine
