// The formula syntax tree: builders, iterative destruction, walk, rewrite,
// deep copy, equality and the reference helpers. Every traversal keeps its
// pending nodes on an explicit stack, so no depth of tree can exhaust the
// thread's stack.
#include "formula/ast.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace tabloom::formula {

// The table is indexed by the enumerator's value, so its order must match BinaryOp exactly: Ne has
// value 7 and kTexts[7] is "<>". A new operator needs its text at the same position and a larger
// array size. The views point at string literals, so callers may keep them.
std::string_view binary_op_text(BinaryOp op) {
  static constexpr std::array<std::string_view, 15> kTexts = {"+", "-", "*",  "/",  "^", "&", "=", "<>",
                                                              "<", ">", "<=", ">=", ":", ",", " "};
  return kTexts[static_cast<std::size_t>(op)];
}

std::string_view trim_op_text(TrimOp op) {
  switch (op) {
    case TrimOp::Leading: return ".:";
    case TrimOp::Trailing: return ":.";
    // Both leaves the switch for the return below, so a value is returned on every path and the
    // switch needs no default. The later switches that end in a break follow the same pattern.
    case TrimOp::Both: break;
  }
  return ".:.";
}

std::string_view structured_item_text(StructuredItem item) {
  switch (item) {
    case StructuredItem::All: return "#All";
    case StructuredItem::Data: return "#Data";
    case StructuredItem::Headers: return "#Headers";
    case StructuredItem::Totals: return "#Totals";
    case StructuredItem::ThisRow: break;
  }
  return "#This Row";
}

// Looks only at the names the kind uses, so leftover text in last cannot make a Single external.
// For a Span one "[" at either end is enough: "[Book]Jan" to "Mar" is external.
bool RefSheet::is_external() const {
  switch (kind) {
    case Kind::None: return false;
    case Kind::Single: return first.find('[') != std::string::npos;
    case Kind::Span: break;
  }
  return first.find('[') != std::string::npos || last.find('[') != std::string::npos;
}

std::optional<std::string_view> RefSheet::single_name() const {
  if (kind != Kind::Single) return std::nullopt;
  // The view points into first, so it is valid only while this RefSheet lives and its name is
  // unchanged.
  return std::string_view(first);
}

// RefExpr's defaulted comparison uses this operator, and Expr::equals uses that one in turn. Names
// that the kind does not use are ignored, so two None parts are equal whatever their strings hold.
bool operator==(const RefSheet& a, const RefSheet& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case RefSheet::Kind::None: return true;
    case RefSheet::Kind::Single: return a.first == b.first;
    case RefSheet::Kind::Span: break;
  }
  return a.first == b.first && a.last == b.last;
}

core::RangeRef RefExpr::to_range() const {
  if (const auto* cell = std::get_if<RefCoord>(&target)) {
    return core::RangeRef::from_cell(core::CellRef{cell->row, cell->col});
  }
  if (const auto* range = std::get_if<RangeTarget>(&target)) {
    // The corners go in as written, so start may be below or right of end here. The row and column
    // flags are dropped, which gives $A$1:B2 and A1:B2 the same range.
    return core::RangeRef::make(range->start.row, range->start.col, range->end.row, range->end.col);
  }
  if (const auto* rows = std::get_if<RowsTarget>(&target)) {
    return core::RangeRef::whole_rows(rows->first, rows->last);
  }
  // ColumnsTarget is the one alternative left. If RefTarget gained a fifth, std::get would throw
  // std::bad_variant_access here until a branch was added above.
  const auto& cols = std::get<ColumnsTarget>(target);
  return core::RangeRef::whole_columns(cols.first, cols.last);
}

// ---------------------------------------------------------------------------
// Builders, copy, move and destruction.

namespace {

std::unique_ptr<Expr> box(Expr e) { return std::make_unique<Expr>(std::move(e)); }

}  // namespace

// Both only fills the trim field; equals compares that field for UnaryOp::Trim alone.
Expr Expr::unary(UnaryOp op, Expr operand) { return Expr(UnaryNode{op, TrimOp::Both, box(std::move(operand))}); }

