// The Forecast Sheet command (data.forecastSheet): a history of a timeline
// and values becomes a new worksheet whose forecast, confidence bounds and
// optional statistics are live FORECAST.ETS formulas over that history,
// with a table over the block and a chart of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/command_error.h"
#include "functions/ets_timeline.h"

namespace tabloom::engine {

class Engine;
struct EditContext;

// Budgets of one forecast sheet.
inline constexpr std::size_t kMaxForecastHistory = 10000;
inline constexpr std::uint64_t kMaxForecastCells = 500000;
inline constexpr std::uint32_t kMaxForecastSteps = 10000;

enum class ForecastChart : std::uint8_t { Line, Column };

struct ForecastOptions {
  std::optional<double> confidence = 0.95;  // none: no confidence bounds
  std::uint32_t seasonality = 1;           // 1 detect, 0 none, 2..8760 a season length
  std::optional<std::uint8_t> aggregation;  // 2..7; none averages duplicate times
  bool statistics = false;
  ForecastChart chart = ForecastChart::Line;
  bool interpolate = true;  // false: missing points count as zeros
};

// One history row: a time and a Number or Empty value.
struct ForecastPoint {
  double time = 0;
  core::Value value;
};

// Everything the sheet writer needs, fixed before the edit starts.
struct ForecastLayout {
  std::uint64_t insert_at = 0;
  std::string sheet_name;
  std::vector<std::string> headers;  // three or five, unique
  std::vector<ForecastPoint> points;
  std::uint32_t history_end_row = 0;  // 1-based rows
  std::uint32_t fit_row = 0;
  std::uint32_t last_row = 0;
  std::vector<double> future_times;
  ForecastOptions options;
  std::string ets_args;
  std::string time_format;
  std::string value_format;
  std::uint32_t statistics_col = 0;  // 0-based columns
  std::uint32_t chart_col = 0;
  std::string table_name;
  std::uint32_t table_id = 0;
  std::uint32_t chart_id = 0;
};

CommandResult<core::json::JsonValue> forecast_sheet(Engine& engine, const core::json::JsonValue& params);

CommandResult<ForecastOptions> read_forecast_options(const core::json::JsonValue& params);
// The trailing FORECAST.ETS arguments: "1,1", "12,0,7".
std::string forecast_ets_args(const ForecastOptions& options);

struct ForecastRanges {
  std::uint64_t sheet = 0;
  std::vector<core::CellRef> timeline;
  std::vector<core::CellRef> values;
};
CommandResult<ForecastRanges> read_forecast_ranges(const Engine& engine, const core::json::JsonValue& params);
CommandResult<std::vector<core::CellRef>> line_cells(const core::RangeRef& range);

CommandResult<std::optional<double>> arg_number_or_percent(const core::json::JsonValue& params, std::string_view key);
CommandResult<std::optional<double>> arg_timeline_value(const core::json::JsonValue& params, std::string_view key,
                                                        core::DateSystem date_system);

std::uint32_t max_forecast_periods(std::size_t history);
std::uint32_t default_forecast_periods(std::size_t history);
CommandResult<std::uint32_t> periods_to_end(const functions::ets::DetectedTimeline& timeline, double end,
                                            std::uint32_t limit);
bool approx_equal(double a, double b);

// The new sheet, inserted at min(insert_at, sheet count) and made active;
// gives the index it went to.
std::uint64_t write_forecast_sheet(EditContext& ctx, const ForecastLayout& layout);

}  // namespace tabloom::engine
