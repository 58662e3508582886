// XY scatter and bubble charts: two value axes widened for forecasts and
// error bars, lines, markers, bubbles on one shared scale, labels, trend
// lines and error bars.
#include <algorithm>
#include <cmath>

#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

using model::ChartKind;

// Counted for each series, and only entries that qualify for a bubble use it up.
constexpr std::size_t kMaxBubbles = 5000;
// A series with more values than this gets no labels at all, rather than labels on its first 200
// entries.
constexpr std::size_t kMaxLabelledEntries = 200;
// Above this length a series drawn with lines loses its markers; a series without lines keeps them
// at any length.
constexpr std::size_t kMaxMarkedLineEntries = 500;

using DataPoint = std::optional<XY>;

// Returns one slot for each y value, so indexes stay aligned with the series' sizes, labels and
// error amounts. A slot is a gap when either coordinate is missing, including when the x list is
// shorter than the values. Without an x list, x counts 1, 2, 3 and so on.
std::vector<DataPoint> xy_data_points(const ResolvedSeries& s) {
  std::vector<DataPoint> out(s.values.size());
  for (std::size_t k = 0; k < s.values.size(); ++k) {
    std::optional<double> x;
    if (s.x_values) {
      if (k < s.x_values->size()) x = (*s.x_values)[k];
    } else {
      x = static_cast<double>(k + 1);
    }
    if (x && s.values[k]) out[k] = XY{*x, *s.values[k]};
  }
  return out;
}

// Takes the longest backward and the longest forward forecast independently: trend lines reaching
// forward by 2 and by 5 give 5. Moving averages are skipped, so their forecast settings do not
// widen the axis.
std::pair<double, double> trend_forecast_extent(const ResolvedSeries& s) {
  double back = 0, fwd = 0;
  for (const auto& t : s.trendlines) {
    if (t.trendline.kind.type == model::TrendlineKind::Type::MovingAverage) continue;
    back = std::max(back, forecast_length(t.trendline.backward));
    fwd = std::max(fwd, forecast_length(t.trendline.forward));
  }
  return {back, fwd};
}

Point map_xy_point(const PlotRect& P, const AxisScale& xs, const AxisScale& ys, double x, double y) {
  return Point{P.x + xs.fraction(x) * P.w, P.y + P.h - ys.fraction(y) * P.h};
}

// The entries that get a bubble: present, with a positive size (or no sizes), the first 5,000 such.
std::vector<bool> bubble_entries(const ResolvedSeries& s, const std::vector<DataPoint>& pts) {
  std::vector<bool> out(pts.size(), false);
  std::size_t count = 0;
  for (std::size_t k = 0; k < pts.size() && count < kMaxBubbles; ++k) {
    if (!pts[k]) continue;
    double size = 1;
    if (s.bubble_sizes) {
      if (k >= s.bubble_sizes->size() || !(*s.bubble_sizes)[k]) continue;
      size = *(*s.bubble_sizes)[k];
    }
    // Written as a negated test so that a NaN size is refused along with zero and negative ones.
    if (!(size > 0)) continue;
    out[k] = true;
    ++count;
  }
  return out;
}

// Error bars kept from the axis-widening pass for the drawing pass. The style points into the
// ResolvedChart, which must outlive this object.
struct SeriesBars {
  const ResolvedErrorBars* style;
  std::vector<ErrorBarPoint> points;
};

}  // namespace

