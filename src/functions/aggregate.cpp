// aggregate_by_number and the list statistics it is built from. Selection
// (nth_element on a copy) finds order statistics without a full sort.
#include "functions/aggregate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tabloom::functions {

using core::CellError;
using core::Value;

// An empty list is refused first because 0.0 / 0 would give NaN rather than an error value.
ArgResult<double> mean_of(std::span<const double> list) {
  if (list.empty()) return CellError::Div0;
  double sum = 0.0;
  for (double x : list) sum += x;
  return sum / static_cast<double>(list.size());
}

SplitMean split_mean(std::span<const double> list) {
  if (list.empty()) return {};
  const double n = static_cast<double>(list.size());
  double sum = 0.0;
  for (double x : list) sum += x;
  SplitMean m;
  m.high = sum / n;
  double rest = 0.0;
  // With an exact mean these differences would add up to 0. What remains is about n times the
  // rounding error of high, so dividing it by n gives the correction kept in low. This needs a
  // second pass because high must be final first.
  for (double x : list) rest += x - m.high;
  m.low = rest / n;
  return m;
}

// For 1, 2, 3, 4 the mean is 2.5 and the squares are 2.25 + 0.25 + 0.25 + 2.25 = 5. The sample
// variance divides that by 3, the population variance by 4.
double sum_squared_deviations(std::span<const double> list) {
  const SplitMean m = split_mean(list);
  double squares = 0.0;
  for (double x : list) {
    const double d = m.deviation(x);
    squares += d * d;
  }
  return squares;
}

namespace {

// Sum of ((x - m) / s)^power in list order, power 3 or 4.
double standardized_power_sum(std::span<const double> list, const SplitMean& m, double s, int power) {
  double sum = 0.0;
  for (double x : list) {
    const double z = m.deviation(x) / s;
    // The cube keeps the sign of the deviation and the fourth power drops it. Any power other than
    // 3 is taken as 4.
    sum += power == 3 ? z * z * z : z * z * z * z;
  }
  return sum;
}

// The standard deviation a moment is scaled by; #DIV/0! when it is 0.
ArgResult<double> nonzero_deviation(double squares, double divisor) {
  // A constant list such as 5, 5, 5 has s = 0, and each standardized deviation would then be 0 /
  // 0. Callers choose the divisor: n - 1 for a sample, n for a population.
  const double s = std::sqrt(squares / divisor);
  if (s == 0.0) return CellError::Div0;
  return s;
}

}  // namespace

ArgResult<double> sample_skewness(std::span<const double> list) {
  // The formula divides by n - 2, which is 0 for two numbers.
  if (list.size() <= 2) return CellError::Div0;
  const double n = static_cast<double>(list.size());
  const ArgResult<double> s = nonzero_deviation(sum_squared_deviations(list), n - 1.0);
  if (!s.ok()) return s.error();
  // For 1, 2, 6 the deviations are -2, -1, 3, so s is the root of 14 / 2 and the cubes add up to
  // 18. The power sum is 18 / 7^1.5, about 0.972, and the factor 3 / (2 * 1) makes it about 1.458.
  return n / ((n - 1.0) * (n - 2.0)) * standardized_power_sum(list, split_mean(list), s.value(), 3);
}

ArgResult<double> sample_kurtosis(std::span<const double> list) {
  if (list.size() <= 3) return CellError::Div0;
  const double n = static_cast<double>(list.size());
  const ArgResult<double> s = nonzero_deviation(sum_squared_deviations(list), n - 1.0);
  if (!s.ok()) return s.error();
  const double s4 = standardized_power_sum(list, split_mean(list), s.value(), 4);
  // For 1, 2, 3, 4 the power sum is 3.69 and the factor is 20 / 6, giving 12.3. The subtracted
  // term is 3 * 9 / 2 = 13.5, so the result is -1.2. Both denominators contain n - 3, hence the
  // size test above.
  return n * (n + 1.0) / ((n - 1.0) * (n - 2.0) * (n - 3.0)) * s4 -
         3.0 * (n - 1.0) * (n - 1.0) / ((n - 2.0) * (n - 3.0));
}

