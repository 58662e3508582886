// LAMBDA, LET and ISOMITTED, the binding and invocation of lambdas with
// tail calls run in a loop, and the function argument of the array
// builders (which are in fn_builders.cpp).
#include "calc/internal/fn_lambda.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "calc/internal/special.h"
#include "core/unicode.h"
#include "formula/adjust.h"
#include "formula/language.h"
#include "functions/registry.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

EvalResult error_result(CellError e) { return EvalResult::error(e); }

// Cuts the binding list back to its length at construction, on every way out.
class BindingMark {
 public:
  // Treats the binding list as a stack: what is pushed after this point belongs to the scope, and
  // what was there before is left alone.
  explicit BindingMark(Evaluator& evaluator) : evaluator_(evaluator), length_(evaluator.bindings.size()) {}
  ~BindingMark() {
    auto& b = evaluator_.bindings;
    if (b.size() > length_) b.erase(b.begin() + static_cast<std::ptrdiff_t>(length_), b.end());
  }
  BindingMark(const BindingMark&) = delete;
  BindingMark& operator=(const BindingMark&) = delete;
  std::size_t length() const { return length_; }

 private:
  Evaluator& evaluator_;
  std::size_t length_;
};

// Takes the caller's bindings out for a lambda body and puts them back.
class CallerBindings {
 public:
  // The explicit clear is needed because a moved-from vector is only guaranteed to be in some
  // valid state, not to be empty.
  explicit CallerBindings(Evaluator& evaluator) : evaluator_(evaluator), saved_(std::move(evaluator.bindings)) {
    evaluator_.bindings.clear();
  }
  // Whatever the body left in the list is discarded by this assignment.
  ~CallerBindings() { evaluator_.bindings = std::move(saved_); }
  CallerBindings(const CallerBindings&) = delete;
  CallerBindings& operator=(const CallerBindings&) = delete;

 private:
  Evaluator& evaluator_;
  std::vector<Binding> saved_;
};

std::string strip_brackets(std::string_view text) {
  while (!text.empty() && text.front() == '[') text.remove_prefix(1);
  while (!text.empty() && text.back() == ']') text.remove_suffix(1);
  return std::string(text);
}

// A parameter of LAMBDA: a bare name; a lone bracketed name such as [x]
// (which the parser reads as a column of the enclosing table) is the same
// parameter without its brackets.
std::optional<std::string> parameter_name(const Expr& arg) {
  if (const auto* name = arg.get_if<formula::NameNode>()) return strip_brackets(name->name);
  if (const auto* s = arg.get_if<formula::StructuredRef>()) {
    // Only a reference with a single column and no table, item or column range can stand for a
    // bare parameter; another structured reference is refused.
    if (s->table.empty() && s->items.empty() && s->first_column && !s->last_column) {
      std::string stripped = strip_brackets(*s->first_column);
      // A pair of brackets with nothing inside is no name, so it falls through to the refusal.
      if (!stripped.empty()) return stripped;
    }
  }
  return std::nullopt;
}

// The bindings a new lambda captures: the current list without the entries
// a later binding of the same name shadows. Lookups take the innermost
// binding of a name, so the dropped entries could never be seen; dropping
// them keeps a chain of calls through a defined name (whose LAMBDA is made
// anew inside each body) from capturing one more binding per call.
std::vector<Binding> visible_bindings(const std::vector<Binding>& bindings) {
  // Walks from the innermost binding outwards and keeps a name the first time it is met. For x, y,
  // x it keeps the last x and y and drops the first x.
  const std::size_t n = bindings.size();
  std::vector<bool> keep(n, false);
  std::size_t kept = 0;
  auto shadowed_by = [&](std::size_t i, std::size_t j) {
    return formula::names_equal_ignore_case(bindings[j].name, bindings[i].name);
  };
  // Short lists are compared pair by pair, which needs no map; longer ones use buckets to avoid a
  // quadratic number of comparisons.
  constexpr std::size_t kDirectScan = 16;
  if (n <= kDirectScan) {
    for (std::size_t i = n; i-- > 0;) {
      bool shadowed = false;
      for (std::size_t j = i + 1; j < n && !shadowed; ++j) shadowed = keep[j] && shadowed_by(i, j);
      if (!shadowed) {
        keep[i] = true;
        ++kept;
      }
    }
  } else {
    // Bucketed by a lower-cased key; names of one bucket are compared exactly,
    // so a key that misses an equality only keeps an unseen entry.
    std::unordered_map<std::string, std::vector<std::size_t>> buckets;
    for (std::size_t i = n; i-- > 0;) {
      const std::string& name = bindings[i].name;
      std::vector<std::size_t>& bucket =
          buckets[core::is_ascii(name) ? core::to_ascii_lower(name) : core::to_lower_full(name)];
      const bool shadowed = std::any_of(bucket.begin(), bucket.end(), [&](std::size_t j) { return shadowed_by(i, j); });
      if (!shadowed) {
        keep[i] = true;
        ++kept;
        // Only kept entries enter a bucket. A dropped one has a kept namesake there already, so
        // comparing with it would add nothing.
        bucket.push_back(i);
      }
    }
  }
  if (kept == n) return bindings;
  std::vector<Binding> out;
  out.reserve(kept);
  // The survivors are copied in their original order, since lookups depend on later entries being
  // the inner ones.
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) out.push_back(bindings[i]);
  }
  return out;
}

