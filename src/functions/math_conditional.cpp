// Conditional aggregation of the math family: SUMIF, AVERAGEIF and COUNTIF
// with one condition, SUMIFS, AVERAGEIFS, MAXIFS, MINIFS and COUNTIFS with
// (criteria range, criterion) pairs. Criteria are compiled once per call and
// the cells are walked once, without allocating per cell; criteria are read
// in the workbook's date system.
#include <vector>

#include "functions/criteria.h"
#include "functions/math_parts.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// What a walk over the selected cells gathered: their numbers' sum, count,
// largest and smallest.
struct Tally {
  double sum = 0.0;
  std::size_t count = 0;
  double max = 0.0;
  double min = 0.0;

  void add(double x) {
    if (count == 0 || x > max) max = x;
    if (count == 0 || x < min) min = x;
    sum += x;
    ++count;
  }
};

// A value of a selected cell: a number is tallied, an error ends the call,
// anything else is skipped.
inline std::optional<CellError> tally_value(const Value& v, Tally& tally) {
  if (v.is_number()) {
    tally.add(v.number_value());
  } else if (v.is_error()) {
    return v.error_value();
  }
  return std::nullopt;
}

ArgResult<Criterion> compile_criterion(ArgList args, std::size_t i, const EvalContext& context) {
  ArgResult<const FunctionArg*> arg = required_arg(args, i);
  if (!arg.ok()) return arg.error();
  return Criterion::from_argument(arg.value()->value, context.date_system());
}

// ---- one condition ----

// The tally of SUMIF and AVERAGEIF: the range's matching cells select the
// value array's cells at the same position.
ArgResult<Tally> sumif_values(ArgList args, const EvalContext& context) {
  ArgResult<const FunctionArg*> range_arg = required_arg(args, 0);
  if (!range_arg.ok()) return range_arg.error();
  if (!range_arg.value()->from_reference) return CellError::Value;
  const ArrayArg range = value_as_array(*range_arg.value());
  ArgResult<Criterion> criterion = compile_criterion(args, 1, context);
  if (!criterion.ok()) return criterion.error();
  const FunctionArg* value_arg = provided_arg(args, 2);
  if (value_arg != nullptr && !value_arg->from_reference) return CellError::Value;
  const ArrayArg values = value_as_array(value_arg != nullptr ? value_arg->value : range.value());

  const core::Array& r = *range;
  const core::Array& v = *values;
  Tally tally;
  const std::vector<Value>& cells = r.values();
  const bool same_shape = v.rows() == r.rows() && v.cols() == r.cols();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!criterion.value().matches(cells[i])) continue;
    const Value* selected = same_shape ? &v.values()[i] : v.get(i / r.cols(), i % r.cols());
    if (selected == nullptr) continue;
    if (std::optional<CellError> e = tally_value(*selected, tally)) return *e;
  }
  return tally;
}

core::Value sumif(ArgList args, EvalContext& context) {
  ArgResult<Tally> t = sumif_values(args, context);
  if (!t.ok()) return Value::error(t.error());
  return finish_function_result(number_result(t.value().sum));
}

core::Value averageif(ArgList args, EvalContext& context) {
  ArgResult<Tally> t = sumif_values(args, context);
  if (!t.ok()) return Value::error(t.error());
  if (t.value().count == 0) return Value::error(CellError::Div0);
  return finish_function_result(number_result(t.value().sum / static_cast<double>(t.value().count)));
}

core::Value countif(ArgList args, EvalContext& context) {
  ArgResult<const FunctionArg*> range_arg = required_arg(args, 0);
  if (!range_arg.ok()) return Value::error(range_arg.error());
  if (!range_arg.value()->from_reference) return Value::error(CellError::Value);
  const ArrayArg range = value_as_array(*range_arg.value());
  ArgResult<Criterion> criterion = compile_criterion(args, 1, context);
  if (!criterion.ok()) return Value::error(criterion.error());
  std::size_t count = 0;
  for (const Value& cell : range->values()) {
    if (criterion.value().matches(cell)) ++count;
  }
  return finish_function_result(number_result(static_cast<double>(count)));
}

// ---- criteria pairs ----

struct CriteriaPair {
  ArrayArg range;
  Criterion criterion;
};

