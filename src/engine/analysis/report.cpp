// The report block of the analysis tools, its writers, and the statistics
// and worksheet-function calls that more than one tool uses.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/analysis/internal/analysis.h"
#include "functions/aggregate.h"
#include "functions/args.h"
#include "functions/registry.h"

namespace tabloom::engine {

using core::CellError;
using core::Value;

// Storing at a used position replaces its value, but an Empty is ignored and so does not erase
// what is there.
void AnalysisReport::set_value(std::uint32_t row, std::uint32_t col, Value value) {
  if (value.is_empty()) return;
  const Pos pos{row, col};
  // Tools write row by row, so most cells land at the end of the map.
  if (cells_.empty() || cells_.rbegin()->first < pos) {
    // The position sorts after every stored one, so the hint at the end makes this a constant-time
    // append.
    cells_.emplace_hint(cells_.end(), pos, std::move(value));
  } else {
    cells_.insert_or_assign(pos, std::move(value));
  }
  max_col_ = std::max(max_col_, col);
}

// The map is ordered by row first, so its last key gives the largest row but not the largest
// column, which max_col_ tracks. Cells at (0, 5) and (3, 1) give (4, 6).
AnalysisReport::Pos AnalysisReport::size() const {
  if (cells_.empty()) return {0, 0};
  return {cells_.rbegin()->first.first + 1, max_col_ + 1};
}

// Null means nothing was stored there. The pointer stays valid while further cells are added, as
// map nodes do not move.
const Value* AnalysisReport::at(std::uint32_t row, std::uint32_t col) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? nullptr : &it->second;
}

// The row advances even when the caption or value is blank, so the lines that follow keep their
// places.
void write_labelled_row(AnalysisReport& report, std::uint32_t& row, std::uint32_t col, std::string_view caption,
                        Value value) {
  report.set_text(row, col, caption);
  report.set_value(row, col + 1, std::move(value));
  ++row;
}

void write_text_row(AnalysisReport& report, std::uint32_t row, std::uint32_t col,
                    std::span<const std::string_view> texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].empty()) report.set_text(row, col + static_cast<std::uint32_t>(i), texts[i]);
  }
}

std::uint32_t write_test_header(AnalysisReport& report, std::string_view title, std::string_view caption1,
                                std::string_view caption2) {
  report.set_text(0, 0, title);
  report.set_text(2, 1, caption1);
  report.set_text(2, 2, caption2);
  return 3;
}

void write_pair_row(AnalysisReport& report, std::uint32_t row, std::string_view caption, Value value1,
                    Value value2) {
  report.set_text(row, 0, caption);
  report.set_value(row, 1, std::move(value1));
  report.set_value(row, 2, std::move(value2));
}

// The test comes before Value::number, which would turn a NaN or infinity into #NUM! instead of
// #DIV/0!.
Value number_or_div0(double x) { return std::isfinite(x) ? Value::number(x) : div0_value(); }

// The operands are checked but not the quotient: 1e308 over 1e-10 overflows and becomes #NUM!
// through Value::number.
Value ratio_or_div0(double a, double b) {
  if (b == 0.0 || !std::isfinite(a) || !std::isfinite(b)) return div0_value();
  return Value::number(a / b);
}

Value div0_value() { return Value::error(CellError::Div0); }

double value_to_f64(const Value& value) {
  return value.is_number() ? value.number_value() : std::numeric_limits<double>::quiet_NaN();
}

// The NaN for an empty series is what number_or_div0 later shows as #DIV/0!.
double mean_of(std::span<const double> xs) {
  if (xs.empty()) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (double x : xs) sum += x;
  return sum / static_cast<double>(xs.size());
}

double sum_sq_dev(std::span<const double> xs) { return functions::sum_squared_deviations(xs); }

// Divides by n - 1, so fewer than two values give NaN. For 2, 4, 6 the squared deviations sum to 8
// and the result is 4.
double sample_variance(std::span<const double> xs) {
  if (xs.size() < 2) return std::numeric_limits<double>::quiet_NaN();
  return sum_sq_dev(xs) / static_cast<double>(xs.size() - 1);
}

// Expects series of equal length, since each mean covers its whole series while the products stop
// at the shorter one. For 1, 2, 3 and 2, 4, 6 the sum is 2 + 0 + 2 = 4.
double sum_products_dev(std::span<const double> xs, std::span<const double> ys) {
  const double mx = mean_of(xs);
  const double my = mean_of(ys);
  const std::size_t n = std::min(xs.size(), ys.size());
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += (xs[i] - mx) * (ys[i] - my);
  return s;
}