// ---- LAMBDA, LET, ISOMITTED ----

EvalResult evaluate_lambda_literal(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  // The last argument is the body and those before it are parameters, so a lone argument makes a
  // lambda without parameters.
  if (args.empty()) return error_result(CellError::Value);
  std::vector<std::string> params;
  params.reserve(args.size() - 1);
  for (const Expr& arg : args.first(args.size() - 1)) {
    std::optional<std::string> name = parameter_name(arg);
    if (!name) return error_result(CellError::Value);
    params.push_back(std::move(*name));
  }
  // The body keeps references of its own, as they stand at this cell.
  Expr body = evaluator.tree_row_offset == 0 && evaluator.tree_col_offset == 0
                  ? args.back()
                  : formula::offset_relative_refs(args.back(), evaluator.tree_row_offset, evaluator.tree_col_offset);
  // The captures are taken now, so the body later sees the names that were in force where LAMBDA
  // was evaluated, not those of its caller.
  return make_lambda(std::move(params), visible_bindings(evaluator.bindings), std::move(body));
}

// A LET name can also arrive parsed as a cell reference; binding_name then supplies the text to
// bind, if there is one.
std::optional<std::string> let_name(const Evaluator& evaluator, const Expr& arg) {
  if (const auto* name = arg.get_if<formula::NameNode>()) return name->name;
  if (const auto* ref = arg.get_if<formula::RefExpr>()) return evaluator.binding_name(*ref);
  return std::nullopt;
}

EvalResult evaluate_let(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  // Name and value pairs plus one final expression make an odd count of at least three.
  if (args.size() < 3 || args.size() % 2 == 0) return error_result(CellError::Value);
  const BindingMark mark(evaluator);
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    std::optional<std::string> name = let_name(evaluator, args[i]);
    if (!name) return error_result(CellError::Value);
    const auto& bound = evaluator.bindings;
    // The search starts at the mark, so a name may be reused from an outer LET or a lambda
    // parameter but not twice within this LET.
    const bool repeated = std::any_of(bound.begin() + static_cast<std::ptrdiff_t>(mark.length()), bound.end(),
                                      [&](const Binding& b) { return formula::names_equal_ignore_case(b.name, *name); });
    if (repeated) return error_result(CellError::Value);
    // Evaluated before the new name is pushed: the value can use earlier names of this LET, while
    // its own name still means an outer binding. The result is bound unchecked, so LET itself does
    // not stop at an error here.
    EvalResult value = evaluator.evaluate(args[i + 1]);
    evaluator.bindings.push_back(Binding{std::move(*name), std::move(value)});
  }
  // The result is computed before the mark's destructor runs, so the names are still bound at this
  // point.
  return evaluator.evaluate(args.back());
}

EvalResult evaluate_isomitted(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  bool omitted = false;
  if (!args.empty()) {
    if (const auto* name = args.front().get_if<formula::NameNode>()) {
      const Binding* b = evaluator.find_binding(name->name);
      // Matches what bind_lambda_args leaves for a missing argument: a plain empty value. A name
      // bound to a reference is not omitted, even if the cell it points to is empty.
      omitted = b != nullptr && b->value.is_value() && b->value.value().is_empty();
    }
  }
  return Value::boolean(omitted);
}

