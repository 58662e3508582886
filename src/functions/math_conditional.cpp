// Conditional aggregation of the math family: SUMIF, AVERAGEIF and COUNTIF
// with one condition, SUMIFS, AVERAGEIFS, MAXIFS, MINIFS and COUNTIFS with
// (criteria range, criterion) pairs. Criteria are compiled once per call and
// the cells are walked once, without allocating per cell; criteria are read
// in the workbook's date system.
#include <optional>
#include <span>
#include <vector>

#include "functions/criteria.h"
#include "functions/internal/math_parts.h"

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

  // x, `times` times over.
  void add(double x, std::uint64_t times = 1) {
    if (count == 0 || x > max) max = x;
    if (count == 0 || x < min) min = x;
    sum = times == 1 ? sum + x : add_repeated(sum, x, times);
    count += times;
  }
};

// A value of `times` selected cells: a number is tallied, an error ends the
// call, anything else is skipped.
inline std::optional<CellError> tally_value(const Value& v, Tally& tally, std::uint64_t times = 1) {
  if (v.is_number()) {
    tally.add(v.number_value(), times);
  } else if (v.is_error()) {
    return v.error_value();
  }
  return std::nullopt;
}

// Walks arrays of one shape for a tally: inside(r, c, i) gives the value of
// the cell if the criteria select it (else nullptr), and `outside` is that
// for every cell beyond the arrays' shared block, where each reads its
// fill. The first error in row-major order ends the walk.
template <class Inside>
ArgResult<Tally> tally_walk(std::span<const core::Array* const> arrays, Inside&& inside,
                            const Value* outside) {
  const core::Array& shape = *arrays.front();
  Tally tally;
  std::optional<CellError> failed;
  walk_shared_block(
      shape.rows(), shape.cols(), shared_block(arrays),
      [&](std::size_t r, std::size_t c, std::uint64_t i) {
        const Value* selected = inside(r, c, i);
        if (selected != nullptr) failed = tally_value(*selected, tally);
        return !failed;
      },
      [&](std::uint64_t count) {
        if (outside != nullptr) failed = tally_value(*outside, tally, count);
        return !failed;
      });
  if (failed) return *failed;
  return tally;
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
  const Criterion& test = criterion.value();
  if (!r.is_well_formed() || !v.is_well_formed()) return CellError::Value;
  if (v.rows() == r.rows() && v.cols() == r.cols()) {
    const core::Array* arrays[] = {&r, &v};
    return tally_walk(
        arrays,
        [&](std::size_t row, std::size_t col, std::uint64_t i) -> const Value* {
          return test.matches(cell_at(r, row, col, i)) ? &cell_at(v, row, col, i) : nullptr;
        },
        test.matches(r.fill()) ? &v.fill() : nullptr);
  }
  // Values of another shape are taken at the range's positions, cell by cell.
  if (r.cell_count() > kMaxExpandedCells) return CellError::Num;
  Tally tally;
  for (std::size_t row = 0; row < r.rows(); ++row) {
    for (std::size_t col = 0; col < r.cols(); ++col) {
      if (!test.matches(*r.get(row, col))) continue;
      const Value* selected = v.get(row, col);
      if (selected == nullptr) continue;
      if (std::optional<CellError> e = tally_value(*selected, tally)) return *e;
    }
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
  const Criterion& test = criterion.value();
  const std::uint64_t count =
      count_cells_where(*range, [&test](const Value& cell) { return test.matches(cell); });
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
    if (range->rows() != rows || range->cols() != cols || !range->is_well_formed()) return CellError::Value;
    ArgResult<Criterion> criterion = compile_criterion(args, i + 1, context);
    if (!criterion.ok()) return criterion.error();
    pairs.push_back(CriteriaPair{std::move(range), std::move(criterion.value())});
  }
  return pairs;
}

// Whether the cell at (r, c), position i, meets every criterion; stops at
// the first that fails.
inline bool meets_all(const std::vector<CriteriaPair>& pairs, std::size_t r, std::size_t c, std::uint64_t i) {
  for (const CriteriaPair& pair : pairs) {
    if (!pair.criterion.matches(cell_at(*pair.range, r, c, i))) return false;
  }
  return true;
}

// Whether the cells beyond the ranges' shared block meet every criterion.
inline bool fills_meet_all(const std::vector<CriteriaPair>& pairs) {
  for (const CriteriaPair& pair : pairs) {
    if (!pair.criterion.matches(pair.range->fill())) return false;
  }
  return true;
}

std::vector<const core::Array*> ranges_of(const std::vector<CriteriaPair>& pairs) {
  std::vector<const core::Array*> out;
  out.reserve(pairs.size() + 1);
  for (const CriteriaPair& pair : pairs) out.push_back(&pair.range.get());
  return out;
}

// The tally of SUMIFS, AVERAGEIFS, MAXIFS and MINIFS over the target's
// cells that meet every criterion.
ArgResult<Tally> ifs_values(ArgList args, const EvalContext& context) {
  ArgResult<const FunctionArg*> target_arg = required_arg(args, 0);
  if (!target_arg.ok()) return target_arg.error();
  const ArrayArg target = value_as_array(*target_arg.value());
  ArgResult<std::vector<CriteriaPair>> pairs =
      criteria_pairs(args, 1, target->rows(), target->cols(), context);
  if (!pairs.ok()) return pairs.error();
  if (!target->is_well_formed()) return CellError::Value;
  const std::vector<CriteriaPair>& p = pairs.value();
  const core::Array& t = *target;
  std::vector<const core::Array*> arrays = ranges_of(p);
  arrays.insert(arrays.begin(), &t);
  return tally_walk(
      arrays,
      [&](std::size_t r, std::size_t c, std::uint64_t i) -> const Value* {
        return meets_all(p, r, c, i) ? &cell_at(t, r, c, i) : nullptr;
      },
      fills_meet_all(p) ? &t.fill() : nullptr);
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
  const std::vector<CriteriaPair>& p = pairs.value();
  const std::vector<const core::Array*> arrays = ranges_of(p);
  std::uint64_t count = 0;
  const bool fills_match = fills_meet_all(p);
  walk_shared_block(
      shape->rows(), shape->cols(), shared_block(arrays),
      [&](std::size_t r, std::size_t c, std::uint64_t i) {
        if (meets_all(p, r, c, i)) ++count;
        return true;
      },
      [&](std::uint64_t cells) {
        if (fills_match) count += cells;
        return true;
      });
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