Expr Expr::trim(TrimOp op, Expr operand) { return Expr(UnaryNode{UnaryOp::Trim, op, box(std::move(operand))}); }

Expr Expr::binary(BinaryOp op, Expr left, Expr right) {
  return Expr(BinaryNode{op, box(std::move(left)), box(std::move(right))});
}

Expr Expr::invoke(Expr callee, std::vector<Expr> args) {
  return Expr(InvokeNode{box(std::move(callee)), std::move(args)});
}

Expr Expr::paren(Expr inner) { return Expr(ParenNode{box(std::move(inner))}); }

// A memberwise copy is impossible because several nodes own children through unique_ptr.
// clone_tree must therefore never copy an Expr that has children itself, or it would come back
// here and recurse.
Expr::Expr(const Expr& other) : Expr(other.clone_tree()) {}

Expr& Expr::operator=(const Expr& other) {
  // The copy is complete before the move assignment touches this node. An allocation failure
  // leaves the old tree intact, and other may even be part of the tree being replaced.
  if (this != &other) *this = other.clone_tree();
  return *this;
}

// The old contents move into a local before other is read, which lets other be a descendant of
// this node, as when a Paren is replaced by its own inner expression. Moving boxes and vectors
// does not relocate the children, so other stays alive inside old until its node has been taken.
// Without the self check, a self-move would lose the tree when old is destroyed.
Expr& Expr::operator=(Expr&& other) noexcept {
  if (this != &other) {
    Expr old(std::move(*this));  // destroyed iteratively at the end of scope
    node_ = std::move(other.node_);
  }
  return *this;
}

// The kind alone does not answer this: a moved-from node keeps its kind but has null boxes or
// empty vectors. An Array whose rows are all empty also counts as childless.
bool Expr::has_children() const noexcept {
  switch (kind()) {
    case Kind::Array: {
      const auto& rows = std::get<ArrayNode>(node_).rows;
      return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return !row.empty(); });
    }
    case Kind::Unary: return std::get<UnaryNode>(node_).operand != nullptr;
    case Kind::Binary: {
      const auto& b = std::get<BinaryNode>(node_);
      return b.left != nullptr || b.right != nullptr;
    }
    case Kind::Function: return !std::get<FunctionNode>(node_).args.empty();
    case Kind::Invoke: {
      const auto& inv = std::get<InvokeNode>(node_);
      return inv.callee != nullptr || !inv.args.empty();
    }
    case Kind::Paren: return std::get<ParenNode>(node_).inner != nullptr;
    default: return false;
  }
}

void Expr::detach_children(std::vector<Expr>& out) noexcept {
  auto take_box = [&out](std::unique_ptr<Expr>& child) {
    if (child) {
      out.push_back(std::move(*child));
      child.reset();  // the moved-from node is childless
    }
  };
  auto take_all = [&out](std::vector<Expr>& children) {
    for (Expr& child : children) out.push_back(std::move(child));
    children.clear();
  };
  switch (kind()) {
    case Kind::Array:
      // The rows themselves stay behind as empty vectors, which has_children treats as no
      // children.
      for (auto& row : std::get<ArrayNode>(node_).rows) take_all(row);
      break;
    case Kind::Unary: take_box(std::get<UnaryNode>(node_).operand); break;
    case Kind::Binary: {
      auto& b = std::get<BinaryNode>(node_);
      take_box(b.left);
      take_box(b.right);
      break;
    }
    case Kind::Function: take_all(std::get<FunctionNode>(node_).args); break;
    case Kind::Invoke: {
      auto& inv = std::get<InvokeNode>(node_);
      take_box(inv.callee);
      take_all(inv.args);
      break;
    }
    case Kind::Paren: take_box(std::get<ParenNode>(node_).inner); break;
    default: break;
  }
}

