// The Data Analysis tools: the report block a tool fills, the parameter and
// input readers the tools share, the statistics helpers, the seeded
// generator, the tool functions, the dispatcher and the placement that
// writes a report in one edit transaction.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/tools.h"
#include "core/addr.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/analysis/regression_fit.h"
#include "engine/command_error.h"

namespace tabloom::engine {

// The parameter names under which a tool takes its one input range.
inline constexpr std::string_view kRangeKeys[] = {"range", "input"};

class Engine;

inline constexpr std::string_view kAnalysisCommand = "data.analysisToolPak";
inline constexpr std::uint64_t kMaxAnalysisInputCells = 1'000'000;
inline constexpr std::uint64_t kMaxAnalysisReportCells = 4'000'000;
inline constexpr std::string_view kNonNumeric = "Input range contains non-numeric data.";

// ---- the report block ----

// A tool's result in coordinates relative to its own top-left cell. An
// Empty value is never stored; numbers go through Value::number, so a NaN
// or infinity becomes #NUM!.
class AnalysisReport {
 public:
  using Pos = std::pair<std::uint32_t, std::uint32_t>;

  void set_value(std::uint32_t row, std::uint32_t col, core::Value value);
  void set_number(std::uint32_t row, std::uint32_t col, double x) { set_value(row, col, core::Value::number(x)); }
  // An empty text stores nothing (a caption or name that is blank).
  void set_text(std::uint32_t row, std::uint32_t col, std::string_view text) {
    if (!text.empty()) set_value(row, col, core::Value::text(text));
  }
  void mark_percent(std::uint32_t row, std::uint32_t col) { percent_cells_.emplace_back(row, col); }
  // (rows, cols): one past the largest stored row and column; (0, 0) when empty.
  Pos size() const;

  const std::map<Pos, core::Value>& cells() const { return cells_; }
  const std::vector<Pos>& percent_cells() const { return percent_cells_; }
  const core::Value* at(std::uint32_t row, std::uint32_t col) const;

 private:
  std::map<Pos, core::Value> cells_;
  std::vector<Pos> percent_cells_;
  std::uint32_t max_col_ = 0;
};

void write_labelled_row(AnalysisReport& report, std::uint32_t& row, std::uint32_t col, std::string_view caption,
                        core::Value value);
// Empty texts leave their cell blank but still take their column.
void write_text_row(AnalysisReport& report, std::uint32_t row, std::uint32_t col,
                    std::span<const std::string_view> texts);
// Title at (0, 0), the two captions at (2, 1) and (2, 2); returns 3.
std::uint32_t write_test_header(AnalysisReport& report, std::string_view title, std::string_view caption1,
                                std::string_view caption2);
void write_pair_row(AnalysisReport& report, std::uint32_t row, std::string_view caption, core::Value value1,
                    core::Value value2);

core::Value number_or_div0(double x);
core::Value ratio_or_div0(double a, double b);
core::Value div0_value();
double value_to_f64(const core::Value& value);

// ---- statistics shared by the tools ----
double mean_of(std::span<const double> xs);
double sum_sq_dev(std::span<const double> xs);
double sample_variance(std::span<const double> xs);
double sum_products_dev(std::span<const double> xs, std::span<const double> ys);
core::Value pearson_r(std::span<const double> xs, std::span<const double> ys);
// Count, Sum, Average, Variance.
std::array<core::Value, 4> summary_values(std::span<const double> xs);
core::Value median_value(std::span<const double> sorted);
core::Value mode_value(std::span<const double> xs);
// The same with xs already sorted ascending in `sorted`.
core::Value mode_value(std::span<const double> xs, std::span<const double> sorted);
core::Value kurtosis_value(std::span<const double> xs);
core::Value skewness_value(std::span<const double> xs);
// The worksheet function of that name on plain values: #NAME? for an unknown
// name, #NUM! without a call when a number argument is not finite.
core::Value call_stat_function(std::string_view name, std::span<const core::Value> args);
core::Value call_stat_function_on(std::string_view name, std::span<const double> numbers);
// A whole number with one decimal: "95.0".
std::string one_decimal(double x);
// Shortest decimal text of a number ("1", "2.5").
std::string shortest_number(double x);

// ---- parameter readers ----
std::optional<std::string> text_param(const core::json::JsonValue& params, std::span<const std::string_view> keys);
std::optional<std::string> text_param(const core::json::JsonValue& params, std::string_view key);
bool flag_param(const core::json::JsonValue& params, std::string_view key);
std::optional<double> number_param(const core::json::JsonValue& params, std::string_view key);
CommandResult<std::optional<double>> optional_number_param(const core::json::JsonValue& params,
                                                           std::string_view key);
CommandResult<double> number_param_or(const core::json::JsonValue& params, std::string_view key, double fallback);
CommandResult<double> whole_number_param(const core::json::JsonValue& params, std::string_view key,
                                         std::optional<double> fallback, double min);
CommandResult<double> alpha_param(const core::json::JsonValue& params);
CommandResult<std::optional<double>> confidence_param(const core::json::JsonValue& params, std::string_view key);
bool grouped_by_rows(const core::json::JsonValue& params);
// A float truncated to an unsigned integer, clamped first so that the
// conversion is defined: NaN and negatives give 0, huge values the maximum.
std::uint64_t saturating_u64(double x);

// ---- input readers ----
struct InputRange {
  std::uint64_t sheet = 0;
  core::RangeRef range;
};

struct LabelledGroup {
  std::string name;
  std::vector<core::Value> values;
};

using DefaultName = std::function<std::string(std::size_t index)>;

// A sheet-prefixed or plain A1 range text of the active document; whole
// rows and columns are cut to the used part of the sheet.
CommandResult<InputRange> resolve_analysis_range(const Engine& engine, std::string_view text);
CommandResult<InputRange> input_range_param(const Engine& engine, const core::json::JsonValue& params,
                                            std::span<const std::string_view> keys);
CommandResult<std::vector<LabelledGroup>> read_labelled_groups(const Engine& engine, const InputRange& input,
                                                               bool by_rows, bool labels,
                                                               const DefaultName& default_name);
// The groups of the range under `range` (or `input`): columns, or rows when
// `groupedBy` says so, each named by its first cell when `labels` is on.
CommandResult<std::vector<LabelledGroup>> read_range_groups(const Engine& engine, const core::json::JsonValue& params,
                                                            const DefaultName& default_name);
CommandResult<LabelledGroup> read_single_series(const Engine& engine, const core::json::JsonValue& params,
                                                std::string_view key, std::string_view default_name);
CommandResult<std::vector<double>> numbers_of(std::span<const core::Value> values, bool skip_blanks);
// "Column1", "Column2", ...
std::string column_name_tight(std::size_t index);
// "Column 1", "Column 2", ...
std::string column_name_spaced(std::size_t index);

// ---- the seeded generator (xoshiro256** seeded through SplitMix64) ----
class AnalysisRng {
 public:
  static AnalysisRng from_seed(std::uint64_t seed);
  std::uint64_t next_u64();
  // The top 53 bits as a fraction in [0, 1).
  double next_f64();
  // Uniform in [0, n) by rejection; 0 without a draw when n <= 1.
  std::uint64_t below(std::uint64_t n);
  // Box-Muller, two draws per call, nothing cached.
  double standard_normal();
  const std::array<std::uint64_t, 4>& state() const { return s_; }

