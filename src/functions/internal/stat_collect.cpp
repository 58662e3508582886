// The statistical collectors: one argument's numbers, paired samples, the
// mode functions' numbers, column results and the ascending sort.
#include "functions/internal/stat_collect.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "functions/internal/held_cells.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

// Turns function arguments into plain lists of doubles, and such lists into column results, for
// the statistical functions. One argument is looked up and handed to the shared collector; two
// arguments are walked in step, and a lazy array on either side takes a separate route that pairs
// runs of fills by count. An error met on the way is returned in place of the list, so callers
// test ok() before they read value().
ArgResult<std::vector<double>> numbers_of_arg(ArgList args, std::size_t i) {
  const ArgResult<const FunctionArg*> arg = required_arg(args, i);
  if (!arg.ok()) return arg.error();
  return collect_numbers_of_value(arg.value()->value);
}

namespace {

// number_pairs of arrays one of which is lazy: the positions neither holds
// pair their fills, once for each position.
ArgResult<NumberPairs> lazy_number_pairs(const core::Array& a, const core::Array& b) {
  NumberPairs pairs;
  std::optional<CellError> failed;
  const auto take = [&](const Value& x, const Value& y, std::uint64_t count) {
    if (x.is_error() || y.is_error()) {
      failed = x.is_error() ? x.error_value() : y.error_value();
      return false;
    }
    if (!x.is_number() || !y.is_number()) return true;
    // Written as a subtraction because size plus count could wrap round; the min keeps the
    // subtraction itself from going below zero. With a limit of 10 and 8 pairs held, a count of 3
    // exceeds the 2 left and gives #NUM!.
    if (count > kMaxExpandedCells - std::min<std::uint64_t>(pairs.xs.size(), kMaxExpandedCells)) {
      failed = CellError::Num;
      return false;
    }
    pairs.xs.insert(pairs.xs.end(), static_cast<std::size_t>(count), x.number_value());
    pairs.ys.insert(pairs.ys.end(), static_cast<std::size_t>(count), y.number_value());
    return true;
  };
  walk_pairs(a, b, [&](const Value& x, const Value& y) { return take(x, y, 1); }, take);
  // The false that take returns carries no reason, so the error is fetched from failed; pairs may
  // be partly filled by then.
  if (failed) return *failed;
  return pairs;
}

}  // namespace

ArgResult<NumberPairs> number_pairs(const Value& first, const Value& second) {
  const ArrayArg a = value_as_array(first);
  const ArrayArg b = value_as_array(second);
  if (a->is_lazy() || b->is_lazy()) {
    if (a->cell_count() != b->cell_count()) return CellError::NA;
    return lazy_number_pairs(*a, *b);
  }
  const std::vector<Value>& as = a->values();
  const std::vector<Value>& bs = b->values();
  // Compared before the elements are looked at, so 2 elements against 3 give #N/A even if one of
  // them is an error.
  if (as.size() != bs.size()) return CellError::NA;
  NumberPairs pairs;
  for (std::size_t k = 0; k < as.size(); ++k) {
    if (as[k].is_error()) return as[k].error_value();
    if (bs[k].is_error()) return bs[k].error_value();
    // Both lists grow in the same step, which keeps their lengths equal: {1, "a", 3} with {4, 5,
    // 6} gives xs {1, 3} and ys {4, 6}.
    if (as[k].is_number() && bs[k].is_number()) {
      pairs.xs.push_back(as[k].number_value());
      pairs.ys.push_back(bs[k].number_value());
    }
  }
  return pairs;
}

ArgResult<NumberPairs> number_pairs_of_args(ArgList args, std::size_t i, std::size_t j) {
  const ArgResult<const FunctionArg*> first = required_arg(args, i);
  if (!first.ok()) return first.error();
  const ArgResult<const FunctionArg*> second = required_arg(args, j);
  if (!second.ok()) return second.error();
  return number_pairs(first.value()->value, second.value()->value);
}

ArgResult<std::vector<double>> collect_mode_numbers(ArgList args) {
  std::vector<double> out;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    if (v.is_number()) {
      out.push_back(v.number_value());
    } else if (v.is_empty()) {
      return CellError::Value;
    } else if (v.is_error()) {
      return v.error_value();
    } else if (v.is_array()) {
      for (const Value& e : v.array_value().values()) {
        if (e.is_number()) out.push_back(e.number_value());
        if (e.is_error()) return e.error_value();
      }
    }
  }
  return out;
}

FunctionResult column_result(std::span<const double> list) {
  std::vector<Value> cells;
  cells.reserve(list.size());
  for (double x : list) cells.push_back(Value::number(x));
  return array_result(list.size(), 1, std::move(cells));
}

std::vector<double> sort_numbers(std::vector<double> list) {
  // Ordering by < needs a list without NaN.
  std::stable_sort(list.begin(), list.end());
  return list;
}

}  // namespace tabloom::functions
