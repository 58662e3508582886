// render_chart: background, title, data table and legend around the plot,
// the dispatch by chart kind, and the drawing limits re-applied to the
// resolved data.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/render.h"
#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

using model::ChartKind;

constexpr float kMaxCanvas = 10'000'000.0f;
constexpr std::size_t kMaxPointColorsDrawn = 100'000;
constexpr std::size_t kMaxLabelTexts = 200;
constexpr std::size_t kMaxLabelFormatChars = 255;

// A missing value is not bad. The 1e300 bound lies well below the largest double, which leaves
// headroom for sums over many points.
bool bad_number(const std::optional<double>& v) { return v && (!std::isfinite(*v) || std::fabs(*v) > 1e300); }

// Tests for what limit_list would change, without copying the list.
bool list_over(const std::vector<std::optional<double>>& list, std::size_t cap) {
  return list.size() > cap || std::any_of(list.begin(), list.end(), bad_number);
}

// Bad numbers become gaps and are not erased, so later values keep their index and stay lined up
// with their categories.
void limit_list(std::vector<std::optional<double>>& list, std::size_t cap) {
  if (list.size() > cap) list.resize(cap);
  for (auto& v : list) {
    if (bad_number(v)) v.reset();
  }
}

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

// A read-only scan that lets render_chart use the caller's data directly and pay for a copy only
// when a limit is exceeded. The point cap is derived from the capped series count, as in
// limit_resolved_chart, so both compare against the same number.
bool needs_limiting(const ResolvedChart& r) {
  const std::size_t cap = series_point_cap(std::min(r.series.size(), kMaxChartSeries));
  if (r.series.size() > kMaxChartSeries || r.categories.size() > cap || r.point_colors.size() > kMaxPointColorsDrawn) {
    return true;
  }
  if (r.up_down_bars && (!std::isfinite(r.up_down_bars->gap_width) || r.up_down_bars->gap_width < 0 ||
                         r.up_down_bars->gap_width > 500)) {
    return true;
  }
  // Trendlines and custom error values are limited for the chart as a whole, so they are summed
  // over the series and compared only after the loop.
  std::size_t trends = 0, custom = 0;
  for (const ResolvedSeries& s : r.series) {
    if (list_over(s.values, cap) || (s.x_values && list_over(*s.x_values, cap)) ||
        (s.bubble_sizes && list_over(*s.bubble_sizes, cap)) || s.error_bars.size() > kMaxErrorBarRecords ||
        s.label_texts.size() > kMaxLabelTexts) {
      return true;
    }
    trends += s.trendlines.size();
    for (const auto& e : s.error_bars) {
      custom += std::max(e.plus.size(), e.minus.size());
      if (std::any_of(e.plus.begin(), e.plus.end(), bad_number) || std::any_of(e.minus.begin(), e.minus.end(), bad_number)) {
        return true;
      }
    }
  }
  return trends > kMaxChartTrendlines || custom > kMaxCustomErrorValues;
}

