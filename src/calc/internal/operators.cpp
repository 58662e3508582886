// Formula operators: unary operators, the left-spine loops of value and
// reference operator chains, broadcasting, coercions and comparisons.
#include "calc/internal/operators.h"
#include "calc/internal/util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "functions/criteria.h"

namespace tabloom::calc {

using core::CellError;
using core::Value;
using formula::BinaryOp;
using formula::Expr;
using formula::UnaryOp;

// Evaluates the operator nodes of formula trees. evaluate_binary unrolls a left-leaning chain into
// pending steps and folds them from the left, as references through combine_references or as
// values through apply_binary, which broadcasts arrays and hands pairs of elements to
// binary_scalar. evaluate_unary takes the one-operand operators and sends the numeric ones through
// map_unary_numeric. Failures travel as error values in the result, and the evaluator is charged
// for the cells of an array operation before the operation runs.
bool is_value_operator(BinaryOp op) {
  return op != BinaryOp::Range && op != BinaryOp::Union && op != BinaryOp::Intersect;
}

// Being the exact complement, this sends each operator to one of the two chain loops. An operator
// missing from the list above counts as a value operator and ends as #VALUE! in binary_scalar's
// default case.
bool is_reference_operator(BinaryOp op) { return !is_value_operator(op); }

namespace {

using internal::saturating_mul;

// Maps every non-array value of a possibly nested array, keeping the
// structure; nested arrays are walked with an explicit stack.
template <class F>
Value map_nested(const Value& root, F&& fn) {
  if (!root.is_array()) return fn(root);
  // One array being rebuilt: next counts the elements taken from src, out collects their results
  // in the same order. src points into root, so root has to stay alive for the whole walk.
  struct Frame {
    const core::Array* src;
    std::size_t next;
    std::vector<Value> out;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&root.array_value(), 0, {}});
  stack.back().out.reserve(root.array_value().values().size());
  for (;;) {
    Frame& frame = stack.back();
    if (frame.next == frame.src->values().size()) {
      // Every element has been mapped, so the frame becomes an array of the source's shape and is
      // appended to its parent's output. For {1,{2,3}} the outer frame holds the mapped 1 while
      // {2,3} is rebuilt, then receives that array as its second element. If an inner array cannot
      // be built, only that element turns into #VALUE!.
      std::optional<core::Array> built = core::Array::create(frame.src->rows(), frame.src->cols(), std::move(frame.out));
      Value done = built ? Value::from_array(std::move(*built)) : Value::error(CellError::Value);
      stack.pop_back();
      if (stack.empty()) return done;
      stack.back().out.push_back(std::move(done));
      continue;
    }
    // next moves on before any descent, so the parent resumes at the following element once the
    // nested array is done.
    const Value& element = frame.src->values()[frame.next++];
    if (element.is_array()) {
      const core::Array* inner = &element.array_value();
      // Growing the stack can move its frames, so the frame reference must not be used after this
      // push; the loop fetches it again on its next turn.
      stack.push_back(Frame{inner, 0, {}});
      stack.back().out.reserve(inner->values().size());
    } else {
      frame.out.push_back(fn(element));
    }
  }
}

// map_nested over a value whose top array may be lazy: its stored cells
// one by one, its fill once.
template <class F>
Value map_lazy(const Value& root, F&& fn) {
  if (!root.is_array() || !root.array_value().is_lazy()) return map_nested(root, fn);
  std::optional<core::Array> out =
      root.array_value().map_cells([&fn](const Value& cell) { return map_nested(cell, fn); });
  return out ? Value::from_array(std::move(*out)) : Value::error(CellError::Value);
}

// The result shape of a broadcast of two values, at least one an array.
std::pair<std::size_t, std::size_t> broadcast_shape(const Value& left, const Value& right) {
  // With one array and one scalar the result simply takes the array's shape.
  if (!left.is_array() || !right.is_array()) {
    const core::Array& a = left.is_array() ? left.array_value() : right.array_value();
    return {a.rows(), a.cols()};
  }
  const core::Array& l = left.array_value();
  const core::Array& r = right.array_value();
  // A length of 1 stretches to the other side's length; otherwise the longer side wins. A 1x3
  // array with a 2x1 array gives 2x3, and 2x2 with 3x2 gives 3x2. Testing for 1 before taking the
  // maximum matters for length 0: 1 row against 0 rows gives 0 rows, not 1.
  const std::size_t rows = l.rows() == 1 ? r.rows() : (r.rows() == 1 ? l.rows() : std::max(l.rows(), r.rows()));
  const std::size_t cols = l.cols() == 1 ? r.cols() : (r.cols() == 1 ? l.cols() : std::max(l.cols(), r.cols()));
  return {rows, cols};
}

// Guards the shortcuts for two numbers. Comparisons and "&" must stay out, because arithmetic()
// would treat them as a power.
bool is_arithmetic(BinaryOp op) {
  return op == BinaryOp::Add || op == BinaryOp::Sub || op == BinaryOp::Mul || op == BinaryOp::Div ||
         op == BinaryOp::Pow;
}

// An arithmetic operator over two numbers.
Value arithmetic(BinaryOp op, double x, double y) {
  switch (op) {
    case BinaryOp::Add: return Value::number(x + y);
    case BinaryOp::Sub: return Value::number(x - y);
    case BinaryOp::Mul: return Value::number(x * y);
    case BinaryOp::Div:
      // This comparison also catches negative zero, so no division by either zero reaches the line
      // below.
      if (y == 0.0) return Value::error(CellError::Div0);
      return Value::number(x / y);
    default:
      // The default case is the power operator. Zero bases are settled before std::pow, which
      // would return 1 for 0^0 and infinity for 0^-1; here they give #NUM! and #DIV/0!.
      if (x == 0.0 && y == 0.0) return Value::error(CellError::Num);
      if (x == 0.0 && y < 0.0) return Value::error(CellError::Div0);
      return Value::number(std::pow(x, y));
  }
}

Value operand_value(Evaluator& ev, const Expr& e) {
  // Outside a call, evaluate_value tries the shortcut itself.
  if (ev.call_depth > 0) {
    // An empty result means the shortcut does not apply, and the expression is then evaluated in
    // full below.
    if (std::optional<Value> v = ev.value_shortcut(e)) return std::move(*v);
  }
  return ev.evaluate_value(e);
}

const Expr* strip_parens(const Expr* e) {
  while (const auto* p = e->get_if<formula::ParenNode>()) e = p->inner.get();
  return e;
}


EvalResult combine_references(BinaryOp op, const EvalResult& left, const EvalResult& right) {
  if (!left.is_reference() || !right.is_reference()) {
    // Reached when at least one side is not a reference. The left side's error is reported first,
    // then the right side's, and a plain value that is no error gives #VALUE!.
    if (auto e = left.value_error()) return EvalResult::error(*e);
    if (auto e = right.value_error()) return EvalResult::error(*e);
    return EvalResult::error(CellError::Value);
  }
  const Reference& l = left.reference();
  const Reference& r = right.reference();
  switch (op) {
    case BinaryOp::Range: {
      // The emptiness test has to come first, since front() below needs an area on each side.
      if (l.empty() || r.empty()) return EvalResult::error(CellError::Ref);
      const std::uint64_t target = l.front().sheet;
      // The result is the smallest rectangle around every area of both sides, all of which must
      // lie on one sheet: A1:B2 joined with D4 gives A1:D4.
      core::RangeRef bounds = l.front().range;
      for (const Reference* side : {&l, &r}) {
        for (const SheetRange& area : *side) {
          if (area.sheet != target) return EvalResult::error(CellError::Value);
          bounds = bounds.union_with(area.range);
        }
      }
      return Reference{SheetRange{bounds, target}};
    }
    case BinaryOp::Union: {
      // Areas are appended as they come, left before right, without merging overlaps or dropping
      // duplicates, so (A1,A1) keeps two areas.
      Reference out;
      out.reserve(l.size() + r.size());
      out.insert(out.end(), l.begin(), l.end());
      out.insert(out.end(), r.begin(), r.end());
      return out;
    }
    default: {
      // Each left area is cut with each right area, and pairs on different sheets add nothing.
      // (A1:B2,D1:D3) with A2:D2 gives A2:B2 and D2, in the order of the left areas. No overlap at
      // all is #NULL!.
      Reference out;
      for (const SheetRange& a : l) {
        for (const SheetRange& b : r) {
          if (a.sheet != b.sheet) continue;
          if (std::optional<core::RangeRef> overlap = a.range.intersection(b.range)) {
            out.push_back(SheetRange{*overlap, a.sheet});
          }
        }
      }
      if (out.empty()) return EvalResult::error(CellError::Null);
      return out;
    }
  }
}

// A chain of ":", "," and " " along its left spine, left operand first.
EvalResult evaluate_reference_chain(Evaluator& ev, const Expr& expr) {
  std::vector<std::pair<BinaryOp, const Expr*>> pending;
  const Expr* cur = &expr;
  for (;;) {
    // Parentheses are looked through only to find another link of the chain. If there is none, cur
    // still points at the parenthesized expression, which is then evaluated whole.
    const Expr* inner = strip_parens(cur);
    const auto* b = inner->get_if<formula::BinaryNode>();
    if (b == nullptr || !is_reference_operator(b->op)) break;
    pending.emplace_back(b->op, b->right.get());
    cur = b->left.get();
  }
  EvalResult running = ev.evaluate(*cur);
  // The steps were collected from the outermost operator inwards, so walking them backwards
  // applies the innermost one first. Every right operand is evaluated even after running has
  // become an error.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    EvalResult right = ev.evaluate(*it->second);
    running = combine_references(it->first, running, right);
  }
  return running;
}

