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
#include "functions/ets_timeline.h"

namespace tabloom::functions::ets {

inline constexpr std::size_t kMaxCells = 200000;
inline constexpr std::int64_t kMaxSteps = 200000;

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