ArgResult<double> population_skewness(std::span<const double> list) {
  if (list.empty()) return CellError::Div0;
  const double n = static_cast<double>(list.size());
  // A single number passes the empty test but has a deviation of 0, so it ends here with #DIV/0!.
  const ArgResult<double> s = nonzero_deviation(sum_squared_deviations(list), n);
  if (!s.ok()) return s.error();
  return standardized_power_sum(list, split_mean(list), s.value(), 3) / n;
}

ArgResult<double> sample_variance(std::span<const double> list) {
  // size() is unsigned: without this test an empty list would divide by a wrapped, huge count, and
  // a single number would divide by 0.
  if (list.size() < 2) return CellError::Div0;
  return sum_squared_deviations(list) / static_cast<double>(list.size() - 1);
}

ArgResult<double> population_variance(std::span<const double> list) {
  if (list.empty()) return CellError::Div0;
  return sum_squared_deviations(list) / static_cast<double>(list.size());
}

double max_or_zero(std::span<const double> list) {
  if (list.empty()) return 0.0;
  // Starting from minus infinity lets a list of negative numbers work: -3, -7 gives -3, not 0. The
  // early return keeps the infinity from becoming the result of an empty list.
  double m = -std::numeric_limits<double>::infinity();
  for (double x : list) m = std::max(m, x);
  return m;
}

double min_or_zero(std::span<const double> list) {
  if (list.empty()) return 0.0;
  double m = std::numeric_limits<double>::infinity();
  for (double x : list) m = std::min(m, x);
  return m;
}

double product_of(std::span<const double> list) {
  if (list.empty()) return 0.0;
  double p = 1.0;
  for (double x : list) p *= x;
  return p;
}

namespace {

// The element of the given rank (0-based, ascending); `work` is reordered.
double select_rank(std::vector<double>& work, std::size_t rank) {
  // Besides placing the ranked element, this leaves nothing greater on its left and nothing
  // smaller on its right. median and value_at_position rely on that split to find the neighbouring
  // element. The rank must be below the size.
  std::nth_element(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(rank), work.end());
  return work[rank];
}

}  // namespace

ArgResult<double> median(std::span<const double> list) {
  if (list.empty()) return CellError::Num;
  std::vector<double> work(list.begin(), list.end());
  // For an even count h is the upper of the two middle ranks. With 7, 1, 5, 3, h is 2 and b is 5;
  // the greatest element left of it is 3, so the median is 4.
  const std::size_t h = work.size() / 2;
  const double b = select_rank(work, h);
  if (work.size() % 2 == 1) return b;
  // After selection every element left of h is not greater than b.
  const double a = *std::max_element(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(h));
  // Two numbers within this bound cannot overflow when added. Larger ones are halved first, so
  // 1.5e308 and 1.7e308 give about 1.6e308 instead of infinity. Halving first is not used
  // everywhere because it can lose the last bit of extremely small numbers.
  constexpr double kHalfMax = 8.988465674311579e307;
  if (std::fabs(a) <= kHalfMax && std::fabs(b) <= kHalfMax) return (a + b) * 0.5;
  return a * 0.5 + b * 0.5;
}

