// The formula syntax tree: the node type Expr with its reference, table
// reference and operator companions, and the traversals every user of
// formulas relies on (pre-order walk, bottom-up rewrite, deep copy, structural
// equality, reference and function-name lists). No traversal recurses: trees
// may hold chains of thousands of links, so walking, rewriting, copying,
// comparing and destroying all work with explicit stacks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/addr.h"
#include "core/value.h"

namespace tabloom::formula {

// A non-owning reference to a callable, valid for the duration of one call.
template <class Sig>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
  FunctionRef(F&& f) noexcept  // NOLINT: implicit by design
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

enum class BinaryOp : std::uint8_t {
  Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge, Range, Union, Intersect
};
// "+", "-", ..., ":", "," and one blank for Intersect.
std::string_view binary_op_text(BinaryOp op);

enum class TrimOp : std::uint8_t { Leading, Trailing, Both };
// ".:", ":.", ".:.".
std::string_view trim_op_text(TrimOp op);

// Trim carries a TrimOp (UnaryNode::trim); for every other operator that
// field is ignored.
enum class UnaryOp : std::uint8_t { Neg, Plus, Percent, ImplicitIntersection, SpillRef, Trim };

enum class StructuredItem : std::uint8_t { All, Data, Headers, Totals, ThisRow };
// "#All", "#Data", "#Headers", "#Totals", "#This Row".
std::string_view structured_item_text(StructuredItem item);

// One cell coordinate of a reference, 0-based; an absolute flag is a "$"
// written before the row number or the column letters.
struct RefCoord {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool row_absolute = false;
  bool col_absolute = false;

  bool operator==(const RefCoord&) const = default;
};

// The sheet part of a reference. Names are plain (unquoted); a reference
// into another workbook keeps "[Book]" inside the name.
struct RefSheet {
  enum class Kind : std::uint8_t { None, Single, Span };

  Kind kind = Kind::None;
  std::string first;  // Single: the sheet name; Span: the first sheet
  std::string last;   // Span: the last sheet; unused otherwise

  static RefSheet none() { return RefSheet{}; }
  static RefSheet single(std::string name) { return RefSheet{Kind::Single, std::move(name), {}}; }
  static RefSheet span(std::string first_sheet, std::string last_sheet) {
    return RefSheet{Kind::Span, std::move(first_sheet), std::move(last_sheet)};
  }

  bool is_none() const { return kind == Kind::None; }
  bool is_single() const { return kind == Kind::Single; }
  bool is_span() const { return kind == Kind::Span; }
  // True when a name of the sheet part holds "[" (another workbook).
  bool is_external() const;
  // The name of a Single sheet part; nothing for None and Span.
  std::optional<std::string_view> single_name() const;

  // Kind and the names that kind uses, byte for byte.
  friend bool operator==(const RefSheet& a, const RefSheet& b);
};

// Two corners as written: start may lie below or right of end.
struct RangeTarget {
  RefCoord start;
  RefCoord end;
  bool operator==(const RangeTarget&) const = default;
};

// Whole rows, as written (3:7 or 7:3); 0-based.
struct RowsTarget {
  std::uint32_t first = 0;
  bool first_absolute = false;
  std::uint32_t last = 0;
  bool last_absolute = false;
  bool operator==(const RowsTarget&) const = default;
};

// Whole columns, as written; 0-based.
struct ColumnsTarget {
  std::uint32_t first = 0;
  bool first_absolute = false;
  std::uint32_t last = 0;
  bool last_absolute = false;
  bool operator==(const ColumnsTarget&) const = default;
};

// Cell, Range, Rows or Columns, in that order.
using RefTarget = std::variant<RefCoord, RangeTarget, RowsTarget, ColumnsTarget>;

struct RefExpr {
  RefSheet sheet;
  RefTarget target;

  // The normalised range the reference covers; sheet part and "$" flags play no part.
  core::RangeRef to_range() const;

  bool operator==(const RefExpr&) const = default;
};

// A table reference; at most two columns (a column range when both are set).
struct StructuredRef {
  std::string table;
  std::vector<StructuredItem> items;
  std::optional<std::string> first_column;
  std::optional<std::string> last_column;

  bool operator==(const StructuredRef&) const = default;
};

class Expr;

struct NumberNode {
  double value = 0.0;
};
// A text literal: its characters without the quotes. The payload is a text
// Value, so copies of a tree share it.
struct TextNode {
  core::Value text;
  std::string_view view() const { return text.text_value(); }
};
struct BoolNode {
  bool value = false;
};
struct ErrorNode {
  core::CellError error = core::CellError::Ref;
};
// Row-major; every row is a sequence of elements.
struct ArrayNode {
  std::vector<std::vector<Expr>> rows;
};
// A defined name or any other identifier; a sheet-qualified name is held as
// "sheet!name" (the sheet name unquoted).
struct NameNode {
  std::string name;
};
struct UnaryNode {
  UnaryOp op = UnaryOp::Neg;
  TrimOp trim = TrimOp::Both;  // meaningful for UnaryOp::Trim only
  std::unique_ptr<Expr> operand;
};
struct BinaryNode {
  BinaryOp op = BinaryOp::Add;
  std::unique_ptr<Expr> left;
  std::unique_ptr<Expr> right;
};
struct FunctionNode {
  std::string name;
  std::vector<Expr> args;
};
struct InvokeNode {
  std::unique_ptr<Expr> callee;
  std::vector<Expr> args;
};
// An omitted argument; prints as nothing.
struct MissingNode {};
struct ParenNode {
  std::unique_ptr<Expr> inner;
};

// One node of a formula syntax tree and, through its owned children, a whole
// tree. Copying is a deep copy (text literals shared); moving moves the tree.
class Expr {
 public:
  enum class Kind : std::uint8_t {
    Number, Text, Bool, Error, Array, Ref, Name, Structured, Unary, Binary, Function, Invoke, Missing, Paren
  };
  // The alternatives in the order of Kind.
  using Node = std::variant<NumberNode, TextNode, BoolNode, ErrorNode, ArrayNode, RefExpr, NameNode, StructuredRef,
                            UnaryNode, BinaryNode, FunctionNode, InvokeNode, MissingNode, ParenNode>;

