// The plain forms of the painter's compound shapes, built from its
// rectangles, polygons and line segments.
#include "view/painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <numbers>

namespace tabloom::view {

namespace {

// Walks the segment a→b in pieces of `on` points every `period` points.
template <typename F>
void along_segment(PointF a, PointF b, float on, float period, F&& piece) {
  // The tests are negated so that a NaN length or period fails them too. A zero length has no
  // direction to divide out, and a zero period would give no step.
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len = std::hypot(dx, dy);
  if (!(len > 0.0f) || !(period > 0.0f) || !std::isfinite(len)) return;
  const float ux = dx / len;
  const float uy = dy / len;
  // Bounded by the segment length over the period: a hair-thin period on a
  // huge segment still stops, at 100,000 pieces.
  const int count = static_cast<int>(std::min(std::ceil(len / period), 100000.0f));
  // With a length of 10, `on` 4 and a period of 6, count is ceil(10 / 6) = 2 and the pieces are
  // 0..4 and 6..10. At length 8 the second piece is cut to 6..8, since its end is held to the
  // segment's length.
  for (int i = 0; i < count; ++i) {
    const float s = static_cast<float>(i) * period;
    const float e = std::min(s + on, len);
    piece(PointF{a.x + ux * s, a.y + uy * s}, PointF{a.x + ux * e, a.y + uy * e});
  }
}

// Blends each channel, alpha included, from a (f = 0) to b (f = 1). The bytes widen to int before
// subtracting, so a falling channel works: 200 to 0 at f = 0.25 gives 150.
Rgba mix(Rgba a, Rgba b, float f) {
  auto ch = [f](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(x + (y - x) * f), 0L, 255L));
  };
  return Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

}  // namespace

// The top and bottom strips take the full width and the side strips start and end one stroke width
// in from them. Each corner is thus painted once, which matters for a translucent colour: a second
// coat would show darker there.
void Painter::stroke_rect(const RectF& r, const Stroke& s) {
  const float w = s.width;
  fill_rect(RectF{r.left, r.top, r.right, r.top + w}, s.color);
  fill_rect(RectF{r.left, r.bottom - w, r.right, r.bottom}, s.color);
  fill_rect(RectF{r.left, r.top + w, r.left + w, r.bottom - w}, s.color);
  fill_rect(RectF{r.right - w, r.top + w, r.right, r.bottom - w}, s.color);
}

// Negative lengths count as zero both here and in the walk below, so the offsets stay in step with
// the period. For the pattern 4, 1.5, 1, 1.5 the period is 8: one walk draws pieces of 4 from
// offset 0, another draws pieces of 1 from offset 5.5.
void Painter::dashed_line(PointF a, PointF b, const Stroke& stroke, std::span<const float> pattern) {
  float period = 0.0f;
  for (float v : pattern) period += std::max(v, 0.0f);
  if (!(period > 0.0f) || !std::isfinite(period)) {
    line(a, b, stroke);
    return;
  }
  // One walk per "on" piece of the pattern, each repeating every period.
  float offset = 0.0f;
  // Even entries are "on" and odd ones are gaps. The dashes therefore reach the back-end grouped
  // by pattern entry, not in order along the line.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const float len = std::max(pattern[i], 0.0f);
    if (i % 2 == 0 && len > 0.0f) {
      const float dx = b.x - a.x;
      const float dy = b.y - a.y;
      const float total = std::hypot(dx, dy);
      // Offsets do not shrink, so once one lies at or past the end, the later entries do as well.
      // The test also stops a zero-length segment before the divisions by `total` below.
      if (!(total > offset)) break;
      const PointF start{a.x + dx / total * offset, a.y + dy / total * offset};
      along_segment(start, b, len, period, [&](PointF p, PointF q) { line(p, q, stroke); });
    }
    // Gaps and skipped entries move the offset too, so the next "on" piece starts at its own place
    // in the period.
    offset += len;
  }
}

// An `on` length of 0 makes both ends of a piece coincide, and the start alone places the dot. A
// segment of 10 with spacing 5 gets dots at 0 and 5 but none at its far end; a zero length or
// spacing draws nothing.
void Painter::dotted_line(PointF a, PointF b, float radius, float spacing, Rgba color) {
  along_segment(a, b, 0.0f, spacing, [&](PointF p, PointF) { fill_circle(p, radius, color); });
}

