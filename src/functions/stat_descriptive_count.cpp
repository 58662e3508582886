// Counting, frequency and probability: COUNT, COUNTA and COUNTBLANK, which
// read each argument themselves and never return an argument's error, the
// bin counter FREQUENCY and the discrete probability sum PROB.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "functions/internal/stat_collect.h"
#include "functions/internal/stat_descriptive.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;
using Numbers = ArgResult<std::vector<double>>;

double count_numbers_in(const core::Array& array) {
  return static_cast<double>(count_cells_where(array, [](const Value& e) { return e.is_number(); }));
}

// An error value matches none of the branches, so it adds nothing and is not returned. Typed
// directly, TRUE and "12" add 1 each; read from single referenced cells they add 0.
FunctionResult count_numbers_body(ArgList args) {
  double n = 0.0;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    if (v.is_number()) {
      n += 1.0;
    } else if (v.is_array()) {
      // Inside an array only true numbers count, whether it was referenced or not; a boolean or
      // numeric text there is skipped.
      n += count_numbers_in(v.array_value());
    } else if (!arg.from_reference) {
      if (v.is_bool()) n += 1.0;
      if (v.is_text() && v.to_number().ok()) n += 1.0;
    }
  }
  return number_result(n);
}

FunctionResult counta_body(ArgList args) {
  double n = 0.0;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    if (v.is_empty()) {
      // An empty value passed directly still counts as an argument, while a reference to an empty
      // cell does not.
      if (!arg.from_reference) n += 1.0;
    } else if (v.is_array()) {
      const core::Array& a = v.array_value();
      if (!arg.from_reference) {
        // An array that is not a reference counts in full, empty elements included, so the two
        // tallies are added without testing any element.
        n += static_cast<double>(a.held_count() + a.implicit_count());
      } else {
        n += static_cast<double>(count_cells_where(a, [](const Value& e) { return !e.is_empty(); }));
      }
    } else {
      n += 1.0;
    }
  }
  return number_result(n);
}

// Empty text is blank here but not empty to COUNTA, so a referenced cell holding "" is counted by
// both functions.
bool is_blank(const Value& v) { return v.is_empty() || (v.is_text() && v.text_value().empty()); }

FunctionResult countblank_body(ArgList args) {
  const ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  if (!arg.value()->from_reference) return CellError::Value;
  const Value& v = arg.value()->value;
  if (!v.is_array()) return number_result(is_blank(v) ? 1.0 : 0.0);
  return number_result(static_cast<double>(count_cells_where(v.array_value(), is_blank)));
}

FunctionResult frequency_body(ArgList args) {
  const Numbers data = numbers_of_arg(args, 0);
  if (!data.ok()) return data.error();
  const Numbers bins = numbers_of_arg(args, 1);
  if (!bins.ok()) return bins.error();
  const std::vector<double>& b = bins.value();
  // Without bins the result is a single row holding how many numbers there are.
  if (b.empty()) {
    const double count = static_cast<double>(data.value().size());
    return column_result(std::span<const double>(&count, 1));
  }
  // Bin positions by value; of equal bins the one given first comes first
  // and so receives the numbers.
  std::vector<std::size_t> order(b.size());
  // `order` maps sorted positions back to the bins as given. For bins {10, 5, 10} it becomes {1,
  // 0, 2}: 7 and 10 both land in slot 0, 12 goes to slot 3, and the repeated 10 in slot 2 stays at
  // 0.
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&b](std::size_t x, std::size_t y) { return b[x] < b[y]; });
  std::vector<double> sorted_values;
  sorted_values.reserve(b.size());
  for (std::size_t i : order) sorted_values.push_back(b[i]);
  // The extra last slot takes the numbers above the largest bin.
  std::vector<double> counts(b.size() + 1, 0.0);
  for (double v : data.value()) {
    // The first bin in sorted order with v <= bin.
    const auto at = std::lower_bound(sorted_values.begin(), sorted_values.end(), v);
    const std::size_t slot =
        at == sorted_values.end() ? b.size() : order[static_cast<std::size_t>(at - sorted_values.begin())];
    counts[slot] += 1.0;
  }
  return column_result(counts);
}

FunctionResult prob_body(ArgList args) {
  const ArgResult<NumberPairs> pairs = number_pairs_of_args(args, 0, 1);
  if (!pairs.ok()) return pairs.error();
  const ArgResult<double> lower = number_arg(args, 2);
  if (!lower.ok()) return lower.error();
  // With no upper limit the range shrinks to the one value `lower`.
  double upper = lower.value();
  if (provided_arg(args, 3) != nullptr) {
    const ArgResult<double> u = number_arg(args, 3);
    if (!u.ok()) return u.error();
    upper = u.value();
  }
  const std::vector<double>& xs = pairs.value().xs;
  const std::vector<double>& ps = pairs.value().ys;
  double total = 0.0;
  for (double p : ps) {
    // A probability of exactly 0 is refused, while exactly 1 is accepted.
    if (p <= 0.0 || p > 1.0) return CellError::Num;
    total += p;
  }
  // The tolerance absorbs rounding, as when ten 0.1s do not add up to exactly 1. An empty list
  // totals 0 and so fails here too.
  if (std::fabs(total - 1.0) > 1e-7) return CellError::Num;
  double sum = 0.0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // Both limits are inclusive, and a lower limit above the upper one gives 0. With values 1, 2,
    // 3 and probabilities 0.2, 0.3, 0.5, limits 2 and 3 give 0.8.
    if (lower.value() <= xs[i] && xs[i] <= upper) sum += ps[i];
  }
  return number_result(sum);
}

constexpr NamedImpl kCountingImpls[] = {
    {"COUNT", stat_entry<count_numbers_body>},
    {"COUNTA", stat_entry<counta_body>},
    {"COUNTBLANK", stat_entry<countblank_body>},
    {"FREQUENCY", stat_entry<frequency_body>},
    {"PROB", stat_entry<prob_body>},
};

}  // namespace

// The span views a table with static storage, so it stays valid after the return.
std::span<const NamedImpl> stat_counting_impls() { return kCountingImpls; }

}  // namespace tabloom::functions