// A chain of value operators along its left spine: the leftmost operand,
// then each right operand just before its operator. Chains are short: their
// operators are kept on the stack unless there are many.
EvalResult evaluate_value_chain(Evaluator& ev, const Expr& expr) {
  using Step = std::pair<BinaryOp, const Expr*>;
  // Longer chains move to the vector, so this number affects only where the steps are kept, never
  // the result.
  constexpr std::size_t kInlineSteps = 8;
  Step inline_steps[kInlineSteps];
  std::vector<Step> more_steps;
  std::size_t count = 0;
  const Expr* cur = &expr;
  for (;;) {
    const Expr* inner = strip_parens(cur);
    const auto* b = inner->get_if<formula::BinaryNode>();
    if (b == nullptr || !is_value_operator(b->op)) break;
    if (count < kInlineSteps) {
      inline_steps[count] = Step{b->op, b->right.get()};
    } else {
      // The ninth step copies the eight inline ones over before adding itself. From then on
      // more_steps holds the complete chain, and its being non-empty tells the code below which
      // storage to read.
      if (more_steps.empty()) more_steps.assign(inline_steps, inline_steps + kInlineSteps);
      more_steps.emplace_back(b->op, b->right.get());
    }
    ++count;
    cur = b->left.get();
  }
  const std::span<const Step> pending = more_steps.empty() ? std::span<const Step>(inline_steps, count)
                                                           : std::span<const Step>(more_steps);
  const core::DateSystem ds = ev.date_system();
  Value running = operand_value(ev, *cur);
  // Walked backwards for left associativity: 1-2-3 is stored as (-,3),(-,2) with 1 left over,
  // giving 1-2=-1 and then -1-3=-4.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    Value right = operand_value(ev, *it->second);
    // Two numbers, the most common operands, need no coercion or broadcast.
    if (running.is_number() && right.is_number() && is_arithmetic(it->first)) {
      running = arithmetic(it->first, running.number_value(), right.number_value());
      continue;
    }
    // The charge comes before apply_binary so that a refused broadcast is never built. The chain
    // goes on with #CALC! as its left operand, and the remaining right operands are still
    // evaluated.
    if ((running.is_array() || right.is_array()) && !ev.charge_cells(broadcast_cell_count(running, right))) {
      running = Value::error(CellError::Calc);
      continue;
    }
    running = apply_binary(it->first, running, right, ds, &ev);
  }
  return running;
}

}  // namespace

