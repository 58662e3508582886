// The statistic behind SUBTOTAL and AGGREGATE (aggregate_by_number), and the
// statistics of a list of numbers it is made of: mean, variances, extremes,
// product, median, mode, k-th order statistics, percentiles and quartiles,
// each with the error its worksheet function gives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions {

// Function numbers 1 AVERAGE, 2 COUNT, 3 COUNTA, 4 MAX, 5 MIN, 6 PRODUCT,
// 7 STDEV.S, 8 STDEV.P, 9 SUM, 10 VAR.S, 11 VAR.P, 12 MEDIAN, 13 MODE.SNGL,
// 14 LARGE, 15 SMALL, 16 PERCENTILE.INC, 17 QUARTILE.INC, 18 PERCENTILE.EXC,
// 19 QUARTILE.EXC; 101 to 111 stand for 1 to 11. Arrays among the values
// are visited element by element; the first error value is the result,
// except for 2 and 3, which count an error as COUNT and COUNTA do.
// Numbers 14 to 19 need k (absent: #VALUE!). Any other number: #VALUE!.
core::Value aggregate_by_number(std::uint32_t function_number, std::span<const core::Value> values,
                                const std::optional<core::Value>& k);

// ---- statistics of a list of numbers ----

// Sum in list order divided by the count; empty: #DIV/0!.
ArgResult<double> mean_of(std::span<const double> list);
// The mean of a list split in two: `high`, the sum in list order divided by
// the count, and `low`, the mean of the deviations from `high`. Together they
// give each deviation from the mean to full precision even when the numbers
// share a large offset (readings near 1e8), where `high` alone is off by up
// to half its unit in the last place.
struct SplitMean {
  double high = 0.0;
  double low = 0.0;
  double deviation(double x) const { return (x - high) - low; }
};
// Empty: both parts 0.
SplitMean split_mean(std::span<const double> list);
// Sum of squared deviations from the mean (split_mean's deviations); empty: 0.
double sum_squared_deviations(std::span<const double> list);
// SKEW, KURT and SKEW.P of a list: #DIV/0! for fewer than 3 (KURT: 4)
// numbers (SKEW.P: none) or when the standard deviation is 0.
ArgResult<double> sample_skewness(std::span<const double> list);
ArgResult<double> sample_kurtosis(std::span<const double> list);
ArgResult<double> population_skewness(std::span<const double> list);
// Fewer than 2 numbers: #DIV/0!.
ArgResult<double> sample_variance(std::span<const double> list);
// Empty: #DIV/0!.
ArgResult<double> population_variance(std::span<const double> list);
// 0 for an empty list.
double max_or_zero(std::span<const double> list);
double min_or_zero(std::span<const double> list);
// The product in list order; 0 for an empty list.
double product_of(std::span<const double> list);
// Empty: #NUM!. Selection on a copy; the list is not changed.
ArgResult<double> median(std::span<const double> list);
// The median of numbers given with how many times each stands in the list:
// the same number median gives for the list written out.
ArgResult<double> median_of_counted(std::vector<std::pair<double, std::uint64_t>> counted);
// The most frequent values in order of first appearance; empty when no value repeats.
std::vector<double> modes(std::span<const double> list);
// The first of modes; #N/A when there is none.
ArgResult<double> mode_single(std::span<const double> list);
// k rounded up; k below 1 or above the count: #NUM!.
ArgResult<double> kth_order_statistic(std::span<const double> list, double k, bool largest);
// The order statistic at a fractional 0-based rank, interpolated.
ArgResult<double> value_at_position(std::span<const double> list, double p);
ArgResult<double> percentile_inclusive(std::span<const double> list, double k);
ArgResult<double> percentile_exclusive(std::span<const double> list, double k);
ArgResult<double> quartile_inclusive(std::span<const double> list, double quart);
ArgResult<double> quartile_exclusive(std::span<const double> list, double quart);

}  // namespace tabloom::functions
