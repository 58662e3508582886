// The function context of a registered-function call, with the evaluation
// of a computed database criterion for one record and the one-argument call
// of an attached lambda.
#include "calc/internal/eval_context.h"

#include <string>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "formula/adjust.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::Value;
using formula::Expr;

// Answers what a worksheet function asks of the running evaluation, mostly by forwarding to the
// evaluator. A computed criterion is found as a stored formula inside the hinted area, moved to
// the record in question, and evaluated by a nested evaluator in which the database's column
// labels are bound as names. The function call itself goes through invoke, which passes this
// context on, so the other methods are called back while it runs.
std::uint32_t FunctionContext::hint_column() const { return hint_ ? hint_->range.start.col : 0; }

bool FunctionContext::date_1904() const {
  return evaluator_.workbook().date_system == core::DateSystem::D1904;
}

double FunctionContext::now_serial() { return evaluator_.context().now_serial(); }

double FunctionContext::next_random() { return evaluator_.context().next_random(); }

namespace {

bool is_comparison(formula::BinaryOp op) {
  using formula::BinaryOp;
  return op == BinaryOp::Eq || op == BinaryOp::Ne || op == BinaryOp::Lt || op == BinaryOp::Gt ||
         op == BinaryOp::Le || op == BinaryOp::Ge;
}

bool is_literal(const Expr& e) {
  return e.is(Expr::Kind::Number) || e.is(Expr::Kind::Text) || e.is(Expr::Kind::Bool) || e.is(Expr::Kind::Error);
}

// A reference without a sheet counts as one to the given sheet; a prefix that is not a single
// sheet never matches.
bool refers_to_sheet(const Expr& e, std::string_view sheet_name) {
  const auto* ref = e.get_if<formula::RefExpr>();
  if (ref == nullptr) return false;
  if (ref->sheet.is_none()) return true;
  return ref->sheet.is_single() && core::equals_ascii_ci(ref->sheet.first, sheet_name);
}

Expr intersect(Expr e) { return Expr::unary(formula::UnaryOp::ImplicitIntersection, std::move(e)); }

// Legacy formulas read single cells: a reference becomes "@" of it, and the
// sides of a comparison that refer to the criteria sheet do too.
Expr adjust_legacy_criterion(Expr tree, std::string_view sheet_name) {
  if (tree.is(Expr::Kind::Ref)) return intersect(std::move(tree));
  auto* binary = tree.get_if<formula::BinaryNode>();
  if (binary == nullptr || !is_comparison(binary->op)) return tree;
  const bool left_ref = refers_to_sheet(*binary->left, sheet_name);
  const bool right_ref = refers_to_sheet(*binary->right, sheet_name);
  // A reference is adjusted only when it faces another such reference or a literal: A2>5 becomes
  // @A2>5, while A2>SUM(B1:B3) stays as it is.
  const bool adjust = (left_ref && right_ref) || (left_ref && is_literal(*binary->right)) ||
                      (right_ref && is_literal(*binary->left));
  if (!adjust) return tree;
  if (left_ref) *binary->left = intersect(std::move(*binary->left));
  if (right_ref) *binary->right = intersect(std::move(*binary->right));
  return tree;
}

}  // namespace

std::optional<bool> FunctionContext::evaluate_formula_criterion(std::uint64_t row, std::uint64_t col,
                                                                const core::Array& database, std::uint64_t record) {
  // In a full table a record's number is also its table row, so both are the same here.
  return evaluate_held_formula_criterion(row, col, database, record, record);
}

