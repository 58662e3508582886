// The scene builder, text measurement and fitting, and the sanitising pass.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/scene.h"
#include "core/unicode.h"

namespace tabloom::chart {

namespace {

// Collects drawing primitives in order, measures and shortens text for them, and finally forces
// them into the canvas. The push methods append to the shared prims list with little checking, so
// coordinates may still be out of range or non-finite at that stage. finalize_scene then passes
// the list through sanitize_prim, which adjusts a primitive or drops it. Styled text has its
// capitals applied both when measured and when pushed, so the measured string matches the drawn
// one.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
// Bounds the work of truncation: a shortened text keeps at most 399 characters before its
// ellipsis.
constexpr std::size_t kTruncationChars = 400;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// Widths are computed as (text + gap) - gap in places, which can come out an
// ulp short of the text's own width: a text that fits to within this slack fits.
constexpr float kFitSlack = 1e-3f;

bool finite(float v) { return std::isfinite(v); }

// Reads the character length from the lead byte and limits it to the bytes left, so a sequence cut
// off at the end cannot carry the index past the string. The index must be below s.size().
std::size_t utf8_step(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

std::optional<Stroke> sanitize_stroke(std::optional<Stroke> s) {
  // An unusable stroke is removed by itself; the shape that carries it stays.
  if (!s || !finite(s->width) || s->width <= 0) return std::nullopt;
  s->width = std::min(s->width, 50.0f);
  return s;
}

// Points are moved individually to the nearest position in the canvas; lines are not cut where
// they cross the edge. On false, earlier points may already have been changed, so the caller has
// to discard the shape.
bool clamp_points(std::vector<Point>& pts, float w, float h) {
  for (Point& p : pts) {
    if (!finite(p.x) || !finite(p.y)) return false;
    p.x = std::clamp(p.x, 0.0f, w);
    p.y = std::clamp(p.y, 0.0f, h);
  }
  return true;
}

// Clamps the centre into the canvas and shrinks the radius to fit; false when nothing is left.
bool fit_round(float& cx, float& cy, float& r, float w, float h) {
  if (!finite(cx) || !finite(cy) || !finite(r)) return false;
  cx = std::clamp(cx, 0.0f, w);
  cy = std::clamp(cy, 0.0f, h);
  // On a canvas 100 by 100, a centre at (95, 50) with radius 20 shrinks to radius 5. A centre on
  // or beyond an edge leaves 0, and the shape is dropped.
  r = std::min({r, cx, w - cx, cy, h - cy});
  return r > 0;
}

}  // namespace

bool PlotRect::drawable() const { return std::isfinite(w) && std::isfinite(h) && w > 4 && h > 4; }

void SceneBuilder::push_rect(float x, float y, float w, float h, Rgba fill, std::optional<Stroke> stroke) {
  prims.emplace_back(Rect{stroke, x, y, w, h, 0.0f, fill});
}

// Lines from here are always solid; a dashed line has to be appended to prims directly.
void SceneBuilder::push_polyline(std::vector<Point> points, Rgba colour, float width) {
  if (points.size() < 2) return;
  prims.emplace_back(Polyline{std::move(points), colour, width, false});
}

void SceneBuilder::push_hline(float x1, float x2, float y, Rgba colour, float width) {
  push_polyline({{x1, y}, {x2, y}}, colour, width);
}

void SceneBuilder::push_vline(float x, float y1, float y2, Rgba colour, float width) {
  push_polyline({{x, y1}, {x, y2}}, colour, width);
}

// The rotation is in radians, as label_rotation returns it, and is limited to a quarter turn
// either way.
void SceneBuilder::push_styled_text(float x, float y, std::string_view text, const ChartFont& font, Rgba colour,
                                    HAlign h, VAlign v, float rotation) {
  if (text.empty()) return;
  if (!std::isfinite(rotation)) rotation = 0;
  rotation = std::clamp(rotation, -kHalfPi, kHalfPi);
  prims.emplace_back(Text{apply_caps(text, font), x, y, font.size, colour, rotation, font.bold, font.italic, h, v});
}

void SceneBuilder::push_text(float x, float y, std::string_view text, const ChartFont& font, Rgba colour, HAlign h,
                             VAlign v) {
  push_styled_text(x, y, text, font, colour, h, v, 0.0f);
}

void SceneBuilder::push_plain_text(float x, float y, std::string_view text, float size, Rgba colour, HAlign h,
                                   VAlign v) {
  if (text.empty()) return;
  prims.emplace_back(Text{std::string(text), x, y, size, colour, 0.0f, false, false, h, v});
}

float SceneBuilder::measure_text(std::string_view text, float size, bool bold) const {
  const float w = measure.measure(text, size, bold);
  // A failed or negative measurement counts as zero width, so such text passes as fitting.
  return finite(w) && w > 0 ? w : 0.0f;
}

float SceneBuilder::text_width(std::string_view text, const ChartFont& font) const {
  return measure_text(apply_caps(text, font), font.size, font.bold);
}

std::string SceneBuilder::fit_text(std::string_view text, const ChartFont& font, float max_width) const {
  return truncate_to_width(apply_caps(text, font), font.size, font.bold, max_width);
}

std::string SceneBuilder::fit_plain_text(std::string_view text, float size, float max_width) const {
  return truncate_to_width(text, size, false, max_width);
}

// Returns the text unchanged if it fits, otherwise the longest tested prefix with an ellipsis. The
// result is empty when not even one character and the ellipsis fit, and the push methods then skip
// it.
std::string SceneBuilder::truncate_to_width(std::string_view text, float size, bool bold, float max_width) const {
  max_width += kFitSlack;
  if (measure_text(text, size, bold) <= max_width) return std::string(text);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size() && starts.size() < kTruncationChars; i += utf8_step(text, i)) {
    starts.push_back(i);
  }
  const std::size_t n = starts.size();
  // Candidate k: the first k characters and an ellipsis.
  auto candidate = [&](std::size_t k) {
    std::string out(text.substr(0, k < n ? starts[k] : text.size()));
    out += kEllipsis;
    return out;
  };
  auto fits = [&](const std::string& s) { return measure_text(s, size, bold) <= max_width; };
  // A single character cannot be shortened any further.
  if (n < 2) return {};
  // With line breaks, a longer prefix need not be wider, so the binary search below could miss the
  // answer. Each length is tried instead, longest first.
  if (text.find('\n') != std::string_view::npos) {
    for (std::size_t k = n - 1; k >= 1; --k) {
      std::string c = candidate(k);
      if (fits(c)) return c;
    }
    return {};
  }
  // Here lo = 0 stands for nothing fitting. The midpoint rounds up so that lo = mid always
  // advances. With n = 8 and five characters fitting, it tries 4, 6 and 5, and ends at 5.
  std::size_t lo = 0, hi = n - 1;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(candidate(mid))) lo = mid;
    else hi = mid - 1;
  }
  return lo == 0 ? std::string() : candidate(lo);
}