// Builds a trimmed copy and leaves the input untouched. The result starts empty and receives only
// what is assigned here, so a field added to ResolvedChart has to be carried over here as well.
ResolvedChart limit_resolved_chart(const ResolvedChart& r) {
  ResolvedChart out;
  out.date_system = r.date_system;
  const std::size_t n = std::min(r.series.size(), kMaxChartSeries);
  const std::size_t cap = series_point_cap(n);
  // What remains of the chart-wide budgets. Series are served in order: if 3 trendlines remain and
  // a series has 5, it keeps its first 3 and the later series get none.
  std::size_t trends = kMaxChartTrendlines, custom = kMaxCustomErrorValues;
  for (std::size_t i = 0; i < n; ++i) {
    ResolvedSeries s = r.series[i];
    limit_list(s.values, cap);
    if (s.x_values) limit_list(*s.x_values, cap);
    if (s.bubble_sizes) limit_list(*s.bubble_sizes, cap);
    if (s.trendlines.size() > trends) s.trendlines.resize(trends);
    trends -= s.trendlines.size();
    if (s.error_bars.size() > kMaxErrorBarRecords) s.error_bars.resize(kMaxErrorBarRecords);
    for (auto& e : s.error_bars) {
      limit_list(e.plus, custom);
      limit_list(e.minus, custom);
      // Each record is charged for its longer side, so 10 plus values and 4 minus values cost 10.
      // The min keeps the unsigned budget from wrapping below zero.
      custom -= std::min(custom, std::max(e.plus.size(), e.minus.size()));
    }
    if (s.label_texts.size() > kMaxLabelTexts) s.label_texts.resize(kMaxLabelTexts);
    // An overlong format code is dropped whole, since a cut code could mean something else; the
    // renderers then fall back to the source format.
    if (s.label_number_format && s.label_number_format->size() > kMaxLabelFormatChars) s.label_number_format.reset();
    if (s.labels) s.labels->rotation = std::isfinite(s.labels->rotation) ? std::clamp(s.labels->rotation, -90.0f, 90.0f) : 0.0f;
    out.series.push_back(std::move(s));
  }
  out.point_colors.assign(r.point_colors.begin(),
                          r.point_colors.begin() + static_cast<std::ptrdiff_t>(std::min(r.point_colors.size(), kMaxPointColorsDrawn)));
  out.categories.assign(r.categories.begin(), r.categories.begin() + static_cast<std::ptrdiff_t>(std::min(r.categories.size(), cap)));
  if (r.up_down_bars) {
    out.up_down_bars = r.up_down_bars;
    float& g = out.up_down_bars->gap_width;
    // Finite widths are clamped into range; NaN and infinity cannot be meaningfully clamped and
    // become 150.
    g = std::isfinite(g) ? std::clamp(g, 0.0f, 500.0f) : 150.0f;
  }
  return out;
}

// A title that is set but blank means no title, and it also blocks the fallback. Only a chart
// without a title borrows the name of its series, and only when there is exactly one.
std::optional<std::string> chart_title(const model::Chart& chart, const ResolvedChart& r) {
  if (chart.title) {
    const std::string_view t = trim_spaces(*chart.title);
    if (t.empty()) return std::nullopt;
    return std::string(t);
  }
  if (r.series.size() == 1 && !r.series[0].name.empty()) return r.series[0].name;
  return std::nullopt;
}

// Draws the axis titles along the edges of r and returns what is left for the plot. The x title
// goes first, so the y title is fitted to and centred on the height that remains. The result can
// be too small to draw in, which draw_plot checks.
PlotRect plot_area_layout(SceneBuilder& b, const model::Chart& chart, PlotRect r) {
  if (chart.x_title && !trim_spaces(*chart.x_title).empty()) {
    const std::string t = b.fit_plain_text(trim_spaces(*chart.x_title), 10, r.w);
    b.push_plain_text(r.centre_x(), r.bottom(), t, 10, kLabelColour, HAlign::Center, VAlign::Bottom);
    r.h -= 16;
  }
  if (chart.y_title && !trim_spaces(*chart.y_title).empty()) {
    const std::string t = b.fit_plain_text(trim_spaces(*chart.y_title), 10, r.h);
    if (!t.empty()) {
      // The text is turned by a quarter, so its length runs along the height; that is why it was
      // fitted to r.h and not to r.w.
      b.prims.emplace_back(Text{t, r.x, r.centre_y(), 10, kLabelColour, -std::numbers::pi_v<float> / 2, false, false,
                                HAlign::Center, VAlign::Top});
    }
    r.x += 16;
    r.w -= 16;
  }
  return r;
}

