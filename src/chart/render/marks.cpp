// Marks shared by the category and XY families: series lines with thinning
// and smoothing, markers, point labels, error bars and trend lines.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

// Turns series data into drawing primitives appended to a SceneBuilder: lines, circles, error
// bars, trend lines and text. A series line is split into runs at missing points, and a run is
// thinned first and then optionally smoothed, so smoothing works on the reduced point count. Error
// bars take two steps: low and high values are computed in data units, and the drawing function
// takes two endpoints in plot coordinates. Trend lines are clipped in a unit square and only then
// mapped to the plot, while their texts collect in a caller's list that a separate call draws.
constexpr std::size_t kLineThinLimit = 2000;
constexpr std::size_t kMaxMarkerCells = 5000;
constexpr std::size_t kTrendSamples = 200;
constexpr float kTrendLabelLine = 11.7f;

// Casting a float outside the int32 range is undefined, so the limits are tested first.
// 2147483647.0f rounds up to 2^31, which is why the upper test is >= and not >.
std::int32_t saturate(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The clip rectangle doubles as the switch for smoothing. A run of one point draws nothing, so a
// value with gaps on both sides shows only if markers are drawn. The run is emptied in either
// case, ready for the next stretch.
void flush_run(SceneBuilder& b, std::vector<Point>& run, Rgba colour, float width, const std::optional<PlotRect>& clip) {
  if (run.size() >= 2) {
    std::vector<Point> pts = thin_points(run, kLineThinLimit);
    if (clip) pts = smooth_points(pts, *clip);
    b.push_polyline(std::move(pts), colour, width);
  }
  run.clear();
}

// The fallback is used for a missing or non-finite width, and it passes through the same 0.25 to
// 12 clamp.
float style_width(const std::optional<float>& w, float fallback) {
  return std::clamp(w && std::isfinite(*w) ? *w : fallback, 0.25f, 12.0f);
}

// Liang–Barsky clipping of one segment to the unit square.
bool clip_unit(double& x0, double& y0, double& x1, double& y1, bool& start_cut, bool& end_cut) {
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  // The four entries stand for the left, right, bottom and top edges. A negative p means the
  // segment is entering through that edge, a positive p that it is leaving, and zero that it runs
  // parallel to it.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, 1 - x0, y0, 1 - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // A parallel segment is either outside this edge along its whole length or not limited by it
      // at all; returning here also avoids a division by zero.
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  // From (-1, 0.5) to (1, 0.5), the left edge gives t0 = 0.5 and the right edge t1 = 1, so the
  // result is (0, 0.5) to (1, 0.5) with only start_cut set. On a false return the coordinates are
  // left untouched.
  if (t0 > t1) return false;
  start_cut = t0 > 0;
  end_cut = t1 < 1;
  // Both new ends are derived from the original x0 and y0, so they are computed before any of the
  // references is overwritten.
  const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  x1 = nx1;
  y1 = ny1;
  return true;
}

}  // namespace

// Keeps up to four points per pixel column: the first, the lowest, the highest and the last. Peaks
// and the joins to neighbouring columns therefore survive. Columns are formed from consecutive
// points only, so x values that go back and forth can open the same column again.
std::vector<Point> thin_points(const std::vector<Point>& pts, std::size_t limit) {
  if (pts.size() <= limit) return pts;
  std::vector<Point> out;
  std::size_t i = 0;
  while (i < pts.size()) {
    const float col = std::floor(pts[i].x);
    std::size_t j = i, lo = i, hi = i;
    while (j < pts.size() && std::floor(pts[j].x) == col) {
      if (pts[j].y < pts[lo].y) lo = j;
      if (pts[j].y > pts[hi].y) hi = j;
      ++j;
    }
    std::size_t keep[4] = {i, lo, hi, j - 1};
    // Sorting the indices restores the drawing order and puts repeats side by side, so a column
    // holding a single point emits it once.
    std::sort(keep, keep + 4);
    for (int k = 0; k < 4; ++k) {
      if (k == 0 || keep[k] != keep[k - 1]) out.push_back(pts[keep[k]]);
    }
    i = j;
  }
  if (out.size() <= 4 * limit) return out;
  // Columns alone may not reduce enough, for instance when x jumps about. With a limit of 2000 and
  // 9000 points left, the stride is 9000 / 4000 + 1 = 3, which keeps 3000 points; the final one is
  // then added because 8999 is not a multiple of 3.
  const std::size_t s = out.size() / (2 * limit) + 1;
  std::vector<Point> strided;
  for (std::size_t k = 0; k < out.size(); k += s) strided.push_back(out[k]);
  if ((out.size() - 1) % s != 0) strided.push_back(out.back());
  return strided;
}