// The pairs from argument `first` on, checked and compiled in argument
// order: each range must be a reference of exactly rows x cols cells.
ArgResult<std::vector<CriteriaPair>> criteria_pairs(ArgList args, std::size_t first, std::size_t rows,
                                                    std::size_t cols, const EvalContext& context) {
  if (args.size() <= first || (args.size() - first) % 2 != 0) return CellError::Value;
  std::vector<CriteriaPair> pairs;
  pairs.reserve((args.size() - first) / 2);
  for (std::size_t i = first; i < args.size(); i += 2) {
    const FunctionArg& range_arg = args[i];
    if (!range_arg.from_reference) return CellError::Value;
    ArrayArg range = value_as_array(range_arg);
    if (range->rows() != rows || range->cols() != cols) return CellError::Value;
    ArgResult<Criterion> criterion = compile_criterion(args, i + 1, context);
    if (!criterion.ok()) return criterion.error();
    pairs.push_back(CriteriaPair{std::move(range), std::move(criterion.value())});
  }
  return pairs;
}

// Whether cell i meets every criterion; stops at the first that fails.
inline bool meets_all(const std::vector<CriteriaPair>& pairs, std::size_t i) {
  for (const CriteriaPair& pair : pairs) {
    if (!pair.criterion.matches(pair.range->values()[i])) return false;
  }
  return true;
}

// The tally of SUMIFS, AVERAGEIFS, MAXIFS and MINIFS over the target's
// cells that meet every criterion.
ArgResult<Tally> ifs_values(ArgList args, const EvalContext& context) {
  ArgResult<const FunctionArg*> target_arg = required_arg(args, 0);
  if (!target_arg.ok()) return target_arg.error();
  const ArrayArg target = value_as_array(*target_arg.value());
  ArgResult<std::vector<CriteriaPair>> pairs = criteria_pairs(args, 1, target->rows(), target->cols(), context);
  if (!pairs.ok()) return pairs.error();
  Tally tally;
  const std::vector<Value>& cells = target->values();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!meets_all(pairs.value(), i)) continue;
    if (std::optional<CellError> e = tally_value(cells[i], tally)) return *e;
  }
  return tally;
}

enum class IfsKind { Sum, Average, Max, Min };

template <IfsKind Kind>
core::Value ifs_aggregate(ArgList args, EvalContext& context) {
  ArgResult<Tally> t = ifs_values(args, context);
  if (!t.ok()) return Value::error(t.error());
  const Tally& tally = t.value();
  switch (Kind) {
    case IfsKind::Sum:
      return finish_function_result(number_result(tally.sum));
    case IfsKind::Average:
      if (tally.count == 0) return Value::error(CellError::Div0);
      return finish_function_result(number_result(tally.sum / static_cast<double>(tally.count)));
    case IfsKind::Max:
      return finish_function_result(number_result(tally.count == 0 ? 0.0 : tally.max));
    case IfsKind::Min:
      return finish_function_result(number_result(tally.count == 0 ? 0.0 : tally.min));
  }
  return Value::error(CellError::Value);
}

core::Value countifs(ArgList args, EvalContext& context) {
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return Value::error(first.error());
  const ArrayArg shape = value_as_array(*first.value());
  ArgResult<std::vector<CriteriaPair>> pairs = criteria_pairs(args, 0, shape->rows(), shape->cols(), context);
  if (!pairs.ok()) return Value::error(pairs.error());
  const std::size_t n = shape->values().size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (meets_all(pairs.value(), i)) ++count;
  }
  return finish_function_result(number_result(static_cast<double>(count)));
}

constexpr NamedImpl kMathConditionalImpls[] = {
    {"SUMIF", sumif},
    {"SUMIFS", ifs_aggregate<IfsKind::Sum>},
    {"COUNTIF", countif},
    {"COUNTIFS", countifs},
    {"AVERAGEIF", averageif},
    {"AVERAGEIFS", ifs_aggregate<IfsKind::Average>},
    {"MAXIFS", ifs_aggregate<IfsKind::Max>},
    {"MINIFS", ifs_aggregate<IfsKind::Min>},
};

}  // namespace

std::span<const NamedImpl> conditional_impls() { return kMathConditionalImpls; }

}  // namespace tabloom::functions
