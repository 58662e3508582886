// The order-statistics tools: Descriptive Statistics, Histogram and Rank and
// Percentile.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/analysis/internal/analysis.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::CellError;
using core::Value;

namespace {

// Describes columns of numbers by their sorted order: summary statistics and k-th values, counts
// per bin, and ranks with percentages. The three tools each read their range, turn it into
// numbers, sort a copy and place results by group or table offset. Descriptive Statistics and Rank
// and Percentile give every group its own set of columns side by side, while Histogram pools the
// cells of the range into one list. Binary searches do the counting, so the sorting has to come
// first.
constexpr std::uint64_t kMaxBins = 100'000;

// kthLargest / kthSmallest: a number of at least 1, truncated; else absent.
std::optional<std::uint64_t> kth_param(const Params& params, std::string_view key) {
  std::optional<double> x = number_param(params, key);
  if (!x || *x < 1.0) return std::nullopt;
  return saturating_u64(*x);
}

// sorted must hold the same numbers as xs in ascending order, since the minimum and maximum are
// read from its ends. row is the caller's own counter, passed by reference so that the k-th and
// confidence lines follow the summary.
void write_summary(AnalysisReport& report, std::uint32_t& row, std::uint32_t c, std::span<const double> xs,
                   std::span<const double> sorted) {
  const std::size_t n = xs.size();
  const double m = mean_of(xs);
  const double v = sample_variance(xs);
  const double s = std::sqrt(v);
  double sum = 0.0;
  for (double x : xs) sum += x;
  // The standard error needs two numbers. With fewer the cell shows the division error directly.
  const Value std_error = n < 2 ? div0_value() : number_or_div0(s / std::sqrt(static_cast<double>(n)));
  write_labelled_row(report, row, c, "Mean", number_or_div0(m));
  write_labelled_row(report, row, c, "Standard Error", std_error);
  write_labelled_row(report, row, c, "Median", median_value(sorted));
  write_labelled_row(report, row, c, "Mode", mode_value(xs, sorted));
  write_labelled_row(report, row, c, "Standard Deviation", number_or_div0(s));
  write_labelled_row(report, row, c, "Sample Variance", number_or_div0(v));
  write_labelled_row(report, row, c, "Kurtosis", kurtosis_value(xs));
  write_labelled_row(report, row, c, "Skewness", skewness_value(xs));
  // front and back may not be called on an empty vector, so a group without numbers reports 0 for
  // Range, Minimum and Maximum.
  const double lo = n == 0 ? 0.0 : sorted.front();
  const double hi = n == 0 ? 0.0 : sorted.back();
  write_labelled_row(report, row, c, "Range", Value::number(hi - lo));
  write_labelled_row(report, row, c, "Minimum", Value::number(lo));
  write_labelled_row(report, row, c, "Maximum", Value::number(hi));
  write_labelled_row(report, row, c, "Sum", Value::number(sum));
  write_labelled_row(report, row, c, "Count", Value::number(static_cast<double>(n)));
}

}  // namespace

ToolResult descriptive_statistics_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups, read_range_groups(engine, params, column_name_tight));
  // Leaving summary out means yes, and only a value that flag_param reads as false turns it off.
  const bool summary = param_member(params, "summary") == nullptr || flag_param(params, "summary");
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<double> confidence, confidence_param(params, "confidence"));
  const std::optional<std::uint64_t> kth_largest = kth_param(params, "kthLargest");
  const std::optional<std::uint64_t> kth_smallest = kth_param(params, "kthSmallest");
  if (!summary && !confidence && !kth_largest && !kth_smallest) {
    return CommandError::invalid_params(kAnalysisCommand,
                                        "choose at least one of summary, confidence, kthLargest or kthSmallest");
  }
  AnalysisReport report;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Each group takes two columns, labels and values, so group 0 starts at column 0 and group 1
    // at column 2.
    const auto c = static_cast<std::uint32_t>(2 * i);
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> xs, numbers_of(groups[i].values, true));
    // The sort works on a copy because the mode is computed from both the original order and the
    // sorted one.
    std::vector<double> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    const std::uint64_t n = xs.size();
    report.set_text(0, c, groups[i].name);
    std::uint32_t row = 2;
    if (summary) write_summary(report, row, c, xs, sorted);
    if (kth_largest) {
      const std::uint64_t k = *kth_largest;
      write_labelled_row(report, row, c, "Largest(" + std::to_string(k) + ")",
                         k <= n ? Value::number(sorted[n - k]) : Value::error(CellError::Num));
    }
    if (kth_smallest) {
      const std::uint64_t k = *kth_smallest;
      write_labelled_row(report, row, c, "Smallest(" + std::to_string(k) + ")",
                         k <= n ? Value::number(sorted[k - 1]) : Value::error(CellError::Num));
    }
    if (confidence) {
      Value half = div0_value();
      // Below two numbers there is no spread to estimate, and with none n - 1 would wrap around,
      // so the division error stays in place.
      if (n >= 2) {
        // T.INV.2T takes the chance outside the interval: a level of 95 becomes 0.05, with n - 1
        // degrees of freedom. The reported figure is half the width of the interval, t * s /
        // sqrt(n).
        const double args[] = {1.0 - *confidence / 100.0, static_cast<double>(n - 1)};
        const double t = value_to_f64(call_stat_function_on("T.INV.2T", args));
        half = number_or_div0(t * std::sqrt(sample_variance(xs)) / std::sqrt(static_cast<double>(n)));
      }
      write_labelled_row(report, row, c, "Confidence Level(" + one_decimal(*confidence) + "%)", half);
    }
  }
  return report;
}