// Draws a Catmull-Rom curve, which passes through the input points. Fewer than three points come
// back as they are, without clamping to R.
std::vector<Point> smooth_points(const std::vector<Point>& pts, const PlotRect& R) {
  if (pts.size() < 3) return pts;
  const std::size_t n = pts.size();
  // The step count shrinks as the input grows, to bound the output: 50 points get 80 steps each,
  // or 49 * 80 + 1 = 3921 points. Above 4000 points the division gives 0, and the lower bound of 1
  // leaves just the input points.
  const std::size_t steps = std::clamp<std::size_t>(4000 / n, 1, 100);
  // Indices past either end repeat the end point, which gives the first and last segments their
  // missing neighbour.
  auto P = [&](std::ptrdiff_t k) { return pts[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, static_cast<std::ptrdiff_t>(n) - 1))]; };
  std::vector<Point> out;
  out.reserve((n - 1) * steps + 1);
  // The curve can overshoot its points near sharp turns; clamping keeps that overshoot inside the
  // plot.
  auto clamp_pt = [&](Point p) {
    return Point{std::clamp(p.x, R.x, R.right()), std::clamp(p.y, R.y, R.bottom())};
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const auto ii = static_cast<std::ptrdiff_t>(i);
    const Point p0 = P(ii - 1), p1 = P(ii), p2 = P(ii + 1), p3 = P(ii + 2);
    for (std::size_t k = 0; k < steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      const float t2 = t * t, t3 = t2 * t;
      auto c = [&](float a0, float a1, float a2, float a3) {
        return 0.5f * (2 * a1 + (a2 - a0) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 + (3 * a1 - a0 - 3 * a2 + a3) * t3);
      };
      out.push_back(clamp_pt(Point{c(p0.x, p1.x, p2.x, p3.x), c(p0.y, p1.y, p2.y, p3.y)}));
    }
  }
  // Within a segment t stops short of 1, because the next segment starts there, so the very last
  // point has to be added by hand.
  out.push_back(clamp_pt(pts.back()));
  return out;
}

void draw_series_line(SceneBuilder& b, const std::vector<PointOpt>& points, Rgba colour, float width,
                      const std::optional<PlotRect>& smooth_clip) {
  std::vector<Point> run;
  for (const PointOpt& p : points) {
    if (p) run.push_back(*p);
    else flush_run(b, run, colour, width, smooth_clip);
  }
  // A series that does not end in a gap still has its last run pending here.
  flush_run(b, run, colour, width, smooth_clip);
}

// Draws at most one marker per cell of about 2 by 2 units, and the first point in a cell wins: x =
// 10 and x = 11.9 share cell 5, while 12 falls in cell 6. Drawing stops altogether once
// kMaxMarkerCells cells are taken.
void draw_markers(SceneBuilder& b, const std::vector<Point>& points, float radius, Rgba colour) {
  std::unordered_set<std::uint64_t> used;
  for (const Point& p : points) {
    if (used.size() >= kMaxMarkerCells) break;
    // Going through uint32 keeps a negative cell from sign-extending into the other half of the
    // 64-bit key.
    const auto cx = static_cast<std::uint32_t>(saturate(p.x * 0.5f));
    const auto cy = static_cast<std::uint32_t>(saturate(p.y * 0.5f));
    if (!used.insert((std::uint64_t{cx} << 32) | cy).second) continue;
    b.prims.emplace_back(Circle{Stroke{kWhite, 0.75f}, p.x, p.y, radius, colour});
  }
}

// The plain formatted number is used both when there are no label settings and when
// data_label_text yields nothing.
std::string point_label_text(const std::optional<model::SeriesLabels>& labels, std::string_view series_name,
                             std::string_view category, double value, const LabelFormat& format) {
  if (labels) {
    if (auto t = data_label_text(*labels, series_name, category, value, format)) return *t;
  }
  return format_label_number(format, value);
}

