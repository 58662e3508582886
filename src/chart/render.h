// Rendering: a chart and its resolved data, or a sparkline's values, turned
// into a scene for a box of a given size. Pure functions: text is measured
// through the caller's TextMeasure and nothing is kept between calls.
#pragma once

#include <optional>
#include <vector>

#include "chart/resolve.h"
#include "chart/scene.h"
#include "model/chart.h"
#include "model/sparkline.h"

namespace tabloom::chart {

// An empty scene when W or H is not finite or lies outside 1 … 10,000,000.
ChartScene render_chart(const model::Chart& chart, const ResolvedChart& resolved, float width, float height,
                        const TextMeasure& measure);

// In box-local coordinates; an empty scene when the box lies outside 1 … 1,000,000
// or no value is present. Only the first 100,000 values are used.
ChartScene render_sparkline(model::SparklineKind kind, const std::vector<std::optional<double>>& values, Rgba colour,
                            bool markers, float width, float height);

}  // namespace tabloom::chart