// Works in two phases, and their order matters. Data, forecasts and error bars first widen the x
// and y ranges; only then are the scales and the frame made. Every later step maps through those
// scales, so anything that can extend the ranges has to come before them.
void render_xy_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& A) {
  const bool bubble = chart.kind == ChartKind::Bubble;
  std::vector<std::vector<DataPoint>> data;
  data.reserve(r.series.size());
  bool have = false;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (const ResolvedSeries& s : r.series) {
    data.push_back(xy_data_points(s));
    for (const DataPoint& p : data.back()) {
      if (!p) continue;
      x0 = have ? std::min(x0, p->first) : p->first;
      x1 = have ? std::max(x1, p->first) : p->first;
      y0 = have ? std::min(y0, p->second) : p->second;
      y1 = have ? std::max(y1, p->second) : p->second;
      have = true;
    }
  }
  if (!have) return;
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    if (r.series[i].trendlines.empty()) continue;
    bool any = false;
    double sx0 = 0, sx1 = 0;
    // The forecast starts from this series' own x range, not from the chart's. A series from 1 to
    // 5 with a forward forecast of 2 needs the axis to reach 7, whereas another series ending at
    // 20 already covers that.
    for (const DataPoint& p : data[i]) {
      if (!p) continue;
      sx0 = any ? std::min(sx0, p->first) : p->first;
      sx1 = any ? std::max(sx1, p->first) : p->first;
      any = true;
    }
    if (!any) continue;
    const auto [back, fwd] = trend_forecast_extent(r.series[i]);
    x0 = std::min(x0, sx0 - back);
    x1 = std::max(x1, sx1 + fwd);
  }
  // Error bars at the drawn points widen the axes.
  std::vector<std::vector<SeriesBars>> bars(r.series.size());
  std::vector<std::vector<bool>> drawn(r.series.size());
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    const ResolvedSeries& s = r.series[i];
    if (bubble) {
      drawn[i] = bubble_entries(s, data[i]);
    } else {
      drawn[i].resize(data[i].size());
      for (std::size_t k = 0; k < data[i].size(); ++k) drawn[i][k] = data[i][k].has_value();
    }
    for (const ResolvedErrorBars& e : s.error_bars) {
      const bool along_x = e.bars.direction == model::ErrorBarDirection::X;
      // Sized like the data with gaps left in place, so the index of each returned error bar point
      // also addresses data and drawn.
      std::vector<std::optional<double>> nums(data[i].size());
      for (std::size_t k = 0; k < data[i].size(); ++k) {
        if (data[i][k]) nums[k] = along_x ? data[i][k]->first : data[i][k]->second;
      }
      SeriesBars sb{&e, {}};
      for (const ErrorBarPoint& p : error_bar_points(e, nums, nums)) {
        // An entry without a bubble or marker gets no error bar and must not stretch the axes
        // either.
        if (!drawn[i][p.index]) continue;
        sb.points.push_back(p);
        (along_x ? x0 : y0) = std::min(along_x ? x0 : y0, p.low);
        (along_x ? x1 : y1) = std::max(along_x ? x1 : y1, p.high);
      }
      bars[i].push_back(std::move(sb));
    }
  }
  const AxisScale xs = nice_axis_scale(x0, x1, false);
  const AxisScale ys = nice_axis_scale(y0, y1, false);
  const LabelFormat xf = label_format(chart.axis_number_formats.x.value_or("General"), r.date_system);
  const LabelFormat yf = label_format(chart.axis_number_formats.y.value_or(primary_source_format(r)), r.date_system);
  const PlotRect P = draw_axis_frame(b, A, ValuesAxis{xf, xs}, ValueAxis{yf, ys}, std::nullopt, false, chart.gridlines);
  if (!P.drawable()) return;
  const ChartFont font = data_label_font(b, P.h);
  // One bubble scale for the whole chart: the largest size of any series.
  double largest_size = 0;
  if (bubble) {
    for (std::size_t i = 0; i < r.series.size(); ++i) {
      const auto& sizes = r.series[i].bubble_sizes;
      if (!sizes) continue;
      for (std::size_t k = 0; k < sizes->size() && k < drawn[i].size(); ++k) {
        // Only bubbles that are drawn count, so an entry beyond the bubble limit cannot shrink the
        // others.
        if (drawn[i][k] && (*sizes)[k]) largest_size = std::max(largest_size, *(*sizes)[k]);
      }
    }
  }
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    const ResolvedSeries& s = r.series[i];
    // Keeps a slot for each gap, so one index k serves scene, data, drawn and the series' values.
    std::vector<PointOpt> scene(data[i].size());
    for (std::size_t k = 0; k < data[i].size(); ++k) {
      if (data[i][k]) scene[k] = map_xy_point(P, xs, ys, data[i][k]->first, data[i][k]->second);
    }
    const LabelFormat fmt = label_format(s.label_number_format ? *s.label_number_format : s.source_format, r.date_system);
    if (bubble) {
      std::vector<std::pair<Point, double>> list;
      for (std::size_t k = 0; k < scene.size(); ++k) {
        if (!drawn[i][k]) continue;
        // The size can be read without a check because bubble_entries marks an entry only after
        // finding its size present and positive.
        list.emplace_back(*scene[k], s.bubble_sizes ? *(*s.bubble_sizes)[k] : 1.0);
      }
      // Larger bubbles are added first so that smaller ones end up on top of them; the stable sort
      // keeps entries of equal size in series order.
      std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& c) { return a.second > c.second; });
      const double divisor = s.bubble_sizes && largest_size > 0 ? largest_size : 1.0;
      Rgba fill = s.color;
      fill.a = 192;
      const float biggest = 0.12f * std::min(P.w, P.h);
      for (const auto& [pt, size] : list) {
        // The square root makes the area, not the radius, follow the size. In a plot of 400 by
        // 300, biggest is 36, so a size of 25 against a largest of 100 gets radius 18. The minimum
        // of 1 keeps tiny sizes visible.
        const float radius = std::max(static_cast<float>(std::sqrt(size / divisor)) * biggest, 1.0f);
        b.prims.emplace_back(Circle{Stroke{kWhite, 0.75f}, pt.x, pt.y, radius, fill});
      }
    } else {
      const bool lines = chart.kind == ChartKind::ScatterLines || s.kind == ChartKind::ScatterLines;
      if (lines) draw_series_line(b, scene, s.color, 2.0f, s.smooth ? std::optional<PlotRect>(P) : std::nullopt);
      if (!lines || s.values.size() <= kMaxMarkedLineEntries) {
        std::vector<Point> present;
        for (const auto& p : scene) {
          if (p) present.push_back(*p);
        }
        draw_markers(b, present, 3.5f, s.color);
      }
    }
    if (labels_shown(chart, s.labels) && s.values.size() <= kMaxLabelledEntries) {
      for (std::size_t k = 0; k < scene.size(); ++k) {
        if (!scene[k] || !s.values[k]) continue;
        const std::string text = point_label_text(s.labels, s.name, category_label(r, k), *s.values[k], fmt);
        // Explicit label settings choose the position; labels switched on for the whole chart are
        // centred 6 units above the point.
        if (s.labels) place_data_label(b, *s.labels, scene[k]->x, scene[k]->y, text, font, kLabelColour);
        else b.push_text(scene[k]->x, scene[k]->y - 6, text, font, kLabelColour, HAlign::Center, VAlign::Bottom);
      }
    }
  }
  // Collected over all series and drawn together afterwards. This separate pass also adds the
  // trend lines after every series' points.
  std::vector<std::string> trend_labels;
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    if (r.series[i].trendlines.empty()) continue;
    std::vector<XY> pts;
    for (const DataPoint& p : data[i]) {
      if (p) pts.push_back(*p);
    }
    TrendMapping map;
    map.x_scale = xs;
    map.y_scale = ys;
    map.plot = P;
    draw_series_trendlines(b, r.series[i], pts, map, trend_labels);
  }
  draw_trendline_labels(b, P, trend_labels);
  // Shared by the whole chart and spent in series order. With 10 left and 25 points in a group,
  // the first 10 are drawn and later groups get none.
  std::size_t budget = kMaxErrorBarsDrawn;
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    for (const SeriesBars& sb : bars[i]) {
      const std::size_t n = std::min(sb.points.size(), budget);
      budget -= n;
      const bool along_x = sb.style->bars.direction == model::ErrorBarDirection::X;
      for (std::size_t k = 0; k < n; ++k) {
        const ErrorBarPoint& e = sb.points[k];
        // The point is present: the first pass kept only bars whose entry is marked as drawn, and
        // only present points are marked.
        const auto [x, y] = *data[i][e.index];
        // A bar along x varies x between low and high at the point's own y; a bar along y does the
        // reverse.
        const Point a = along_x ? map_xy_point(P, xs, ys, e.low, y) : map_xy_point(P, xs, ys, x, e.low);
        const Point c = along_x ? map_xy_point(P, xs, ys, e.high, y) : map_xy_point(P, xs, ys, x, e.high);
        draw_error_bar(b, P, a, c, e.cap_low, e.cap_high, *sb.style);
      }
    }
  }
}

}  // namespace tabloom::chart
