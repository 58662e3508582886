// ScalarTree: the parts of a formula the general evaluator takes through
// its guards, result variants and argument records, prepared once into a
// flat list and evaluated at each cell of a run by the same operators and
// the same registered functions.
#include "calc/scalar_tree.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "calc/dispatch.h"
#include "calc/eval.h"
#include "calc/internal/eval_context.h"
#include "calc/internal/operators.h"
#include "formula/adjust.h"
#include "functions/args.h"
#include "functions/registry.h"
#include "platform/thread.h"

namespace tabloom::calc {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

std::atomic<bool> g_scalar_trees{true};

// Deeper trees are rare among the formulas that repeat down a column, and
// the general evaluator's nesting limits stay far away.
constexpr std::uint32_t kMaxDepth = 12;
constexpr std::size_t kMaxNodes = 64;
constexpr std::size_t kMaxCallArgs = 4;

// Registered functions of numbers alone: each reads its arguments as values
// and answers with one value for single values, and none is volatile or
// reads the references it is given.
bool is_plain_numeric_function(std::string_view name) {
  constexpr std::string_view kNames[] = {"ROUND", "ROUNDUP", "ROUNDDOWN", "ABS", "INT",
                                         "SIGN",  "SQRT",    "MOD",       "TRUNC"};
  for (std::string_view n : kNames) {
    if (n == name) return true;
  }
  return false;
}

bool is_value_unary(formula::UnaryOp op) {
  return op == formula::UnaryOp::Neg || op == formula::UnaryOp::Plus || op == formula::UnaryOp::Percent;
}

}  // namespace

bool scalar_trees_enabled() { return g_scalar_trees.load(std::memory_order_relaxed); }
void set_scalar_trees_enabled(bool on) { g_scalar_trees.store(on, std::memory_order_relaxed); }

std::unique_ptr<ScalarTree> ScalarTree::prepare(const Expr& root) {
  auto tree = std::unique_ptr<ScalarTree>(new ScalarTree());
  bool ok = true;
  tree->root_ = tree->add(root, 0, ok);
  if (!ok) return nullptr;
  return tree;
}

std::uint32_t ScalarTree::add(const Expr& expr, std::uint32_t depth, bool& ok) {
  const Expr* e = &expr;
  while (const auto* paren = e->get_if<formula::ParenNode>()) e = paren->inner.get();
  if (!ok || depth > kMaxDepth || nodes_.size() >= kMaxNodes) {
    ok = false;
    return 0;
  }
  Node node;
  std::vector<const Expr*> kids;
  switch (e->kind()) {
    case Expr::Kind::Number:
      node.literal = Value::number(e->get_if<formula::NumberNode>()->value);
      break;
    case Expr::Kind::Text:
      node.literal = e->get_if<formula::TextNode>()->text;
      break;
    case Expr::Kind::Bool:
      node.literal = Value::boolean(e->get_if<formula::BoolNode>()->value);
      break;
    case Expr::Kind::Error:
      node.literal = Value::error(e->get_if<formula::ErrorNode>()->error);
      break;
    case Expr::Kind::Ref: {
      const auto& ref = *e->get_if<formula::RefExpr>();
      const auto* coord = std::get_if<formula::RefCoord>(&ref.target);
      if (!ref.sheet.is_none() || coord == nullptr) {
        ok = false;
        return 0;
      }
      node.kind = Node::Kind::Cell;
      node.cell = *coord;
      break;
    }
    case Expr::Kind::Unary: {
      const auto& u = *e->get_if<formula::UnaryNode>();
      if (!is_value_unary(u.op)) {
        ok = false;
        return 0;
      }
      node.kind = Node::Kind::Unary;
      node.unary = u.op;
      kids.push_back(u.operand.get());
      break;
    }
    case Expr::Kind::Binary: {
      const auto& b = *e->get_if<formula::BinaryNode>();
      if (!is_value_operator(b.op)) {
        ok = false;
        return 0;
      }
      node.kind = Node::Kind::Binary;
      node.binary = b.op;
      kids.push_back(b.left.get());
      kids.push_back(b.right.get());
      break;
    }
    case Expr::Kind::Function: {
      const auto& f = *e->get_if<formula::FunctionNode>();
      if (f.name == "IF") {
        if (f.args.size() < 2 || f.args.size() > 3 || f.args[0].kind() == Expr::Kind::Missing) {
          ok = false;
          return 0;
        }
        node.kind = Node::Kind::If;
      } else {
        if (!is_plain_numeric_function(f.name) || find_special_function(f.name) != nullptr ||
            f.args.size() > kMaxCallArgs) {
          ok = false;
          return 0;
        }
        node.spec = functions::lookup_function(f.name);
        if (node.spec == nullptr || node.spec->is_volatile || !node.spec->accepts_arg_count(f.args.size())) {
          ok = false;
          return 0;
        }
        for (const Expr& arg : f.args) {
          if (arg.kind() == Expr::Kind::Missing) {
            ok = false;
            return 0;
          }
        }
        node.kind = Node::Kind::Call;
      }
      for (const Expr& arg : f.args) kids.push_back(&arg);
      break;
    }
    case Expr::Kind::Missing:
      // Only an IF branch may be left out (see below).
      node.kind = Node::Kind::Missing;
      break;
    default:
      ok = false;
      return 0;
  }
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(std::move(node));
  std::array<std::uint32_t, kMaxCallArgs> added{};
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (kids[i]->kind() == Expr::Kind::Missing && nodes_[index].kind != Node::Kind::If) {
      ok = false;
      return 0;
    }
    added[i] = add(*kids[i], depth + 1, ok);
    if (!ok) return 0;
  }
  nodes_[index].first = static_cast<std::uint32_t>(children_.size());
  nodes_[index].count = static_cast<std::uint32_t>(kids.size());
  children_.insert(children_.end(), added.begin(), added.begin() + static_cast<std::ptrdiff_t>(kids.size()));
  return index;
}