// A side spanning the half angle h sags radius × (1 − cos h) inside the circle. Setting that to
// 0.1 gives h = acos(1 − 0.1 / radius) and π / h sides: radius 10 gives 22.2, so 23. The inner max
// keeps acos in its domain for radii under 0.1, where the lower limit of 6 sides takes over.
void Painter::fill_circle(PointF c, float radius, Rgba color) {
  if (!(radius > 0.0f)) return;
  // Enough sides that the polygon stays within a tenth of a point of the circle.
  const int sides = std::clamp(static_cast<int>(std::ceil(std::numbers::pi_v<float> / std::acos(std::max(0.0f, 1.0f - 0.1f / radius)))), 6, 64);
  std::vector<PointF> pts;
  pts.reserve(static_cast<std::size_t>(sides));
  for (int i = 0; i < sides; ++i) {
    const float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
    pts.push_back(PointF{c.x + radius * std::cos(t), c.y + radius * std::sin(t)});
  }
  fill_polygon(pts, color);
}

// The sum is formed in int, so it cannot overflow a byte, and the division drops the fraction:
// black on white gives 765 / 4 = 191. The result is opaque whatever the alphas of the two colours.
Rgba flat_pattern_color(Rgba fg, Rgba bg) {
  const auto quarter = [](std::uint8_t f, std::uint8_t b) { return static_cast<std::uint8_t>((f + 3 * b) / 4); };
  return Rgba{quarter(fg.r, bg.r), quarter(fg.g, bg.g), quarter(fg.b, bg.b), 255};
}

void Painter::fill_pattern(const RectF& rect, const FillPattern&, Rgba fg, Rgba bg) {
  fill_rect(rect, flat_pattern_color(fg, bg));
}

// Relies on stops ascending in t. The scan ends at the first stop at or after t, so t lies between
// stops i − 1 and i; outside the stops the nearest end colour holds. With stops at 0.2 and 0.6, t
// = 0.3 mixes a quarter of the way. Two stops at the same t make a hard edge: that t still takes
// the first one's colour, anything above starts from the second's. A non-finite t counts as 0.
Rgba gradient_color_at(std::span<const GradientStopColor> stops, float t) {
  if (stops.empty()) return kBlack;
  t = std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f);
  std::size_t i = 0;
  while (i < stops.size() && stops[i].t < t) ++i;
  if (i == stops.size()) return stops.back().color;
  if (i == 0) return stops[0].color;
  const auto& lo = stops[i - 1];
  const auto& hi = stops[i];
  const float span = hi.t - lo.t;
  return span > 0.0f ? mix(lo.color, hi.color, (t - lo.t) / span) : hi.color;
}

namespace {

// The clip of `clip_polygon_to_half_plane`, handing each kept point to `keep`.
template <typename Keep>
void clip_to_half_plane(std::span<const PointF> polygon, PointF normal, float offset, bool keep_greater, Keep keep) {
  // Walks the edges in order, starting with the closing edge from the last corner to the first. An
  // edge that crosses the line adds its crossing before its end corner, which keeps the outline's
  // order. The square 0..10 cut at x ≥ 4 yields (4,0), (10,0), (10,10), (4,10).
  if (polygon.empty()) return;
  auto dot = [&](PointF p) { return normal.x * p.x + normal.y * p.y; };
  // Points exactly on the line are inside for both senses, so two pieces cut at the same offset
  // share that edge.
  auto inside = [&](PointF p) { return keep_greater ? dot(p) >= offset : dot(p) <= offset; };
  PointF prev = polygon.back();
  for (const PointF cur : polygon) {
    const float dp = dot(prev);
    const float dc = dot(cur);
    // The minimum difference avoids dividing by almost nothing when an edge runs nearly along the
    // line; such an edge adds no crossing.
    if (inside(prev) != inside(cur) && std::fabs(dc - dp) > 1.1920929e-7f) {
      const float t = std::clamp((offset - dp) / (dc - dp), 0.0f, 1.0f);
      keep(PointF{prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t});
    }
    if (inside(cur)) keep(cur);
    prev = cur;
  }
}

// A polygon of a few corners on the stack: a band of a gradient over a
// rectangle (four corners, two cuts) has at most six.
struct SmallPolygon {
  // Corners beyond the eighth are dropped. `view` borrows this array, so the polygon has to
  // outlive the span.
  PointF points[8];
  std::size_t size = 0;
  void keep(PointF p) {
    if (size < std::size(points)) points[size++] = p;
  }
  std::span<const PointF> view() const { return {points, size}; }
};

}  // namespace

// The result is empty when nothing is kept, and may have fewer than three points when the polygon
// just touches the line, so check its size before filling.
std::vector<PointF> clip_polygon_to_half_plane(std::span<const PointF> polygon, PointF normal, float offset,
                                               bool keep_greater) {
  std::vector<PointF> out;
  clip_to_half_plane(polygon, normal, offset, keep_greater, [&out](PointF p) { out.push_back(p); });
  return out;
}

