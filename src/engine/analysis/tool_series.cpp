// The tools over one series: Moving Average, Exponential Smoothing and
// Fourier Analysis.
#include <bit>
#include <cmath>
#include <optional>

#include "engine/analysis/internal/analysis.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::CellError;
using core::Value;

namespace {

// The largest input fourier_tool accepts. It is itself a power of two, 2 to the 12th, so a
// full-size input passes the length check and takes twelve merging passes.
constexpr std::size_t kMaxFourierPoints = 4096;

// Accepts one row or one column and returns its numbers in order. A single cell counts as a
// column, because the by-rows argument is true only when there is more than one column. Blanks are
// not skipped, so positions in the result match positions in the range.
CommandResult<std::vector<double>> read_series(const Engine& engine, const Params& params) {
  static constexpr std::string_view kKeys[] = {"range", "input"};
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, kKeys));
  if (input.range.row_count() > 1 && input.range.col_count() > 1) {
    return CommandError::failed("Input range must be a single row or column.");
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups,
                           read_labelled_groups(engine, input, input.range.col_count() > 1,
                                                flag_param(params, "labels"),
                                                [](std::size_t) { return std::string(); }));
  if (groups.empty()) return CommandError::invalid_params(kAnalysisCommand, "empty input range");
  return numbers_of(groups.front().values, false);
}

// A number given under `key` that cannot be read is refused with the tool's
// own range message rather than silently taking the default.
CommandResult<double> series_setting(const Params& params, std::string_view key, double fallback,
                                     std::string_view range_message) {
  const core::json::JsonValue* v = param_member(params, key);
  if (v == nullptr || v->is_null()) return fallback;
  // Text made up of whitespace counts as not given. This has to be tested before number_param,
  // whose failure would otherwise turn an empty input box into an error.
  if (v->is_string() && v->as_string().find_first_not_of(" \t\r\n") == std::string::npos) return fallback;
  std::optional<double> x = number_param(params, key);
  if (!x) return CommandError::failed(std::string(range_message));
  return *x;
}

// Row i of the report belongs to series[i], with no heading row, and `forecasts` must be as long
// as `series`. A missing forecast shows as #N/A. The optional second column is the root mean
// square of the last `window` forecast errors, so `window` must be at least 1.
AnalysisReport write_forecast_columns(std::span<const double> series, std::span<const std::optional<double>> forecasts,
                                      std::size_t window, const Params& params) {
  AnalysisReport report;
  const bool errors = flag_param(params, "standardErrors");
  for (std::size_t i = 0; i < series.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(i);
    report.set_value(row, 0, forecasts[i] ? Value::number(*forecasts[i]) : Value::error(CellError::NA));
    if (!errors) continue;
    Value se = Value::error(CellError::NA);
    // Guards the unsigned subtraction below, which would wrap around for the first rows.
    if (i + 1 >= window) {
      double sum = 0.0;
      bool complete = true;
      // Every point in the window needs a forecast or the cell stays #N/A. A moving average over 3
      // has its first forecast at index 2, so its first error value appears at index 4.
      for (std::size_t j = i + 1 - window; j <= i; ++j) {
        if (!forecasts[j]) {
          complete = false;
          break;
        }
        sum += (series[j] - *forecasts[j]) * (series[j] - *forecasts[j]);
      }
      if (complete) se = Value::number(std::sqrt(sum / static_cast<double>(window)));
    }
    report.set_value(row, 1, se);
  }
  return report;
}

}  // namespace

ToolResult moving_average_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> y, read_series(engine, params));
  static constexpr std::string_view kMessage =
      "The interval must be a whole number from 1 to the number of data points.";
  YXO_CMD_ASSIGN_OR_RETURN(double interval, series_setting(params, "interval", 3.0, kMessage));
  // Must come before the cast to an unsigned size. NaN is refused as well, since it is unequal to
  // its own truncation, and an empty series fails because no interval of 1 or more fits in it.
  if (interval < 1 || std::trunc(interval) != interval || interval > static_cast<double>(y.size())) {
    return CommandError::failed(std::string(kMessage));
  }
  const auto w = static_cast<std::size_t>(interval);
  std::vector<std::optional<double>> forecasts(y.size());
  // Keeps a running sum instead of adding up each window again. For 2, 4, 6, 8 with an interval of
  // 3, the sum is 12 at index 2, giving 4; at index 3 it becomes 20 - 2 = 18, giving 6. The
  // average at i includes y[i] itself.
  double sum = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    sum += y[i];
    if (i >= w) sum -= y[i - w];
    if (i + 1 >= w) forecasts[i] = sum / interval;
  }
  return write_forecast_columns(y, forecasts, w, params);
}

ToolResult exponential_smoothing_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> y, read_series(engine, params));
  static constexpr std::string_view kMessage = "The damping factor must be between 0 and 1.";
  YXO_CMD_ASSIGN_OR_RETURN(double d, series_setting(params, "damping", 0.3, kMessage));
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(d >= 0.0 && d <= 1.0)) return CommandError::failed(std::string(kMessage));
  std::vector<std::optional<double>> forecasts(y.size());
  // Index 0 has nothing before it and stays empty. Index 1 takes y[0] as its start, which also
  // ensures that the previous forecast exists from index 2 on. With 10, 20, 30 and a damping of
  // 0.3, the forecasts are 10 and then 0.7 * 20 + 0.3 * 10 = 17.
  for (std::size_t i = 1; i < y.size(); ++i) {
    forecasts[i] = i == 1 ? y[0] : (1 - d) * y[i - 1] + d * *forecasts[i - 1];
  }
  // Smoothing has no interval, so its error column uses a fixed window of 3; the first error value
  // appears at index 3.
  return write_forecast_columns(y, forecasts, 3, params);
}

