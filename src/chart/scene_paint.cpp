// Chart scenes through the view painter.
#include "chart/scene_paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "chart/render.h"
#include "chart/resolve.h"
#include "model/chart.h"

namespace tabloom::chart {
namespace {

// Draws a finished chart scene through a view painter, placing everything with one offset and one
// scale factor. Primitives are painted in scene order, so later ones cover earlier ones. Wedges
// become polygons and circle outlines become closed rings, which lets them share the outline
// helper with polygons and dashed rectangles. The preview entry point fits the chart into a box
// first, then resolves, renders and paints it inside a clip.
view::Rgba scene_rgba(Rgba c) { return view::Rgba{c.r, c.g, c.b, c.a}; }

view::PointF scene_map(const ScenePlacement& at, float x, float y) { return {at.x + x * at.factor, at.y + y * at.factor}; }

std::vector<view::PointF> scene_map_all(const ScenePlacement& at, const std::vector<Point>& points) {
  std::vector<view::PointF> out;
  // The spare slot is for the closing point that scene_outline appends.
  out.reserve(points.size() + 1);
  for (const Point& p : points) out.push_back(scene_map(at, p.x, p.y));
  return out;
}

view::Stroke scene_stroke(const ScenePlacement& at, Rgba color, float width) {
  return view::Stroke{scene_stroke_width(width, at.factor), scene_rgba(color)};
}

// The closed outline through the points; dashed as the scene's dashed lines are.
void scene_outline(view::Painter& painter, const ScenePlacement& at, std::vector<view::PointF> points,
                   const Stroke& stroke) {
  // Must come before front(), which is undefined on an empty vector. The points are taken by value
  // because the first one is appended again to close the line.
  if (points.size() < 2) return;
  points.push_back(points.front());
  const float dashes[] = {4 * at.factor, 3 * at.factor};
  painter.stroke_polyline(points, scene_stroke(at, stroke.color, stroke.width),
                          stroke.dashed ? std::span<const float>(dashes) : std::span<const float>());
}

void paint_scene_shape(view::Painter& painter, const ScenePlacement& at, const std::vector<Point>& points,
                 std::optional<Rgba> fill, const std::optional<Stroke>& stroke) {
  std::vector<view::PointF> mapped = scene_map_all(at, points);
  // The fill comes first so the outline lies on top, and because the outline call moves the points
  // away.
  if (fill) painter.fill_simple_polygon(mapped, scene_rgba(*fill));
  if (stroke) scene_outline(painter, at, std::move(mapped), *stroke);
}

void paint_scene_text(view::Painter& painter, const ScenePlacement& at, const Text& t, const TextMeasure& measure,
                      const SceneFonts& fonts) {
  const float s = t.size * kSheetUnitsPerPoint * at.factor;
  // The negated comparison also rejects a NaN size.
  if (!(s > 0) || !std::isfinite(s) || t.text.empty()) return;
  // The measure adds the 4/3 from points to units itself, so it gets the size without it: at
  // factor 1 a 9-point text has s = 12, but 9 is passed.
  float w = measure.measure(t.text, t.size * at.factor, t.bold);
  if (!std::isfinite(w) || w < 0) w = 0;
  const float dx = t.halign == HAlign::Left ? 0.0f : t.halign == HAlign::Center ? -w / 2 : -w;
  // Vertical shift from the anchor to the run's origin, with y growing downwards: for s = 12, Top
  // moves it 9.36 down, Middle 4.2 down and Bottom 2.52 up.
  const float dy = t.valign == VAlign::Top ? s * 0.78f : t.valign == VAlign::Middle ? s * 0.35f : -s * 0.21f;
  const bool finite = std::isfinite(t.rotation);
  const float sn = finite ? std::sin(t.rotation) : 0.0f;
  const float cs = finite ? std::cos(t.rotation) : 1.0f;
  const view::PointF anchor = scene_map(at, t.x, t.y);
  view::TextRun run;
  run.text = t.text;
  run.font = scene_text_font(t, fonts, s);
  // The alignment offset turns with the text, so the aligned edge stays on the anchor. With dx =
  // -10, dy = 0 and a quarter turn clockwise, the run starts 10 above the anchor and ends on it.
  run.origin = view::PointF{anchor.x + dx * cs - dy * sn, anchor.y + dx * sn + dy * cs};
  // The scene turns clockwise; the painter's runs counter-clockwise.
  run.angle = finite ? -t.rotation : 0.0f;
  run.width = w;
  run.color = scene_rgba(t.color);
  painter.draw_text(run);
}

void paint_scene_rect(view::Painter& painter, const ScenePlacement& at, const Rect& r) {
  const view::PointF a = scene_map(at, r.x, r.y);
  const view::RectF rect{a.x, a.y, a.x + r.w * at.factor, a.y + r.h * at.factor};
  const float radius = std::isfinite(r.radius) ? std::max(r.radius, 0.0f) * at.factor : 0.0f;
  if (r.fill) view::fill_rounded_rect(painter, rect, radius, scene_rgba(*r.fill));
  // Dashes are kept only for square corners, where the outline is four straight sides; a rounded
  // rectangle goes to stroke_rounded_rect, which receives no dash pattern.
  if (r.stroke && r.stroke->dashed && radius == 0) {
    scene_outline(painter, at, {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}},
                  *r.stroke);
  } else if (r.stroke) {
    view::stroke_rounded_rect(painter, rect, radius, scene_stroke(at, r.stroke->color, r.stroke->width));
  }
}

}  // namespace

