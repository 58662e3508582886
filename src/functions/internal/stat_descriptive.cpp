// Descriptive statistics of one number list: the means (AVERAGE, AVERAGEA,
// GEOMEAN, HARMEAN, TRIMMEAN), the variance and standard-deviation families,
// DEVSQ, AVEDEV, the shape measures KURT, SKEW and SKEW.P, and STANDARDIZE;
// and the descriptive group's list of implementations. Sums are plain
// additions in list order; variances and shape measures take their deviations
// from the split mean of aggregate.h.
#include <cmath>
#include <vector>

#include "functions/internal/stat_collect.h"
#include "functions/internal/stat_descriptive.h"
#include "functions/internal/stat_parts.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using Numbers = ArgResult<std::vector<double>>;
using Collector = Numbers (*)(ArgList);

// The sum in order over the count, without holding the numbers.
template <bool Counting>
FunctionResult mean_body(ArgList args) {
  const ArgResult<NumberSummary> xs = summarize_numbers(args, Counting);
  if (!xs.ok()) return xs.error();
  // Tested before the division, which would otherwise be 0 / 0. An empty set is #DIV/0! here but
  // #NUM! in devsq_body and #N/A in harmean_body, so the checks can't be merged into one.
  if (xs.value().count == 0) return CellError::Div0;
  return number_result(xs.value().sum / static_cast<double>(xs.value().count));
}

using Statistic = ArgResult<double> (*)(std::span<const double>);

// A variance of the collected numbers, or its square root.
template <Collector Collect, Statistic Variance, bool Root>
FunctionResult variance_body(ArgList args) {
  // The template arguments carry the differences between the variance rows: Collect decides which
  // values count, Variance the divisor, Root whether the square root is taken. A collection error
  // is returned before Variance runs, and no length check is made here, so a list that is too
  // short is left to Variance to report.
  const Numbers xs = Collect(args);
  if (!xs.ok()) return xs.error();
  const ArgResult<double> v = Variance(xs.value());
  if (!v.ok()) return v.error();
  return number_result(Root ? std::sqrt(v.value()) : v.value());
}

FunctionResult devsq_body(ArgList args) {
  const Numbers xs = collect_numbers(args);
  if (!xs.ok()) return xs.error();
  if (xs.value().empty()) return CellError::Num;
  return number_result(sum_squared_deviations(xs.value()));
}

FunctionResult avedev_body(ArgList args) {
  const Numbers xs = collect_numbers(args);
  if (!xs.ok()) return xs.error();
  const std::vector<double>& list = xs.value();
  // Has to come before mean_of, whose result is unwrapped below without an ok() test, and before
  // the division by the list size.
  if (list.empty()) return CellError::Num;
  const double m = mean_of(list).value();
  double sum = 0.0;
  // Absolute deviations from the plain mean: for {1, 2, 6} the mean is 3, the deviations 2, 1 and
  // 3 add up to 6, and the result is 2.
  for (double x : list) sum += std::fabs(x - m);
  return number_result(sum / static_cast<double>(list.size()));
}

bool has_non_positive(const std::vector<double>& list) {
  for (double x : list) {
    // Zero is refused along with negatives, because the callers take log(x) or 1 / x of each
    // element.
    if (x <= 0.0) return true;
  }
  return false;
}

FunctionResult geomean_body(ArgList args) {
  const Numbers xs = collect_numbers(args);
  if (!xs.ok()) return xs.error();
  const std::vector<double>& list = xs.value();
  // The empty test also protects list.front() below, which is undefined for an empty vector.
  if (list.empty() || has_non_positive(list)) return CellError::Num;
  // A constant list gives its value exactly, without the rounding of log and exp.
  bool constant = true;
  for (double x : list) constant = constant && x == list.front();
  if (constant) return number_result(list.front());
  double s = 0.0;
  for (double x : list) s += std::log(x);
  // Averaging logarithms avoids the running product, which could overflow for long or large lists.
  // For {2, 8} the sum is ln 16, half of it is ln 4, and the result is 4 up to rounding.
  return number_result(std::exp(s / static_cast<double>(list.size())));
}

FunctionResult harmean_body(ArgList args) {
  const Numbers xs = collect_numbers(args);
  if (!xs.ok()) return xs.error();
  const std::vector<double>& list = xs.value();
  // An empty list is #N/A here, unlike the #NUM! of geomean_body, so the two tests stay separate.
  if (list.empty()) return CellError::NA;
  if (has_non_positive(list)) return CellError::Num;
  double s = 0.0;
  for (double x : list) s += 1.0 / x;
  // Count over the sum of reciprocals: {2, 6} gives 2 / (1/2 + 1/6) = 3. The earlier checks make s
  // positive, so the division is defined.
  return number_result(static_cast<double>(list.size()) / s);
}

