// Order statistics and ranks: MIN, MINA, MAX, MAXA, MEDIAN, LARGE, SMALL,
// the MODE family, the PERCENTILE and QUARTILE families, PERCENTRANK and
// RANK. The list operations themselves (median, kth_order_statistic,
// percentiles, quartiles, modes) are aggregate.h's, shared with SUBTOTAL
// and AGGREGATE.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "functions/internal/stat_collect.h"
#include "functions/internal/stat_descriptive.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using Numbers = ArgResult<std::vector<double>>;

// The numbers are not held: the implicit cells of a lazy array count once.
template <bool Counting, bool Largest>
FunctionResult extreme_body(ArgList args) {
  const ArgResult<NumberSummary> xs = summarize_numbers(args, Counting);
  if (!xs.ok()) return xs.error();
  return number_result(Largest ? xs.value().max : xs.value().min);
}

// The numbers are counted, not held: a whole area of blanks made 0 is one
// number counted millions of times.
FunctionResult median_body(ArgList args) {
  ArgResult<std::vector<std::pair<double, std::uint64_t>>> xs = collect_counted_numbers(args);
  if (!xs.ok()) return xs.error();
  const ArgResult<double> m = median_of_counted(std::move(xs).value());
  if (!m.ok()) return m.error();
  return number_result(m.value());
}

using RankedStatistic = ArgResult<double> (*)(std::span<const double>, double);

// Data from argument 0 and a number from argument 1, then the statistic.
template <RankedStatistic Statistic>
FunctionResult data_and_number_body(ArgList args) {
  const Numbers data = numbers_of_arg(args, 0);
  if (!data.ok()) return data.error();
  const ArgResult<double> k = number_arg(args, 1);
  if (!k.ok()) return k.error();
  const ArgResult<double> r = Statistic(data.value(), k.value());
  if (!r.ok()) return r.error();
  return number_result(r.value());
}

ArgResult<double> k_largest(std::span<const double> list, double k) {
  return kth_order_statistic(list, k, true);
}
ArgResult<double> k_smallest(std::span<const double> list, double k) {
  return kth_order_statistic(list, k, false);
}

FunctionResult mode_single_body(ArgList args) {
  const Numbers xs = collect_mode_numbers(args);
  if (!xs.ok()) return xs.error();
  const ArgResult<double> m = mode_single(xs.value());
  if (!m.ok()) return m.error();
  return number_result(m.value());
}

FunctionResult mode_multiple_body(ArgList args) {
  const Numbers xs = collect_mode_numbers(args);
  if (!xs.ok()) return xs.error();
  const std::vector<double> all = modes(xs.value());
  if (all.empty()) return CellError::NA;
  return column_result(all);
}

// ---- PERCENTRANK ----

// Relative standing of v in the ascending list.
double percent_rank_fraction(const std::vector<double>& sorted, bool exclusive, double v) {
  const auto below = static_cast<double>(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
  const auto n = static_cast<double>(sorted.size());
  if (exclusive) return (below + 1.0) / (n + 1.0);
  if (sorted.size() <= 1) return 1.0;
  return below / (n - 1.0);
}

// r cut (not rounded) to d decimals, d from 1 to 14. The addend keeps a
// product a hair below a whole number (0.29 * 100) from losing a digit.
double truncate_to_digits(double r, int d) {
  double t = 1.0;
  for (int i = 0; i < d; ++i) t *= 10.0;
  return std::floor(r * t + 1e-9) / t;
}

template <bool Exclusive>
FunctionResult percent_rank_body(ArgList args) {
  const Numbers data = numbers_of_arg(args, 0);
  if (!data.ok()) return data.error();
  const std::vector<double> sorted = sort_numbers(data.value());
  const ArgResult<double> x = number_arg(args, 1);
  if (!x.ok()) return x.error();
  const ArgResult<double> significance = number_arg_or(args, 2, 3.0);
  if (!significance.ok()) return significance.error();
  const double d = std::trunc(significance.value());
  if (!(d >= 1.0)) return CellError::Num;
  if (sorted.empty()) return CellError::Num;
  if (d >= 309.0) return CellError::Div0;
  const double v = x.value();
  if (v < sorted.front() || v > sorted.back()) return CellError::NA;
  double r = 0.0;
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), v);
  if (*at == v) {
    r = percent_rank_fraction(sorted, Exclusive, v);
  } else {
    // v lies strictly between two of the numbers: *at is the smallest above it.
    const double hi = *at;
    const double lo = *(at - 1);
    const double f_lo = percent_rank_fraction(sorted, Exclusive, lo);
    const double f_hi = percent_rank_fraction(sorted, Exclusive, hi);
    r = f_lo + (v - lo) / (hi - lo) * (f_hi - f_lo);
  }
  if (d >= 15.0) return number_result(round_to_significant_digits(r, 15));
  return number_result(truncate_to_digits(r, static_cast<int>(d)));
}

