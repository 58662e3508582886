// Pie, doughnut and sunburst charts, drawn as wedges of one ring, and radar
// charts with their rings, spokes and outlines.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

// Values past this count are not drawn and do not enter the total, so the slices that are drawn
// still fill the whole ring.
constexpr std::size_t kMaxSlices = 20'000;
// Compared with the slice count as a whole: a ring of 201 slices gets no labels at all, not labels
// on its first 200.
constexpr std::size_t kMaxLabelledSlices = 200;
constexpr float kTwoPi = 6.2831855f;
constexpr std::size_t kMaxSpokes = 1000;
// Limits only the spokes and their category labels. Rings and series outlines still use every one
// of the n angles.
constexpr std::size_t kMaxDrawnSpokes = 72;

// A label held back until all wedges have been added. Text pushed inside the slice loop could end
// up under the wedge of a later slice.
struct QueuedLabel {
  std::string text;
  Point at;
  Rgba colour;
};

}  // namespace

// Point 0 takes the colour of the first series; the others cycle through point_colors by their own
// index. With three point colours, point 1 takes entry 1, point 2 takes entry 2 and point 3 wraps
// to entry 0. The accent colours of the default theme serve only when there are no point colours.
Rgba point_color(const ResolvedChart& r, std::size_t i) {
  if (i == 0 && !r.series.empty()) return r.series[0].color;
  if (!r.point_colors.empty()) return r.point_colors[i % r.point_colors.size()];
  return accent_color(model::Theme::default_theme(), i);
}

void render_pie_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot,
                      float hole, bool category_labels) {
  if (r.series.empty()) return;
  const ResolvedSeries& s = r.series[0];
  const std::size_t n = std::min(s.values.size(), kMaxSlices);
  std::vector<double> mags(n);
  double total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A missing value counts as zero, and a negative one by its size: -3 and 1 give slices of
    // three quarters and one quarter.
    mags[i] = s.values[i] ? std::fabs(*s.values[i]) : 0.0;
    total += mags[i];
  }
  // Covers an empty series and one of zeros, which would divide by zero below, as well as a sum
  // that is not finite.
  if (!std::isfinite(total) || total <= 0) return;
  const float cx = plot.centre_x(), cy = plot.centre_y();
  const float R = std::min(plot.w, plot.h) / 2 * 0.92f;
  if (R < 2) return;
  const float inner = R * hole;
  const LabelFormat fmt = label_format(s.label_number_format ? *s.label_number_format : s.source_format, r.date_system);
  const ChartFont font = data_label_font(b, plot.h);
  // A series with its own label settings follows those alone. Without them the chart-wide flag or
  // category_labels is enough to ask for text.
  const bool want_labels = n <= kMaxLabelledSlices && (labels_shown(chart, s.labels) || (!s.labels && category_labels));
  std::vector<QueuedLabel> queue;
  // Angles start at twelve o'clock and grow clockwise, which is why the label position below uses
  // +sin for x and -cos for y.
  float a = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float sweep = static_cast<float>(mags[i] / total) * kTwoPi;
    // A slice too thin to see adds no wedge, but its sweep is still added to a, so its neighbours
    // keep their true angles.
    if (sweep > 0.0001f) {
      const Rgba fill = point_color(r, i);
      // The float sweeps can add up to slightly more than a full turn, so the end angle of the
      // last wedge is held at kTwoPi.
      b.prims.emplace_back(Wedge{s.outline.value_or(Stroke{kWhite, 1.5f}), cx, cy, R, inner, a, std::min(a + sweep, kTwoPi), fill});
      if (want_labels) {
        std::string text;
        if (s.labels) {
          text = data_label_text(*s.labels, s.name, category_label(r, i), s.values[i], fmt).value_or("");
        } else if (category_labels) {
          text = category_label(r, i);
        } else if (s.values[i]) {
          text = format_label_number(fmt, *s.values[i]);
        }
        // Labels sit halfway across the band of a ring, or at 65% of the radius when there is no
        // hole. With R = 100 a doughnut hole of 50 puts them at 75.
        const float rho = inner > 0 ? (R + inner) / 2 : R * 0.65f;
        const float arc = sweep * rho;
        const float mid = a + sweep / 2;
        // The text must fit the longer of the arc and the band thickness, and the arc must be at
        // least one font size long. In a pie with R = 100 a quarter slice has an arc of about 102,
        // so text up to that width is kept; otherwise the label is dropped, not shortened.
        if (!text.empty() && b.text_width(text, font) <= std::max(arc, R - inner) && arc >= font.size) {
          queue.push_back({std::move(text), {cx + rho * std::sin(mid), cy - rho * std::cos(mid)}, contrast_text_colour(fill)});
        }
      }
    }
    a += sweep;
  }
  for (const QueuedLabel& q : queue) {
    if (s.labels) place_data_label(b, *s.labels, q.at.x, q.at.y, q.text, font, q.colour);
    else b.push_text(q.at.x, q.at.y, q.text, font, q.colour, HAlign::Center, VAlign::Middle);
  }
}