std::uint64_t broadcast_cell_count(const Value& left, const Value& right) {
  if (!left.is_array() && !right.is_array()) return 0;
  const auto [rows, cols] = broadcast_shape(left, right);
  const Value* operands[] = {&left, &right};
  // The sparse, lazy and full forms are tried in the same order as in apply_binary, so the charge
  // follows the form the result will take. Keep the two functions in step when either changes.
  if (internal::sparse_broadcast_fits(operands, rows, cols)) return internal::sparse_broadcast_bound(operands);
  if (const std::optional<internal::LazyBlock> block = internal::lazy_broadcast(operands, rows, cols)) {
    // Only the block is counted, not the cells its fill stands for: a 3x2 block counts as 6
    // however large the broadcast shape is.
    return saturating_mul(block->rows, block->cols);
  }
  return saturating_mul(rows, cols);
}

EvalResult evaluate_binary(Evaluator& ev, const Expr& expr) {
  const auto* node = expr.get_if<formula::BinaryNode>();
  // Any node that is not a Binary node is handed back to the evaluator's general entry.
  if (node == nullptr) return ev.evaluate(expr);
  if (is_reference_operator(node->op)) return evaluate_reference_chain(ev, expr);
  return evaluate_value_chain(ev, expr);
}

EvalResult evaluate_unary(Evaluator& ev, const formula::UnaryNode& node) {
  switch (node.op) {
    case UnaryOp::Trim: {
      EvalResult operand = ev.evaluate(*node.operand);
      // A one-sided trim clears only the opposite flag: Leading gives leading true and trailing
      // false, while a value that is neither one-sided kind sets both.
      const bool leading = node.trim != formula::TrimOp::Trailing;
      const bool trailing = node.trim != formula::TrimOp::Leading;
      return apply_trim(ev, std::move(operand), leading, trailing, leading, trailing);
    }
    case UnaryOp::SpillRef: {
      EvalResult operand = ev.evaluate(*node.operand);
      // The operand's own error is passed on before the shape test, which would otherwise turn it
      // into #REF!.
      if (auto e = operand.value_error()) return EvalResult::error(*e);
      if (!operand.is_reference() || operand.reference().size() != 1 ||
          !operand.reference().front().range.is_single_cell()) {
        return EvalResult::error(CellError::Ref);
      }
      // This reference points into operand, which therefore must not be moved from or reassigned
      // before the return.
      const SheetRange& anchor = operand.reference().front();
      std::optional<core::RangeRef> rect =
          ev.context().spill_range(anchor.sheet, anchor.range.start.row, anchor.range.start.col);
      if (!rect) return EvalResult::error(CellError::Ref);
      return Reference{SheetRange{*rect, anchor.sheet}};
    }
    case UnaryOp::ImplicitIntersection: {
      EvalResult operand = ev.evaluate(*node.operand);
      // A lambda has no cells to pick from and passes through unchanged. After the value case
      // below, what remains is a reference, as the reference() call needs.
      if (operand.is_lambda()) return operand;
      if (operand.is_value()) {
        return operand.value().is_array() ? operand.value().to_scalar() : std::move(operand.value());
      }
      const Reference& ref = operand.reference();
      if (ref.size() != 1) return EvalResult::error(CellError::Value);
      // The evaluator picks one cell of the single area; finding none gives #VALUE!. Only that
      // cell is then read, not the whole range.
      std::optional<core::CellRef> cell = ev.implicit_intersection(ref.front().range);
      if (!cell) return EvalResult::error(CellError::Value);
      return ev.context().cell_value(ref.front().sheet, cell->row, cell->col);
    }
    case UnaryOp::Neg:
    case UnaryOp::Plus:
    case UnaryOp::Percent: {
      Value v = operand_value(ev, *node.operand);
      // The charge precedes the mapping, so an array over the budget is never mapped.
      if (v.is_array() && !ev.charge_cells(v.array_value().held_count())) {
        return EvalResult::error(CellError::Calc);
      }
      return map_unary_numeric(v, node.op, ev.date_system());
    }
  }
  return EvalResult::error(CellError::Value);
}

