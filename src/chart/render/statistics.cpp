// Histogram and box-and-whisker charts: statistics of the raw values taken
// at drawing time.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

// The square-root rule in render_histogram_chart first asks for 100 bins at 9,802 values, so this
// limit takes effect above 10,000 values.
constexpr std::size_t kMaxBins = 100;
constexpr std::size_t kMaxOutliers = 5000;

// Drops the gaps and keeps the order, so a position in the result no longer matches a category
// index. Histogram and box statistics need only the numbers themselves.
std::vector<double> present_values(const ResolvedSeries& s) {
  std::vector<double> out;
  for (const auto& v : s.values) {
    if (v) out.push_back(*v);
  }
  return out;
}

// Measures upwards from P.y + P.h: a fraction of 0 lands there and a fraction of 1 lands at P.y,
// so larger values get smaller y coordinates.
float y_of(const PlotRect& P, const AxisScale& s, double v) { return P.y + P.h - s.fraction(v) * P.h; }

}  // namespace

// Interpolates between the two nearest ranks of an ascending list; the caller must sort first and
// keep q within 0 to 1. For {1, 2, 3, 4} and q = 0.25, h is 0.75, k is 0 and the result is 1 + (2
// - 1) * 0.75 = 1.75. At q = 1 there is no next rank, so b takes the value of a and nothing past
// the end is read.
double percentile_inclusive(const std::vector<double>& sorted, double q) {
  const std::size_t n = sorted.size();
  if (n == 0) return 0;
  const double h = q * static_cast<double>(n - 1);
  const auto k = static_cast<std::size_t>(std::floor(h));
  const double a = k < n ? sorted[k] : 0.0;
  const double b = k + 1 < n ? sorted[k + 1] : a;
  return a + (b - a) * (h - static_cast<double>(k));
}

void render_histogram_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot) {
  if (r.series.empty()) return;
  const ResolvedSeries& s = r.series[0];
  const std::vector<double> vals = present_values(s);
  if (vals.empty()) return;
  const auto [mn_it, mx_it] = std::minmax_element(vals.begin(), vals.end());
  const double mn = *mn_it, mx = *mx_it, range = mx - mn;
  // The bin count is the square root of the value count, rounded up: 10 values give 4 bins.
  std::size_t bins = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(vals.size())))), 1, kMaxBins);
  // Equal values have a range of 0 and cannot be divided, so they share one bin, which the next
  // line makes 1.0 wide.
  if (!std::isfinite(range) || range <= 0) bins = 1;
  const double width = bins == 1 && !(range > 0) ? 1.0 : range / static_cast<double>(bins);
  std::vector<double> upper(bins);
  for (std::size_t i = 0; i < bins; ++i) upper[i] = histogram_bin_edge(bins, mx, mn, width, i);
  std::vector<std::size_t> counts(bins, 0);
  for (double v : vals) {
    // The search returns the first upper edge that is not below the value, so a value equal to an
    // edge belongs to the bin that ends there. With edges 10, 20 and 30, the value 20 goes to
    // index 1.
    const auto idx = static_cast<std::size_t>(std::lower_bound(upper.begin(), upper.end(), v) - upper.begin());
    // A value above the last edge, for example through rounding of the edges, would give index
    // bins; the clamp puts it in the last bin.
    ++counts[std::min(idx, bins - 1)];
  }
  const LabelFormat fmt = label_format(s.source_format, r.date_system);
  CategoryAxis cats;
  for (std::size_t i = 0; i < bins; ++i) cats.texts.push_back(histogram_bin_label(fmt, mn, width, bins, mx, i));
  const std::size_t top = *std::max_element(counts.begin(), counts.end());
  const ValueAxis y{label_format("General", r.date_system), nice_axis_scale(0, static_cast<double>(top), true)};
  const PlotRect P = draw_axis_frame(b, plot, cats, y, std::nullopt, false, chart.gridlines);
  if (!P.drawable()) return;
  const float bw = P.w / static_cast<float>(bins);
  const ChartFont font = data_label_font(b, P.h);
  for (std::size_t i = 0; i < bins; ++i) {
    const float t = y_of(P, y.scale, static_cast<double>(counts[i]));
    const float x = P.x + static_cast<float>(i) * bw;
    b.push_rect(x, t, bw, P.y + P.h - t, s.color, Stroke{kWhite, 0.75f});
    if (chart.data_labels) {
      char buf[24];
      // to_chars writes no terminating zero, so the text is built from the start and end pointers.
      // 24 characters hold the 20 digits of the largest 64-bit count.
      const std::string text(buf, std::to_chars(buf, buf + sizeof buf, counts[i]).ptr);
      b.push_text(x + bw / 2, t - 2, text, font, kLabelColour, HAlign::Center, VAlign::Bottom);
    }
  }
}