  Expr() noexcept : node_(MissingNode{}) {}
  explicit Expr(Node node) noexcept : node_(std::move(node)) {}
  Expr(const Expr& other);
  Expr(Expr&& other) noexcept = default;
  Expr& operator=(const Expr& other);
  Expr& operator=(Expr&& other) noexcept;
  ~Expr() {
    if (may_have_children()) destroy_children();
  }

  // Builders.
  static Expr number(double value) { return Expr(NumberNode{value}); }
  static Expr text(std::string_view text) { return Expr(TextNode{core::Value::text(text)}); }
  // `text` must be a text Value; it is shared, not copied.
  static Expr text_value(core::Value text) { return Expr(TextNode{std::move(text)}); }
  static Expr boolean(bool value) { return Expr(BoolNode{value}); }
  static Expr error(core::CellError error) { return Expr(ErrorNode{error}); }
  static Expr array(std::vector<std::vector<Expr>> rows) { return Expr(ArrayNode{std::move(rows)}); }
  static Expr ref(RefExpr ref) { return Expr(std::move(ref)); }
  static Expr name(std::string name) { return Expr(NameNode{std::move(name)}); }
  static Expr structured(StructuredRef ref) { return Expr(std::move(ref)); }
  // For UnaryOp::Trim use trim().
  static Expr unary(UnaryOp op, Expr operand);
  static Expr trim(TrimOp op, Expr operand);
  static Expr binary(BinaryOp op, Expr left, Expr right);
  static Expr function(std::string name, std::vector<Expr> args) {
    return Expr(FunctionNode{std::move(name), std::move(args)});
  }
  static Expr invoke(Expr callee, std::vector<Expr> args);
  static Expr missing() { return Expr(); }
  static Expr paren(Expr inner);

  Kind kind() const { return static_cast<Kind>(node_.index()); }
  bool is(Kind k) const { return kind() == k; }
  const Node& node() const { return node_; }
  Node& node() { return node_; }
  template <class T>
  const T* get_if() const { return std::get_if<T>(&node_); }
  template <class T>
  T* get_if() { return std::get_if<T>(&node_); }

  // Pre-order: a node before its children, a Binary's left subtree before its
  // right, an Invoke's callee before its arguments, and the arguments of
  // Function and Invoke and the elements of an Array from the last to the first.
  void walk(FunctionRef<void(const Expr&)> visitor) const;
  // The same order with mutable access. The children visited are those the
  // node holds after the visitor returned, so a visitor may replace them.
  void walk_mut(FunctionRef<void(Expr&)> visitor);
  // Bottom-up rebuild: the callback receives every node once, by value, after
  // its children have been rewritten (left before right, callee before
  // arguments, arguments and elements in order), and returns its replacement.
  static Expr rewrite(Expr tree, FunctionRef<Expr(Expr)> callback);
  // An independent copy; text literals are shared.
  Expr clone_tree() const;
  // Structural equality of the written form: numbers by IEEE equality, all
  // strings byte for byte, parentheses and "$" flags count.
  static bool equals(const Expr& a, const Expr& b);
  static bool differs(const Expr& a, const Expr& b) { return !equals(a, b); }
  bool operator==(const Expr& other) const { return equals(*this, other); }

  // The RefExpr payloads of all Ref nodes, in walk order.
  std::vector<const RefExpr*> collect_refs() const;
  // The names of all Function nodes, in walk order, duplicates included.
  std::vector<std::string_view> function_names() const;

 private:
  // Moves every child of this node to the end of `out`, leaving it childless.
  void detach_children(std::vector<Expr>& out) noexcept;
  bool has_children() const noexcept;
  bool may_have_children() const noexcept {
    switch (kind()) {
      case Kind::Array: case Kind::Unary: case Kind::Binary: case Kind::Function: case Kind::Invoke:
      case Kind::Paren: return true;
      default: return false;
    }
  }
  // Destroys the subtree below this node without recursion.
  void destroy_children() noexcept;

  Node node_;
};

// Free-function spellings of the RefSheet and RefExpr members.
inline bool is_external(const RefSheet& sheet) { return sheet.is_external(); }
inline core::RangeRef to_range(const RefExpr& ref) { return ref.to_range(); }

}  // namespace tabloom::formula