namespace {

// The label is a Value because the bins are numbers while the last row is the text "More".
struct HistogramRow {
  Value label;
  std::uint64_t count = 0;
};

// Flattens a range of any shape into one list, row after row. Labels are handled here and not by
// the reader: just the first value of the whole list is dropped, not one per column.
CommandResult<std::vector<double>> cell_numbers(const Engine& engine, const InputRange& input, bool labels) {
  std::vector<Value> values;
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> rows,
                           read_labelled_groups(engine, input, true, false, [](std::size_t) { return std::string(); }));
  values.reserve(input.range.cell_count());
  for (LabelledGroup& g : rows) {
    for (Value& v : g.values) values.push_back(std::move(v));
  }
  if (labels && !values.empty()) values.erase(values.begin());
  return numbers_of(values, true);
}

void write_histogram_table(AnalysisReport& report, std::uint32_t column, std::span<const HistogramRow> rows,
                           bool cumulative, std::uint64_t total) {
  const std::string_view head[] = {"Bin", "Frequency", cumulative ? "Cumulative %" : ""};
  write_text_row(report, 0, column, head);
  // The running count follows the order of the rows it is given, so the Pareto table gets its own
  // cumulative column. Over all rows it reaches total, which is 100 percent.
  std::uint64_t running = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto r = static_cast<std::uint32_t>(i + 1);
    report.set_value(r, column, rows[i].label);
    report.set_number(r, column + 1, static_cast<double>(rows[i].count));
    if (cumulative) {
      running += rows[i].count;
      report.set_value(r, column + 2, ratio_or_div0(static_cast<double>(running), static_cast<double>(total)));
      report.mark_percent(r, column + 2);
    }
  }
}

}  // namespace