bool ScalarTree::evaluate(Evaluator& evaluator, Value& out) const {
  // Short of stack, the general evaluator's guards decide what happens.
  static thread_local const std::optional<std::uintptr_t> limit = platform::stack_limit();
  if (limit) {
    const std::uintptr_t here = current_stack_position();
    if (here < *limit || here - *limit < 2 * kStackReserveBytes) return false;
  }
  bool from_reference = false;
  return run(root_, evaluator, out, from_reference);
}

bool ScalarTree::run_value(std::uint32_t index, Evaluator& evaluator, Value& out) const {
  bool from_reference = false;
  return run(index, evaluator, out, from_reference);
}

// Each case is what the general evaluator does for the node when every
// value is single: operands left to right, all of them, as a chain of
// operators reads them; IF's condition, then only the branch taken; a
// reference read once, as the argument of a call reads it.
bool ScalarTree::run(std::uint32_t index, Evaluator& evaluator, Value& out, bool& from_reference) const {
  const Node& node = nodes_[index];
  const std::uint32_t* kids = children_.data() + node.first;
  from_reference = false;
  switch (node.kind) {
    case Node::Kind::Literal:
      out = node.literal;
      return true;
    case Node::Kind::Missing:
      out = Value();
      return true;
    case Node::Kind::Cell: {
      core::CellRef at{node.cell.row, node.cell.col};
      if (evaluator.tree_row_offset != 0 || evaluator.tree_col_offset != 0) {
        // A move that stays on the sheet is a sum; the rest wrap as the
        // tree's own moving does.
        const std::int64_t row = node.cell.row_absolute ? std::int64_t{node.cell.row}
                                                        : std::int64_t{node.cell.row} + evaluator.tree_row_offset;
        const std::int64_t col = node.cell.col_absolute ? std::int64_t{node.cell.col}
                                                        : std::int64_t{node.cell.col} + evaluator.tree_col_offset;
        if (node.cell.row < core::kMaxRows && node.cell.col < core::kMaxCols && row >= 0 &&
            row < std::int64_t{core::kMaxRows} && col >= 0 && col < std::int64_t{core::kMaxCols}) {
          at = core::CellRef{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)};
        } else {
          at = formula::offset_relative_cell(node.cell, evaluator.tree_row_offset, evaluator.tree_col_offset);
        }
      }
      out = evaluator.context().cell_value(evaluator.sheet, at.row, at.col);
      from_reference = true;
      return !out.is_array();
    }
    case Node::Kind::Unary:
      if (!run_value(kids[0], evaluator, out)) return false;
      out = map_unary_numeric(out, node.unary, evaluator.date_system());
      return !out.is_array();
    case Node::Kind::Binary: {
      Value left;
      if (!run_value(kids[0], evaluator, left) || !run_value(kids[1], evaluator, out)) return false;
      out = binary_scalar(node.binary, left, out, evaluator.date_system());
      return !out.is_array();
    }
    case Node::Kind::If: {
      if (!run_value(kids[0], evaluator, out)) return false;
      const core::CellResult<bool> truth = out.to_bool();
      if (!truth.ok()) {
        out = Value::error(truth.error());
        return true;
      }
      const std::uint32_t branch = truth.value() ? 1 : 2;
      if (branch >= node.count) {
        out = Value::boolean(truth.value());
        return true;
      }
      if (nodes_[kids[branch]].kind == Node::Kind::Missing) {
        out = Value::number(0);
        return true;
      }
      return run(kids[branch], evaluator, out, from_reference);
    }
    case Node::Kind::Call: {
      std::array<functions::FunctionArg, kMaxCallArgs> args;
      for (std::uint32_t i = 0; i < node.count; ++i) {
        if (!run(kids[i], evaluator, args[i].value, args[i].from_reference)) return false;
      }
      FunctionContext context(evaluator);
      out = context.invoke(*node.spec, std::span<functions::FunctionArg>(args.data(), node.count));
      return !out.is_array();
    }
  }
  return false;
}

}  // namespace tabloom::calc