// Binds a call's arguments to a lambda in tail position: Call, or Done with
// the binding error.
TailStep tail_call(Evaluator& evaluator, LambdaRef lambda, std::span<const Expr> args) {
  // The arguments are evaluated here, while the current body's bindings are still in place;
  // invoke_lambda replaces those bindings on its next pass.
  core::CellResult<std::vector<Binding>> params = bind_lambda_args(evaluator, *lambda, args);
  if (!params.ok()) return TailStep::done(error_result(params.error()));
  return TailStep::call(std::move(lambda), std::move(params.value()));
}

// One handler serves all the builders, which are told apart by the name passed on.
EvalResult array_builder_handler(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  return evaluate_array_builder(evaluator, name, name.size(), args);
}

const SpecialFunction kLambdaFunctions[] = {
    {"LET", evaluate_let},
    {"LAMBDA", evaluate_lambda_literal},
    {"ISOMITTED", evaluate_isomitted},
    {"MAP", array_builder_handler},
    {"REDUCE", array_builder_handler},
    {"SCAN", array_builder_handler},
    {"BYROW", array_builder_handler},
    {"BYCOL", array_builder_handler},
    {"MAKEARRAY", array_builder_handler},
};

}  // namespace

std::span<const SpecialFunction> lambda_special_functions() { return kLambdaFunctions; }

// ---- binding and invocation ----

core::CellResult<std::vector<Binding>> bind_lambda_args(Evaluator& evaluator, const Lambda& lambda,
                                                        std::span<const Expr> args) {
  const std::size_t count = lambda.params.size();
  // A call with empty parentheses is also accepted for a single parameter, which then counts as
  // missing.
  if (args.size() != count && !(args.empty() && count == 1)) return CellError::Value;
  std::vector<Binding> params;
  params.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Left at its default when the argument is missing; ISOMITTED recognizes this state.
    EvalResult value;
    if (i < args.size() && !args[i].is(Expr::Kind::Missing)) value = evaluator.evaluate(args[i]);
    // Collected in a list of its own rather than pushed on the evaluator, so a later argument
    // cannot see an earlier parameter.
    params.push_back(Binding{lambda.params[i], std::move(value)});
  }
  return params;
}

// Runs a body and, when it ends in another lambda call, loops with that lambda instead of
// recursing, so a tail-recursive lambda does not deepen the native stack. The params must be
// evaluated already, because the caller's bindings are out of reach from the first statement on.
EvalResult invoke_lambda(Evaluator& evaluator, const LambdaRef& lambda, std::vector<Binding> params) {
  const CallerBindings caller(evaluator);
  const OwnTreeScope own_tree(evaluator);
  // A handle of its own, because each tail call replaces it; it is reassigned only after the body
  // it refers to has finished.
  LambdaRef current = lambda;
  for (std::size_t pass = 0; pass < kMaxTailChain; ++pass) {
    // Two budgets are charged on each pass, the evaluator's call count and the context's step
    // count, and running out of either gives the Calc error. A chain that outlasts kMaxTailChain
    // gives Num instead.
    if (evaluator.lambda_calls_left == 0) return error_result(CellError::Calc);
    --evaluator.lambda_calls_left;
    if (!evaluator.context().take_lambda_step()) return error_result(CellError::Calc);
    std::vector<Binding>& bindings = evaluator.bindings;
    // Captured bindings go first and parameters after them, so a parameter hides a captured
    // binding of the same name.
    bindings.assign(current->captured.begin(), current->captured.end());
    bindings.insert(bindings.end(), std::make_move_iterator(params.begin()), std::make_move_iterator(params.end()));
    TailStep step = eval_lambda_tail(evaluator, current->body);
    if (step.kind == TailStep::Kind::Done) return std::move(step.result);
    current = std::move(step.lambda);
    // Refills the vector whose elements were moved out above, ready for the next pass.
    params = std::move(step.params);
  }
  return error_result(CellError::Num);
}