void Expr::destroy_children() noexcept {
  // Children without children of their own simply go with this node; only a
  // deeper subtree is taken apart on an explicit stack.
  auto deep = [](const Expr* child) { return child && child->may_have_children() && child->has_children(); };
  bool any_deep = false;
  switch (kind()) {
    case Kind::Array:
      for (const auto& row : std::get<ArrayNode>(node_).rows) {
        for (const auto& element : row) any_deep = any_deep || deep(&element);
      }
      break;
    case Kind::Unary: any_deep = deep(std::get<UnaryNode>(node_).operand.get()); break;
    case Kind::Binary: {
      const auto& b = std::get<BinaryNode>(node_);
      any_deep = deep(b.left.get()) || deep(b.right.get());
      break;
    }
    case Kind::Function:
      for (const auto& arg : std::get<FunctionNode>(node_).args) any_deep = any_deep || deep(&arg);
      break;
    case Kind::Invoke: {
      const auto& inv = std::get<InvokeNode>(node_);
      any_deep = deep(inv.callee.get());
      for (const auto& arg : inv.args) any_deep = any_deep || deep(&arg);
      break;
    }
    case Kind::Paren: any_deep = deep(std::get<ParenNode>(node_).inner.get()); break;
    default: break;
  }
  // A flat node such as SUM(A1,B2) stops here without allocating. Its children's destructors then
  // find nothing below them, so nesting ends after one level.
  if (!any_deep) return;
  std::vector<Expr> pending;
  detach_children(pending);
  // For Neg(Neg(Neg(1))), pending holds Neg(Neg(1)), then Neg(1), then 1. Each node has lost its
  // children by the time its own destructor runs, so the nested destroy_children call returns at
  // once and the call depth stays constant.
  while (!pending.empty()) {
    // The node is moved out before the pop because detach_children appends to pending and may
    // reallocate it.
    Expr node = std::move(pending.back());
    pending.pop_back();
    node.detach_children(pending);
  }
}

// ---------------------------------------------------------------------------
// Walks.

namespace {

// Pushes the children of `e` so that popping yields the walk order.
template <class E, class Stack>
void push_walk_children(E& e, Stack& stack) {
  // Instantiated for const Expr by walk and for Expr by walk_mut. The last handle pushed is
  // visited first, so A1+SUM(B1,C1) is visited as the sum, A1, SUM, C1, B1. Null boxes are
  // skipped, so partly moved-from trees can be walked.
  switch (e.kind()) {
    case Expr::Kind::Array:
      for (auto& row : e.template get_if<ArrayNode>()->rows) {
        for (auto& element : row) stack.push_back(&element);
      }
      break;
    case Expr::Kind::Unary:
      if (auto& operand = e.template get_if<UnaryNode>()->operand) stack.push_back(operand.get());
      break;
    case Expr::Kind::Binary: {
      auto* b = e.template get_if<BinaryNode>();
      // Right goes in first so that left comes out first.
      if (b->right) stack.push_back(b->right.get());
      if (b->left) stack.push_back(b->left.get());
      break;
    }
    case Expr::Kind::Function:
      for (auto& arg : e.template get_if<FunctionNode>()->args) stack.push_back(&arg);
      break;
    case Expr::Kind::Invoke: {
      auto* inv = e.template get_if<InvokeNode>();
      for (auto& arg : inv->args) stack.push_back(&arg);
      // Pushed after the arguments so that the callee is visited before them.
      if (inv->callee) stack.push_back(inv->callee.get());
      break;
    }
    case Expr::Kind::Paren:
      if (auto& inner = e.template get_if<ParenNode>()->inner) stack.push_back(inner.get());
      break;
    default: break;
  }
}

// A stack of node handles with room for eight entries before it allocates.
template <class T>
class SmallStack {
 public:
  // Overflow is used only while the inline array is full, and pop drains it first, which keeps
  // strict last-in, first-out order. With nine pushes the ninth goes to overflow_; the next pops
  // return it and then inline_[7].
  void push_back(T value) {
    if (size_ < inline_.size()) {
      inline_[size_++] = value;
    } else {
      overflow_.push_back(value);
    }
  }
  // size_ counts the inline entries only. That is enough, because overflow_ can hold something
  // only while all eight inline places are taken.
  bool empty() const { return size_ == 0; }
  // The stack must not be empty: with size_ at 0 the decrement would wrap around.
  T pop() {
    if (!overflow_.empty()) {
      T value = overflow_.back();
      overflow_.pop_back();
      return value;
    }
    return inline_[--size_];
  }

