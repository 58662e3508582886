// Value-axis scales and ticks, and the axis frame that the cartesian chart
// families draw before their marks.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "chart/resolve.h"
#include "chart/scene.h"

namespace tabloom::chart {

struct AxisScale {
  double min = 0;
  double max = 1;
  double step = 0.2;
  // (v - min) / (max - min) clamped to [-0.5, 1.5]; 0 for an unusable range or value.
  float fraction(double v) const;
};

struct ValueAxis {
  LabelFormat format;
  AxisScale scale;
};

struct CategoryAxis {
  std::vector<std::string> texts;
};
struct ValuesAxis {
  LabelFormat format;
  AxisScale scale;
};
using XAxis = std::variant<CategoryAxis, ValuesAxis>;

AxisScale nice_axis_scale(double a, double b, bool include_zero);
std::vector<double> axis_tick_values(const AxisScale& scale);
std::vector<std::pair<double, std::string>> axis_tick_labels(const ValueAxis& axis);
float max_label_width(const SceneBuilder& b, const std::vector<std::string>& texts, const ChartFont& font);

// Draws tick labels, gridlines and the zero line inside `area`; returns the
// inner plot rectangle (which may not be drawable).
PlotRect draw_axis_frame(SceneBuilder& b, const PlotRect& area, const XAxis& x, const ValueAxis& y,
                         const std::optional<ValueAxis>& y2, bool horizontal, bool gridlines);

std::string category_label(const ResolvedChart& resolved, std::size_t i);
std::size_t first_series_len(const ResolvedChart& resolved);
double histogram_bin_edge(std::size_t count, double data_max, double start, double width, std::size_t i);
std::string histogram_bin_label(const LabelFormat& format, double start, double width, std::size_t count,
                                double data_max, std::size_t i);

}  // namespace tabloom::chart