// Places a label relative to a bar running from base to end, along x when horizontal and along y
// otherwise. Example: a horizontal bar from x = 100 to x = 40 has dir -1, so an OutEnd label is
// right-aligned at 40 - 5 = 35.
void place_bar_label(SceneBuilder& b, const model::SeriesLabels* labels, Point base, Point end, std::string_view text,
                     const ChartFont& font, Rgba colour, bool horizontal) {
  using P = model::LabelPosition;
  const float along = horizontal ? end.x - base.x : end.y - base.y;
  const float dir = std::signbit(along) ? -1.0f : 1.0f;
  const P pos = labels ? labels->position : P::BestFit;
  Point anchor = pos == P::Center ? Point{(base.x + end.x) / 2, (base.y + end.y) / 2} : pos == P::InBase ? base : end;
  HAlign h = HAlign::Center;
  VAlign v = VAlign::Middle;
  const HAlign outward = dir > 0 ? HAlign::Left : HAlign::Right;
  switch (pos) {
    case P::Bottom:
      if (horizontal) h = outward;
      else v = VAlign::Top;
      break;
    case P::Center: case P::InBase: case P::InEnd: break;
    case P::Left: h = HAlign::Right; break;
    case P::Right: h = HAlign::Left; break;
    case P::OutEnd: case P::Top: case P::BestFit:
      if (horizontal) h = outward;
      else v = VAlign::Bottom;
      break;
  }
  // Offsets follow the bar's direction: positive multiples of dir move from base towards end and
  // beyond, and InEnd moves back into the bar. Without label settings the text sits exactly on the
  // end, unrotated.
  float offset = 0;
  if (labels) {
    switch (pos) {
      case P::BestFit: case P::Bottom: case P::OutEnd: case P::Top: offset = 5 * dir; break;
      case P::InBase: offset = 4 * dir; break;
      case P::InEnd: offset = -4 * dir; break;
      default: break;
    }
  }
  if (horizontal) anchor.x += offset;
  else anchor.y += offset;
  b.push_styled_text(anchor.x, anchor.y, text, font, colour, h, v, labels ? label_rotation(labels->rotation) : 0.0f);
}

// A point is skipped if its amount, value or top is missing. The loop relies on error_amounts
// returning no more entries than values has.
std::vector<ErrorBarPoint> error_bar_points(const ResolvedErrorBars& bars, const std::vector<std::optional<double>>& values,
                                            const std::vector<std::optional<double>>& tops) {
  std::vector<ErrorBarPoint> out;
  const auto amounts = error_amounts(bars, values);
  for (std::size_t j = 0; j < amounts.size(); ++j) {
    if (!amounts[j] || j >= tops.size() || !tops[j] || !values[j]) continue;
    const PointErrorAmount& a = *amounts[j];
    // A centre is given on the scale of the raw value, so it is shifted by the distance between
    // the value and its drawn top. With value 10, top 35 and centre 12, the anchor is 37; minus 2
    // and plus 3 then give 35 to 40.
    const double anchor = a.centre ? *a.centre + (*tops[j] - *values[j]) : *tops[j];
    const ErrorBarPoint p{j, anchor - a.minus, anchor + a.plus, a.minus > 0, a.plus > 0};
    if (std::isfinite(p.low) && std::isfinite(p.high) && (a.minus > 0 || a.plus > 0)) out.push_back(p);
  }
  return out;
}

void draw_error_bar(SceneBuilder& b, const PlotRect& P, Point A, Point B, bool cap_a, bool cap_b,
                    const ResolvedErrorBars& style) {
  if (!std::isfinite(A.x) || !std::isfinite(A.y) || !std::isfinite(B.x) || !std::isfinite(B.y)) return;
  auto clamp_pt = [&](Point p) { return Point{std::clamp(p.x, P.x, P.right()), std::clamp(p.y, P.y, P.bottom())}; };
  const Point a2 = clamp_pt(A), b2 = clamp_pt(B);
  const float width = style_width(style.bars.width, 0.75f);
  const bool dashed = style.bars.dash && *style.bars.dash != model::LineDash::Solid;
  // A vertical bar lying wholly above the plot has both ends clamped to the same point, so no line
  // is drawn.
  if (!(a2 == b2)) b.prims.emplace_back(Polyline{{a2, b2}, style.color, width, dashed});
  if (style.bars.no_end_cap) return;
  const bool vertical = std::fabs(A.y - B.y) > std::fabs(A.x - B.x);
  auto cap = [&](Point end, Point clamped, bool on) {
    // An end that was moved by clamping is not the true end of the error, so it gets no cap.
    if (!on || !(end == clamped)) return;
    if (vertical) b.push_hline(std::max(end.x - 2.5f, P.x), std::min(end.x + 2.5f, P.right()), end.y, style.color, width);
    else b.push_vline(end.x, std::max(end.y - 2.5f, P.y), std::min(end.y + 2.5f, P.bottom()), style.color, width);
  };
  cap(A, a2, cap_a);
  cap(B, b2, cap_b);
}