 private:
  std::array<T, 8> inline_{};
  std::size_t size_ = 0;
  std::vector<T> overflow_;
};

}  // namespace

void Expr::walk(FunctionRef<void(const Expr&)> visitor) const {
  SmallStack<const Expr*> stack;
  stack.push_back(this);
  while (!stack.empty()) {
    const Expr* node = stack.pop();
    visitor(*node);
    push_walk_children(*node, stack);
  }
}

void Expr::walk_mut(FunctionRef<void(Expr&)> visitor) {
  SmallStack<Expr*> stack;
  stack.push_back(this);
  while (!stack.empty()) {
    Expr* node = stack.pop();
    // The visitor runs before the children are pushed, so it may replace this node or anything
    // below it. It must not resize or replace a container that holds nodes still waiting on the
    // stack, such as the parent's argument list. A visitor that wraps each node it meets would
    // never finish, because the wrapped node becomes a child and is visited again.
    visitor(*node);
    push_walk_children(*node, stack);
  }
}

// The pointers lead into this tree and are valid only until the nodes they point to are changed,
// moved or destroyed. A1+SUM(B1,C1) yields A1, C1, B1, not the written order.
std::vector<const RefExpr*> Expr::collect_refs() const {
  std::vector<const RefExpr*> refs;
  walk([&refs](const Expr& e) {
    if (const auto* ref = e.get_if<RefExpr>()) refs.push_back(ref);
  });
  return refs;
}

// The views refer to the name strings inside the nodes. Even moving a node can invalidate them,
// since a short string may be stored within the string object itself.
std::vector<std::string_view> Expr::function_names() const {
  std::vector<std::string_view> names;
  walk([&names](const Expr& e) {
    if (const auto* fn = e.get_if<FunctionNode>()) names.emplace_back(fn->name);
  });
  return names;
}

// ---------------------------------------------------------------------------
// Rewrite: post-order over the tree in place. A node's entry is pushed twice:
// first to schedule its children, then (marked) to hand it to the callback
// once they are done. Children are pushed in reverse so they finish in order.

Expr Expr::rewrite(Expr tree, FunctionRef<Expr(Expr)> callback) {
  struct Entry {
    Expr* node;
    bool children_done;
  };
  std::vector<Entry> stack;
  // Gathers one node's children in written order before they are pushed in reverse; it is kept
  // outside the loop so its buffer is reused.
  std::vector<Expr*> children;
  stack.push_back({&tree, false});
  while (!stack.empty()) {
    Entry entry = stack.back();
    stack.pop_back();
    Expr& node = *entry.node;
    if (entry.children_done) {
      // For 1+2 the callback receives 1, then 2, then the sum holding both replacements. The node
      // is left moved-from while the callback runs.
      Expr replacement = callback(std::move(node));
      // The replacement goes into the same slot, so pointers to siblings and ancestors on the
      // stack stay valid. Its subtree is not visited again, so a callback may wrap its argument
      // without causing a loop, unlike a walk_mut visitor.
      node = std::move(replacement);
      continue;
    }
    // The marked entry goes below the children, so it is popped only after all of their subtrees
    // are finished.
    stack.push_back({entry.node, true});
    children.clear();
    switch (node.kind()) {
      case Kind::Array:
        for (auto& row : std::get<ArrayNode>(node.node_).rows) {
          for (auto& element : row) children.push_back(&element);
        }
        break;
      case Kind::Unary:
        if (auto& operand = std::get<UnaryNode>(node.node_).operand) children.push_back(operand.get());
        break;
      case Kind::Binary: {
        auto& b = std::get<BinaryNode>(node.node_);
        if (b.left) children.push_back(b.left.get());
        if (b.right) children.push_back(b.right.get());
        break;
      }
      case Kind::Function:
        for (auto& arg : std::get<FunctionNode>(node.node_).args) children.push_back(&arg);
        break;
      case Kind::Invoke: {
        auto& inv = std::get<InvokeNode>(node.node_);
        if (inv.callee) children.push_back(inv.callee.get());
        for (auto& arg : inv.args) children.push_back(&arg);
        break;
      }
      case Kind::Paren:
        if (auto& inner = std::get<ParenNode>(node.node_).inner) children.push_back(inner.get());
        break;
      default: break;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, false});
  }
  // The root was rewritten in its own slot like any other node, and returning the parameter moves
  // it, so no deep copy is made.
  return tree;
}

