// The logical and choice rows: AND, OR, XOR, NOT, TRUE, FALSE and the
// registry forms of IF, IFS, IFERROR, IFNA, SWITCH and CHOOSE (formulas
// reach the evaluator's own forms of these six; the rows serve direct
// calls), with the element-wise application over selected arguments.
#include <cmath>

#include "core/general_number.h"
#include "functions/internal/info_parts.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;
using core::ValueKind;

// Gathers what AND, OR and XOR need in one pass: how many values counted and how many of them were
// true. The first error met in argument order becomes the result, and input with nothing to count
// gives #VALUE!, so a successful result has a total of at least 1.
ArgResult<LogicalCount> count_logicals(ArgList args) {
  LogicalCount out;
  // The callbacks can report just "stop" through their bool, so the error itself travels out
  // through this variable.
  std::optional<CellError> failed;
  // A number or logical among `count` cells, an error ends the count; other kinds are skipped.
  const auto tally = [&](const Value& e, std::uint64_t count) {
    if (e.is_error()) {
      failed = e.error_value();
      return false;
    }
    if (e.is_number() || e.is_bool()) {
      out.total += count;
      if (e.is_number() ? e.number_value() != 0.0 : e.bool_value()) out.trues += count;
    }
    return true;
  };
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    switch (v.kind()) {
      case ValueKind::Number:
      case ValueKind::Bool:
      case ValueKind::Error:
        tally(v, 1);
        break;
      case ValueKind::Array:
        // The array arrives in runs. The first callback takes separate cells one at a time; tally
        // takes one value standing for count cells, so a run of 1000 TRUE cells adds 1000 to both
        // counters in one step.
        v.array_value().for_each_run(
            [&](const Value* cells, std::uint64_t count) {
              for (std::uint64_t i = 0; i < count; ++i) {
                if (!tally(cells[i], 1)) return false;
              }
              return true;
            },
            tally);
        break;
      case ValueKind::Text:
      case ValueKind::Empty: {
        // Text and blanks are skipped when they come from a reference, as inside arrays. Given
        // directly they must convert to a logical, and a failed conversion ends the count with its
        // error.
        if (arg.from_reference) break;
        core::CellResult<bool> b = v.to_bool();
        if (!b.ok()) return b.error();
        tally(Value::boolean(b.value()), 1);
        break;
      }
    }
    // tally's return value is ignored for single values, so this check is what stops at an error
    // before the next argument is read.
    if (failed) return *failed;
  }
  if (out.total == 0) return CellError::Value;
  return out;
}

// Runs body once per cell when a selected argument is an array, and once on the untouched
// arguments otherwise. Arrays in unselected positions do not start the lifting, so a single
// condition in IF can return a whole array. Once lifting starts they do count toward the size: a
// 3x1 condition with a 1x2 value gives a 3x2 result.
FunctionResult lift_over_selected_arrays(ArgList args, ArgSelector selector, PlainBody body) {
  bool lift = false;
  std::size_t rows = 1;
  std::size_t cols = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!args[i].value.is_array()) continue;
    if (selector(i)) lift = true;
    rows = std::max(rows, args[i].value.array_value().rows());
    cols = std::max(cols, args[i].value.array_value().cols());
  }
  std::vector<Value> plain;
  plain.reserve(args.size());
  if (!lift) {
    for (const FunctionArg& arg : args) plain.push_back(arg.value);
    return body(plain);
  }
  // Dividing instead of multiplying keeps the check itself from overflowing. cols starts at 1 and
  // can just grow, so the divisor is not zero.
  if (rows > kMaxResultCells / cols) return CellError::Num;
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      // The same vector is reused for each cell, so a body must not keep its span after returning.
      plain.clear();
      for (const FunctionArg& arg : args) {
        plain.push_back(arg.value.is_array() ? arg.value.array_value().get_broadcast(r, c) : arg.value);
      }
      FunctionResult result = body(plain);
      // A failure stays in its own cell; the other cells still get their results.
      if (!result.ok()) {
        out.push_back(Value::error(result.error()));
      } else {
        // A cell holds one value, so an array that body returns is reduced here.
        out.push_back(result.value().to_scalar());
      }
    }
  }
  return array_result(rows, cols, std::move(out));
}

// Kinds are not converted into each other: the text "1" does not match the number 1, nor TRUE the
// number 1. The exception is an empty value, which matches empty, 0 and empty text from either
// side, but not FALSE. Text is compared without regard to case.
bool switch_value_matches(const Value& expression, const Value& case_value) {
  const ValueKind e = expression.kind();
  const ValueKind k = case_value.kind();
  if (e == ValueKind::Empty) {
    if (k == ValueKind::Empty) return true;
    if (k == ValueKind::Number) return case_value.number_value() == 0.0;
    if (k == ValueKind::Text) return case_value.text_value().empty();
    return false;
  }
  if (e == ValueKind::Number) {
    if (k == ValueKind::Empty) return expression.number_value() == 0.0;
    if (k != ValueKind::Number) return false;
    const double a = expression.number_value();
    const double b = case_value.number_value();
    // Infinities and NaN match nothing, not even themselves.
    return std::isfinite(a) && std::isfinite(b) && core::compare_numbers(a, b) == core::Ordering::Equal;
  }
  if (e == ValueKind::Text) {
    if (k == ValueKind::Empty) return expression.text_value().empty();
    if (k != ValueKind::Text) return false;
    return core::compare_text_ci(expression.text_value(), case_value.text_value()) == core::Ordering::Equal;
  }
  if (e == ValueKind::Bool) return k == ValueKind::Bool && expression.bool_value() == case_value.bool_value();
  // An error or an array as the expression matches no case.
  return false;
}