std::optional<bool> FunctionContext::evaluate_held_formula_criterion(std::uint64_t row, std::uint64_t col,
                                                                     const core::Array& database,
                                                                     std::uint64_t table_row, std::uint64_t record) {
  if (!hint_) return std::nullopt;
  const core::RangeRef& range = hint_->range;
  // Checked before the casts below, so that a huge unsigned offset cannot turn negative.
  if (row > core::kMaxRows || col > core::kMaxCols) return std::nullopt;
  std::optional<core::CellRef> cell =
      range.start.checked_offset(static_cast<std::int64_t>(row), static_cast<std::int64_t>(col));
  if (!cell || !range.contains(*cell)) return std::nullopt;
  const model::Sheet* sheet = evaluator_.workbook().sheet(hint_->sheet);
  if (sheet == nullptr) return std::nullopt;
  std::optional<model::CellView> stored = sheet->cell(*cell);
  if (!stored || !stored->has_formula()) return std::nullopt;
  const model::SavedFormula& saved = *stored->formula();
  model::ExprRef parsed = saved.expr_view();
  if (!parsed) return std::nullopt;

  // The formula is written for the first record: record 1 shifts it by 0 rows, record 4 by 3, and
  // record 0, the header, by -1. The cap keeps the cast in range.
  const std::int64_t shift = record == 0 ? -1 : static_cast<std::int64_t>(std::min<std::uint64_t>(record - 1, core::kMaxRows));
  Expr tree = formula::offset_relative_refs(parsed->clone_tree(), shift, 0);
  if (saved.legacy_implicit() && !saved.array()) tree = adjust_legacy_criterion(std::move(tree), sheet->name);
  // Falls back to the formula's own cell when the shift would leave the sheet.
  const core::CellRef position = cell->checked_offset(shift, 0).value_or(*cell);

  Evaluator nested(evaluator_, hint_->sheet, position.row, position.col);
  if (database.rows() > 0) {
    for (std::size_t j = 0; j < database.cols(); ++j) {
      const Value* label = database.get(0, j);
      if (label == nullptr || !label->is_text()) continue;
      const std::string_view trimmed = core::trim_white_space(label->text_value());
      if (trimmed.empty()) continue;
      // A table row past the end binds every label to a blank value, which lets a record without
      // stored cells be evaluated too.
      const Value* v = table_row < database.rows() ? database.get(static_cast<std::size_t>(table_row), j) : nullptr;
      nested.bindings.push_back(Binding{std::string(trimmed), v == nullptr ? Value() : *v});
    }
  }
  Value v = nested.evaluate_value(tree);
  // Carries the count back, so that lambda calls spent on one record are not available again for
  // the next.
  evaluator_.lambda_calls_left = nested.lambda_calls_left;
  if (v.is_array()) v = v.to_scalar();
  core::CellResult<bool> b = v.to_bool();
  // A result that does not convert to a boolean, such as an error, counts as no match; none is
  // kept for the case where there is no formula to evaluate.
  return b.ok() ? b.value() : false;
}

Value FunctionContext::invoke(const functions::FunctionSpec& spec, std::span<functions::FunctionArg> args) {
  // Arrays in lifted positions reach the implementation one cell at a time.
  if (!spec.sparse_arrays) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      functions::FunctionArg& arg = args[i];
      if (!arg.value.is_array() || spec.lifts_argument(i)) continue;
      const core::Array& a = arg.value.array_value();
      // An array stays lazy only if the function accepts lazy arrays and this one is not sparse;
      // other lazy arrays are built in full first.
      if (!a.is_lazy() || (spec.lazy_arrays && !a.is_sparse())) continue;
      arg.value = evaluator_.densify(std::move(arg.value));
    }
  }
  return spec.invoke(args, *this);
}

std::optional<Value> FunctionContext::call_lambda(const Value& argument) {
  if (!lambda_) return std::nullopt;
  if (lambda_->params.size() != 1) return Value::error(core::CellError::Value);
  std::vector<Binding> params;
  params.push_back(Binding{lambda_->params.front(), argument});
  Value v = evaluator_.to_value(invoke_lambda(evaluator_, lambda_, std::move(params)));
  if (!v.is_array()) return v;
  const core::Array& a = v.array_value();
  // A 1 x 1 result is unwrapped to its single value, as the caller takes one value per call; a
  // larger array becomes #CALC!.
  if (a.cell_count() == 1 && a.first() != nullptr) return *a.first();
  return Value::error(core::CellError::Calc);
}

}  // namespace tabloom::calc
