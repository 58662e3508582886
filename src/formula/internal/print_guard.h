// Internal to the printer: the choice of the function form for nodes whose
// plain text would not read back as themselves where they stand. Not part of
// the module's interface.
//
// Files store the spill, implicit-intersection and trim-range operators and
// function names passed as values as calls (_xlfn.ANCHORARRAY, _xlfn.SINGLE,
// _xlfn._TRO_*) and prefixed words (_xleta.); the parser turns those into the
// same nodes as the operators, so a tree can hold such a node in a place where
// the operator text means something else (an "@" before an addition, "A1#"
// right of a colon after a cell, ...). For those nodes the printer writes the
// call form, which reads back as the node in any place.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formula/ast.h"

namespace tabloom::formula::detail {

// The helpers the printer shares with the guard.
void write_coord(std::string& out, const RefCoord& c);
void write_row(std::string& out, std::uint32_t row, bool absolute);
void write_column(std::string& out, std::uint32_t col, bool absolute);
// Whether a function name prints behind "_xlws.": one that starts with a
// prefix the parser strips, or that would not lex as a name before "(".
bool function_name_needs_prefix(std::string_view name);
bool is_range_ref(const Expr& e);
bool is_range_binary(const Expr& e);
int binding_power(BinaryOp op);

class PrintGuard {
 public:
  // Whether the node prints in its function form.
  bool is_explicit(const Expr* e) const;
  // Whether a name without a sheet prints with the "_xleta." prefix.
  bool name_has_prefix(const Expr& e, std::string_view name) const;
  // Whether an "@" node prints as _xlfn.SINGLE(...).
  bool at_is_explicit(const Expr& e, const UnaryNode& u) const;

  // Called before the operands of one link of a binary chain are printed;
  // returns the operator's text, which for ":" may carry a blank that the
  // parser drops again but that keeps the lexer from misreading its neighbours.
  std::string_view before_link(const BinaryNode& link);
  // Called before the operand of a "%" is printed.
  void before_percent(const Expr& operand);
  // Decides whether a trim over a range Binary prints as an operator
  // (left, ".:", right) in a place that reads operators binding at
  // `context_power` or more; otherwise it prints as _xlfn._TRO_*(...).
  bool trim_as_operator(const Expr& trim, TrimOp op, const BinaryNode& range, int context_power);

 private:
  struct Edge;
  struct Start;
  struct Blanks {
    bool before = false;
    bool after = false;
  };
  // How a left operand's text ends: a word that ends in "." is Dot.
  enum class EndClass { Symbol, ReferencePart, Digits, OtherWord, Dot };

  void mark(const Expr* e);
  std::string printed_name(const Expr& e, std::string_view name) const;
  bool tight_for_at(const Expr& operand) const;
  bool trim_prints_operator(const Expr& e, const UnaryNode& u) const;

  Edge right_edge(const Expr* node) const;
  Edge left_edge(const Expr* node) const;
  Blanks avoid_join(const Expr& left, const Expr& right);
  // Runs the checks of the operators along the right edge of `left` and the
  // left edge of `right` ahead of their turn.
  void settle_edges(const Expr& left, const Expr& right);
  void keep_intersection(const Expr& left, const Expr& right);
  void mark_absorbed_at(const Expr& left);
  bool ends_in_prefix(const Expr* node) const;
  int chain_power(const Expr* node) const;
  EndClass end_class(const Expr* node) const;
  Start start_of(const Expr* node, EndClass before) const;

  std::unordered_set<const Expr*> explicit_;
  mutable std::unordered_map<const Expr*, int> chain_cache_;
};

}  // namespace tabloom::formula::detail
