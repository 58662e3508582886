// Exponential-smoothing forecasts (additive error, trend and season): the
// regular timeline recognised in time stamps, the series built on it, the
// season detection, the fitted model and its forecasts. The worksheet
// functions use all of it; the Forecast Sheet command uses the timeline.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/value.h"

namespace tabloom::functions::ets {

inline constexpr std::size_t kMaxCells = 200000;
inline constexpr std::int64_t kMaxSteps = 200000;

// A regular timeline: point k is start + k * step (numeric), or lies in
// month start_month + k * step_months on the anchor day (monthly).
struct EtsTimeline {
  enum class Kind : std::uint8_t { Numeric, Monthly };
  Kind kind = Kind::Numeric;
  double start = 0;
  double step = 1;
  // Monthly: anchor_day 1..31, or 0 for the month's last day.
  int anchor_day = 0;
  std::int64_t start_month = 0;  // year * 12 + month - 1
  std::int64_t step_months = 1;
  bool date_1904 = false;

  // Sorted, distinct points (at least two); #NUM! when irregular.
  static core::CellResult<EtsTimeline> from_points(std::span<const double> points, bool date_1904);
  // The fractional step index of x.
  std::optional<double> position(double x) const;
};

struct DetectedTimeline {
  EtsTimeline timeline;
  std::int64_t last_index = 0;
};

// The timeline of a set of time stamps and where the last lies; none when
// no regular timeline fits or too many points are missing.
std::optional<DetectedTimeline> detect_timeline(std::span<const double> values, bool date_1904);
// The serial k steps after the last given point.
std::optional<double> point_at(const DetectedTimeline& detected, std::uint32_t k);
// How many steps x lies after the last given point.
std::optional<double> offset_of(const DetectedTimeline& detected, double x);

struct EtsOptions {
  enum class Season : std::uint8_t { Auto, None, Period };
  Season seasonality = Season::Auto;
  std::int64_t period = 0;
  bool data_completion = true;
  int aggregation = 0;  // 0 AVERAGE, 1 COUNT, 2 COUNTA, 3 MAX, 4 MEDIAN, 5 MIN, 6 SUM
};

struct EtsSeries {
  std::vector<double> values;
  EtsTimeline timeline;
  double step = 1;  // in serial units (the mean step of a monthly timeline)
};

core::CellResult<EtsSeries> build_ets_series(const core::Value& values, const core::Value& timeline,
                                             const EtsOptions& options, bool date_1904);
std::vector<double> fill_missing_points(const std::vector<std::optional<double>>& slots);
std::optional<double> aggregate_slot(int aggregation, std::vector<double> present);

// ---- the model ----

struct EtsState {
  std::vector<double> seasonal;
  double level = 0;
  double trend = 0;
  double sse = 0;
};

struct EtsParams {
  double alpha = 0;
  double beta = 0;
  double gamma = 0;
};

struct EtsModel {
  EtsState state;
  std::vector<double> errors;
  EtsParams params;
  std::int64_t period = 0;
  std::size_t n = 0;
};

// One smoothing pass from `initial` (its sse is not read); the seasonal
// indices are copied, never changed in place.
EtsState ets_run(std::span<const double> y, const EtsState& initial, const EtsParams& params,
                 std::vector<double>* errors = nullptr);
// The sum of squared one-step errors of a run, +infinity when not finite.
double ets_objective(std::span<const double> y, const EtsState& initial, const EtsParams& params);

std::int64_t detect_seasonality(std::span<const double> y);
EtsState initial_ets_state(std::span<const double> y, std::int64_t m);
EtsParams optimize_ets_params(std::span<const double> y, const EtsState& initial, bool seasonal);
EtsModel fit_ets_model(std::span<const double> y, std::int64_t m);
double forecast_at(const EtsModel& model, double h);
double forecast_std_error(const EtsModel& model, double h);

}  // namespace tabloom::functions::ets