ToolResult histogram_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, kRangeKeys));
  const bool labels = flag_param(params, "labels");
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> data, cell_numbers(engine, input, labels));
  std::vector<double> bins;
  static constexpr std::string_view kBinKeys[] = {"bins", "binRange"};
  if (text_param(params, kBinKeys)) {
    YXO_CMD_ASSIGN_OR_RETURN(InputRange bin_input, input_range_param(engine, params, kBinKeys));
    YXO_CMD_ASSIGN_OR_RETURN(bins, cell_numbers(engine, bin_input, labels));
  } else {
    if (data.empty()) return CommandError::failed("The input range holds no numbers.");
    const auto [lo_it, hi_it] = std::minmax_element(data.begin(), data.end());
    const double lo = *lo_it;
    const double hi = *hi_it;
    // Without given bins, the number of intervals is the whole part of the square root of the
    // count, held between 1 and 1000. Ten numbers give k = 3.
    const auto k = std::clamp<std::uint64_t>(
        static_cast<std::uint64_t>(std::floor(std::sqrt(static_cast<double>(data.size())))), 1, 1000);
    // Equal ends would make k + 1 identical edges, so one bin is enough.
    if (hi == lo) {
      bins.push_back(lo);
    } else {
      // k intervals need k + 1 edges, both ends included. From 0 to 9 with k = 3 the edges are 0,
      // 3, 6 and 9.
      for (std::uint64_t j = 0; j <= k; ++j) {
        bins.push_back(lo + ((hi - lo) * static_cast<double>(j)) / static_cast<double>(k));
      }
    }
  }
  if (bins.empty()) return CommandError::failed("The bin range holds no numbers.");
  if (bins.size() > kMaxBins) {
    return CommandError::invalid_params(kAnalysisCommand, "too many bins (" + std::to_string(kMaxBins) + " at most)");
  }
  // Bins may be given in any order, but the binary search below needs them ascending.
  std::sort(bins.begin(), bins.end());
  std::vector<HistogramRow> rows(bins.size() + 1);
  for (std::size_t j = 0; j < bins.size(); ++j) rows[j].label = Value::number(bins[j]);
  rows.back().label = Value::text("More");
  for (double x : data) {
    // Finds the first bin that is not less than x, so a bin includes its own upper limit. With
    // bins 10 and 20, 10 counts in the first, 10.5 in the second, and 25 runs past the end into
    // "More". Of two equal bins the first takes the counts and the second stays at 0.
    const auto below = static_cast<std::size_t>(std::lower_bound(bins.begin(), bins.end(), x) - bins.begin());
    ++rows[below].count;
  }
  const bool cumulative = flag_param(params, "cumulative");
  AnalysisReport report;
  write_histogram_table(report, 0, rows, cumulative, data.size());
  if (flag_param(params, "pareto")) {
    std::vector<HistogramRow> sorted = rows;
    // A stable sort keeps bins with equal counts in ascending bin order. The "More" row is sorted
    // along with the rest.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HistogramRow& a, const HistogramRow& b) { return a.count > b.count; });
    // Starts right after the first table, which is three columns wide with percentages and two
    // without. In the narrow case the first table also wrote an empty heading at column 2, so the
    // order of the two calls matters.
    write_histogram_table(report, cumulative ? 3 : 2, sorted, cumulative, data.size());
  }
  return report;
}

ToolResult rank_percentile_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups, read_range_groups(engine, params, column_name_tight));
  AnalysisReport report;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(4 * i);
    const std::string_view head[] = {"Point", groups[i].name, "Rank", "Percent"};
    write_text_row(report, 0, c, head);
    std::vector<std::pair<double, double>> entries;  // (value, point)
    for (std::size_t p = 0; p < groups[i].values.size(); ++p) {
      const Value& v = groups[i].values[p];
      if (v.is_empty()) continue;
      if (!v.is_number()) return CommandError::failed(std::string(kNonNumeric));
      // The point is the position in the group, counted from 1 with blanks included. For 7, blank,
      // 4 the points are 1 and 3.
      entries.emplace_back(v.number_value(), static_cast<double>(p + 1));
    }
    std::vector<double> sorted;
    sorted.reserve(entries.size());
    for (const auto& e : entries) sorted.push_back(e.first);
    std::sort(sorted.begin(), sorted.end());
    // Largest first, with ties kept in point order by the stable sort. strong_order puts -0.0
    // below 0.0, yet the searches below compare with less-than and rank the two as equal.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return std::strong_order(a.first, b.first) > 0;
    });
    const std::size_t n = entries.size();
    for (std::size_t j = 0; j < n; ++j) {
      const auto r = static_cast<std::uint32_t>(j + 1);
      const double value = entries[j].first;
      const auto at_most = static_cast<std::size_t>(std::upper_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
      const auto less = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
      report.set_number(r, c, entries[j].second);
      report.set_number(r, c + 1, value);
      // n - at_most is how many numbers are larger, so equal values share the best rank. For 10,
      // 20, 20, 30 both 20s have at_most = 3 and rank 2, and 10 has rank 4.
      report.set_number(r, c + 2, static_cast<double>(n - at_most + 1));
      // The share of the other numbers that are smaller, cut to three decimals and not rounded: 20
      // in that list gives 1 / 3, shown as 0.333. The 1e-9 rescues products that fall just under a
      // whole number. A lone number gets 1, which avoids dividing by zero.
      const double percent =
          n <= 1 ? 1.0
                 : std::floor(static_cast<double>(less) / static_cast<double>(n - 1) * 1000.0 + 1e-9) / 1000.0;
      report.set_number(r, c + 3, percent);
      report.mark_percent(r, c + 3);
    }
  }
  return report;
}

}  // namespace tabloom::engine