std::string apply_caps(std::string_view text, const ChartFont& font) {
  return font.caps ? core::to_upper_full(text) : std::string(text);
}

ChartFont resolve_font(const model::ChartTextStyle& style, float default_size, float cap) {
  float size = default_size;
  // A size outside 1 to 400 is ignored in favour of the default, not clamped.
  if (style.size && std::isfinite(*style.size) && *style.size >= 1 && *style.size <= 400) size = *style.size;
  // The cap never pushes the size below the default: with default 9, a requested 48 becomes 20
  // under a cap of 20, but 9 under a cap of 5.
  size = std::min(size, std::max(cap, default_size));
  size = std::clamp(size, 1.0f, 200.0f);
  return ChartFont{size, style.bold.value_or(false), style.italic.value_or(false), style.caps};
}

ChartFont data_label_font(const SceneBuilder& b, float plot_height) {
  // The cap grows with the plot: a height of 280 allows 0.15 * 280 / 1.4 = 30.
  return resolve_font(b.text.data_labels, 9, std::max(0.15f * plot_height / 1.4f, 9.0f));
}

float label_rotation(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  return std::clamp(degrees, -90.0f, 90.0f) * (std::numbers::pi_v<float> / 180.0f);
}

Rgba contrast_text_colour(Rgba fill) {
  // Weighted brightness of the fill, ignoring alpha. A grey of 200 gives 200 and gets dark text;
  // (214, 79, 69) gives about 118 and gets white.
  const double lum = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b;
  return lum < 150 ? kWhite : Rgba::hex(0x262626);
}

