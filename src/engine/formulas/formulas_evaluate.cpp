// formulas.evaluateFormula and formulas.evaluate: one-off evaluation of a
// formula, or of each of its references, operations and calls, at a cell
// of the active sheet, without changing the workbook.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/once.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/inspect.h"
#include "engine/internal/args.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;
using formula::Expr;

namespace {

// Evaluates formula text, or the formula of a cell, against a snapshot of the active document and
// returns the values as JSON. Both commands first settle on a site, meaning the workbook, sheet
// and cell the formula is taken to stand in. The step-by-step form also parses the formula, walks
// its tree and evaluates each listed node separately at that same site. Nothing is written back to
// the document.
inline constexpr std::size_t kMaxEvaluationSteps = 200;

// Holds its own workbook handle, so the snapshot stays alive for as long as the site does.
struct Site {
  WorkbookRef workbook;
  std::uint64_t sheet = 0;
  CellRef cell;
};

CommandResult<Site> evaluation_site(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> given,
                           resolve_cell_on_active_sheet(engine, params, "cell"));
  // The sheet is the active one, and the active cell stands in when no "cell" is given.
  return Site{doc->workbook, active_sheet_index(*doc->workbook), given.value_or(doc->selection.active)};
}

JsonValue value_at_site(const Site& site, const Expr& expr) {
  return value_to_json(
      calc::evaluate_formula_once(*site.workbook, site.sheet, site.cell.row, site.cell.col, expr));
}

// Pushes the children of a node so that they are popped left to right.
void push_children_reversed(const Expr& node, std::vector<const Expr*>& stack) {
  std::vector<const Expr*> children;
  if (const auto* b = node.get_if<formula::BinaryNode>()) {
    children = {b->left.get(), b->right.get()};
  } else if (const auto* u = node.get_if<formula::UnaryNode>()) {
    children = {u->operand.get()};
  } else if (const auto* p = node.get_if<formula::ParenNode>()) {
    children = {p->inner.get()};
  } else if (const auto* f = node.get_if<formula::FunctionNode>()) {
    for (const Expr& arg : f->args) children.push_back(&arg);
  } else if (const auto* i = node.get_if<formula::InvokeNode>()) {
    // The called expression goes before its arguments, so it is visited first, as it is written.
    children.push_back(i->callee.get());
    for (const Expr& arg : i->args) children.push_back(&arg);
  } else if (const auto* a = node.get_if<formula::ArrayNode>()) {
    for (const std::vector<Expr>& row : a->rows) {
      for (const Expr& element : row) children.push_back(&element);
    }
  }
  // The stack gives back the last node pushed first, hence the reversed push. Null children are
  // skipped, so the walk can dereference whatever it pops.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (*it != nullptr) stack.push_back(*it);
  }
}

// The references, binary operations and calls of the tree, innermost first:
// the pre-order (children left to right) reversed, at most `limit` of them.
std::vector<const Expr*> evaluation_steps(const Expr& root, std::size_t limit) {
  std::vector<const Expr*> order;
  std::vector<const Expr*> stack{&root};
  while (!stack.empty()) {
    const Expr* node = stack.back();
    stack.pop_back();
    // Other nodes, such as literals, parentheses and unary signs, are not steps themselves, but
    // their children are still walked.
    if (node->is(Expr::Kind::Ref) || node->is(Expr::Kind::Binary) || node->is(Expr::Kind::Function)) {
      order.push_back(node);
    }
    push_children_reversed(*node, stack);
  }
  // For SUM(A1,B1)*2 the walk collects the product, SUM, A1, B1; reversed, the steps are B1, A1,
  // SUM, product. Each node thus follows everything inside it, though siblings come right to left.
  std::reverse(order.begin(), order.end());
  // The cut falls on the end of the list, so a formula with too many steps loses its outermost
  // ones and keeps the innermost.
  if (order.size() > limit) order.resize(limit);
  return order;
}

}  // namespace

CommandResult<JsonValue> evaluate_formula_steps(Engine& engine, const JsonValue& params) {
  YXO_CMD_TRY(engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const Site site, evaluation_site(engine, params));
  std::string text;
  if (std::optional<std::string> given = arg_str(params, "formula")) {
    // All leading equals signs go, so "==A1" becomes "A1". For text that is empty or only equals
    // signs the search gives npos, and the min turns that into the length; substr would throw on
    // npos itself.
    text = given->substr(std::min(given->find_first_not_of('='), given->size()));
  } else {
    const model::Sheet* sheet = site.workbook->sheet(site.sheet);
    const std::optional<model::CellView> cell = sheet != nullptr ? sheet->cell(site.cell) : std::nullopt;
    if (!cell || !cell->has_formula()) return CommandError::failed("The cell has no formula.");
    text = cell->formula()->text();
  }
  formula::ParseResult<Expr> parsed = formula::parse_formula(text);
  if (!parsed.ok()) return CommandError::failed(parsed.error().to_string());
  // The steps below are pointers into this tree, so `parsed` must stay alive and unchanged until
  // the loop ends.
  const Expr& tree = parsed.value();

  JsonValue steps = JsonValue::array();
  for (const Expr* node : evaluation_steps(tree, kMaxEvaluationSteps)) {
    JsonValue step = JsonValue::object();
    step.set_ordered("expression", formula::print_formula(*node));
    step.set_ordered("value", value_at_site(site, *node));
    steps.push_back(std::move(step));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("formula", "=" + text);
  // Evaluated from the whole tree and not taken from the last step, so it is complete even when
  // the step list was cut, or empty as for a lone literal.
  out.set_ordered("result", value_at_site(site, tree));
  out.set_ordered("steps", std::move(steps));
  return out;
}

CommandResult<JsonValue> evaluate_formula(Engine& engine, const JsonValue& params) {
  // Checked first, so that having no open document is reported ahead of a missing formula.
  YXO_CMD_TRY(engine.active_document_or_err());
  const std::optional<std::string> text = arg_str(params, "formula");
  if (!text) return CommandError::invalid_params("formulas.evaluate", "missing `formula`");
  // A formula beyond the length or nesting limit is refused as typing it
  // is, not answered with the #NAME? of a formula that does not parse.
  if (const std::optional<std::string> refused = formula::formula_limit_error(*text)) {
    return CommandError::invalid_params("formulas.evaluate", *refused);
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Site site, evaluation_site(engine, params));
  return value_to_json(
      calc::evaluate_formula_text(*site.workbook, site.sheet, site.cell.row, site.cell.col, *text));
}

}  // namespace tabloom::engine