 private:
  std::array<std::uint64_t, 4> s_{};
};

inline constexpr std::uint64_t kMaxSeed = 9007199254740991ULL;  // 2^53 - 1
// The seed given under "seed", or microseconds of the clock when none is.
CommandResult<std::uint64_t> read_seed(const core::json::JsonValue& params);
// The time-based seed for a clock reading in milliseconds since 1970.
std::uint64_t seed_from_millis(double millis);

// ---- stopping long runs ----
// A tool's loop polls the engine's progress hook; a stop is this failure.
CommandError analysis_stopped();

// ---- the tools ----
using ToolResult = CommandResult<AnalysisReport>;
using Params = core::json::JsonValue;

ToolResult anova_single_factor_tool(const Engine& engine, const Params& params);
ToolResult anova_two_factor_with_tool(const Engine& engine, const Params& params);
ToolResult anova_two_factor_without_tool(const Engine& engine, const Params& params);
ToolResult correlation_tool(const Engine& engine, const Params& params);
ToolResult covariance_tool(const Engine& engine, const Params& params);
ToolResult descriptive_statistics_tool(const Engine& engine, const Params& params);
ToolResult exponential_smoothing_tool(const Engine& engine, const Params& params);
ToolResult f_test_tool(const Engine& engine, const Params& params);
ToolResult fourier_tool(const Engine& engine, const Params& params);
ToolResult histogram_tool(const Engine& engine, const Params& params);
ToolResult moving_average_tool(const Engine& engine, const Params& params);
ToolResult random_number_generation_tool(const Engine& engine, const Params& params, std::uint64_t seed);
ToolResult rank_percentile_tool(const Engine& engine, const Params& params);
ToolResult regression_tool(const Engine& engine, const Params& params);
ToolResult sampling_tool(const Engine& engine, const Params& params, bool random_method, std::uint64_t seed);
ToolResult t_test_tool(const Engine& engine, const Params& params, std::string_view tool_id);
ToolResult z_test_tool(const Engine& engine, const Params& params);

// Fourier pieces.
struct Complex {
  double re = 0.0;
  double im = 0.0;
};
void fft_in_place(std::span<Complex> samples, bool inverse);

// Random Number Generation pieces.
struct DiscreteTable {
  std::vector<double> cdf;
  double offset = 0.0;
  static DiscreteTable constant(double v) { return DiscreteTable{{1.0}, v}; }
  double sample(AnalysisRng& rng) const;
};
using RatioRule = std::function<double(double k)>;
CommandResult<DiscreteTable> tabulate_distribution(double max, double mode, double pmf0, const RatioRule& ratio);
CommandResult<std::vector<double>> pattern_values(const Params& params);

// ---- the command ----

std::string normalize_choice(std::string_view text);
const AnalysisTool* find_analysis_tool(std::string_view text);
bool is_patterned_distribution(const Params& params);
bool is_random_method(const Params& params);

CommandResult<core::json::JsonValue> place_analysis_report(Engine& engine, const Params& params,
                                                           std::string_view tool_id, const AnalysisReport& report);
CommandResult<core::json::JsonValue> run_analysis_tool(Engine& engine, const Params& params);

}  // namespace tabloom::engine