ArgResult<double> median_of_counted(std::vector<std::pair<double, std::uint64_t>> counted) {
  std::uint64_t n = 0;
  for (const auto& [x, count] : counted) n += count;
  if (n == 0) return CellError::Num;
  std::sort(counted.begin(), counted.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  // The number at 0-based rank `rank` of the list in order.
  auto at_rank = [&counted](std::uint64_t rank) {
    // Each run that ends before the wanted rank is skipped by taking its count off the rank. With
    // 1 three times, 5 twice and 9 once, rank 3 skips the first run and becomes 0, which gives 5;
    // rank 2 gives 1. The median of those six numbers is 3.
    for (const auto& [x, count] : counted) {
      if (rank < count) return x;
      rank -= count;
    }
    return counted.back().first;
  };
  const std::uint64_t h = n / 2;
  const double b = at_rank(h);
  if (n % 2 == 1) return b;
  // n is even and not 0 here, so h is at least 1 and h - 1 cannot wrap.
  const double a = at_rank(h - 1);
  constexpr double kHalfMax = 8.988465674311579e307;
  if (std::fabs(a) <= kHalfMax && std::fabs(b) <= kHalfMax) return (a + b) * 0.5;
  return a * 0.5 + b * 0.5;
}

std::vector<double> modes(std::span<const double> list) {
  // Equal values are brought together by sorting (value, position) pairs, so
  // the cost is n log n however many distinct values the list holds; each
  // run's first position keeps the order of first appearance.
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) order.emplace_back(list[i] == 0.0 ? 0.0 : list[i], i);
  // Pairs with equal values are ordered by position, so the first pair of each run holds the
  // value's earliest position.
  std::sort(order.begin(), order.end());
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // (first position, count)
  std::size_t best = 0;
  for (std::size_t a = 0; a < order.size();) {
    std::size_t b = a + 1;
    while (b < order.size() && order[b].first == order[a].first) ++b;
    runs.emplace_back(order[a].second, b - a);
    best = std::max(best, b - a);
    a = b;
  }
  std::vector<double> out;
  // best is 0 for an empty list and 1 when all values differ; neither has a mode.
  if (best < 2) return out;
  std::vector<std::size_t> firsts;
  for (const auto& [first, count] : runs) {
    if (count == best) firsts.push_back(first);
  }
  // Runs come in order of value, so the tied ones are put back in order of appearance. For 3, 1,
  // 3, 1, 2 the tied first positions are 1 and 0; sorted, they give 3 and then 1.
  std::sort(firsts.begin(), firsts.end());
  for (std::size_t first : firsts) out.push_back(list[first]);
  return out;
}

ArgResult<double> mode_single(std::span<const double> list) {
  const std::vector<double> all = modes(list);
  if (all.empty()) return CellError::NA;
  return all.front();
}

ArgResult<double> kth_order_statistic(std::span<const double> list, double k, bool largest) {
  const double kk = std::ceil(k);
  const double n = static_cast<double>(list.size());
  // The negated comparison also refuses a NaN k. Both bounds must hold before the conversion to an
  // index.
  if (!(kk >= 1.0) || kk > n) return CellError::Num;
  const auto ki = static_cast<std::size_t>(kk);
  std::vector<double> work(list.begin(), list.end());
  // The 1-based k becomes a 0-based ascending rank. In 10, 20, 30, 40 with k = 2, the largest side
  // takes rank 2, which is 30, and the smallest side takes rank 1, which is 20.
  return select_rank(work, largest ? work.size() - ki : ki - 1);
}

ArgResult<double> value_at_position(std::span<const double> list, double p) {
  const double f = std::floor(p);
  const std::size_t i = f <= 0.0 ? 0 : f >= 1.8446744073709552e19 ? SIZE_MAX : static_cast<std::size_t>(f);
  if (i >= list.size()) return CellError::Num;
  std::vector<double> work(list.begin(), list.end());
  const double lower = select_rank(work, i);
  const double fraction = p - f;
  // A whole rank, or the last element, has no upper neighbour to blend with.
  if (!(fraction > 0.0) || i + 1 >= work.size()) return lower;
  // After selection every element right of i is not less than lower.
  const double upper = *std::min_element(work.begin() + static_cast<std::ptrdiff_t>(i + 1), work.end());
  // For 40, 10, 30, 20 and p = 1.5, lower is 20, upper is 30 and the result is 25.
  return lower + fraction * (upper - lower);
}

ArgResult<double> percentile_inclusive(std::span<const double> list, double k) {
  if (list.empty()) return CellError::Num;
  if (!(k >= 0.0 && k <= 1.0)) return CellError::Num;
  // k = 0 maps to the first element and k = 1 to the last. Five numbers and k = 0.3 give position
  // 1.2.
  return value_at_position(list, k * static_cast<double>(list.size() - 1));
}

ArgResult<double> percentile_exclusive(std::span<const double> list, double k) {
  if (list.empty()) return CellError::Num;
  if (!(k > 0.0 && k < 1.0)) return CellError::Num;
  const double n = static_cast<double>(list.size());
  const double c = k * (n + 1.0);
  // c is a 1-based position, so only k from 1 / (n + 1) to n / (n + 1) has an answer. With four
  // numbers, k = 0.25 gives c = 1.25, while k = 0.1 gives 0.5 and #NUM!.
  if (c < 1.0 || c > n) return CellError::Num;
  return value_at_position(list, c - 1.0);
}

