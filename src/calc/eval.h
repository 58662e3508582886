// The expression evaluator: EvalResult (a value, a reference or a lambda),
// bindings and lambdas, and the Evaluator that computes one parsed formula
// at one cell against a recalculation context, with its nesting, stack and
// array-cell limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calc/context.h"
#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::calc {

struct Lambda;
struct ReferenceGrid;
}  // namespace tabloom::calc

namespace tabloom::functions {
struct CatalogRow;
}  // namespace tabloom::functions

namespace tabloom::calc {
// Lambdas are shared, never changed after they are made.
using LambdaRef = std::shared_ptr<const Lambda>;

// The areas of a reference, in the order produced.
using Reference = std::vector<SheetRange>;

// What evaluating a node gives.
class EvalResult {
 public:
  enum class Kind : std::uint8_t { Value = 0, Reference = 1, Lambda = 2 };

  EvalResult() = default;
  EvalResult(core::Value value) : state_(std::move(value)) {}  // NOLINT: implicit by design
  EvalResult(Reference reference) : state_(std::move(reference)) {}  // NOLINT
  EvalResult(LambdaRef lambda) : state_(std::move(lambda)) {}  // NOLINT
  static EvalResult error(core::CellError e) { return EvalResult(core::Value::error(e)); }

  Kind kind() const { return static_cast<Kind>(state_.index()); }
  bool is_value() const { return kind() == Kind::Value; }
  bool is_reference() const { return kind() == Kind::Reference; }
  bool is_lambda() const { return kind() == Kind::Lambda; }

  const core::Value& value() const { return std::get<0>(state_); }
  core::Value& value() { return std::get<0>(state_); }
  const Reference& reference() const { return std::get<1>(state_); }
  Reference& reference() { return std::get<1>(state_); }
  const LambdaRef& lambda() const { return std::get<2>(state_); }

  // The error of a Value holding one.
  std::optional<core::CellError> value_error() const {
    return is_value() && value().is_error() ? std::optional<core::CellError>(value().error_value()) : std::nullopt;
  }

 private:
  std::variant<core::Value, Reference, LambdaRef> state_;
};

// A name bound by LET or by a lambda invocation.
struct Binding {
  std::string name;
  EvalResult value;
};

// A lambda: parameter names, the bindings captured where it was made and
// its unevaluated body. Releasing it does not recurse through lambdas it
// captured.
struct Lambda {
  std::vector<std::string> params;
  std::vector<Binding> captured;
  formula::Expr body;