// Follows the expression down through parentheses and chosen IF branches without recursing, until
// it finds a lambda call to hand back or something to evaluate in full.
TailStep eval_lambda_tail(Evaluator& evaluator, const Expr& body) {
  const Expr* e = &body;
  while (true) {
    while (const auto* paren = e->get_if<formula::ParenNode>()) e = paren->inner.get();

    if (const auto* call = e->get_if<formula::FunctionNode>()) {
      const std::span<const Expr> args = call->args;
      // An IF with any other argument count is left to the general evaluation below.
      if (call->name == "IF" && !args.empty() && args.size() <= 3) {
        const Value condition = evaluator.evaluate_value(args[0]);
        // An array condition can pick both branches, so there is no single tail position to
        // continue with.
        if (condition.is_array()) return TailStep::done(evaluate_array_if(evaluator, condition, args));
        const core::CellResult<bool> truth = condition.to_bool();
        if (!truth.ok()) return TailStep::done(error_result(truth.error()));
        const std::size_t chosen = truth.value() ? 1 : 2;
        // The chosen branch was not written: IF(FALSE,a) has two arguments and chosen is 2, so the
        // result is FALSE.
        if (chosen >= args.size()) return TailStep::done(Value::boolean(truth.value()));
        // A branch left blank between commas, as in IF(TRUE,,b), counts as 0.
        if (args[chosen].is(Expr::Kind::Missing)) return TailStep::done(Value::number(0.0));
        e = &args[chosen];
        continue;
      }
      // Built-in functions take precedence, so a name is looked up as a lambda only when no
      // function has it.
      if (functions::lookup_function(call->name) == nullptr) {
        EvalResult resolved = evaluator.evaluate_name(call->name);
        if (resolved.is_lambda()) return tail_call(evaluator, resolved.lambda(), args);
      }
      return TailStep::done(evaluator.evaluate(*e));
    }

    if (const auto* invoke = e->get_if<formula::InvokeNode>()) {
      EvalResult callee = evaluator.evaluate(*invoke->callee);
      if (callee.is_lambda()) return tail_call(evaluator, callee.lambda(), invoke->args);
      // An error in the callee is passed on as it is; a callee that is neither a lambda nor an
      // error gives Value.
      if (std::optional<CellError> error = callee.value_error()) return TailStep::done(error_result(*error));
      return TailStep::done(error_result(CellError::Value));
    }

    return TailStep::done(evaluator.evaluate(*e));
  }
}

// ---- function arguments of the builders ----

std::optional<std::string> resolve_function_name_arg(Evaluator& evaluator, const Expr& arg) {
  // Accepts a bare built-in name such as SUM in place of a lambda. A local binding or a defined
  // name of the same spelling wins, in which case resolve_lambda_arg evaluates the argument as
  // usual.
  const auto* name = arg.get_if<formula::NameNode>();
  if (name == nullptr) return std::nullopt;
  if (evaluator.find_binding(name->name) != nullptr) return std::nullopt;
  if (evaluator.workbook().defined_name(name->name, evaluator.sheet) != nullptr) return std::nullopt;
  std::string upper = core::to_ascii_upper(name->name);
  if (functions::lookup_function(upper) == nullptr) return std::nullopt;
  return upper;
}

// A null argument or a result that is no lambda gives nullopt, and the caller has to choose the
// error. An error value in the argument is not kept apart from these.
std::optional<LambdaRef> resolve_lambda_arg(Evaluator& evaluator, const Expr* arg, std::size_t arity) {
  if (arg == nullptr) return std::nullopt;
  if (std::optional<std::string> function = resolve_function_name_arg(evaluator, *arg)) {
    std::vector<std::string> params;
    std::vector<Expr> call_args;
    params.reserve(arity);
    call_args.reserve(arity);
    for (std::size_t i = 0; i < arity; ++i) {
      // For SUM with arity 2 this builds a lambda with parameters _xleta.0 and _xleta.1 whose body
      // is SUM(_xleta.0,_xleta.1), so builders can treat both forms alike.
      params.push_back("_xleta." + std::to_string(i));
      call_args.push_back(Expr::name(params.back()));
    }
    // Nothing is captured, because the body mentions only its own parameters.
    return make_lambda(std::move(params), {}, Expr::function(std::move(*function), std::move(call_args)));
  }
  EvalResult result = evaluator.evaluate(*arg);
  if (!result.is_lambda()) return std::nullopt;
  return result.lambda();
}

}  // namespace tabloom::calc
