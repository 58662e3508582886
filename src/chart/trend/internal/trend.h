// Trend-line fits with their equation and R² texts, and the error amounts of
// error bars: the mathematics behind the marks drawn in render/.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/resolve.h"
#include "model/chart.h"

namespace tabloom::chart {

using XY = std::pair<double, double>;

struct TrendFit {
  model::TrendlineKind kind;
  std::vector<double> coefficients;         // c0 first, in the transformed x
  std::vector<double> scaled_coefficients;  // in u = (x' - x_shift) / x_scale
  double x_shift = 0;
  double x_scale = 1;
  std::optional<double> r_squared;
};

std::optional<int> trendline_degree(const model::TrendlineKind& kind);
bool trend_uses_log_x(const model::TrendlineKind& kind);
bool trend_uses_log_y(const model::TrendlineKind& kind);
std::optional<TrendFit> fit_trendline(const model::Trendline& trendline, const std::vector<XY>& points);
std::optional<double> trend_value_at(const TrendFit& fit, double x);
std::vector<XY> moving_average_points(const std::vector<XY>& points, std::uint32_t period);
std::string trend_number_text(double x);
std::string trend_equation_text(const TrendFit& fit);
std::string trend_r_squared_text(const TrendFit& fit);
std::string trendline_legend_text(const model::Trendline& trendline, std::string_view series_name);
// Forecast distance: finite and above 0, capped at 1e9; else 0.
double forecast_length(double v);

struct PointErrorAmount {
  std::optional<double> centre;  // StdDev bars: the mean
  double minus = 0;
  double plus = 0;
};

struct ValueStats {
  std::size_t count = 0;
  double mean = 0;
  double std_dev = 0;
};

std::optional<ValueStats> value_stats(const std::vector<double>& numbers);
std::vector<std::optional<PointErrorAmount>> error_amounts(const ResolvedErrorBars& bars,
                                                           const std::vector<std::optional<double>>& values);

}  // namespace tabloom::chart