Value map_unary_numeric(const Value& value, UnaryOp op, core::DateSystem ds) {
  return map_lazy(value, [op, ds](const Value& v) -> Value {
    if (v.is_error()) return v;
    // Unary plus leaves text alone, while negation and percent try to convert it to a number.
    // Other values, plus included, go through the conversion below.
    if (v.is_text() && op == UnaryOp::Plus) return v;
    core::CellResult<double> x = v.to_number_in(ds);
    if (!x.ok()) return Value::error(x.error());
    switch (op) {
      case UnaryOp::Neg: return Value::number(-x.value());
      case UnaryOp::Percent: return Value::number(x.value() / 100.0);
      default: return Value::number(x.value());
    }
  });
}

bool values_equal(const Value& a, const Value& b) {
  // Two texts are matched by text_equal_ci; every other pair, mixed types included, is equal only
  // if Value::compare says Equal.
  if (a.is_text() && b.is_text()) return functions::text_equal_ci(a.text_value(), b.text_value());
  return Value::compare(a, b) == core::Ordering::Equal;
}

Value binary_scalar(BinaryOp op, const Value& left, const Value& right, core::DateSystem ds) {
  // Two numbers need no coercion.
  if (left.is_number() && right.is_number() && is_arithmetic(op)) {
    return arithmetic(op, left.number_value(), right.number_value());
  }
  // The left error wins when both operands are errors: #DIV/0! + #N/A gives #DIV/0!. These tests
  // must precede the comparisons, which would otherwise return a boolean for an error operand.
  if (left.is_error()) return left;
  if (right.is_error()) return right;
  switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Sub:
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Pow: {
      // The left operand is converted first, so its failure is the one reported when neither side
      // converts.
      core::CellResult<double> l = left.to_number_in(ds);
      if (!l.ok()) return Value::error(l.error());
      core::CellResult<double> r = right.to_number_in(ds);
      if (!r.ok()) return Value::error(r.error());
      return arithmetic(op, l.value(), r.value());
    }
    case BinaryOp::Concat: {
      core::CellResult<std::string> l = left.display_text();
      if (!l.ok()) return Value::error(l.error());
      core::CellResult<std::string> r = right.display_text();
      if (!r.ok()) return Value::error(r.error());
      std::string joined = std::move(l.value());
      joined += r.value();
      // A joined text over the limit is shortened, not refused. Only the length of cut is used, so
      // joined can be trimmed in place without building a second string.
      const std::string_view cut = core::truncate_text_utf16(joined);
      if (cut.size() != joined.size()) joined.resize(cut.size());
      return Value::text_from_string(std::move(joined));
    }
    case BinaryOp::Eq: return Value::boolean(values_equal(left, right));
    case BinaryOp::Ne: return Value::boolean(!values_equal(left, right));
    case BinaryOp::Lt: return Value::boolean(Value::compare(left, right) == core::Ordering::Less);
    case BinaryOp::Gt: return Value::boolean(Value::compare(left, right) == core::Ordering::Greater);
    // "<=" is "not Greater" and ">=" is "not Less", so an ordering that is neither satisfies both.
    case BinaryOp::Le: return Value::boolean(Value::compare(left, right) != core::Ordering::Greater);
    case BinaryOp::Ge: return Value::boolean(Value::compare(left, right) != core::Ordering::Less);
    default: return Value::error(CellError::Value);
  }
}