// Fits and draws the trend lines of one series, and appends requested equation and R-squared texts
// to labels. A trend line whose fit fails adds neither a line nor a text.
void draw_series_trendlines(SceneBuilder& b, const ResolvedSeries& series, const std::vector<XY>& points,
                            const TrendMapping& map, std::vector<std::string>& labels) {
  if (points.empty()) return;
  double xmin = points[0].first, xmax = points[0].first;
  for (const auto& p : points) {
    xmin = std::min(xmin, p.first);
    xmax = std::max(xmax, p.first);
  }
  auto to_unit = [&](double x, double y) -> std::pair<double, double> {
    // In slot mode x counts from 1 and the half shifts it to the slot's middle: x = 1 with 4 slots
    // gives 0.125.
    double fx = map.by_slots ? (x - 0.5) / map.slots : (x - map.x_scale.min) / (map.x_scale.max - map.x_scale.min);
    double fy = (y - map.y_scale.min) / (map.y_scale.max - map.y_scale.min);
    return {fx, fy};
  };
  for (std::size_t t = 0; t < series.trendlines.size() && t < kMaxChartTrendlines; ++t) {
    const ResolvedTrendline& rt = series.trendlines[t];
    const model::Trendline& tl = rt.trendline;
    std::vector<std::optional<std::pair<double, double>>> unit;
    if (tl.kind.type == model::TrendlineKind::Type::MovingAverage) {
      for (const auto& p : moving_average_points(points, tl.kind.period)) unit.emplace_back(to_unit(p.first, p.second));
    } else {
      const auto fit = fit_trendline(tl, points);
      if (!fit) continue;
      if (tl.display_equation) labels.push_back(trend_equation_text(*fit));
      if (tl.display_r_squared) labels.push_back(trend_r_squared_text(*fit));
      const double from = xmin - forecast_length(tl.backward), to = xmax + forecast_length(tl.forward);
      for (std::size_t k = 0; k <= kTrendSamples; ++k) {
        const double x = from + (to - from) * static_cast<double>(k) / kTrendSamples;
        const auto y = trend_value_at(*fit, x);
        if (y) unit.emplace_back(to_unit(x, *y));
        else unit.emplace_back(std::nullopt);
      }
    }
    const float width = style_width(tl.width, 1.5f);
    // An unset dash means dashed here, unlike error bars, where unset means solid.
    const bool dashed = !(tl.dash && *tl.dash == model::LineDash::Solid);
    std::vector<std::vector<std::pair<double, double>>> runs;
    bool open = false;
    for (std::size_t k = 0; k + 1 < unit.size(); ++k) {
      const auto& p = unit[k];
      const auto& q = unit[k + 1];
      if (!p || !q || !std::isfinite(p->first) || !std::isfinite(p->second) || !std::isfinite(q->first) ||
          !std::isfinite(q->second)) {
        open = false;
        continue;
      }
      // Huge but finite values could overflow when clip_unit subtracts them, so they are limited
      // first.
      double x0 = std::clamp(p->first, -1e9, 1e9), y0 = std::clamp(p->second, -1e9, 1e9);
      double x1 = std::clamp(q->first, -1e9, 1e9), y1 = std::clamp(q->second, -1e9, 1e9);
      bool start_cut = false, end_cut = false;
      if (!clip_unit(x0, y0, x1, y1, start_cut, end_cut)) {
        open = false;
        continue;
      }
      // Segments are clipped one by one and joined while the curve stays inside. A cut start or
      // end breaks the run; otherwise a curve that leaves the plot and returns would be joined by
      // a false straight line.
      if (!open || start_cut) {
        runs.emplace_back();
        runs.back().emplace_back(x0, y0);
        open = true;
      }
      runs.back().emplace_back(x1, y1);
      if (end_cut) open = false;
    }
    for (const auto& run : runs) {
      if (run.size() < 2) continue;
      std::vector<Point> pts;
      pts.reserve(run.size());
      for (auto [fx, fy] : run) {
        if (map.swap) std::swap(fx, fy);
        // Unit y grows upwards and plot y downwards, hence the subtraction. With plot.y = 10,
        // plot.h = 200 and fy = 0.25, the point lands at y = 160.
        pts.push_back(Point{map.plot.x + static_cast<float>(fx) * map.plot.w,
                            map.plot.y + map.plot.h - static_cast<float>(fy) * map.plot.h});
      }
      pts = thin_points(pts, kLineThinLimit);
      if (pts.size() >= 2) b.prims.emplace_back(Polyline{std::move(pts), rt.color, width, dashed});
    }
  }
}

void draw_trendline_labels(SceneBuilder& b, const PlotRect& P, const std::vector<std::string>& labels) {
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const float y = P.y + 4 + static_cast<float>(k) * kTrendLabelLine;
    // Stops at the first row that would cross the bottom edge. In a plot 30 high, rows end at 15.7
    // and 27.4 below the top, and a third would end at 39.1, so two labels are drawn.
    if (y + kTrendLabelLine > P.bottom()) break;
    b.push_plain_text(P.right() - 4, y, b.fit_plain_text(labels[k], 9, P.w - 8), 9, kLabelColour, HAlign::Right,
                      VAlign::Top);
  }
}

}  // namespace tabloom::chart