  Lambda() = default;
  Lambda(std::vector<std::string> p, std::vector<Binding> c, formula::Expr b)
      : params(std::move(p)), captured(std::move(c)), body(std::move(b)) {}
  Lambda(const Lambda&) = delete;
  Lambda& operator=(const Lambda&) = delete;
  ~Lambda();
};

LambdaRef make_lambda(std::vector<std::string> params, std::vector<Binding> captured, formula::Expr body);

// ---- limits of one formula evaluation ----
inline constexpr std::uint64_t kMaxEvalDepth = 400;
// The native stack an evaluation leaves free below its deepest node, for the
// work a node does without passing the guards again (function bodies, the
// parser of INDIRECT's text, sorting), in every build.
inline constexpr std::uintptr_t kStackReserveBytes = std::uintptr_t{1} << 20;
inline constexpr std::uint64_t kArrayCellBudget = 128'000'000;
// The bytes of text the arrays of one formula evaluation may hold in all. A
// text also costs its bytes in cells, but the cell budget alone would let a
// formula build about 2 GB of text before it is refused.
inline constexpr std::uint64_t kArrayTextByteBudget = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxArrayLiteralCells = 16'000'000;
inline constexpr std::uint64_t kMaxRangeReadCells = 16'000'000;
inline constexpr std::uint64_t kUnclippedReadCells = 16'384;
inline constexpr std::uint64_t kLambdaCallBudget = 16'000'000;

// State shared by an evaluator and the nested evaluators it makes on the
// same thread (computed database criteria).
struct EvalShared {
  bool external_seen = false;
  std::uint64_t cells_charged = 0;
  std::uint64_t text_bytes_charged = 0;
};

class Evaluator {
 public:
  Evaluator(RecalcContext& context, std::uint64_t sheet, std::uint32_t row, std::uint32_t col);
  // A nested evaluator sharing `parent`'s context, external flag and array
  // cell counter, starting from copies of its depths, budgets and
  // implicit-intersection mode.
  Evaluator(Evaluator& parent, std::uint64_t sheet, std::uint32_t row, std::uint32_t col);
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // ---- evaluation ----
  EvalResult evaluate(const formula::Expr& expr);
  core::Value evaluate_value(const formula::Expr& expr);
  core::Value to_value(const EvalResult& result);
  // A result as the cell in line with the formula reads it (a legacy
  // formula's single value): #VALUE! when no cell lines up.
  [[gnu::noinline]] core::Value intersect_reference(const EvalResult& full);
  core::CellResult<Reference> resolve_reference(const formula::RefExpr& ref);
  // One area as a value: a single cell's value, else an Array of the
  // area's shape (full: every cell read). A larger area not read in full
  // holds only the cells within the used range; the rest read as Empty.
  // When even that part is beyond the range-read limit, the area is held
  // by its stored cells alone (a sparse array), as long as they are within
  // the limit.
  core::Value read_area(const SheetRange& area, bool full);
  // The value with every cell of a lazy array held (others unchanged), for
  // code that walks arrays cell by cell: more than 16,000,000 cells give
  // #NUM! and cells beyond the array-cell budget #CALC!, as range reads do.
  core::Value densify(core::Value value);
  core::RangeRef clip_to_used_range(const SheetRange& area);
  // The array cells read_area(area, false) charges: none for one cell, the
  // cells of the range within the used range for a large one.
  std::uint64_t read_charge(const SheetRange& area);
  std::optional<core::CellRef> implicit_intersection(const core::RangeRef& range) const;
  // The reference as it stands at this cell: the node's relative parts moved
  // by the tree offset.
  formula::RefTarget placed_target(const formula::RefExpr& ref) const;
  // The binding name of a reference node as it stands at this cell.
  std::optional<std::string> binding_name(const formula::RefExpr& ref) const;
  [[gnu::noinline]] EvalResult evaluate_name(std::string_view name);
  [[gnu::noinline]] EvalResult evaluate_structured_reference(const formula::StructuredRef& ref);
  const Binding* find_binding(std::string_view name) const;
  // The implicit-intersection or whole-row shortcut of a node; none when declined.
  std::optional<core::Value> value_shortcut(const formula::Expr& expr);
  // The argument at index as a number, the default when absent or omitted.
  core::CellResult<double> optional_number_arg(std::span<const formula::Expr> args, std::size_t index,
                                               double fallback);

  // Charges n array cells; false (nothing charged) when over the budget.
  bool charge_cells(std::uint64_t n);
  // Charges a text held in an array against the same budget, its bytes
  // counted in cells of the size of a value (an array of long texts costs
  // what its cells hold, not only how many there are), and against the text
  // budget; false (nothing charged) when either is spent.
  bool charge_text(std::uint64_t bytes);
  bool charge_texts_of(const core::Value& element) {
    return !element.is_text() || charge_text(element.text_value().size());
  }
  // The workbook's date system.
  core::DateSystem date_system() const;

  RecalcContext& context() { return context_; }
  const model::Workbook& workbook() const { return context_.workbook(); }
  bool external_seen() const { return shared_->external_seen; }
  void raise_external_seen() { shared_->external_seen = true; }
  std::uint64_t cells_charged() const { return shared_->cells_charged; }

  // ---- state (read and changed by the evaluator-handled functions) ----
  std::vector<Binding> bindings;
  std::uint64_t sheet;
  std::uint32_t row;
  std::uint32_t col;
  std::uint64_t eval_depth = 0;
  std::uint64_t call_depth = 0;
  std::uint64_t array_arg_depth = 0;
  std::uint64_t lambda_calls_left = kLambdaCallBudget;
  std::uint64_t cell_budget = kArrayCellBudget;
  std::uint64_t text_byte_budget = kArrayTextByteBudget;
  bool intersect_mode = false;
  // How far the tree being evaluated stands from this cell: a formula that
  // shares its tree with others of the same relative form is read in place,
  // its relative references moved by this much. Zero for trees of their
  // own: defined names' formulas and lambda bodies.
  std::int32_t tree_row_offset = 0;
  std::int32_t tree_col_offset = 0;
  // Where the OFFSET or INDIRECT call evaluated next puts its references when
  // it is given an array of several positions (taken and cleared by that
  // call); null when its consumer wants values.
  ReferenceGrid* reference_grid_request = nullptr;
  // The whole formula of the run cell this evaluator computes; none for
  // one-off evaluations, nested evaluators and legacy array formulas.
  const formula::Expr* formula_root = nullptr;

