// The group aggregations of GROUPBY and PIVOTBY: the function argument
// resolved to a built-in aggregation or the attached lambda, and the
// reduction of one group's values.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/unicode.h"
#include "functions/internal/dynamic_fns.h"

namespace tabloom::functions::dynamic {

using core::CellError;
using core::Value;
using core::ValueKind;

namespace {

// Turns the function argument into an AggregationKind, then reduces a list of Values with it. An
// attached lambda wins over the argument; otherwise a number or a name is looked up in one of two
// tables. The reduction sends the Lambda kind to the context as a one-column array and computes
// every other kind here. Failures are returned as error Values or CellErrors, not thrown.
struct NamedKind {
  std::string_view name;
  AggregationKind kind;
};

// Entries must be upper case and without the prefix, because kind_of_name compares exactly after
// normalising. Older and newer spellings share a kind, so VAR and VAR.S both give VarS.
constexpr NamedKind kNames[] = {
    {"AVERAGE", AggregationKind::Average}, {"COUNT", AggregationKind::Count},
    {"COUNTA", AggregationKind::CountA},   {"MAX", AggregationKind::Max},
    {"MIN", AggregationKind::Min},         {"PRODUCT", AggregationKind::Product},
    {"STDEV.S", AggregationKind::StdevS},  {"STDEV", AggregationKind::StdevS},
    {"STDEV.P", AggregationKind::StdevP},  {"STDEVP", AggregationKind::StdevP},
    {"SUM", AggregationKind::Sum},         {"VAR.S", AggregationKind::VarS},
    {"VAR", AggregationKind::VarS},        {"VAR.P", AggregationKind::VarP},
    {"VARP", AggregationKind::VarP},       {"MEDIAN", AggregationKind::Median},
};

// Function numbers 1 to 11 (and 101 to 111), then 12.
constexpr AggregationKind kNumbered[] = {
    AggregationKind::Average, AggregationKind::Count,   AggregationKind::CountA, AggregationKind::Max,
    AggregationKind::Min,     AggregationKind::Product, AggregationKind::StdevS, AggregationKind::StdevP,
    AggregationKind::Sum,     AggregationKind::VarS,    AggregationKind::VarP,   AggregationKind::Median,
};

// The position in kNumbered is the number, so reordering that table changes results. 9.7 truncates
// to 9 and picks index 8, Sum; 109 picks index 8 too. 12 is Median, but 112 is an error.
ArgResult<AggregationKind> kind_of_number(double x) {
  const double n = std::trunc(x);
  if (n >= 1.0 && n <= 12.0) return kNumbered[static_cast<std::size_t>(n) - 1];
  if (n >= 101.0 && n <= 111.0) return kNumbered[static_cast<std::size_t>(n) - 101];
  return CellError::Value;
}

// Upper-casing comes before the prefix test, so "_xlfn.stdev.s" becomes "STDEV.S" and matches
// StdevS.
ArgResult<AggregationKind> kind_of_name(std::string_view text) {
  std::string name = core::to_upper_full(core::trim_white_space(text));
  constexpr std::string_view kPrefix = "_XLFN.";
  if (name.starts_with(kPrefix)) name.erase(0, kPrefix.size());
  for (const NamedKind& entry : kNames) {
    if (entry.name == name) return entry.kind;
  }
  return CellError::Value;
}

// Expects sum to be the total of xs. For 2, 4, 6 the mean is 4 and the squares add up to 8: the
// sample variance is 8 / 2 = 4, the population variance 8 / 3.
Value variance(const std::vector<double>& xs, double sum, bool sample) {
  const double n = static_cast<double>(xs.size());
  const double divisor = sample ? n - 1.0 : n;
  // Catches an empty list, and a single number for a sample, before sum / n is computed.
  if (divisor <= 0.0) return Value::error(CellError::Div0);
  const double mean = sum / n;
  double squares = 0.0;
  for (double x : xs) squares += (x - mean) * (x - mean);
  return Value::number(squares / divisor);
}

// Passes an error from variance through, so the sample deviation of one number stays Div0.
Value square_root_of(const Value& v) {
  if (!v.is_number()) return v;
  return Value::number(std::sqrt(v.number_value()));
}

}  // namespace

// With a lambda attached, argument i is not read at all. An error in the argument is returned as
// it is, and kinds other than number and text give Value.
ArgResult<AggregationKind> resolve_aggregation(ArgList args, std::size_t i, const EvalContext& context) {
  if (context.has_lambda()) return AggregationKind::Lambda;
  ArgResult<const FunctionArg*> arg = required_arg(args, i);
  if (!arg.ok()) return arg.error();
  const Value v = arg.value()->value.to_scalar();
  switch (v.kind()) {
    case ValueKind::Number:
      return kind_of_number(v.number_value());
    case ValueKind::Text:
      return kind_of_name(v.text_value());
    case ValueKind::Error:
      return v.error_value();
    default:
      return CellError::Value;
  }
}

Value aggregate_builtin(AggregationKind kind, std::span<const Value> values) {
  // Must come before the loop below: CountA counts errors and text as well, while the loop would
  // return the first error.
  if (kind == AggregationKind::CountA) {
    const auto n = std::count_if(values.begin(), values.end(), [](const Value& v) { return !v.is_empty(); });
    return Value::number(static_cast<double>(n));
  }
  std::vector<double> xs;
  double sum = 0.0;
  // Text, logicals and empties are skipped. The first error ends every kind but Count, which
  // ignores it.
  for (const Value& v : values) {
    if (v.is_number()) {
      xs.push_back(v.number_value());
      sum += v.number_value();
    } else if (v.is_error() && kind != AggregationKind::Count) {
      return v;
    }
  }
  const std::size_t n = xs.size();
  switch (kind) {
    case AggregationKind::Sum:
      return Value::number(sum);
    case AggregationKind::Average:
      if (n == 0) return Value::error(CellError::Div0);
      return Value::number(sum / static_cast<double>(n));
    case AggregationKind::Count:
      return Value::number(static_cast<double>(n));
    case AggregationKind::Max:
      return Value::number(n == 0 ? 0.0 : *std::max_element(xs.begin(), xs.end()));
    case AggregationKind::Min:
      return Value::number(n == 0 ? 0.0 : *std::min_element(xs.begin(), xs.end()));
    case AggregationKind::Product: {
      // Without this check an empty group would yield the starting 1.
      if (n == 0) return Value::number(0.0);
      double product = 1.0;
      for (double x : xs) product *= x;
      return Value::number(product);
    }
    case AggregationKind::Median: {
      if (n == 0) return Value::error(CellError::Num);
      // Sorting is free to reorder xs, a local copy. For 7, 1, 3, 5 the middle pair is 3 and 5,
      // giving 4.
      std::sort(xs.begin(), xs.end());
      if (n % 2 == 1) return Value::number(xs[n / 2]);
      return Value::number((xs[n / 2 - 1] + xs[n / 2]) / 2.0);
    }
    case AggregationKind::VarS:
      return variance(xs, sum, true);
    case AggregationKind::VarP:
      return variance(xs, sum, false);
    case AggregationKind::StdevS:
      return square_root_of(variance(xs, sum, true));
    case AggregationKind::StdevP:
      return square_root_of(variance(xs, sum, false));
    case AggregationKind::CountA:
    case AggregationKind::Lambda:
      break;
  }
  return Value::error(CellError::Value);
}

// An empty group never reaches the lambda; the built-in kinds choose their own result for it.
Value aggregate_values(AggregationKind kind, std::span<const Value> values, EvalContext& context) {
  if (kind != AggregationKind::Lambda) return aggregate_builtin(kind, values);
  if (values.empty()) return Value::error(CellError::Calc);
  return aggregate_column_by_lambda(core::Array::create(values.size(), 1, {values.begin(), values.end()}), context);
}

// Accepts nullopt so that the result of Array::create can be passed on unchecked.
Value aggregate_column_by_lambda(std::optional<core::Array> column, EvalContext& context) {
  if (!column) return Value::error(CellError::Calc);
  std::optional<Value> result = context.call_lambda(Value::from_array(std::move(*column)));
  if (!result) return Value::error(CellError::Calc);
  return std::move(*result);
}

}  // namespace tabloom::functions::dynamic