// Projects the corners onto the gradient's direction; the least and greatest projections are t = 0
// and t = 1, so the gradient reaches from corner to corner at any angle. An empty span or a
// non-finite angle draws nothing.
void Painter::fill_linear_gradient(const RectF& r, float angle_degrees, std::span<const GradientStopColor> stops) {
  const float a = angle_degrees * std::numbers::pi_v<float> / 180.0f;
  const PointF dir{std::cos(a), std::sin(a)};
  const PointF corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  float pmin = INFINITY;
  float pmax = -INFINITY;
  for (const PointF& c : corners) {
    const float p = dir.x * c.x + dir.y * c.y;
    pmin = std::min(pmin, p);
    pmax = std::max(pmax, p);
  }
  const float span = pmax - pmin;
  if (!std::isfinite(span) || !(span > 1.1920929e-7f)) return;
  // Bands are about two points wide within the limits of 2 and 64: a span of 100 gives 50 bands,
  // the first coloured at t = 0.01, its middle.
  const int n = std::clamp(static_cast<int>(std::ceil(span * 0.5f)), 2, 64);
  for (int k = 0; k < n; ++k) {
    const float t0 = static_cast<float>(k) / static_cast<float>(n);
    const float t1 = static_cast<float>(k + 1) / static_cast<float>(n);
    // Cut on the stack: a screen of data bars is thousands of bands a frame.
    SmallPolygon from, band;
    // The first cut drops what lies before the band and the second what lies after it. A band's
    // end and the next one's start come from the same fraction, so no gap opens between them.
    clip_to_half_plane(corners, dir, pmin + span * t0, true, [&from](PointF p) { from.keep(p); });
    clip_to_half_plane(from.view(), dir, pmin + span * t1, false, [&band](PointF p) { band.keep(p); });
    if (band.size >= 3) fill_polygon(band.view(), gradient_color_at(stops, (t0 + t1) / 2.0f));
  }
}