ArgResult<double> quartile_inclusive(std::span<const double> list, double quart) {
  const double q = std::trunc(quart);
  if (!(q >= 0.0 && q <= 4.0)) return CellError::Num;
  return percentile_inclusive(list, q * 0.25);
}

ArgResult<double> quartile_exclusive(std::span<const double> list, double quart) {
  const double q = std::trunc(quart);
  // Quarters 0 and 4 would be k = 0 and k = 1, which the exclusive percentile does not accept.
  if (!(q >= 1.0 && q <= 3.0)) return CellError::Num;
  return percentile_exclusive(list, q * 0.25);
}

namespace {

// What one walk over the values gathers. When error is set the walk stopped there, and the other
// two fields cover only the values before it.
struct Visit {
  std::vector<double> numbers;
  std::size_t non_empty = 0;
  std::optional<CellError> error;
};

// Adds one value (not an array) to the visit; false when it ends the visit.
// Counting takes an error as a value that is not a number, as COUNT and
// COUNTA do; every other statistic ends on it.
bool visit_one(const Value& v, Visit& visit, bool counting) {
  if (v.is_error() && !counting) {
    visit.error = v.error_value();
    return false;
  }
  if (v.is_number()) visit.numbers.push_back(v.number_value());
  if (!v.is_empty()) ++visit.non_empty;
  return true;
}

Visit visit_values(std::span<const Value> values, bool counting) {
  Visit visit;
  for (const Value& v : values) {
    if (v.is_array()) {
      for (const Value& e : v.array_value().values()) {
        if (!visit_one(e, visit, counting)) return visit;
      }
    } else if (!visit_one(v, visit, counting)) {
      return visit;
    }
  }
  return visit;
}

ArgResult<double> root_of(ArgResult<double> variance) {
  if (!variance.ok()) return variance;
  return std::sqrt(variance.value());
}

double sum_of(std::span<const double> list) {
  double s = 0.0;
  for (double x : list) s += x;
  return s;
}

ArgResult<double> compute(std::uint32_t n, const Visit& visit, double k) {
  // The span views visit.numbers, so it is valid only while the visit lives.
  const std::span<const double> list(visit.numbers);
  switch (n) {
    case 1: return mean_of(list);
    case 2: return static_cast<double>(list.size());
    case 3: return static_cast<double>(visit.non_empty);
    case 4: return max_or_zero(list);
    case 5: return min_or_zero(list);
    case 6: return product_of(list);
    case 7: return root_of(sample_variance(list));
    case 8: return root_of(population_variance(list));
    case 9: return sum_of(list);
    case 10: return sample_variance(list);
    case 11: return population_variance(list);
    case 12: return median(list);
    case 13: return mode_single(list);
    case 14: return kth_order_statistic(list, k, true);
    case 15: return kth_order_statistic(list, k, false);
    case 16: return percentile_inclusive(list, k);
    case 17: return quartile_inclusive(list, k);
    case 18: return percentile_exclusive(list, k);
    case 19: return quartile_exclusive(list, k);
    default: return CellError::Value;
  }
}

}  // namespace

Value aggregate_by_number(std::uint32_t function_number, std::span<const Value> values,
                          const std::optional<Value>& k) {
  const std::uint32_t n = function_number >= 101 && function_number <= 111 ? function_number - 100 : function_number;
  // The counting choice uses the reduced number, so 102 and 103 count errors just as 2 and 3 do.
  const Visit visit = visit_values(values, n == 2 || n == 3);
  // An error among the values is reported before k is looked at, so it wins over a missing or
  // unreadable k.
  if (visit.error) return Value::error(*visit.error);
  double k_number = 0.0;
  if (n >= 14 && n <= 19) {
    if (!k) return Value::error(CellError::Value);
    const core::CellResult<double> x = k->to_scalar().to_number();
    if (!x.ok()) return Value::error(x.error());
    k_number = x.value();
  }
  const ArgResult<double> result = compute(n, visit, k_number);
  if (!result.ok()) return Value::error(result.error());
  // A result that overflowed, such as the product of 1e200 and 1e200, becomes #NUM! in
  // number_result.
  return finish_function_result(number_result(result.value()));
}

}  // namespace tabloom::functions