// ---------------------------------------------------------------------------
// Deep copy: top-down. Each destination node is built with empty child slots
// of the right shape, and the (source, slot) pairs go on a stack.

Expr Expr::clone_tree() const {
  Expr root;
  std::vector<std::pair<const Expr*, Expr*>> stack;
  stack.emplace_back(this, &root);
  // The stacked address is that of the heap node, which does not change when the returned pointer
  // is moved into its parent.
  auto slot = [&stack](const std::unique_ptr<Expr>& source) -> std::unique_ptr<Expr> {
    if (!source) return nullptr;
    auto copy = std::make_unique<Expr>();
    stack.emplace_back(source.get(), copy.get());
    return copy;
  };
  auto slots = [&stack](const std::vector<Expr>& source) {
    // The vector gets its full size before element addresses are stacked; growing it afterwards
    // would leave them dangling. Returning it and moving it into a node keep the same buffer, so
    // the addresses hold.
    std::vector<Expr> copy(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) stack.emplace_back(&source[i], &copy[i]);
    return copy;
  };
  while (!stack.empty()) {
    // The pair is copied, not referenced, because it is popped next and the slot helpers push onto
    // the same vector.
    auto [source, target] = stack.back();
    stack.pop_back();
    // Each Kind has a case and there is no default, so compiler switch warnings can point out a
    // newly added Kind. Without a case, its copy would stay a Missing node.
    switch (source->kind()) {
      case Kind::Array: {
        ArrayNode array;
        const auto& rows = std::get<ArrayNode>(source->node_).rows;
        array.rows.reserve(rows.size());
        for (const auto& row : rows) array.rows.push_back(slots(row));
        target->node_ = std::move(array);
        break;
      }
      case Kind::Unary: {
        const auto& u = std::get<UnaryNode>(source->node_);
        target->node_ = UnaryNode{u.op, u.trim, slot(u.operand)};
        break;
      }
      case Kind::Binary: {
        const auto& b = std::get<BinaryNode>(source->node_);
        auto left = slot(b.left);
        target->node_ = BinaryNode{b.op, std::move(left), slot(b.right)};
        break;
      }
      case Kind::Function: {
        const auto& fn = std::get<FunctionNode>(source->node_);
        target->node_ = FunctionNode{fn.name, slots(fn.args)};
        break;
      }
      case Kind::Invoke: {
        const auto& inv = std::get<InvokeNode>(source->node_);
        auto callee = slot(inv.callee);
        target->node_ = InvokeNode{std::move(callee), slots(inv.args)};
        break;
      }
      case Kind::Paren: target->node_ = ParenNode{slot(std::get<ParenNode>(source->node_).inner)}; break;
      case Kind::Number: target->node_ = std::get<NumberNode>(source->node_); break;
      case Kind::Text: target->node_ = std::get<TextNode>(source->node_); break;
      case Kind::Bool: target->node_ = std::get<BoolNode>(source->node_); break;
      case Kind::Error: target->node_ = std::get<ErrorNode>(source->node_); break;
      case Kind::Ref: target->node_ = std::get<RefExpr>(source->node_); break;
      case Kind::Name: target->node_ = std::get<NameNode>(source->node_); break;
      case Kind::Structured: target->node_ = std::get<StructuredRef>(source->node_); break;
      case Kind::Missing: target->node_ = MissingNode{}; break;
    }
  }
  return root;
}

// ---------------------------------------------------------------------------
// Equality: pairs of nodes on a stack; each pair compares its own payload and
// pushes its pairs of children.