void render_box_whisker_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot) {
  CategoryAxis cats;
  bool have = false;
  double lo = 0, hi = 0;
  // Runs parallel to r.series: a series without values still adds an empty list here and a name to
  // the axis, so index i means the same series in the drawing loop.
  std::vector<std::vector<double>> sorted;
  for (const ResolvedSeries& s : r.series) {
    cats.texts.push_back(s.name);
    sorted.push_back(present_values(s));
    std::sort(sorted.back().begin(), sorted.back().end(), [](double a, double c) { return std::isless(a, c); });
    for (double v : sorted.back()) {
      // The first value seeds both bounds; otherwise the initial 0 would be drawn into the range
      // of data that lies far from zero.
      lo = have ? std::min(lo, v) : v;
      hi = have ? std::max(hi, v) : v;
      have = true;
    }
  }
  if (!have) return;
  const ValueAxis y{label_format(r.series.empty() ? "General" : r.series[0].source_format, r.date_system),
                    nice_axis_scale(lo, hi, false)};
  const PlotRect P = draw_axis_frame(b, plot, cats, y, std::nullopt, false, chart.gridlines);
  if (!P.drawable()) return;
  const float s = P.w / static_cast<float>(std::max<std::size_t>(r.series.size(), 1));
  const float bw = std::min(s * 0.4f, 80.0f);
  auto Y = [&](double v) { return y_of(P, y.scale, v); };
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    const std::vector<double>& v = sorted[i];
    if (v.empty()) continue;
    const Rgba c = r.series[i].color;
    const double q1 = percentile_inclusive(v, 0.25), med = percentile_inclusive(v, 0.5), q3 = percentile_inclusive(v, 0.75);
    // The fences lie 1.5 interquartile ranges beyond the box. For {1, 2, 3, 4, 100} the quartiles
    // are 2 and 4, so the fences are -1 and 7, the whiskers end at 1 and 4, and 100 is drawn as an
    // outlier.
    const double iqr = q3 - q1, lf = q1 - 1.5 * iqr, uf = q3 + 1.5 * iqr;
    double lw = q1, uw = q3, sum = 0;
    const auto lw_it = std::find_if(v.begin(), v.end(), [&](double x) { return x >= lf; });
    if (lw_it != v.end()) lw = *lw_it;
    // The list is ascending, so the first value met from the back that is within the upper fence
    // is the largest such value.
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
      if (*it <= uf) {
        uw = *it;
        break;
      }
    }
    // The mean includes the outliers: the five values above give 22, although their median is 3.
    for (double x : v) sum += x;
    const double mean = sum / static_cast<double>(v.size());
    const float xc = P.x + (static_cast<float>(i) + 0.5f) * s;
    b.push_vline(xc, Y(uw), Y(q3), c, 1.25f);
    b.push_vline(xc, Y(q1), Y(lw), c, 1.25f);
    b.push_hline(xc - bw / 4, xc + bw / 4, Y(uw), c, 1.25f);
    b.push_hline(xc - bw / 4, xc + bw / 4, Y(lw), c, 1.25f);
    // The minimum height keeps the box visible when both quartiles fall on the same value.
    b.push_rect(xc - bw / 2, Y(q3), bw, std::max(Y(q1) - Y(q3), 0.5f), c, std::nullopt);
    b.push_hline(xc - bw / 2, xc + bw / 2, Y(med), kWhite, 1.5f);
    const float ym = Y(mean);
    b.push_polyline({{xc - 3, ym - 3}, {xc + 3, ym + 3}}, kWhite, 1.25f);
    b.push_polyline({{xc - 3, ym + 3}, {xc + 3, ym - 3}}, kWhite, 1.25f);
    std::size_t outliers = 0;
    for (double x : v) {
      // The limit applies to each series separately. Values are visited in ascending order, so the
      // low outliers use it up before the high ones.
      if (outliers >= kMaxOutliers) break;
      if (x < lf || x > uf) {
        b.prims.emplace_back(Circle{Stroke{c, 1}, xc, Y(x), 2.5f, std::nullopt});
        ++outliers;
      }
    }
  }
}

}  // namespace tabloom::chart
