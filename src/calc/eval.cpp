// The expression evaluator core: the stack and depth guards, node dispatch,
// array literals, references and their reading, implicit intersection, the
// value shortcut, function and invocation nodes, and lambda release.
#include "calc/eval.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "calc/dispatch.h"
#include "calc/internal/operators.h"
#include "formula/adjust.h"
#include "formula/language.h"
#include "formula/parser.h"
#include "functions/catalog.h"
#include "model/table.h"
#include "model/workbook.h"
#include "platform/thread.h"

namespace tabloom::calc {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;
using formula::Expr;

namespace {

// The depth counters stop at the top instead of wrapping to 0, because a call_depth of 0 means
// "outside any call" to evaluate_value and value_shortcut.
std::uint64_t saturating_inc(std::uint64_t x) {
  return x == std::numeric_limits<std::uint64_t>::max() ? x : x + 1;
}
// Stops at 0, so an unmatched decrement cannot turn a depth into a huge number.
std::uint64_t saturating_dec(std::uint64_t x) { return x == 0 ? 0 : x - 1; }

// Whether formula text the parser does not take names a sheet of another
// workbook: a bracketed part before a "!" ([1]Sheet1!A1, [Book.xlsx]Data!B2).
bool names_other_workbook(std::string_view text) {
  // In [1]Sheet1!A1 the "!" is at 9, the last "[" before it at 0 and its "]" at 2, so the answer
  // is true. A bracket that comes after the "!" is not found by the backward search, and a missing
  // "]" gives npos, which is not below the "!" position.
  const std::size_t bang = text.find('!');
  if (bang == std::string_view::npos) return false;
  const std::size_t open = text.rfind('[', bang);
  return open != std::string_view::npos && text.find(']', open) < bang;
}

}  // namespace

// ---- lambdas ----

Lambda::~Lambda() {
  // Lambdas captured only here are emptied before they are dropped, so a long
  // chain of lambdas capturing lambdas is released in constant stack depth.
  std::vector<Binding> work = std::move(captured);
  // The explicit work list replaces destructor recursion: captures of an inner lambda are moved
  // here, so by the time that lambda is destroyed it has nothing left to release.
  while (!work.empty()) {
    Binding binding = std::move(work.back());
    work.pop_back();
    if (binding.value.is_lambda()) {
      const LambdaRef& inner = binding.value.lambda();
      // A count of 1 means this binding is the last owner. A lambda that is also held elsewhere
      // keeps its captures, since its other owners still read them.
      if (inner && inner.use_count() == 1) {
        // Casting the const away is defined behaviour because make_lambda creates the object as a
        // non-const Lambda.
        auto& owned = const_cast<Lambda&>(*inner);
        for (Binding& b : owned.captured) work.push_back(std::move(b));
        owned.captured.clear();
      }
    }
  }
}

// Every capture is moved into the new object, so the lambda owns its bindings and body and does
// not depend on the evaluator that built it.
LambdaRef make_lambda(std::vector<std::string> params, std::vector<Binding> captured, formula::Expr body) {
  return std::make_shared<Lambda>(std::move(params), std::move(captured), std::move(body));
}

// ---- construction ----

Evaluator::Evaluator(RecalcContext& context, std::uint64_t sheet_index, std::uint32_t r, std::uint32_t c)
    : sheet(sheet_index), row(r), col(c), context_(context), shared_(&own_shared_) {}

// A child evaluator continues the parent's depths and limits and points at the parent's shared_
// counters, so cells and text charged by either count against one total. Bindings, tree offsets
// and the current legacy call are not handed over.
Evaluator::Evaluator(Evaluator& parent, std::uint64_t sheet_index, std::uint32_t r, std::uint32_t c)
    : sheet(sheet_index),
      row(r),
      col(c),
      eval_depth(parent.eval_depth),
      call_depth(parent.call_depth),
      array_arg_depth(parent.array_arg_depth),
      lambda_calls_left(parent.lambda_calls_left),
      cell_budget(parent.cell_budget),
      text_byte_budget(parent.text_byte_budget),
      intersect_mode(parent.intersect_mode),
      context_(parent.context_),
      shared_(parent.shared_) {}

// The current frame's address: how deep the evaluation stack has grown.
[[gnu::noinline]] std::uintptr_t current_stack_position() {
  // Staying out of line gives this function a frame of its own, so the address lies at the far end
  // of the caller's stack use.
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

core::DateSystem Evaluator::date_system() const { return context_.workbook().date_system; }

bool Evaluator::charge_cells(std::uint64_t n) {
  const std::uint64_t charged = shared_->cells_charged;
  // The limit is tested by subtraction so that no sum can overflow; the first test keeps
  // cell_budget - n from wrapping. With a budget of 100 and 90 charged, n = 10 is accepted and n =
  // 11 is refused because 90 > 89. A refusal charges nothing.
  if (n > cell_budget || charged > cell_budget - n) return false;
  shared_->cells_charged = charged + n;
  return true;
}

bool Evaluator::charge_text(std::uint64_t bytes) {
  const std::uint64_t spent = shared_->text_bytes_charged;
  if (bytes > text_byte_budget || spent > text_byte_budget - bytes) return false;
  // Text also uses up the cell budget, one cell for each sizeof(core::Value) bytes, rounded down.
  // The text total is raised after this succeeds, so a refusal by either budget leaves both
  // counters as they were.
  if (!charge_cells(bytes / sizeof(core::Value))) return false;
  shared_->text_bytes_charged = spent + bytes;
  return true;
}

// ---- evaluate ----

inline bool Evaluator::node_guard_fails() {
  // The room actually left on this thread's stack, not a budget from where
  // the evaluation started: frames differ in size from build to build, and
  // the stack a thread has is what the guard protects.
  static thread_local const std::optional<std::uintptr_t> limit = platform::stack_limit();
  if (limit) {
    const std::uintptr_t here = current_stack_position();
    // The first comparison covers a position already below the limit, where the unsigned
    // difference would wrap to a large number and look like plenty of room.
    if (here < *limit || here - *limit < kStackReserveBytes) {
      context_.report_stack_exhausted();
      return true;
    }
  }
  // Where the platform reports no stack limit, this depth bound is the sole protection; otherwise
  // it applies in addition to the stack test.
  return eval_depth >= kMaxEvalDepth;
}

EvalResult Evaluator::evaluate(const Expr& expr) {
  // The guard runs before eval_depth is raised, so this early return leaves the counter balanced.
  if (node_guard_fails()) return EvalResult::error(CellError::Num);
  ++eval_depth;
  // legacy_call_ is set while the arguments of a function in a legacy formula are evaluated, and
  // then an expression may need the treatment its argument position asks for.
  EvalResult result = legacy_call_.node != nullptr ? evaluate_legacy_argument(expr) : evaluate_node(expr);
  --eval_depth;
  return result;
}

EvalResult Evaluator::evaluate_legacy_argument(const Expr& expr) {
  const std::vector<Expr>& args = legacy_call_.node->args;
  // Whether expr is a direct argument of the current call is decided by its address, compared as
  // integers because ordering pointers into unrelated objects is unspecified. Operands deeper
  // inside an argument live outside the args array and are evaluated plainly.
  const auto at = reinterpret_cast<std::uintptr_t>(&expr);
  const auto first = reinterpret_cast<std::uintptr_t>(args.data());
  if (legacy_call_.row == nullptr || at < first || at >= first + args.size() * sizeof(Expr)) {
    return evaluate_node(expr);
  }
  // The byte distance divided by the element size is the argument's index: two Expr sizes past the
  // start is position 2.
  const std::size_t position = (at - first) / sizeof(Expr);
  switch (functions::legacy_argument(*legacy_call_.row, position)) {
    case functions::LegacyArgument::Array: {
      // Nothing inside an array argument is cut, however deep.
      const LegacyCall saved = std::exchange(legacy_call_, LegacyCall{});
      array_arg_depth = saturating_inc(array_arg_depth);
      EvalResult result = evaluate_node(expr);
      array_arg_depth = saturating_dec(array_arg_depth);
      legacy_call_ = saved;
      return result;
    }
    case functions::LegacyArgument::Single: {
      // A range where one value is taken stands for its cell in line with
      // the formula, still a reference.
      EvalResult result = evaluate_node(expr);
      // Values, arrays and lambdas pass through untouched here; the intersection applies to
      // references alone.
      if (!result.is_reference()) return result;
      const Reference& ref = result.reference();
      // A reference over several areas has no single cell in line with the formula.
      if (ref.size() != 1) return EvalResult::error(CellError::Value);
      const std::optional<CellRef> cell = implicit_intersection(ref.front().range);
      if (!cell) return EvalResult::error(CellError::Value);
      // For a formula in row 5, A1:A10 becomes the one-cell reference A5; in row 20 it is in line
      // with nothing and gives the error above.
      return Reference{SheetRange{RangeRef::make(cell->row, cell->col, cell->row, cell->col), ref.front().sheet}};
    }
    case functions::LegacyArgument::Reference:
      break;
  }
  return evaluate_node(expr);
}

EvalResult Evaluator::evaluate_node(const Expr& expr) {
  switch (expr.kind()) {
    case Expr::Kind::Number:
      return Value::number(expr.get_if<formula::NumberNode>()->value);
    case Expr::Kind::Text:
      return expr.get_if<formula::TextNode>()->text;
    case Expr::Kind::Bool:
      return Value::boolean(expr.get_if<formula::BoolNode>()->value);
    case Expr::Kind::Error:
      return Value::error(expr.get_if<formula::ErrorNode>()->error);
    case Expr::Kind::Missing:
      return Value();
    case Expr::Kind::Paren:
      // Going back through evaluate counts the parentheses as a level of depth and checks the
      // stack, so deeply nested parentheses end in an error rather than an overflow.
      return evaluate(*expr.get_if<formula::ParenNode>()->inner);
    case Expr::Kind::Array:
      return evaluate_array_literal(*expr.get_if<formula::ArrayNode>());
    case Expr::Kind::Ref:
      return evaluate_ref_node(*expr.get_if<formula::RefExpr>());
    case Expr::Kind::Name:
      return evaluate_name(expr.get_if<formula::NameNode>()->name);
    case Expr::Kind::Structured:
      return evaluate_structured_reference(*expr.get_if<formula::StructuredRef>());
    case Expr::Kind::Unary:
      return evaluate_unary(*this, *expr.get_if<formula::UnaryNode>());
    case Expr::Kind::Binary:
      return evaluate_binary(*this, expr);
    case Expr::Kind::Function:
    case Expr::Kind::Invoke: {
      // Both kinds of call share the charge below, whichever function or lambda produced the
      // array.
      EvalResult result = expr.kind() == Expr::Kind::Function
                              ? evaluate_function_node(*expr.get_if<formula::FunctionNode>())
                              : evaluate_invoke_node(*expr.get_if<formula::InvokeNode>());
      if (result.is_value() && result.value().is_array()) {
        const core::Array& a = result.value().array_value();
        // The charge is by held_count rather than by the full shape, so the cells an array stands
        // for without holding them are not paid for here. An array over the budget is replaced by
        // an error.
        if (!charge_cells(a.held_count())) return EvalResult::error(CellError::Calc);
      }
      return result;
    }
  }
  return EvalResult::error(CellError::Value);
}

EvalResult Evaluator::evaluate_array_literal(const formula::ArrayNode& node) {
  // The first row sets the width; the shape check at the end decides about rows of another length.
  const std::uint64_t rows = node.rows.size();
  const std::uint64_t cols = rows == 0 ? 0 : node.rows.front().size();
  // Dividing first keeps rows * cols from overflowing before it is compared with the limit.
  if (rows != 0 && cols > kMaxArrayLiteralCells / rows) return EvalResult::error(CellError::Calc);
  const std::uint64_t cells = rows * cols;
  // The cells are charged before any element is evaluated, so a literal over the budget costs no
  // further work.
  if (cells > kMaxArrayLiteralCells || !charge_cells(cells)) return EvalResult::error(CellError::Calc);
  std::size_t written = 0;
  for (const auto& r : node.rows) written += r.size();
  std::vector<Value> elements;
  // The smaller of the elements written and the cells of the shape bounds the reservation when the
  // rows differ in length.
  elements.reserve(std::min<std::uint64_t>(written, cells));
  for (const auto& r : node.rows) {
    for (const Expr& element : r) elements.push_back(evaluate_value(element));
  }
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(elements));
  if (!array) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

// A name bound in a formula can look like a cell, such as X1, and then reaches the evaluator as a
// reference. This rebuilds the name's text so it can be looked up; a sheet, a range or an absolute
// marker rules a name out.
std::optional<std::string> binding_name_of_reference(const formula::RefExpr& ref) {
  if (!ref.sheet.is_none()) return std::nullopt;
  const auto* cell = std::get_if<formula::RefCoord>(&ref.target);
  if (cell == nullptr || cell->row_absolute || cell->col_absolute) return std::nullopt;
  std::string name = core::column_letters(cell->col);
  // References in columns C and R are not looked up as names, so C5 or R5 reads the cell even when
  // bindings exist.
  if (name == "C" || name == "R") return std::nullopt;
  // Rows are stored from zero, so stored row 4 is written as 5; widening first keeps the addition
  // from wrapping.
  name += std::to_string(std::uint64_t{cell->row} + 1);
  return name;
}

formula::RefTarget Evaluator::placed_target(const formula::RefExpr& ref) const {
  // With no offset the tree is evaluated where it was written and the target needs no shifting.
  if (tree_row_offset == 0 && tree_col_offset == 0) return ref.target;
  return formula::offset_relative_target(ref.target, tree_row_offset, tree_col_offset);
}

std::optional<std::string> Evaluator::binding_name(const formula::RefExpr& ref) const {
  if (tree_row_offset == 0 && tree_col_offset == 0) return binding_name_of_reference(ref);
  // The reference rebuilt below has an empty sheet part, so one with a sheet must be turned away
  // first, or Sheet2!X1 would match a binding named X1.
  if (!ref.sheet.is_none()) return std::nullopt;
  return binding_name_of_reference(formula::RefExpr{formula::RefSheet{}, placed_target(ref)});
}

const Binding* Evaluator::find_binding(std::string_view name) const {
  // Searching from the back lets an inner binding hide an outer one of the same name. The returned
  // pointer is good until bindings is changed.
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) {
    if (formula::names_equal_ignore_case(it->name, name)) return &*it;
  }
  return nullptr;
}

EvalResult Evaluator::evaluate_ref_node(const formula::RefExpr& ref) {
  // A binding takes precedence over the cell of the same spelling. Without bindings the name is
  // not even built, which keeps ordinary references cheap.
  if (!bindings.empty()) {
    if (std::optional<std::string> name = binding_name(ref)) {
      if (const Binding* b = find_binding(*name)) return b->value;
    }
  }
  core::CellResult<Reference> resolved = resolve_reference(ref);
  if (!resolved.ok()) return EvalResult::error(resolved.error());
  return std::move(resolved.value());
}

core::CellResult<Reference> Evaluator::resolve_reference(const formula::RefExpr& ref) {
  // The flag is raised before resolution, so it is set even when the sheet is not found and an
  // error is returned.
  if (ref.sheet.is_external()) raise_external_seen();
  const RangeRef rect = tree_row_offset == 0 && tree_col_offset == 0
                            ? ref.to_range()
                            : formula::RefExpr{formula::RefSheet{}, placed_target(ref)}.to_range();
  const model::Workbook& wb = workbook();
  Reference out;
  switch (ref.sheet.kind) {
    case formula::RefSheet::Kind::None:
      out.push_back(SheetRange{rect, sheet});
      break;
    case formula::RefSheet::Kind::Single: {
      std::optional<std::size_t> index = wb.sheet_index_by_name(ref.sheet.first);
      if (!index) return CellError::Ref;
      out.push_back(SheetRange{rect, *index});
      break;
    }
    case formula::RefSheet::Kind::Span: {
      std::optional<std::size_t> first = wb.sheet_index_by_name(ref.sheet.first);
      std::optional<std::size_t> last = wb.sheet_index_by_name(ref.sheet.last);
      if (!first || !last) return CellError::Ref;
      // The two sheets may be written in either order. Ends at indexes 2 and 0 give three areas,
      // on sheets 0, 1 and 2, each with the same rectangle.
      const std::size_t lo = std::min(*first, *last);
      const std::size_t hi = std::max(*first, *last);
      out.reserve(hi - lo + 1);
      for (std::size_t s = lo; s <= hi; ++s) out.push_back(SheetRange{rect, s});
      break;
    }
  }
  return out;
}

// ---- values ----

Value Evaluator::to_value(const EvalResult& result) {
  switch (result.kind()) {
    case EvalResult::Kind::Value:
      return result.value();
    case EvalResult::Kind::Reference:
      // Several areas, as a span of sheets gives, cannot be read as one value.
      if (result.reference().size() != 1) return Value::error(CellError::Value);
      return read_area(result.reference().front(), false);
    case EvalResult::Kind::Lambda:
      return Value::error(CellError::Calc);
  }
  return Value::error(CellError::Value);
}

std::optional<CellRef> Evaluator::own_sheet_cell(const Expr& expr) const {
  const auto* ref = expr.get_if<formula::RefExpr>();
  // With bindings present the reference might be a bound name, so it has to take the full route
  // through evaluate_ref_node.
  if (ref == nullptr || !ref->sheet.is_none() || !bindings.empty()) return std::nullopt;
  const auto* coord = std::get_if<formula::RefCoord>(&ref->target);
  if (coord == nullptr) return std::nullopt;
  if (tree_row_offset == 0 && tree_col_offset == 0) return CellRef{coord->row, coord->col};
  return formula::offset_relative_cell(*coord, tree_row_offset, tree_col_offset);
}

Value Evaluator::evaluate_value(const Expr& expr) {
  // A number written in the formula is its own value in every mode: no
  // shortcut, reference or intersection applies to it.
  if (const auto* number = expr.get_if<formula::NumberNode>()) {
    // The guard is repeated here because this path does not go through evaluate, where it would
    // otherwise run.
    return node_guard_fails() ? Value::error(CellError::Num) : Value::number(number->value);
  }
  // The shortcut is tried outside calls, where the expression supplies the formula's own value;
  // arguments skip it because a function may need the whole range.
  if (call_depth == 0) {
    if (std::optional<Value> v = value_shortcut(expr)) return std::move(*v);
  }
  Value v;
  if (const std::optional<CellRef> at = own_sheet_cell(expr)) {
    // What evaluating the reference and reading it gives, without the
    // reference built on the heap: the most common operand of all.
    v = node_guard_fails() ? Value::error(CellError::Num) : context_.cell_value(sheet, at->row, at->col);
  } else {
    // A legacy formula whose result is a reference gives the cell in line
    // with it.
    const EvalResult full = evaluate(expr);
    // Inside a call the reference is read in full, while at the top level of a legacy formula one
    // cell is read and the rest of the range is left alone.
    v = intersect_mode && call_depth == 0 && full.is_reference() ? intersect_reference(full) : to_value(full);
  }
  // Arrays that did not come from a reference, such as a literal or a function result, are cut to
  // one value here.
  if (intersect_mode && call_depth == 0 && v.is_array()) return v.to_scalar();
  return v;
}

Value Evaluator::intersect_reference(const EvalResult& full) {
  switch (full.kind()) {
    case EvalResult::Kind::Value:
      return full.value().is_array() ? full.value().to_scalar() : full.value();
    case EvalResult::Kind::Reference: {
      const Reference& ref = full.reference();
      if (ref.size() != 1) return Value::error(CellError::Value);
      std::optional<CellRef> cell = implicit_intersection(ref.front().range);
      if (!cell) return Value::error(CellError::Value);
      // Just the chosen cell is read, so intersecting a whole column costs no array and no cell
      // charge.
      return context_.cell_value(ref.front().sheet, cell->row, cell->col);
    }
    case EvalResult::Kind::Lambda:
      return Value::error(CellError::Calc);
  }
  return Value::error(CellError::Value);
}

std::optional<Value> Evaluator::value_shortcut(const Expr& expr) {
  // Inside a call the shortcut is open to legacy formulas alone, and not within an array argument,
  // where ranges must stay whole.
  if (call_depth > 0 && !(intersect_mode && array_arg_depth == 0)) return std::nullopt;
  const Expr* e = &expr;
  while (const auto* paren = e->get_if<formula::ParenNode>()) e = paren->inner.get();

  if (intersect_mode) {
    bool handled = false;
    // The cases marked handled are the expressions that can yield a reference. The others return
    // nothing, and the caller evaluates them in the ordinary way.
    switch (e->kind()) {
      case Expr::Kind::Ref:
      case Expr::Kind::Name:
      case Expr::Kind::Structured:
        handled = true;
        break;
      case Expr::Kind::Unary: {
        const auto op = e->get_if<formula::UnaryNode>()->op;
        handled = op == formula::UnaryOp::Trim || op == formula::UnaryOp::SpillRef;
        break;
      }
      case Expr::Kind::Binary: {
        const auto op = e->get_if<formula::BinaryNode>()->op;
        handled = op == formula::BinaryOp::Range || op == formula::BinaryOp::Union ||
                  op == formula::BinaryOp::Intersect;
        break;
      }
      case Expr::Kind::Function: {
        const std::string& name = e->get_if<formula::FunctionNode>()->name;
        // These functions can return a reference, so their result is intersected like a written
        // range.
        handled = name == "INDIRECT" || name == "OFFSET" || name == "INDEX";
        break;
      }
      default:
        break;
    }
    if (!handled) return std::nullopt;
    return intersect_reference(evaluate(*e));
  }

  const auto* ref = e->get_if<formula::RefExpr>();
  // Outside legacy mode the shortcut serves whole-row references and nothing else.
  if (ref == nullptr || !std::holds_alternative<formula::RowsTarget>(ref->target)) return std::nullopt;
  core::CellResult<Reference> resolved = resolve_reference(*ref);
  // A failed or multi-area reference is left to the ordinary path, which reports the error.
  if (!resolved.ok() || resolved.value().size() != 1) return std::nullopt;
  const SheetRange& area = resolved.value().front();
  // With the formula in D5, Sheet2!3:7 gives Sheet2!D5, while Sheet2!10:12 does not include row 5
  // and gives a blank.
  if (row < area.range.start.row || row > area.range.end.row) return Value();
  if (area.sheet == sheet) return Value();  // the formula's own cell
  return context_.cell_value(area.sheet, row, col);
}

Value Evaluator::read_area(const SheetRange& area, bool full) {
  // A single cell is returned as a plain value, not as a 1 x 1 array, and is not charged.
  if (area.range.is_single_cell()) {
    return context_.cell_value(area.sheet, area.range.start.row, area.range.start.col);
  }
  RangeRef range = area.range;
  if (full) {
    // A full read refuses an oversized range before touching it; the other mode first cuts the
    // range down to the cells in use.
    if (range.cell_count() > kMaxRangeReadCells) return Value::error(CellError::Num);
  } else {
    range = held_extent(area);
  }
  const std::uint64_t m = range.cell_count();
  // A range still too large after clipping is read by its stored cells, starting again from the
  // area as written.
  if (m > kMaxRangeReadCells) return full ? Value::error(CellError::Num) : read_sparse_area(area);
  if (!charge_cells(m)) return Value::error(CellError::Calc);
  // The cells cut off beyond the used range are blank: the array keeps the
  // shape of the range as written and reads them as Empty without holding
  // them, so counts of blanks and the shapes of paired ranges stay right.
  std::optional<Value> array = context_.range_array(area.sheet, range, area.range);
  if (!array) return Value::error(CellError::Value);
  return std::move(*array);
}

Value Evaluator::read_sparse_area(const SheetRange& area) {
  std::vector<std::pair<std::uint64_t, Value>> cells;
  bool over = false;
  const RangeRef& range = area.range;
  const std::uint64_t cols = range.col_count();
  const bool walked = context_.visit_stored_cells_at(area.sheet, range, [&](core::CellRef at, const Value& v) {
    // Stored cells without a value are left out, since the sparse array already reads every
    // unlisted position as blank.
    if (v.is_empty()) return true;
    if (cells.size() >= kMaxRangeReadCells) {
      over = true;
      return false;
    }
    // Positions count row by row from the range's corner. In B2:D5, with 3 columns, C4 is two rows
    // down and one column across: 2 * 3 + 1 = 7. The row is widened first so the product is
    // computed in 64 bits.
    cells.emplace_back(std::uint64_t{at.row - range.start.row} * cols + (at.col - range.start.col), v);
    return true;
  });
  // Spilled values in the area are no stored cells: it is read no other way.
  if (!walked || over) return Value::error(CellError::Num);
  // The charge covers the cells found, not the area, which may be far larger than the budget.
  if (!charge_cells(cells.size())) return Value::error(CellError::Calc);
  // Sorting makes the result independent of the order in which the cells were visited, and keeps
  // each value paired with its position until the two lists are split.
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint64_t> positions;
  std::vector<Value> values;
  positions.reserve(cells.size());
  values.reserve(cells.size());
  for (auto& [at, v] : cells) {
    positions.push_back(at);
    values.push_back(std::move(v));
  }
  std::optional<core::Array> array =
      core::Array::create_sparse(range.row_count(), cols, std::move(positions), std::move(values), Value());
  if (!array) return Value::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

Value Evaluator::densify(Value value) {
  // Scalars and arrays that already hold all their cells are returned without a copy or a charge.
  if (!value.is_array() || !value.array_value().is_lazy()) return value;
  const core::Array& a = value.array_value();
  if (a.cell_count() > kMaxRangeReadCells) return Value::error(CellError::Num);
  // The charge is for the cells about to become real, and it comes before the copy so that a
  // refusal allocates nothing.
  if (!charge_cells(a.implicit_count())) return Value::error(CellError::Calc);
  return Value::from_array(a.dense_copy());
}

RangeRef Evaluator::held_extent(const SheetRange& area) {
  // Smaller ranges are taken as written, which saves looking up the used range.
  return area.range.cell_count() > kUnclippedReadCells ? clip_to_used_range(area) : area.range;
}

// Tells in advance what read_area charges for a dense, non-full read, so the two must change
// together.
std::uint64_t Evaluator::read_charge(const SheetRange& area) {
  return area.range.is_single_cell() ? 0 : held_extent(area).cell_count();
}

RangeRef Evaluator::clip_to_used_range(const SheetRange& area) {
  if (context_.sheet(area.sheet) == nullptr) return area.range;
  const std::optional<RangeRef> used = context_.used_range(area.sheet);
  RangeRef out = area.range;
  if (!used) {
    // On a sheet with nothing in use the range shrinks to its first cell, because a range cannot
    // be empty.
    out.end = out.start;
    return out;
  }
  // The end moves inward but not past the start. With the used range ending at row 200,
  // A5:A1000000 becomes A5:A200; ending at row 3, it becomes A5:A5.
  out.end.row = std::min(out.end.row, std::max(used->end.row, out.start.row));
  out.end.col = std::min(out.end.col, std::max(used->end.col, out.start.col));
  return out;
}

std::optional<CellRef> Evaluator::implicit_intersection(const RangeRef& range) const {
  // A single cell stands for itself, wherever the formula is. For a formula in C5 the rules below
  // turn A1:A10 into A5, A1:F1 into C1 and A1:F10 into C5, while A1:B10 has no cell in line and
  // gives none.
  if (range.is_single_cell()) return range.start;
  if (range.start.col == range.end.col && range.start.row <= row && row <= range.end.row) {
    return CellRef{row, range.start.col};
  }
  if (range.start.row == range.end.row && range.start.col <= col && col <= range.end.col) {
    return CellRef{range.start.row, col};
  }
  if (range.contains(row, col)) return CellRef{row, col};
  return std::nullopt;
}

core::CellResult<double> Evaluator::optional_number_arg(std::span<const Expr> args, std::size_t index,
                                                        double fallback) {
  // An argument left out at the end and one left empty between commas both take the fallback. A
  // reference to a blank cell is not missing, and goes through to_number.
  if (index >= args.size() || args[index].is(Expr::Kind::Missing)) return fallback;
  Value v = evaluate_value(args[index]);
  if (v.is_array()) v = v.to_scalar();
  return v.to_number();
}

// ---- names ----

EvalResult Evaluator::evaluate_name(std::string_view name) {
  // Bound names are checked first, so they hide defined names and tables of the same spelling.
  if (const Binding* b = find_binding(name)) return b->value;
  const model::Workbook& wb = workbook();
  std::uint64_t lookup_sheet = sheet;
  std::string_view bare = name;
  if (const std::size_t bang = name.find('!'); bang != std::string_view::npos) {
    std::string_view sheet_part = name.substr(0, bang);
    // A bracket in the sheet part points to another workbook, whose names cannot be looked up
    // here.
    if (sheet_part.find('[') != std::string_view::npos) {
      raise_external_seen();
      return EvalResult::error(CellError::Name);
    }
    if (sheet_part.size() >= 2 && sheet_part.front() == '\'' && sheet_part.back() == '\'') {
      // The outer quotes are dropped for the lookup: 'My Data'!Rate is split into the sheet My
      // Data and the name Rate.
      sheet_part = sheet_part.substr(1, sheet_part.size() - 2);
    }
    std::optional<std::size_t> index = wb.sheet_index_by_name(sheet_part);
    if (!index) return EvalResult::error(CellError::Name);
    lookup_sheet = *index;
    bare = name.substr(bang + 1);
  }
  if (const model::DefinedName* defined = wb.defined_name(bare, lookup_sheet)) {
    // A name scoped to a sheet is evaluated on that sheet. A workbook-wide name uses the formula's
    // sheet, even when it was written with another sheet in front.
    const std::uint64_t eval_sheet = defined->scope ? *defined->scope : sheet;
    formula::ParseResult<Expr> parsed = formula::parse_formula(defined->formula);
    if (!parsed.ok()) {
      // A name over another workbook's cells ([1]Sheet1!$A$1, as files
      // store it) is such a reference: the cell keeps its saved result.
      if (names_other_workbook(defined->formula)) raise_external_seen();
      return EvalResult::error(CellError::Name);
    }
    Expr tree = std::move(parsed).value();
    // Relative references in a defined name depend on the cell that uses it, so they are moved to
    // this cell before evaluation.
    if (formula::formula_has_relative_refs(tree))
      tree = formula::rebase_relative_refs(std::move(tree), row, col);
    const std::uint64_t saved = sheet;
    sheet = eval_sheet;
    const OwnTreeScope own_tree(*this);
    // The tree is evaluated through the depth guard, so names defined in terms of each other end
    // in an error instead of recursing without limit. The sheet is restored whether the result is
    // a value or an error.
    EvalResult result = evaluate(tree);
    sheet = saved;
    return result;
  }
  // A table name is the last choice and stands for the data rows, without headers or totals. A
  // table with no data rows falls through to the name error.
  if (auto table = wb.table_by_name(bare)) {
    const model::Sheet* s = wb.sheet(table->first);
    if (s != nullptr && table->second < s->tables.size()) {
      if (std::optional<RangeRef> data = s->tables[table->second].data_range()) {
        return Reference{SheetRange{*data, table->first}};
      }
    }
  }
  return EvalResult::error(CellError::Name);
}

// ---- table references ----

core::CellResult<SheetRange> resolve_structured_reference(const model::Workbook& wb,
                                                          std::uint64_t sheet_index, std::uint32_t row,
                                                          std::uint32_t col,
                                                          const formula::StructuredRef& ref) {
  using formula::StructuredItem;
  const model::Table* table = nullptr;
  std::uint64_t table_sheet = sheet_index;
  if (!ref.table.empty()) {
    auto found = wb.table_by_name(ref.table);
    if (!found) return CellError::Ref;
    const model::Sheet* s = wb.sheet(found->first);
    if (s == nullptr || found->second >= s->tables.size()) return CellError::Ref;
    table = &s->tables[found->second];
    table_sheet = found->first;
  } else {
    // Without a table name the reference means the table around the formula's own cell, and it is
    // an error outside every table on the sheet.
    const model::Sheet* s = wb.sheet(sheet_index);
    if (s != nullptr) {
      for (const model::Table& t : s->tables) {
        if (t.range.contains(row, col)) {
          table = &t;
          break;
        }
      }
    }
    if (table == nullptr) return CellError::Ref;
  }
  const RangeRef whole = table->range;
  const std::optional<RangeRef> data = table->data_range();
  auto has = [&](StructuredItem item) {
    for (StructuredItem i : ref.items) {
      if (i == item) return true;
    }
    return false;
  };

  std::uint32_t first_row = 0;
  std::uint32_t last_row = 0;
  if (ref.items.empty() || (ref.items.size() == 1 && ref.items.front() == StructuredItem::Data)) {
    if (!data) return CellError::Ref;
    first_row = data->start.row;
    last_row = data->end.row;
  } else if (has(StructuredItem::ThisRow)) {
    // This-row references need the formula to be level with a data row; the header and totals rows
    // do not qualify. This item is tested before the ones below, so it decides the rows when
    // combined with them.
    if (!data || row < data->start.row || row > data->end.row) return CellError::Value;
    first_row = last_row = row;
  } else if (has(StructuredItem::All)) {
    first_row = whole.start.row;
    last_row = whole.end.row;
  } else {
    const bool headers = has(StructuredItem::Headers);
    const bool body = has(StructuredItem::Data);
    const bool totals = has(StructuredItem::Totals);
    // Headers and totals without the data between them would be two separate blocks, which one
    // range cannot express.
    if (headers && totals && !body) return CellError::Ref;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> span;
    // Widens the span to take in another block. Headers in row 1 and data in rows 2 to 9 become
    // rows 1 to 9.
    auto cover = [&](std::uint32_t a, std::uint32_t b) {
      span =
          span ? std::make_pair(std::min(span->first, a), std::max(span->second, b)) : std::make_pair(a, b);
    };
    if (headers) {
      if (!table->header_row) return CellError::Ref;
      cover(whole.start.row, whole.start.row);
    }
    // A table without data adds nothing here, so headers combined with data still give the header
    // row.
    if (body && data) cover(data->start.row, data->end.row);
    if (totals) {
      if (!table->totals_row) return CellError::Ref;
      cover(whole.end.row, whole.end.row);
    }
    // Nothing was covered, for example when the data item is repeated for a table that has no data
    // rows.
    if (!span) return CellError::Ref;
    first_row = span->first;
    last_row = span->second;
  }

  std::uint32_t first_col = whole.start.col;
  std::uint32_t last_col = whole.end.col;
  if (ref.first_column) {
    std::optional<std::size_t> a = table->column_index(*ref.first_column);
    if (!a) return CellError::Ref;
    std::size_t lo = *a;
    std::size_t hi = *a;
    if (ref.last_column) {
      std::optional<std::size_t> b = table->column_index(*ref.last_column);
      if (!b) return CellError::Ref;
      // The columns may be named in either order. In a table starting at column C, indexes 3 and 1
      // give offsets 1 to 3, that is columns D to F.
      lo = std::min(*a, *b);
      hi = std::max(*a, *b);
    }
    first_col = whole.start.col + static_cast<std::uint32_t>(lo);
    last_col = whole.start.col + static_cast<std::uint32_t>(hi);
  }
  return SheetRange{RangeRef::make(first_row, first_col, last_row, last_col), table_sheet};
}

EvalResult Evaluator::evaluate_structured_reference(const formula::StructuredRef& ref) {
  core::CellResult<SheetRange> area = resolve_structured_reference(workbook(), sheet, row, col, ref);
  if (!area.ok()) return EvalResult::error(area.error());
  return Reference{area.value()};
}

// ---- calls ----

EvalResult Evaluator::evaluate_function_node(const formula::FunctionNode& node) {
  // A raised call_depth tells evaluate_value that it is inside a call, so arguments are not cut to
  // one cell as a top-level result would be.
  call_depth = saturating_inc(call_depth);
  // A nested call in an argument replaces legacy_call_, so the outer one is saved and restored for
  // the arguments still to come.
  const LegacyCall saved = legacy_call_;
  // Argument positions matter in legacy formulas outside array arguments. Elsewhere an empty
  // record is set, so the outer call's positions do not apply to this call's arguments.
  legacy_call_ = intersect_mode && array_arg_depth == 0
                     ? LegacyCall{&node, functions::find_catalog_row(node.name)}
                     : LegacyCall{};
  EvalResult result = evaluate_call(*this, node.name, node.args);
  legacy_call_ = saved;
  call_depth = saturating_dec(call_depth);
  return result;
}

EvalResult Evaluator::evaluate_invoke_node(const formula::InvokeNode& node) {
  call_depth = saturating_inc(call_depth);
  EvalResult callee = evaluate(*node.callee);
  EvalResult result;
  if (callee.is_lambda()) {
    // Holding a reference of its own keeps the lambda alive until the call has returned.
    const LambdaRef lambda = callee.lambda();
    core::CellResult<std::vector<Binding>> params = bind_lambda_args(*this, *lambda, node.args);
    // The body runs after all arguments have been bound; a binding error becomes the result and
    // the body is not evaluated.
    result = params.ok() ? invoke_lambda(*this, lambda, std::move(params.value()))
                         : EvalResult::error(params.error());
  } else if (std::optional<CellError> e = callee.value_error()) {
    // An error in the callee is passed on as it is, so the cause stays visible; another value that
    // is not a lambda gives the general value error.
    result = EvalResult::error(*e);
  } else {
    result = EvalResult::error(CellError::Value);
  }
  call_depth = saturating_dec(call_depth);
  return result;
}

}  // namespace tabloom::calc