// ---- RANK ----

template <bool Average>
FunctionResult rank_body(ArgList args) {
  const ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  const ArgResult<const FunctionArg*> ref = required_arg(args, 1);
  if (!ref.ok()) return ref.error();
  if (!ref.value()->from_reference) return CellError::Value;
  const Numbers data = numbers_of_arg(args, 1);
  if (!data.ok()) return data.error();
  const ArgResult<double> order = number_arg_or(args, 2, 0.0);
  if (!order.ok()) return order.error();
  const bool ascending = order.value() != 0.0;
  const double v = x.value();
  double equal = 0.0;
  double before = 0.0;
  for (double y : data.value()) {
    if (y == v)
      equal += 1.0;
    else if (ascending ? y < v : y > v)
      before += 1.0;
  }
  if (equal == 0.0) return CellError::NA;
  return number_result(Average ? before + 1.0 + (equal - 1.0) / 2.0 : before + 1.0);
}

constexpr NamedImpl kOrderImpls[] = {
    {"MEDIAN", stat_entry<median_body>},
    {"MODE", stat_entry<mode_single_body>},
    {"MODE.SNGL", stat_entry<mode_single_body>},
    {"MODE.MULT", stat_entry<mode_multiple_body>},
    {"MIN", stat_entry<extreme_body<false, false>>},
    {"MINA", stat_entry<extreme_body<true, false>>},
    {"MAX", stat_entry<extreme_body<false, true>>},
    {"MAXA", stat_entry<extreme_body<true, true>>},
    {"LARGE", stat_entry<data_and_number_body<k_largest>>},
    {"SMALL", stat_entry<data_and_number_body<k_smallest>>},
    {"RANK", stat_entry<rank_body<false>>},
    {"RANK.EQ", stat_entry<rank_body<false>>},
    {"RANK.AVG", stat_entry<rank_body<true>>},
    {"PERCENTILE", stat_entry<data_and_number_body<percentile_inclusive>>},
    {"PERCENTILE.INC", stat_entry<data_and_number_body<percentile_inclusive>>},
    {"PERCENTILE.EXC", stat_entry<data_and_number_body<percentile_exclusive>>},
    {"QUARTILE", stat_entry<data_and_number_body<quartile_inclusive>>},
    {"QUARTILE.INC", stat_entry<data_and_number_body<quartile_inclusive>>},
    {"QUARTILE.EXC", stat_entry<data_and_number_body<quartile_exclusive>>},
    {"PERCENTRANK", stat_entry<percent_rank_body<false>>},
    {"PERCENTRANK.INC", stat_entry<percent_rank_body<false>>},
    {"PERCENTRANK.EXC", stat_entry<percent_rank_body<true>>},
};

}  // namespace

std::span<const NamedImpl> stat_order_impls() { return kOrderImpls; }

}  // namespace tabloom::functions