SceneFonts SceneFonts::single(std::string_view family) {
  return SceneFonts{std::string(family), std::string(family), std::string(family)};
}

view::FontSpec scene_text_font(const Text& t, const SceneFonts& fonts, float size) {
  // Italic is tested first, so bold italic text uses the italic family with the bold flag set.
  if (t.italic) return view::FontSpec{fonts.italic, size, t.bold, true};
  if (t.bold) return view::FontSpec{fonts.bold, size, true, false};
  return view::FontSpec{fonts.regular, size, false, false};
}

float scene_stroke_width(float width, float factor) {
  // Factors below 0.5 count as 0.5, so a line of width 1 at factor 0.1 is 0.5 wide. Non-finite
  // input ends up at the 0.1 floor.
  const float w = std::isfinite(width) && std::isfinite(factor) ? width * std::max(factor, 0.5f) : 0.0f;
  return std::max(w, 0.1f);
}

int wedge_segments(const Wedge& w) {
  const float sweep = w.end - w.start;
  const double span = std::isfinite(sweep) ? std::fabs(static_cast<double>(sweep)) : 0.0;
  // One segment per 0.05 radians, rounded up: a full turn gives 126. The magnitude is used, so a
  // backward sweep works too, and a non-finite one gets the minimum of 2.
  return static_cast<int>(std::clamp(std::ceil(span / 0.05), 2.0, 400.0));
}

std::vector<Point> wedge_outline(const Wedge& w) {
  const float sweep = w.end - w.start;
  const int n = wedge_segments(w);
  std::vector<Point> points;
  points.reserve(2 * static_cast<std::size_t>(n) + 2);
  auto arc_point = [&](float r, int i) {
    const float a = w.start + sweep * static_cast<float>(i) / static_cast<float>(n);
    // Sine for x and negated cosine for y put angle 0 at the top and run clockwise.
    return Point{w.cx + r * std::sin(a), w.cy - r * std::cos(a)};
  };
  for (int i = 0; i <= n; ++i) points.push_back(arc_point(w.outer, i));
  if (w.inner > 0) {
    // The inner arc runs backwards so that the ring's outline does not cross itself. Both arcs
    // have n + 1 points, which is the reserved 2n + 2; a wedge without a hole closes through its
    // centre instead.
    for (int i = n; i >= 0; --i) points.push_back(arc_point(w.inner, i));
  } else {
    points.push_back(Point{w.cx, w.cy});
  }
  return points;
}

