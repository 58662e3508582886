// The lambda module's own services: tail-position evaluation of a lambda
// body, the function argument of the array builders, and the builders
// themselves (MAP, REDUCE, SCAN, BYROW, BYCOL, MAKEARRAY).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "calc/eval.h"
#include "formula/ast.h"

namespace tabloom::calc {

// Body evaluations of one invocation chain (a lambda and the tail calls it
// continues in); a chain still ending in a tail call after that many gives #NUM!.
inline constexpr std::size_t kMaxTailChain = 5'460;
// Result cells of one MAP or MAKEARRAY.
inline constexpr std::uint64_t kMaxBuilderCells = 16'000'000;

// The outcome of a body in tail position: a final result, or a lambda call
// still to be run with its parameter bindings.
struct TailStep {
  enum class Kind : std::uint8_t { Done, Call };
  Kind kind = Kind::Done;
  EvalResult result;             // Done
  LambdaRef lambda;              // Call
  std::vector<Binding> params;   // Call

  static TailStep done(EvalResult r) { return TailStep{Kind::Done, std::move(r), nullptr, {}}; }
  static TailStep call(LambdaRef l, std::vector<Binding> p) {
    return TailStep{Kind::Call, EvalResult(), std::move(l), std::move(p)};
  }
};

// Evaluates `body` with the evaluator's current bindings; a lambda call in
// tail position (through parentheses and the chosen branch of IF) is not
// run but handed back as a Call.
TailStep eval_lambda_tail(Evaluator& evaluator, const formula::Expr& body);

// The function argument of an array builder: a registered function's bare
// name becomes a lambda of `arity` parameters calling it; otherwise the
// argument's value when it is a lambda. None for no argument or anything else.
std::optional<LambdaRef> resolve_lambda_arg(Evaluator& evaluator, const formula::Expr* arg, std::size_t arity);

// MAP, REDUCE, SCAN, BYROW, BYCOL or MAKEARRAY by its upper-case name and
// the name's length; any other name gives #NAME?.
EvalResult evaluate_array_builder(Evaluator& evaluator, std::string_view name, std::size_t name_length,
                                  std::span<const formula::Expr> args);

}  // namespace tabloom::calc