// The kinds in the first switch get the whole area, and axis titles are neither drawn nor given
// room for them. All other kinds go through plot_area_layout first.
void draw_plot(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& area) {
  switch (chart.kind) {
    case ChartKind::Pie: render_pie_chart(b, chart, r, area, 0.0f, false); return;
    case ChartKind::Doughnut: render_pie_chart(b, chart, r, area, 0.5f, false); return;
    case ChartKind::Sunburst: render_pie_chart(b, chart, r, area, 0.2f, true); return;
    case ChartKind::Radar: render_radar_chart(b, chart, r, area); return;
    case ChartKind::Funnel: render_funnel_chart(b, chart, r, area); return;
    case ChartKind::Treemap: render_treemap_chart(b, chart, r, area); return;
    default: break;
  }
  const PlotRect inner = plot_area_layout(b, chart, area);
  if (!inner.drawable()) return;
  switch (chart.kind) {
    case ChartKind::BarClustered: case ChartKind::BarStacked: case ChartKind::BarStacked100:
      render_category_chart(b, chart, r, inner, true);
      return;
    case ChartKind::Scatter: case ChartKind::ScatterLines: case ChartKind::Bubble:
      render_xy_chart(b, chart, r, inner);
      return;
    case ChartKind::Histogram: render_histogram_chart(b, chart, r, inner); return;
    case ChartKind::Waterfall: render_waterfall_chart(b, chart, r, inner); return;
    case ChartKind::BoxWhisker: render_box_whisker_chart(b, chart, r, inner); return;
    case ChartKind::Stock: render_stock_chart(b, chart, r, inner); return;
    // Takes every kind that neither switch names and draws it with vertical categories. A new
    // chart kind ends up here until it gets a case of its own.
    default: render_category_chart(b, chart, r, inner, false); return;
  }
}

// Space is handed out from the outside in: title, data table, legend, then the plot in what
// remains. Each step shrinks area, so changing their order changes the layout. An unusable canvas
// size, NaN included, gives an empty scene.
ChartScene render_chart(const model::Chart& chart, const ResolvedChart& resolved, float W, float H,
                        const TextMeasure& measure) {
  if (!std::isfinite(W) || !std::isfinite(H) || W < 1 || H < 1 || W > kMaxCanvas || H > kMaxCanvas) return {};
  std::optional<ResolvedChart> limited;
  if (needs_limiting(resolved)) limited = limit_resolved_chart(resolved);
  // Refers either to the caller's chart or to the local copy, so limited has to stay alive until
  // the scene is finished. Code below should read R, not resolved, or the limits are lost.
  const ResolvedChart& R = limited ? *limited : resolved;
  SceneBuilder b(measure, chart.text);
  b.push_rect(0, 0, W, H, kWhite, Stroke{kGridColour, 1.0f});
  // The margin is 4% of the shorter side within 2 to 10 units: 4 for a 200 by 100 canvas, 10 for
  // 600 by 400.
  const float p = std::clamp(0.04f * std::min(W, H), 2.0f, 10.0f);
  PlotRect area{p, p, W - 2 * p, H - 2 * p};
  if (const auto title = chart_title(chart, R)) {
    const float g = std::max(0.12f * H, 4.0f);
    ChartFont font = resolve_font(chart.text.title, std::min(14.0f, g), g);
    font.size = std::max(font.size, 4.0f);
    b.push_text(W / 2, area.y, b.fit_text(*title, font, area.w), font, kLabelColour, HAlign::Center, VAlign::Top);
    // The height used by the title line plus a gap; a 14 unit font takes 22.2.
    const float taken = 1.3f * font.size + 4;
    area.y += taken;
    area.h -= taken;
  }
  std::optional<DataTableLayout> table;
  float table_top = 0;
  if (chart.data_table && chart.supports_data_table()) {
    // The table is measured now but drawn last. Its height must come off before the legend is laid
    // out, or a legend at the bottom would land on top of it.
    table = data_table_layout(R, std::min(0.34f * area.h, 112.0f));
    if (table) {
      // Has to be read before area.h shrinks, since bottom() depends on it.
      table_top = area.bottom() - table->height;
      area.h = std::max(area.h - table->height - 4, 0.0f);
    }
  }
  const auto entries = legend_entries(chart, R);
  if (!entries.empty() && area.drawable()) area = layout_legend(b, entries, chart.legend, area);
  if (area.drawable() && !R.series.empty()) draw_plot(b, chart, R, area);
  // Uses the canvas margins and not area, because a legend at the side has narrowed area while the
  // table keeps the full width.
  if (table) draw_data_table(b, *chart.data_table, R, PlotRect{p, table_top, W - 2 * p, table->height}, *table);
  return finalize_scene(std::move(b.prims), W, H);
}

}  // namespace tabloom::chart