// The result says whether the scene held any primitive, not whether one was drawn: those with too
// few points or no radius are skipped.
bool paint_chart_scene(view::Painter& painter, const ChartScene& scene, const ScenePlacement& at,
                       const TextMeasure& measure, const SceneFonts& fonts) {
  for (const ChartPrim& prim : scene) {
    if (const auto* r = std::get_if<Rect>(&prim)) {
      paint_scene_rect(painter, at, *r);
    } else if (const auto* l = std::get_if<Polyline>(&prim)) {
      if (l->points.size() < 2) continue;
      const std::vector<view::PointF> points = scene_map_all(at, l->points);
      const float dashes[] = {4 * at.factor, 3 * at.factor};
      painter.stroke_polyline(points, scene_stroke(at, l->color, l->width),
                              l->dashed ? std::span<const float>(dashes) : std::span<const float>());
    } else if (const auto* p = std::get_if<Polygon>(&prim)) {
      if (p->points.size() < 3) continue;
      paint_scene_shape(painter, at, p->points, p->fill, p->stroke);
    } else if (const auto* w = std::get_if<Wedge>(&prim)) {
      paint_scene_shape(painter, at, wedge_outline(*w), w->fill, w->stroke);
    } else if (const auto* c = std::get_if<Circle>(&prim)) {
      const view::PointF centre = scene_map(at, c->cx, c->cy);
      const float radius = c->radius * at.factor;
      if (!(radius > 0)) continue;
      if (c->fill) painter.fill_circle(centre, radius, scene_rgba(*c->fill));
      if (c->stroke) {
        std::vector<view::PointF> ring;
        ring.reserve(72);
        // The points are 5 degrees apart and stop short of the start, because scene_outline adds
        // the closing one.
        for (int k = 0; k < 72; ++k) {
          const double a = 2 * std::numbers::pi * k / 72;
          ring.push_back({centre.x + radius * static_cast<float>(std::cos(a)), centre.y + radius * static_cast<float>(std::sin(a))});
        }
        scene_outline(painter, at, std::move(ring), *c->stroke);
      }
    } else if (const auto* t = std::get_if<Text>(&prim)) {
      paint_scene_text(painter, at, *t, measure, fonts);
    }
  }
  return !scene.empty();
}

std::optional<PreviewFit> fit_chart_preview(const view::RectF& box, float anchor_width, float anchor_height) {
  const float bw = box.right - box.left, bh = box.bottom - box.top;
  if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(bw) || !std::isfinite(bh)) return std::nullopt;
  if (!std::isfinite(anchor_width) || !std::isfinite(anchor_height)) return std::nullopt;
  PreviewFit fit;
  // A floor of 1 keeps the divisions below defined for an anchor of zero or negative size.
  fit.width = std::max(anchor_width, 1.0f);
  fit.height = std::max(anchor_height, 1.0f);
  // The smaller ratio keeps the proportions and fits both ways: a 400 by 100 chart in a 200 by 100
  // box gets scale 0.5, is drawn 200 by 50 and sits 25 below the box top.
  const float scale = std::min(bw / fit.width, bh / fit.height);
  // An empty or inverted box gives a scale that is not positive, and so no fit.
  if (!std::isfinite(scale) || !(scale > 0)) return std::nullopt;
  fit.at = ScenePlacement{(box.left + box.right) / 2 - fit.width * scale / 2, (box.top + box.bottom) / 2 - fit.height * scale / 2,
                          scale};
  return fit;
}

bool paint_chart_preview(view::Painter& painter, const view::RectF& box, const model::Workbook& workbook,
                         std::size_t sheet, const model::Chart& chart, const TextMeasure& measure, const SceneFonts& fonts) {
  const std::optional<PreviewFit> fit = fit_chart_preview(box, chart.anchor.width, chart.anchor.height);
  if (!fit) return false;
  const ResolvedChart resolved = resolve_chart(workbook, sheet, chart);
  // Laid out at the anchor's size and scaled only while painting, so the box size does not alter
  // the layout.
  const ChartScene scene = render_chart(chart, resolved, fit->width, fit->height, measure);
  // The clip has to stay in scope until painting is done.
  view::ClipScope clip(painter, box);
  return paint_chart_scene(painter, scene, fit->at, measure, fonts);
}

}  // namespace tabloom::chart