Value apply_binary(BinaryOp op, const Value& left, const Value& right, core::DateSystem ds, Evaluator* charged) {
  const bool la = left.is_array();
  const bool ra = right.is_array();
  if (!la && !ra) return binary_scalar(op, left, right, ds);
  // Only "&" creates new texts to charge for. Clearing the pointer turns the charge off for the
  // other operators, and spent then stays false throughout.
  if (op != BinaryOp::Concat) charged = nullptr;
  // An element joined past the budget ends the whole array.
  bool spent = false;
  const auto element = [&](const Value& l, const Value& r) {
    Value v = binary_scalar(op, l, r, ds);
    // Once spent is set nothing more is charged. Each caller must test it after every element, or
    // the loop would go on building texts past the budget.
    if (charged != nullptr && !spent && !charged->charge_texts_of(v)) spent = true;
    return v;
  };
  const auto [rows, cols] = broadcast_shape(left, right);
  // Tested by division, since the product itself could wrap around; the test for zero rows keeps
  // that division valid. The rows * cols in the dense loop relies on it.
  if (rows != 0 && cols > std::numeric_limits<std::size_t>::max() / rows) return Value::error(CellError::Value);
  const Value* operands[] = {&left, &right};
  if (internal::sparse_broadcast_fits(operands, rows, cols)) {
    // Operands held by their stored cells: only the positions one of them
    // holds are combined, every other cell once.
    std::vector<std::uint64_t> positions = internal::sparse_broadcast_positions(operands);
    std::vector<Value> cells;
    cells.reserve(positions.size());
    for (std::uint64_t at : positions) {
      // cells gets one result for each entry of positions, in the same order, and create_sparse
      // takes the two lists as a pair.
      cells.push_back(element(internal::element_at_position(left, at), internal::element_at_position(right, at)));
      if (spent) return Value::error(CellError::Calc);
    }
    // The operator is applied to the outside values as well, because the result's fill can differ
    // from both: comparing fills 0 and 0 with "=" gives TRUE for every cell not held.
    Value fill = element(internal::outside_value(left), internal::outside_value(right));
    if (spent) return Value::error(CellError::Calc);
    std::optional<core::Array> array =
        core::Array::create_sparse(rows, cols, std::move(positions), std::move(cells), std::move(fill));
    if (!array) return Value::error(CellError::Value);
    return Value::from_array(std::move(*array));
  }
  // A sparse operand broadcast another way would have to be held whole.
  if (internal::any_sparse(operands) && saturating_mul(rows, cols) > kMaxRangeReadCells) {
    return Value::error(CellError::Num);
  }
  if (const std::optional<internal::LazyBlock> plan = internal::lazy_broadcast(operands, rows, cols)) {
    std::vector<Value> block;
    // Just the planned block is computed, row by row; all cells beyond it share the one fill
    // below.
    block.reserve(plan->rows * plan->cols);
    for (std::size_t i = 0; i < plan->rows; ++i) {
      for (std::size_t j = 0; j < plan->cols; ++j) {
        block.push_back(element(internal::element_at(left, i, j), internal::element_at(right, i, j)));
        if (spent) return Value::error(CellError::Calc);
      }
    }
    const Value fill = element(internal::outside_value(left), internal::outside_value(right));
    if (spent) return Value::error(CellError::Calc);
    std::optional<core::Array> array =
        core::Array::create_lazy(rows, cols, plan->rows, plan->cols, std::move(block), fill);
    if (!array) return Value::error(CellError::Value);
    return Value::from_array(std::move(*array));
  }
  std::vector<Value> out;
  if (la != ra) {
    const core::Array& a = la ? left.array_value() : right.array_value();
    out.reserve(a.values().size());
    for (const Value& e : a.values()) {
      // The operands keep their sides, as subtraction, division, power, "&" and the orderings
      // depend on them: 10-{1,2} must give {9,8}, not {-9,-8}.
      out.push_back(la ? element(e, right) : element(left, e));
      if (spent) return Value::error(CellError::Calc);
    }
  } else {
    const core::Array& l = left.array_value();
    const core::Array& r = right.array_value();
    out.reserve(rows * cols);
    for (std::size_t i = 0; i < rows; ++i) {
      for (std::size_t j = 0; j < cols; ++j) {
        // Both sides are read at the result's coordinates, and get_broadcast does the stretching.
        // The results are pushed row by row, as the row-major array built below expects.
        out.push_back(element(l.get_broadcast(i, j), r.get_broadcast(i, j)));
        if (spent) return Value::error(CellError::Calc);
      }
    }
  }
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(out));
  if (!array) return Value::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

}  // namespace tabloom::calc
