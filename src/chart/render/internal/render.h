// The pieces of render_chart: the frame's helpers, legend and data table,
// the shared mark routines and one renderer per chart family.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "chart/axis/internal/axis.h"
#include "chart/resolve.h"
#include "chart/scene.h"
#include "chart/trend/internal/trend.h"
#include "model/chart.h"

namespace tabloom::chart {

// Error bars drawn per chart, and category texts measured for a label column.
inline constexpr std::size_t kMaxErrorBarsDrawn = 20'000;
inline constexpr std::size_t kMeasuredCategories = 2000;
// A running sum kept finite: not a number becomes 0, huge values are clamped.
inline double keep_finite(double v) { return std::isfinite(v) ? std::clamp(v, -1e300, 1e300) : 0.0; }

// ---- frame ----
std::optional<std::string> chart_title(const model::Chart& chart, const ResolvedChart& resolved);
// Returns the area left after the axis titles; callers must draw into the result and not into the
// area they passed.
PlotRect plot_area_layout(SceneBuilder& b, const model::Chart& chart, PlotRect area);
void draw_plot(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& resolved, const PlotRect& area);
bool needs_limiting(const ResolvedChart& resolved);
// The copy owns its data. The input may be dropped afterwards, but the copy must outlive all
// drawing that refers to it.
ResolvedChart limit_resolved_chart(const ResolvedChart& resolved);

// ---- legend and data table ----
enum class LegendMarker : std::uint8_t { Swatch, ShortLine, LineAndDot, Dot };
// One legend line. legend_entries fills it without measuring anything; the label is shortened to
// the available width only when layout_legend draws it.
struct LegendEntry {
  std::string label;
  Rgba colour;
  LegendMarker marker = LegendMarker::Swatch;
  // The series' outline, drawn round a swatch or a dot.
  std::optional<Stroke> outline{};
};
// The outcome of data_table_layout, handed on to draw_data_table. Both derive the row count in the
// same way: one header row, the shown series, and one more row for the ellipsis if truncated. A
// change to that sum must be made in both.
struct DataTableLayout {
  // Series rows that are drawn, counted from the first series; the header and ellipsis rows are
  // not included.
  std::size_t shown = 0;
  // Total height in scene units, including 2 units beyond the rows. render_chart takes this much,
  // plus a gap, from the bottom of the plot area.
  float height = 0;
  // Set when series had to be left out, which costs one further row for the ellipsis.
  bool truncated = false;
};
// The same number as the slice limit of the pie renderer, so a pie's legend does not list slices
// beyond those drawn.
inline constexpr std::size_t kMaxLegendPointEntries = 20'000;

// The kind a series is drawn as. It differs from the chart's kind only in a combo chart, where
// each series brings its own.
model::ChartKind series_draw_kind(const model::Chart& chart, const ResolvedSeries& series);
// An empty result means no legend, either because it is switched off or because the chart kind has
// none. Otherwise the order of the entries is the drawing order, and the last ones are the first
// to be dropped when space runs out.
std::vector<LegendEntry> legend_entries(const model::Chart& chart, const ResolvedChart& resolved);
// Draws the legend and returns the area without it. Passing None or no entries returns the area
// unchanged.
PlotRect layout_legend(SceneBuilder& b, const std::vector<LegendEntry>& entries, model::LegendPos pos,
                       const PlotRect& area);
// x is the left edge of the marker, cy its vertical centre and s its size. The drawing must stay
// within legend_marker_width, since the label is placed right after that width.
void draw_legend_marker(SceneBuilder& b, LegendMarker marker, float x, float cy, float s, Rgba colour,
                        const std::optional<Stroke>& outline = std::nullopt);
float legend_marker_width(LegendMarker marker, float s);
// available is the greatest height the table may take. No result means that there is nothing to
// show or too little room, and the chart is then drawn without a table.
std::optional<DataTableLayout> data_table_layout(const ResolvedChart& resolved, float available);
// The layout must come from the same resolved chart, and r should be as tall as layout.height,
// because the rows are spread evenly over r.
void draw_data_table(SceneBuilder& b, const model::ChartDataTable& flags, const ResolvedChart& resolved,
                     const PlotRect& r, const DataTableLayout& layout);

// ---- shared marks ----
using PointOpt = std::optional<Point>;
struct ErrorBarPoint {
  std::size_t index = 0;
  double low = 0;
  double high = 0;
  bool cap_low = false;
  bool cap_high = false;
};
// Maps data to plot fractions and fractions to scene points.
struct TrendMapping {
  AxisScale x_scale;  // XY charts; unused when by_slots
  AxisScale y_scale;
  // With four slots, x = 1 maps to 0.125 and x = 4 to 0.875, the middles of the first and last
  // slot.
  bool by_slots = false;  // category charts: x' = (x - 0.5) / slots
  // A divisor, so it must not be zero.
  double slots = 1;
  bool swap = false;  // bars: fractions swapped
  PlotRect plot;
};

void draw_series_line(SceneBuilder& b, const std::vector<PointOpt>& points, Rgba colour, float width,
                      const std::optional<PlotRect>& smooth_clip);
std::vector<Point> thin_points(const std::vector<Point>& points, std::size_t limit);
std::vector<Point> smooth_points(const std::vector<Point>& points, const PlotRect& clip);
void draw_markers(SceneBuilder& b, const std::vector<Point>& points, float radius, Rgba colour);
std::string point_label_text(const std::optional<model::SeriesLabels>& labels, std::string_view series_name,
                             std::string_view category, double value, const LabelFormat& format);
void place_bar_label(SceneBuilder& b, const model::SeriesLabels* labels, Point base, Point end, std::string_view text,
                     const ChartFont& font, Rgba colour, bool horizontal);
std::vector<ErrorBarPoint> error_bar_points(const ResolvedErrorBars& bars, const std::vector<std::optional<double>>& values,
                                            const std::vector<std::optional<double>>& tops);
void draw_error_bar(SceneBuilder& b, const PlotRect& plot, Point a, Point bpt, bool cap_a, bool cap_b,
                    const ResolvedErrorBars& style);
void draw_series_trendlines(SceneBuilder& b, const ResolvedSeries& series, const std::vector<XY>& points,
                            const TrendMapping& mapping, std::vector<std::string>& labels);
void draw_trendline_labels(SceneBuilder& b, const PlotRect& plot, const std::vector<std::string>& labels);

// ---- families ----
void render_category_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot,
                           bool horizontal);
// Shared by the pie renderer and the legend, which keeps a slice and its legend swatch in the same
// colour.
Rgba point_color(const ResolvedChart& r, std::size_t i);
// hole is the inner radius as a fraction of the outer one: 0 for a pie, 0.5 for a doughnut.
// category_labels applies only when the series has no label settings of its own.
void render_pie_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot,
                      float hole, bool category_labels);
void render_radar_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);
void render_xy_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);
double percentile_inclusive(const std::vector<double>& sorted, double q);
void render_histogram_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);
void render_box_whisker_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);
void render_waterfall_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);
void render_funnel_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);
struct TreemapItem {
  std::size_t index = 0;
  double value = 0;
};
struct TreemapTile {
  std::size_t index = 0;
  PlotRect rect;
};
std::vector<TreemapTile> squarify(const std::vector<TreemapItem>& items, const PlotRect& rect);
bool is_total_label(std::string_view text);
void render_treemap_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);
void render_stock_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot);

}  // namespace tabloom::chart