// Works on its own copy, and the pointers below refer into it, so edits reach the returned value.
// Non-finite geometry is rejected before clamping because std::clamp passes NaN through.
std::optional<ChartPrim> sanitize_prim(ChartPrim prim, float W, float H) {
  if (auto* p = std::get_if<Polyline>(&prim)) {
    if (p->points.size() < 2 || !finite(p->width) || !clamp_points(p->points, W, H)) return std::nullopt;
    p->width = std::clamp(p->width, 0.1f, 50.0f);
  } else if (auto* g = std::get_if<Polygon>(&prim)) {
    if (g->points.size() < 3 || !clamp_points(g->points, W, H)) return std::nullopt;
    g->stroke = sanitize_stroke(g->stroke);
  } else if (auto* r = std::get_if<Rect>(&prim)) {
    if (!finite(r->x) || !finite(r->y) || !finite(r->w) || !finite(r->h)) return std::nullopt;
    // Taking the smaller and larger edge accepts negative sizes: x = 50 with w = -20 becomes 30 to
    // 50. A rectangle wholly off the canvas collapses to zero size and is dropped.
    const float left = std::clamp(std::min(r->x, r->x + r->w), 0.0f, W);
    const float right = std::clamp(std::max(r->x, r->x + r->w), 0.0f, W);
    const float top = std::clamp(std::min(r->y, r->y + r->h), 0.0f, H);
    const float bottom = std::clamp(std::max(r->y, r->y + r->h), 0.0f, H);
    if (right - left <= 0 || bottom - top <= 0) return std::nullopt;
    r->x = left;
    r->y = top;
    r->w = right - left;
    r->h = bottom - top;
    // The corner radius depends on the clipped size, so it is settled after w and h.
    r->radius = finite(r->radius) ? std::clamp(r->radius, 0.0f, std::min(r->w, r->h) / 2) : 0.0f;
    r->stroke = sanitize_stroke(r->stroke);
  } else if (auto* c = std::get_if<Circle>(&prim)) {
    if (!fit_round(c->cx, c->cy, c->radius, W, H)) return std::nullopt;
    c->stroke = sanitize_stroke(c->stroke);
  } else if (auto* w = std::get_if<Wedge>(&prim)) {
    if (!finite(w->inner) || !finite(w->start) || !finite(w->end)) return std::nullopt;
    if (!fit_round(w->cx, w->cy, w->outer, W, H)) return std::nullopt;
    // This has to follow fit_round, which may have shrunk the outer radius that bounds the inner
    // one.
    w->inner = std::clamp(w->inner, 0.0f, w->outer);
    w->stroke = sanitize_stroke(w->stroke);
  } else if (auto* t = std::get_if<Text>(&prim)) {
    if (t->text.empty() || !finite(t->x) || !finite(t->y) || !finite(t->size) || !finite(t->rotation)) {
      return std::nullopt;
    }
    // Only the anchor is kept inside the canvas; the text itself may still extend past the edge.
    t->x = std::clamp(t->x, 0.0f, W);
    t->y = std::clamp(t->y, 0.0f, H);
    t->size = std::clamp(t->size, 1.0f, 200.0f);
  }
  return prim;
}

// Survivors keep their order, so later primitives still follow earlier ones.
ChartScene finalize_scene(ChartScene prims, float W, float H) {
  ChartScene out;
  out.reserve(prims.size());
  for (ChartPrim& p : prims) {
    if (auto kept = sanitize_prim(std::move(p), W, H)) out.push_back(std::move(*kept));
  }
  return out;
}

}  // namespace tabloom::chart