void render_radar_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot) {
  std::size_t longest = 0;
  for (const ResolvedSeries& s : r.series) longest = std::max(longest, s.values.size());
  // Either side may be the longer: categories without values still get a spoke, and values beyond
  // the categories do too.
  const std::size_t n = std::min(std::max(r.categories.size(), longest), kMaxSpokes);
  if (n == 0) return;
  const float cap = std::max(plot.h * 0.15f / 1.4f, 9.0f);
  const ChartFont cf = resolve_font(b.text.category_axis, 9, cap);
  ChartFont vf = resolve_font(b.text.value_axis, 9, cap);
  std::vector<std::string> labels(n);
  float w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    labels[i] = category_label(r, i);
    w = std::max(w, b.text_width(labels[i], cf));
  }
  w = std::min(w, plot.w * 0.2f);
  // The radius leaves room for a label column and an 8 unit gap on both sides, and for text above
  // and below. Because w was capped at a fifth of the width, long names are shortened at drawing
  // time and do not squeeze the web to nothing.
  const float B = std::max(std::min(plot.w - 2 * (w + 8), plot.h - (cf.size * 1.4f + 6)) * 0.5f, 0.0f);
  if (B < 5) return;
  bool have = false;
  double lo = 0, hi = 0;
  for (const ResolvedSeries& s : r.series) {
    for (const auto& v : s.values) {
      if (!v) continue;
      lo = have ? std::min(lo, *v) : *v;
      hi = have ? std::max(hi, *v) : *v;
      have = true;
    }
  }
  const AxisScale scale = nice_axis_scale(lo, hi, true);
  const LabelFormat fmt = label_format(r.series.empty() ? "General" : r.series[0].source_format, r.date_system);
  const float cx = plot.centre_x(), cy = plot.centre_y();
  auto angle = [&](std::size_t i) { return static_cast<float>(i) / static_cast<float>(n) * kTwoPi; };
  auto at = [&](float th, float rho) { return Point{cx + rho * std::sin(th), cy - rho * std::cos(th)}; };
  const auto ticks = axis_tick_values(scale);
  const float d = std::max(B / static_cast<float>(std::max<std::size_t>(ticks.size(), 2) - 1), 0.001f);
  // Labels every k-th ring so that the numbers do not overlap. With rings 8 apart and a 9 unit
  // font, 11.7 / 8 rounds up to 2, so every second ring is labelled. The lower bound on d keeps
  // this division defined.
  const std::size_t k = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(vf.size * 1.3f / d)), 1);
  ChartFont ring_font = vf;
  ring_font.size = vf.size * 0.9f;
  for (std::size_t j = 0; j < ticks.size(); ++j) {
    const float rho = scale.fraction(ticks[j]) * B;
    if (rho > 0.5f && chart.gridlines) {
      std::vector<Point> ring;
      // One or two spokes cannot span a polygon, so the ring is approximated by a circle of 48
      // segments.
      if (n < 3) {
        for (int m = 0; m <= 48; ++m) ring.push_back(at(static_cast<float>(m) / 48 * kTwoPi, rho));
      } else {
        for (std::size_t i = 0; i < n; ++i) ring.push_back(at(angle(i), rho));
        ring.push_back(ring.front());
      }
      b.push_polyline(std::move(ring), kGridColour, 0.75f);
    }
    if (j % k == 0) {
      b.push_text(cx - 3, cy - rho, format_label_number(fmt, ticks[j], scale.step), ring_font, kLabelColour, HAlign::Right,
                  VAlign::Middle);
    }
  }
  // Rounds up, so at most kMaxDrawnSpokes spokes are drawn: 72 categories give a step of 1, 100
  // give 2 and thus 50 spokes.
  const std::size_t step = std::max<std::size_t>((n + kMaxDrawnSpokes - 1) / kMaxDrawnSpokes, 1);
  for (std::size_t i = 0; i < n; i += step) {
    const float th = angle(i);
    b.push_polyline({{cx, cy}, at(th, B)}, kGridColour, 0.75f);
    const Point p = at(th, B + 6);
    const float sn = std::sin(th), cs = std::cos(th);
    // Aligns the text so that it grows away from the web. Within 0.1 of an axis it is centred,
    // which keeps the labels at the top and bottom from tipping to one side.
    const HAlign h = sn > 0.1f ? HAlign::Left : sn < -0.1f ? HAlign::Right : HAlign::Center;
    const VAlign v = cs > 0.1f ? VAlign::Bottom : cs < -0.1f ? VAlign::Top : VAlign::Middle;
    b.push_text(p.x, p.y, b.fit_text(labels[i], cf, std::max(w, 20.0f)), cf, kLabelColour, h, v);
  }
  for (const ResolvedSeries& s : r.series) {
    std::vector<Point> outline;
    outline.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      // A gap, or a series shorter than n, is drawn at the axis minimum, so each outline keeps one
      // corner per category and stays closed.
      const double v = i < s.values.size() && s.values[i] ? *s.values[i] : scale.min;
      outline.push_back(at(angle(i), scale.fraction(v) * B));
    }
    outline.push_back(outline.front());
    b.push_polyline(std::move(outline), s.color, 2);
  }
}

}  // namespace tabloom::chart