namespace {

// count_logicals has already refused input with nothing to count, so AND cannot be true over an
// empty set. XOR tests for an odd count: three TRUE values give TRUE, two give FALSE.
template <int Mode>  // 0 AND, 1 OR, 2 XOR
Value logical_row(ArgList args, EvalContext&) {
  ArgResult<LogicalCount> counted = count_logicals(args);
  if (!counted.ok()) return Value::error(counted.error());
  const LogicalCount& n = counted.value();
  if (Mode == 0) return Value::boolean(n.trues == n.total);
  if (Mode == 1) return Value::boolean(n.trues > 0);
  return Value::boolean(n.trues % 2 == 1);
}

Value not_row(ArgList args, EvalContext&) {
  const Value v = args.empty() ? Value() : args[0].value.to_scalar();
  core::CellResult<bool> b = v.to_bool();
  if (!b.ok()) return Value::error(b.error());
  return Value::boolean(!b.value());
}

Value true_row(ArgList, EvalContext&) { return Value::boolean(true); }
Value false_row(ArgList, EvalContext&) { return Value::boolean(false); }

bool first_position(std::size_t i) { return i == 0; }
// Conditions of IFS sit at 0, 2, 4 and so on, so an array in a result position alone does not
// start the lifting.
bool condition_position(std::size_t i) { return i % 2 == 0; }

// A branch left out yields the outcome of the test itself: with two arguments, a false condition
// gives FALSE.
FunctionResult if_body(std::span<const Value> args) {
  const Value condition = args.empty() ? Value() : args[0];
  core::CellResult<bool> b = condition.to_bool();
  if (!b.ok()) return b.error();
  if (b.value()) return args.size() > 1 ? args[1] : Value::boolean(true);
  return args.size() > 2 ? args[2] : Value::boolean(false);
}

// Pairs are tried from left to right and the first true condition wins, so errors in later
// conditions go unnoticed while an earlier one ends the search. No true condition gives #N/A.
FunctionResult ifs_body(std::span<const Value> args) {
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    core::CellResult<bool> b = args[i].to_bool();
    if (!b.ok()) return b.error();
    if (b.value()) return args[i + 1];
  }
  return CellError::NA;
}

// With OnlyNa set, errors other than #N/A pass through unchanged.
template <bool OnlyNa>
FunctionResult if_error_body(std::span<const Value> args) {
  const Value value = args.empty() ? Value() : args[0];
  const bool catches = value.is_error() && (!OnlyNa || value.error_value() == CellError::NA);
  if (!catches) return value;
  return args.size() > 1 ? args[1] : Value();
}

// After the first argument come value and result pairs. The loop stops when no full pair is left,
// so an unpaired last argument is the default: with four arguments, i goes from 1 to 3 and args[3]
// is returned. With five, i ends at 5 and the answer is #N/A.
FunctionResult switch_body(std::span<const Value> args) {
  if (args.empty()) return CellError::NA;
  const Value& expression = args[0];
  if (expression.is_error()) return expression.error_value();
  std::size_t i = 1;
  for (; i + 1 < args.size(); i += 2) {
    // An error among the case values counts just when the search reaches it; a match further left
    // hides it.
    if (args[i].is_error()) return args[i].error_value();
    if (switch_value_matches(expression, args[i])) return args[i + 1];
  }
  if (i < args.size()) return args[i];
  return CellError::NA;
}

// The index is cut toward zero, so 2.9 picks the second choice. Position 0 holds the index itself,
// which makes k usable directly as a subscript.
FunctionResult choose_body(std::span<const Value> args) {
  const Value index = args.empty() ? Value() : args[0];
  core::CellResult<double> x = index.to_number();
  if (!x.ok()) return x.error();
  const double k = std::trunc(x.value());
  // The negated form also catches NaN. With three choices args.size() is 4, so 4 is refused and 3
  // is the last valid index. The test must come before the cast, since converting a double that
  // does not fit is undefined.
  if (!(k >= 1.0) || k >= static_cast<double>(args.size())) return CellError::Value;
  return args[static_cast<std::size_t>(k)];
}

// Selector and body are template parameters so that each instance is a plain function that fits
// the implementation table.
template <ArgSelector Selector, PlainBody Body>
Value choice_row(ArgList args, EvalContext&) {
  return finish_function_result(lift_over_selected_arrays(args, Selector, Body));
}

// An odd count leaves a condition without a result. It is refused before anything is evaluated, so
// the call gives #N/A even if its first condition is true.
Value ifs_row(ArgList args, EvalContext& context) {
  if (args.size() % 2 == 1) return Value::error(CellError::NA);
  return choice_row<condition_position, ifs_body>(args, context);
}

constexpr NamedImpl kInfoLogicalImpls[] = {
    {"AND", logical_row<0>},
    {"OR", logical_row<1>},
    {"XOR", logical_row<2>},
    {"NOT", not_row},
    {"TRUE", true_row},
    {"FALSE", false_row},
    {"IF", choice_row<first_position, if_body>},
    {"IFS", ifs_row},
    {"IFERROR", choice_row<first_position, if_error_body<false>>},
    {"IFNA", choice_row<first_position, if_error_body<true>>},
    {"SWITCH", choice_row<first_position, switch_body>},
    {"CHOOSE", choice_row<first_position, choose_body>},
};

}  // namespace

std::span<const NamedImpl> info_logical_impls() { return kInfoLogicalImpls; }

}  // namespace tabloom::functions