bool Expr::equals(const Expr& a, const Expr& b) {
  std::vector<std::pair<const Expr*, const Expr*>> stack;
  stack.emplace_back(&a, &b);
  // A missing child (a moved-from slot) equals only another missing child.
  auto push = [&stack](const std::unique_ptr<Expr>& x, const std::unique_ptr<Expr>& y) {
    // Two missing children match and add nothing to the stack; one missing child ends the
    // comparison.
    if (!x || !y) return !x && !y;
    stack.emplace_back(x.get(), y.get());
    return true;
  };
  auto push_all = [&stack](const std::vector<Expr>& x, const std::vector<Expr>& y) {
    // Checking the lengths first keeps both indexes in range and tells f(1,2) from f(1,2,3) before
    // any argument is compared.
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) stack.emplace_back(&x[i], &y[i]);
    return true;
  };
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x->kind() != y->kind()) return false;
    switch (x->kind()) {
      case Kind::Number:
        // Under IEEE rules 0.0 equals -0.0, while NaN equals nothing, so a tree holding a NaN
        // differs even from its own copy.
        if (!(std::get<NumberNode>(x->node_).value == std::get<NumberNode>(y->node_).value)) return false;
        break;
      case Kind::Text:
        if (std::get<TextNode>(x->node_).view() != std::get<TextNode>(y->node_).view()) return false;
        break;
      case Kind::Bool:
        if (std::get<BoolNode>(x->node_).value != std::get<BoolNode>(y->node_).value) return false;
        break;
      case Kind::Error:
        if (std::get<ErrorNode>(x->node_).error != std::get<ErrorNode>(y->node_).error) return false;
        break;
      case Kind::Array: {
        const auto& xr = std::get<ArrayNode>(x->node_).rows;
        const auto& yr = std::get<ArrayNode>(y->node_).rows;
        if (xr.size() != yr.size()) return false;
        // Comparing row by row keeps the shape significant: {1,2;3} and {1;2,3} have the same
        // elements but fail on the first row's length.
        for (std::size_t i = 0; i < xr.size(); ++i) {
          if (!push_all(xr[i], yr[i])) return false;
        }
        break;
      }
      case Kind::Ref:
        // The target variant compares which alternative it holds before the values, so the cell A1
        // differs from the range A1:A1 although to_range may cover the same cell.
        if (!(std::get<RefExpr>(x->node_) == std::get<RefExpr>(y->node_))) return false;
        break;
      case Kind::Name:
        if (std::get<NameNode>(x->node_).name != std::get<NameNode>(y->node_).name) return false;
        break;
      case Kind::Structured:
        if (!(std::get<StructuredRef>(x->node_) == std::get<StructuredRef>(y->node_))) return false;
        break;
      case Kind::Unary: {
        const auto& xu = std::get<UnaryNode>(x->node_);
        const auto& yu = std::get<UnaryNode>(y->node_);
        if (xu.op != yu.op || (xu.op == UnaryOp::Trim && xu.trim != yu.trim)) return false;
        if (!push(xu.operand, yu.operand)) return false;
        break;
      }
      case Kind::Binary: {
        const auto& xb = std::get<BinaryNode>(x->node_);
        const auto& yb = std::get<BinaryNode>(y->node_);
        if (xb.op != yb.op) return false;
        // Right is pushed first so that left is compared first. The order affects only how soon a
        // difference is found, not the result.
        if (!push(xb.right, yb.right) || !push(xb.left, yb.left)) return false;
        break;
      }
      case Kind::Function: {
        const auto& xf = std::get<FunctionNode>(x->node_);
        const auto& yf = std::get<FunctionNode>(y->node_);
        if (xf.name != yf.name || !push_all(xf.args, yf.args)) return false;
        break;
      }
      case Kind::Invoke: {
        const auto& xi = std::get<InvokeNode>(x->node_);
        const auto& yi = std::get<InvokeNode>(y->node_);
        if (!push_all(xi.args, yi.args) || !push(xi.callee, yi.callee)) return false;
        break;
      }
      // There is no payload, so the kind check above has already decided this pair.
      case Kind::Missing: break;
      case Kind::Paren:
        if (!push(std::get<ParenNode>(x->node_).inner, std::get<ParenNode>(y->node_).inner)) return false;
        break;
    }
  }
  return true;
}

}  // namespace tabloom::formula
