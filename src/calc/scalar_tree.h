// A formula tree of scalar parts only, prepared once and evaluated at many
// cells: literals, references to one cell of the formula's own sheet,
// value operators, IF and a few plain numeric functions. Each node gives
// exactly what the general evaluator gives for it when every value met is a
// single value; an array met anywhere hands the cell back to the general
// evaluator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::functions {
struct FunctionSpec;
}  // namespace tabloom::functions

namespace tabloom::calc {

class Evaluator;

class ScalarTree {
 public:
  // The prepared tree, or null when some node is not of the parts above or
  // the tree nests deeper than a handful of levels. Function names are
  // looked up in the registry in force now.
  static std::unique_ptr<ScalarTree> prepare(const formula::Expr& root);

  // The value of the tree at the evaluator's cell, its references moved by
  // the evaluator's tree offset; false, with nothing to undo, when an array
  // was met: the general evaluator then gives the value.
  bool evaluate(Evaluator& evaluator, core::Value& out) const;

 private:
  struct Node {
    enum class Kind : std::uint8_t { Literal, Missing, Cell, Unary, Binary, If, Call };
    Kind kind = Kind::Literal;
    formula::UnaryOp unary = formula::UnaryOp::Neg;
    formula::BinaryOp binary = formula::BinaryOp::Add;
    core::Value literal;
    formula::RefCoord cell;
    const functions::FunctionSpec* spec = nullptr;
    std::uint32_t first = 0;  // the children, at children_[first, first + count)
    std::uint32_t count = 0;
  };
  std::uint32_t add(const formula::Expr& expr, std::uint32_t depth, bool& ok);
  // The node's value into `out`; `from_reference` tells whether it was read
  // from a reference (as a function's argument tells it). False when an
  // array was met.
  bool run(std::uint32_t index, Evaluator& evaluator, core::Value& out, bool& from_reference) const;
  bool run_value(std::uint32_t index, Evaluator& evaluator, core::Value& out) const;

  std::vector<Node> nodes_;
  std::vector<std::uint32_t> children_;
  std::uint32_t root_ = 0;
};

// Whether run sweeps evaluate prepared scalar trees (on unless turned off):
// tests compare the two ways of evaluating the same formulas.
bool scalar_trees_enabled();
void set_scalar_trees_enabled(bool on);

}  // namespace tabloom::calc
