// Formula operators: prefix and postfix operators, the reference operators
// range, union and intersection, and the value operators with their
// coercions, comparisons and array broadcasting.
#pragma once

#include "calc/eval.h"
#include "core/date_system.h"
#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::calc {

EvalResult evaluate_unary(Evaluator& evaluator, const formula::UnaryNode& node);
// `expr` is a Binary node. Chains of value operators and of reference
// operators are evaluated along their left spine in one loop.
EvalResult evaluate_binary(Evaluator& evaluator, const formula::Expr& expr);

// Negation, plus or percent of a value, element by element over arrays.
core::Value map_unary_numeric(const core::Value& value, formula::UnaryOp op, core::DateSystem ds);
// A value operator with array broadcasting. With an evaluator, the texts
// that "&" puts into an array are charged against its budget (#CALC! once
// spent).
core::Value apply_binary(formula::BinaryOp op, const core::Value& left, const core::Value& right,
                         core::DateSystem ds, Evaluator* charged = nullptr);
// A value operator on two non-array values.
core::Value binary_scalar(formula::BinaryOp op, const core::Value& left, const core::Value& right,
                          core::DateSystem ds);
// The equality of "=" and "<>".
bool values_equal(const core::Value& a, const core::Value& b);

// "+" ... ">=": the twelve operators on values.
bool is_value_operator(formula::BinaryOp op);
// ":", "," and " ".
bool is_reference_operator(formula::BinaryOp op);

// The cell count of broadcasting two values (saturating); 0 when neither is an array.
std::uint64_t broadcast_cell_count(const core::Value& left, const core::Value& right);

}  // namespace tabloom::calc