 private:
  // The guards every node evaluation passes first (stack room, nesting
  // depth); true when the node gives #NUM! instead.
  bool node_guard_fails();
  // The cell a plain reference to one cell of the formula's own sheet
  // stands for here; none for every other node.
  std::optional<core::CellRef> own_sheet_cell(const formula::Expr& expr) const;
  EvalResult evaluate_node(const formula::Expr& expr);
  [[gnu::noinline]] EvalResult evaluate_array_literal(const formula::ArrayNode& node);
  [[gnu::noinline]] EvalResult evaluate_ref_node(const formula::RefExpr& ref);
  EvalResult evaluate_function_node(const formula::FunctionNode& node);
  [[gnu::noinline]] EvalResult evaluate_invoke_node(const formula::InvokeNode& node);
  // A node of a legacy formula that may be an argument of the call being
  // made: read as its parameter takes it (see functions::LegacyArgument).
  [[gnu::noinline]] EvalResult evaluate_legacy_argument(const formula::Expr& expr);
  // The part of an area a read not in full holds: all of a small one, the
  // part within the used range of a large one.
  core::RangeRef held_extent(const SheetRange& area);
  // The area as a sparse array of its non-blank stored cells.
  [[gnu::noinline]] core::Value read_sparse_area(const SheetRange& area);

  // The call whose arguments a legacy formula reads by their parameters:
  // set while a function node is evaluated with implicit intersection on and
  // no array argument around it.
  struct LegacyCall {
    const formula::FunctionNode* node = nullptr;
    const functions::CatalogRow* row = nullptr;
  };
  LegacyCall legacy_call_;

  RecalcContext& context_;
  EvalShared own_shared_;
  EvalShared* shared_;
};

// Zeroes an evaluator's tree offset for as long as it lives, for a tree whose
// references are its own (a defined name's formula, a lambda's body).
class OwnTreeScope {
 public:
  explicit OwnTreeScope(Evaluator& evaluator)
      : evaluator_(evaluator), rows_(evaluator.tree_row_offset), cols_(evaluator.tree_col_offset) {
    evaluator.tree_row_offset = 0;
    evaluator.tree_col_offset = 0;
  }
  ~OwnTreeScope() {
    evaluator_.tree_row_offset = rows_;
    evaluator_.tree_col_offset = cols_;
  }
  OwnTreeScope(const OwnTreeScope&) = delete;
  OwnTreeScope& operator=(const OwnTreeScope&) = delete;

 private:
  Evaluator& evaluator_;
  std::int32_t rows_;
  std::int32_t cols_;
};

// The A1 text under which a reference can name a LET or lambda binding: a
// relative one-cell reference without sheet part, other than columns C and R.
std::optional<std::string> binding_name_of_reference(const formula::RefExpr& ref);

// The rectangle and sheet of a table reference written at (sheet, row, col);
// an error code when it cannot be resolved.
core::CellResult<SheetRange> resolve_structured_reference(const model::Workbook& workbook, std::uint64_t sheet,
                                                          std::uint32_t row, std::uint32_t col,
                                                          const formula::StructuredRef& ref);

// The position of the calling frame on the native stack.
std::uintptr_t current_stack_position();

// ---- services of the lambda and trim-range modules ----

// Parameter bindings of a call of `lambda` with `args`, or an error code.
core::CellResult<std::vector<Binding>> bind_lambda_args(Evaluator& evaluator, const Lambda& lambda,
                                                        std::span<const formula::Expr> args);
// Runs the lambda's body with the parameter bindings.
EvalResult invoke_lambda(Evaluator& evaluator, const LambdaRef& lambda, std::vector<Binding> params);
// The operand with its blank outer rows and columns removed.
EvalResult apply_trim(Evaluator& evaluator, EvalResult operand, bool rows_leading, bool rows_trailing,
                      bool cols_leading, bool cols_trailing);

}  // namespace tabloom::calc