// An iterative radix-2 transform that overwrites its input: reorder by reversed index bits, then
// merge blocks of doubling size. A length that is not a power of two is left untouched without any
// signal, so callers must check it first. One element is its own transform.
void fft_in_place(std::span<Complex> x, bool inverse) {
  const std::size_t n = x.size();
  if (n < 2 || !std::has_single_bit(n)) return;
  const int bits = std::countr_zero(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = 0;
    // Reverses the low `bits` bits of i. For n = 8, index 1 (001) maps to 4 (100). Swapping only
    // when i < j keeps each pair from being swapped back.
    for (int b = 0; b < bits; ++b) j |= ((i >> b) & 1U) << (bits - 1 - b);
    if (i < j) std::swap(x[i], x[j]);
  }
  const double sign = inverse ? 1.0 : -1.0;
  for (std::size_t s = 2; s <= n; s *= 2) {
    const double theta = sign * 2 * 3.141592653589793 / static_cast<double>(s);
    for (std::size_t b = 0; b < n; b += s) {
      for (std::size_t k = 0; k < s / 2; ++k) {
        // The angle is worked out afresh for each k instead of by repeated multiplication, so
        // rounding errors do not build up along the block.
        const double wr = std::cos(theta * static_cast<double>(k));
        const double wi = std::sin(theta * static_cast<double>(k));
        // Both inputs are copied before either slot is written, because the results go back into
        // the same two places.
        const Complex u = x[b + k];
        const Complex t = x[b + k + s / 2];
        const Complex v{t.re * wr - t.im * wi, t.re * wi + t.im * wr};
        x[b + k] = Complex{u.re + v.re, u.im + v.im};
        x[b + k + s / 2] = Complex{u.re - v.re, u.im - v.im};
      }
    }
  }
  // The whole 1/n factor is applied on the inverse side, so a forward transform followed by an
  // inverse one returns the input up to rounding.
  if (inverse) {
    for (Complex& c : x) {
      c.re /= static_cast<double>(n);
      c.im /= static_cast<double>(n);
    }
  }
}

ToolResult fourier_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(LabelledGroup group, read_single_series(engine, params, "range", ""));
  const std::size_t n = group.values.size();
  if (n < 1 || n > kMaxFourierPoints || !std::has_single_bit(n)) {
    return CommandError::failed("Fourier Analysis needs 1, 2, 4, 8 \u2026 " + std::to_string(kMaxFourierPoints) +
                                " input values (a power of two).");
  }
  std::vector<Complex> samples(n);
  // Collects the sum of the absolute parts of all inputs. No forward output can be larger than
  // this, which makes it a fair measure for the rounding tolerance below.
  double scale = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Value& v = group.values[i];
    if (v.is_empty()) return CommandError::failed(std::string(kNonNumeric));
    // The worksheet functions do the parsing, so a cell may hold a plain number or complex text; a
    // result that is not a number from either one refuses the range.
    const Value re = call_stat_function("IMREAL", std::span(&v, 1));
    const Value im = call_stat_function("IMAGINARY", std::span(&v, 1));
    if (!re.is_number() || !im.is_number()) {
      return CommandError::failed("Input range must hold numbers or complex numbers such as 3+4i.");
    }
    samples[i] = Complex{re.number_value(), im.number_value()};
    scale += std::fabs(samples[i].re) + std::fabs(samples[i].im);
  }
  const bool inverse = flag_param(params, "inverse");
  fft_in_place(samples, inverse);
  // Parts this close to zero are treated as rounding noise and written as exact zeros. The limit
  // grows with the number of passes and the input size: 8 points with a scale of 36 give 3 * 36 *
  // 2^-49, about 1.9e-13. The inverse outputs were divided by n, so their limit is too.
  double tol = 0x1.0p-49 * std::log2(static_cast<double>(n)) * scale;
  if (inverse) tol /= static_cast<double>(n);
  // An infinite limit would turn every finite output into zero, so flattening is limited to exact
  // zeros in that case.
  if (!std::isfinite(tol)) tol = 0.0;
  AnalysisReport report;
  const bool labels = flag_param(params, "labels");
  if (labels && !group.name.empty()) report.set_text(0, 0, group.name);
  // With labels on, row 0 stays reserved even if the label is empty, so the results start at row
  // 1.
  const std::uint32_t start = labels ? 1 : 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double re = std::fabs(samples[k].re) <= tol ? 0.0 : samples[k].re;
    const double im = std::fabs(samples[k].im) <= tol ? 0.0 : samples[k].im;
    const double args[] = {re, im};
    report.set_value(start + static_cast<std::uint32_t>(k), 0, call_stat_function_on("COMPLEX", args));
  }
  return report;
}

}  // namespace tabloom::engine