void Painter::fill_simple_polygon(std::span<const PointF> points, Rgba color) {
  if (points.size() < 3) return;
  float top = INFINITY, bottom = -INFINITY;
  for (const PointF& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // Limiting the height to the clip spares the strips that could not show, which counts for a tall
  // shape mostly scrolled away.
  const RectF box = clip();
  top = std::max(top, box.top);
  bottom = std::min(bottom, box.bottom);
  if (!(bottom > top)) return;
  // Strips one point high, at most 100,000 of them; in each, the spans
  // between pairs of edge crossings at the strip's middle.
  const int strips = static_cast<int>(std::min(std::ceil(bottom - top), 100000.0f));
  // The strips are stretched evenly to end exactly at the bottom: a height of 2.5 gives 3 strips
  // of about 0.83.
  const float step = (bottom - top) / static_cast<float>(strips);
  std::vector<float> xs;
  for (int i = 0; i < strips; ++i) {
    const float y0 = top + step * static_cast<float>(i);
    const float y = y0 + step / 2.0f;
    xs.clear();
    for (std::size_t k = 0; k < points.size(); ++k) {
      const PointF& a = points[k];
      const PointF& b = points[(k + 1) % points.size()];
      // An end on the sample line belongs to one side, so a corner shared by two edges is not
      // counted twice where the outline passes through it. Horizontal edges are skipped too, which
      // keeps the division below from being by zero.
      if ((a.y <= y) == (b.y <= y)) continue;
      xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up as entry and exit: 2, 5, 7, 9 fills 2..5 and 7..9 and leaves the
    // hole between them.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) fill_rect(RectF{xs[k], y0, xs[k + 1], y0 + step}, color);
  }
}

// Each segment is a separate call, so the dash pattern starts afresh at every corner. The line is
// not closed; a caller wanting a closed outline repeats the first point at the end.
void Painter::stroke_polyline(std::span<const PointF> points, const Stroke& stroke, std::span<const float> pattern) {
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if (pattern.empty()) {
      line(points[k], points[k + 1], stroke);
    } else {
      dashed_line(points[k], points[k + 1], stroke, pattern);
    }
  }
}

void Painter::draw_text_in(const TextRun& run, const RectF& box) {
  // The scope object pops the clip when the function returns, after the text is drawn.
  ClipScope clip(*this, box);
  draw_text(run);
}

void Painter::draw_image_part(const RectF& dest, const ImageView& image, const RectF& source) {
  if (!(source.width() > 0) || !(source.height() > 0) || dest.empty()) return;
  const float w = dest.width() / source.width();
  const float h = dest.height() / source.height();
  const float left = dest.left - source.left * w;
  const float top = dest.top - source.top * h;
  ClipScope clip(*this, dest);
  draw_image(RectF{left, top, left + w, top + h}, image);
}

void Painter::draw_textured_triangles(const ImageView& image, std::span<const TexturedVertex> vertices) {
  if (vertices.size() < 3) return;
  // The picture's mean colour, from at most 64 × 64 of its pixels.
  std::uint64_t sum[4] = {0, 0, 0, 0};
  std::uint64_t n = 0;
  if (image.rgba != nullptr && image.width > 0 && image.height > 0) {
    const int sx = std::max(1, image.width / 64), sy = std::max(1, image.height / 64);
    for (int y = 0; y < image.height; y += sy) {
      for (int x = 0; x < image.width; x += sx) {
        const std::uint8_t* px = image.rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += px[c];
        ++n;
      }
    }
  }
  // Without pixels the mean is 255, which leaves the vertex colours unchanged.
  auto mean = [&](int c) { return n == 0 ? 255.0 : static_cast<double>(sum[c]) / static_cast<double>(n); };
  // One or two vertices left over after the last full triangle are ignored.
  for (std::size_t k = 0; k + 2 < vertices.size(); k += 3) {
    const Rgba v = vertices[k].color;
    auto times = [&](std::uint8_t a, int c) { return static_cast<std::uint8_t>(std::lround(a * mean(c) / 255.0)); };
    const Rgba colour{times(v.r, 0), times(v.g, 1), times(v.b, 2), times(v.a, 3)};
    if (colour.a == 0) continue;
    const PointF corners[] = {vertices[k].at, vertices[k + 1].at, vertices[k + 2].at};
    fill_polygon(corners, colour);
  }
}

namespace {

// The outline of a rectangle with corners rounded to r (0 < r ≤ half its
// shorter side): each corner a quarter circle of four steps, clockwise
// from the top left.
std::vector<PointF> rounded_rect_outline(const RectF& rect, float r) {
  // The order of the centres matches the start angles below: corner 0 starts at π, the leftmost
  // point, and turns to the topmost, since y grows downwards.
  const PointF centres[] = {{rect.left + r, rect.top + r},
                            {rect.right - r, rect.top + r},
                            {rect.right - r, rect.bottom - r},
                            {rect.left + r, rect.bottom - r}};
  constexpr int kSteps = 4;
  std::vector<PointF> pts;
  pts.reserve(4 * (kSteps + 1) + 1);
  for (int corner = 0; corner < 4; ++corner) {
    const float start = std::numbers::pi_v<float> * (1.0f + 0.5f * static_cast<float>(corner));
    // Both ends of each quarter are included, giving 4 × 5 = 20 points; the straight sides are the
    // joins from one corner's last point to the next one's first.
    for (int i = 0; i <= kSteps; ++i) {
      const float a = start + 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
      pts.push_back(PointF{centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  }
  return pts;
}

// Capping at half the shorter side keeps neighbouring corners from overlapping: a 40 × 10
// rectangle turns a radius of 8 into 5. The rectangle must not have a negative side, as clamp
// needs its limits in order; both callers return early on an empty one.
float corner_radius(const RectF& rect, float radius) {
  return std::clamp(std::isfinite(radius) ? radius : 0.0f, 0.0f, std::min(rect.width(), rect.height()) / 2.0f);
}

}  // namespace

void fill_rounded_rect(Painter& painter, const RectF& rect, float radius, Rgba color) {
  if (rect.empty()) return;
  const float r = corner_radius(rect, radius);
  if (!(r > 0.0f)) {
    painter.fill_rect(rect, color);
    return;
  }
  painter.fill_polygon(rounded_rect_outline(rect, r), color);
}

void stroke_rounded_rect(Painter& painter, const RectF& rect, float radius, const Stroke& stroke) {
  if (rect.empty() || !(stroke.width > 0.0f) || !std::isfinite(stroke.width)) return;
  const float r = corner_radius(rect, radius);
  if (!(r > 0.0f)) {
    painter.stroke_rect(rect, stroke);
    return;
  }
  // The line's middle runs half its width inside the edge, so all of it
  // lies within the rectangle.
  const float half = std::min(stroke.width, std::min(rect.width(), rect.height())) / 2.0f;
  const RectF path{rect.left + half, rect.top + half, rect.right - half, rect.bottom - half};
  // The path's radius shrinks by the same half width, so the stroke's outer edge keeps the radius
  // r: for r = 5 and a width of 2 the path turns at 4. At 0 each corner's points coincide and the
  // path turns squarely.
  std::vector<PointF> pts = rounded_rect_outline(path, std::max(r - half, 0.0f));
  // Repeating the first point closes the outline, which `stroke_polyline` does not do itself.
  pts.push_back(pts.front());
  painter.stroke_polyline(pts, stroke, {});
}

}  // namespace tabloom::view