// A shape statistic of the collected numbers.
template <Statistic moment>
FunctionResult moment_body(ArgList args) {
  const Numbers xs = collect_numbers(args);
  if (!xs.ok()) return xs.error();
  const ArgResult<double> value = moment(xs.value());
  if (!value.ok()) return value.error();
  return number_result(value.value());
}

FunctionResult trimmean_body(ArgList args) {
  // Only argument 0 is data, as argument 1 is the fraction to trim, so numbers_of_arg is used in
  // place of collect_numbers. An error in the data is returned before the fraction is read.
  const Numbers data = numbers_of_arg(args, 0);
  if (!data.ok()) return data.error();
  const ArgResult<double> percent = number_arg(args, 1);
  if (!percent.ok()) return percent.error();
  const double p = percent.value();
  // The negated form also rejects NaN, for which both comparisons are false.
  if (!(p >= 0.0 && p < 1.0)) return CellError::Num;
  if (data.value().empty()) return CellError::Num;
  // Sorting puts the smallest and largest values at the ends, where the trimming below cuts them
  // off.
  const std::vector<double> sorted = sort_numbers(data.value());
  const std::size_t n = sorted.size();
  // At most n / 2 (since p < 1), so the kept range is never empty.
  const auto k = static_cast<std::size_t>(std::floor(static_cast<double>(n) * p * 0.5));
  // Drops k values from each end: 10 numbers with p = 0.25 give floor(1.25) = 1, so 8 are kept.
  // The span is a view into sorted, which must stay alive and unchanged until the mean is taken.
  const std::span<const double> kept(sorted.data() + k, n - 2 * k);
  return number_result(mean_of(kept).value());
}

FunctionResult standardize_body(ArgList args) {
  const ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  const ArgResult<double> mean = number_arg(args, 1);
  if (!mean.ok()) return mean.error();
  const ArgResult<double> sd = number_arg(args, 2);
  if (!sd.ok()) return sd.error();
  // A zero deviation is refused too, which rules out division by zero. This is tested after all
  // three arguments are read, so an error in any of them wins over this #NUM!.
  if (sd.value() <= 0.0) return CellError::Num;
  return number_result((x.value() - mean.value()) / sd.value());
}

// Names that share a behaviour, such as STDEV and STDEV.S, use the same template instance, so a
// change to one body or argument set must be made in both rows to keep them equal. The A variants
// of the variance rows differ only in using collect_numbers_a.
constexpr NamedImpl kCenterImpls[] = {
    {"AVERAGE", stat_entry<mean_body<false>>},
    {"AVERAGEA", stat_entry<mean_body<true>>},
    {"STDEV", stat_entry<variance_body<collect_numbers, sample_variance, true>>},
    {"STDEV.S", stat_entry<variance_body<collect_numbers, sample_variance, true>>},
    {"STDEV.P", stat_entry<variance_body<collect_numbers, population_variance, true>>},
    {"STDEVP", stat_entry<variance_body<collect_numbers, population_variance, true>>},
    {"STDEVA", stat_entry<variance_body<collect_numbers_a, sample_variance, true>>},
    {"STDEVPA", stat_entry<variance_body<collect_numbers_a, population_variance, true>>},
    {"VAR", stat_entry<variance_body<collect_numbers, sample_variance, false>>},
    {"VAR.S", stat_entry<variance_body<collect_numbers, sample_variance, false>>},
    {"VAR.P", stat_entry<variance_body<collect_numbers, population_variance, false>>},
    {"VARP", stat_entry<variance_body<collect_numbers, population_variance, false>>},
    {"VARA", stat_entry<variance_body<collect_numbers_a, sample_variance, false>>},
    {"VARPA", stat_entry<variance_body<collect_numbers_a, population_variance, false>>},
    {"DEVSQ", stat_entry<devsq_body>},
    {"AVEDEV", stat_entry<avedev_body>},
    {"GEOMEAN", stat_entry<geomean_body>},
    {"HARMEAN", stat_entry<harmean_body>},
    {"TRIMMEAN", stat_entry<trimmean_body>},
    {"KURT", stat_entry<moment_body<sample_kurtosis>>},
    {"SKEW", stat_entry<moment_body<sample_skewness>>},
    {"SKEW.P", stat_entry<moment_body<population_skewness>>},
    {"STANDARDIZE", stat_entry<standardize_body>},
};

// The three groups in one list, built once.
std::vector<NamedImpl> all_descriptive_impls() {
  std::vector<NamedImpl> all;
  for (std::span<const NamedImpl> group : {stat_center_impls(), stat_order_impls(), stat_counting_impls()}) {
    all.insert(all.end(), group.begin(), group.end());
  }
  return all;
}

}  // namespace

std::span<const NamedImpl> stat_center_impls() { return kCenterImpls; }

std::span<const NamedImpl> stat_descriptive_impls() {
  // Built on the first call, with initialisation that C++ makes thread-safe. The returned span
  // points into this vector, so it has to stay static and must not be changed afterwards.
  static const std::vector<NamedImpl> all = all_descriptive_impls();
  return all;
}

}  // namespace tabloom::functions