Value pearson_r(std::span<const double> xs, std::span<const double> ys) {
  if (xs.empty()) return div0_value();
  const double d = std::sqrt(sum_sq_dev(xs) * sum_sq_dev(ys));
  // A constant series has no deviation and makes d zero, which gives #DIV/0! here. For 1, 2, 3 and
  // 2, 4, 6, d is sqrt(2 * 8) = 4 and r is 4 / 4 = 1.
  if (std::isnan(d) || d <= 0.0) return div0_value();
  return Value::number(sum_products_dev(xs, ys) / d);
}

// The four values degrade separately: the single value 7 gives 1, 7, 7 and #DIV/0!, and an empty
// series gives 0, 0 and two #DIV/0!.
std::array<Value, 4> summary_values(std::span<const double> xs) {
  double sum = 0.0;
  for (double x : xs) sum += x;
  return {Value::number(static_cast<double>(xs.size())), Value::number(sum), number_or_div0(mean_of(xs)),
          number_or_div0(sample_variance(xs))};
}

// The input must already be sorted, as the middle is taken by position: 1, 2, 4, 10 gives (2 + 4)
// / 2 = 3.
Value median_value(std::span<const double> sorted) {
  const std::size_t n = sorted.size();
  if (n == 0) return Value::error(CellError::Num);
  if (n % 2 == 1) return Value::number(sorted[n / 2]);
  return Value::number((sorted[n / 2 - 1] + sorted[n / 2]) / 2.0);
}

Value mode_value(std::span<const double> xs) {
  // Sorts a copy, because the original order of xs is needed to settle ties.
  std::vector<double> sorted(xs.begin(), xs.end());
  std::sort(sorted.begin(), sorted.end());
  return mode_value(xs, sorted);
}

// Cell numbers are finite and never -0, so equal doubles have equal bit
// patterns and the sorted copy groups each value's occurrences together.
Value mode_value(std::span<const double> xs, std::span<const double> sorted) {
  // The first pass finds the longest run of equal values, jumping from run to run. If it stays at
  // 1 nothing repeats, and the mode is #N/A.
  std::size_t best = 1;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i + 1;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    best = std::max(best, j - i);
    i = j;
  }
  if (best < 2) return Value::error(CellError::NA);
  // Holds each value whose run has the longest length. The ascending order is what the binary
  // search below depends on.
  std::vector<double> most;  // ascending, as the runs are met
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i + 1;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i == best) most.push_back(sorted[i]);
    i = j;
  }
  // Among tied values the one that comes first in xs wins: 5, 3, 3, 5 gives 3 and 5 as candidates
  // and returns 5.
  for (double x : xs) {
    if (std::binary_search(most.begin(), most.end(), x)) return Value::number(x);
  }
  return Value::error(CellError::NA);
}

// Any failure of the shared function is reported as #DIV/0!, whatever error it carried.
Value kurtosis_value(std::span<const double> xs) {
  const functions::ArgResult<double> k = functions::sample_kurtosis(xs);
  return k.ok() ? Value::number(k.value()) : div0_value();
}

Value skewness_value(std::span<const double> xs) {
  const functions::ArgResult<double> s = functions::sample_skewness(xs);
  return s.ok() ? Value::number(s.value()) : div0_value();
}

// The name is looked up before the arguments are examined, so an unknown name gives #NAME? even
// when a number is NaN. Arguments that are not numbers, errors among them, are passed on to the
// function.
Value call_stat_function(std::string_view name, std::span<const Value> args) {
  const functions::FunctionSpec* spec = functions::lookup_function(name);
  if (spec == nullptr) return Value::error(CellError::Name);
  std::vector<functions::FunctionArg> list;
  list.reserve(args.size());
  for (const Value& v : args) {
    if (v.is_number() && !std::isfinite(v.number_value())) return Value::error(CellError::Num);
    list.push_back(functions::FunctionArg::from_value(v));
  }
  // A fresh context serves each call, so nothing carries over from one to the next.
  functions::BasicEvalContext context;
  return spec->invoke(list, context);
}

Value call_stat_function_on(std::string_view name, std::span<const double> numbers) {
  std::vector<Value> args;
  args.reserve(numbers.size());
  for (double x : numbers) {
    // Kept as given so that a NaN reaches the finiteness check above.
    args.push_back(std::isfinite(x) ? Value::number(x) : Value::number_as_read(x));
  }
  return call_stat_function(name, args);
}

std::string one_decimal(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

std::string shortest_number(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

CommandError analysis_stopped() { return CommandError::failed("Data Analysis was stopped; nothing was written."); }

}  // namespace tabloom::engine
