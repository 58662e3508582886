// A test-only SVG writer for chart scenes, so that a person can look at what
// the renderers draw. Never linked into the programs.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

#include "chart/scene.h"

namespace tabloom::chart::testing {

// Turns a chart scene into SVG markup, one element per primitive in scene order, so later shapes
// paint over earlier ones. Small helpers produce the numbers, colours, strokes and escaped text,
// and scene_to_svg joins them into one translated group. The result is a fragment, so the caller
// must place it inside an svg element.
inline std::string svg_num(float v) {
  char buf[32];
  // Rounds to hundredths, so 1.2345 becomes "1.23". to_chars writes no terminating zero, hence the
  // string is built from the returned end pointer.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100);
  return std::string(buf, r.ptr);
}

// The result must go inside a double-quoted attribute. For a translucent colour it closes that
// quote and opens a fill-opacity attribute, whose closing quote the caller's own supplies. Alpha
// 128 gives #rrggbb" fill-opacity="0.5 with the last quote still to come.
inline std::string svg_colour(Rgba c) {
  char buf[8];
  static constexpr char kHex[] = "0123456789abcdef";
  buf[0] = '#';
  const std::uint8_t bytes[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    buf[1 + 2 * i] = kHex[bytes[i] >> 4];
    buf[2 + 2 * i] = kHex[bytes[i] & 15];
  }
  std::string out(buf, 7);
  if (c.a != 255) out += "\" fill-opacity=\"" + svg_num(c.a / 255.0f);
  return out;
}

// Works byte by byte, which leaves UTF-8 intact because these three characters never occur inside
// a multi-byte sequence. Quotes pass unchanged, so the result suits element content, not attribute
// values.
inline std::string svg_escape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else if (ch == '&') out += "&amp;";
    else out += ch;
  }
  return out;
}

inline std::string svg_stroke(const std::optional<Stroke>& s) {
  if (!s) return " stroke=\"none\"";
  // Alpha is forced to 255 because svg_colour would otherwise add a fill-opacity, which belongs to
  // the shape's fill and not to its stroke.
  return " stroke=\"" + svg_colour(Rgba{s->color.r, s->color.g, s->color.b, 255}) + "\" stroke-width=\"" + svg_num(s->width) + "\"";
}

// The scene as SVG elements in a group translated by (dx, dy).
inline std::string scene_to_svg(const ChartScene& scene, float dx, float dy) {
  std::string out = "<g transform=\"translate(" + svg_num(dx) + "," + svg_num(dy) + ")\">\n";
  auto points = [](const std::vector<Point>& pts) {
    std::string s;
    for (const Point& p : pts) s += svg_num(p.x) + "," + svg_num(p.y) + " ";
    return s;
  };
  for (const ChartPrim& prim : scene) {
    if (const auto* r = std::get_if<Rect>(&prim)) {
      out += "<rect x=\"" + svg_num(r->x) + "\" y=\"" + svg_num(r->y) + "\" width=\"" + svg_num(r->w) + "\" height=\"" +
             svg_num(r->h) + "\" fill=\"" + (r->fill ? svg_colour(*r->fill) : "none") + "\"" + svg_stroke(r->stroke) + "/>\n";
    } else if (const auto* l = std::get_if<Polyline>(&prim)) {
      out += "<polyline fill=\"none\" points=\"" + points(l->points) + "\" stroke=\"" + svg_colour(l->color) +
             "\" stroke-width=\"" + svg_num(l->width) + "\"" + (l->dashed ? " stroke-dasharray=\"4,3\"" : "") + "/>\n";
    } else if (const auto* g = std::get_if<Polygon>(&prim)) {
      out += "<polygon points=\"" + points(g->points) + "\" fill=\"" + svg_colour(g->fill) + "\"" + svg_stroke(g->stroke) + "/>\n";
    } else if (const auto* w = std::get_if<Wedge>(&prim)) {
      std::vector<Point> pts;
      // One step per 0.05 radians, rounded down: a span of 1.57 gives 31. The minimum of 2 keeps a
      // very thin slice from having no steps, which would divide by zero below.
      const int steps = std::max(2, static_cast<int>((w->end - w->start) / 0.05f));
      for (int k = 0; k <= steps; ++k) {
        const float a = w->start + (w->end - w->start) * static_cast<float>(k) / static_cast<float>(steps);
        // Angle 0 points straight up and angles grow clockwise, since y runs downwards in SVG.
        pts.push_back({w->cx + w->outer * std::sin(a), w->cy - w->outer * std::cos(a)});
      }
      // The inner arc runs backwards so that the outline closes without crossing itself. With an
      // inner radius of 0 these points all fall on the centre, giving a plain slice.
      for (int k = steps; k >= 0; --k) {
        const float a = w->start + (w->end - w->start) * static_cast<float>(k) / static_cast<float>(steps);
        pts.push_back({w->cx + w->inner * std::sin(a), w->cy - w->inner * std::cos(a)});
      }
      out += "<polygon points=\"" + points(pts) + "\" fill=\"" + svg_colour(w->fill) + "\"" + svg_stroke(w->stroke) + "/>\n";
    } else if (const auto* c = std::get_if<Circle>(&prim)) {
      out += "<circle cx=\"" + svg_num(c->cx) + "\" cy=\"" + svg_num(c->cy) + "\" r=\"" + svg_num(c->radius) + "\" fill=\"" +
             (c->fill ? svg_colour(*c->fill) : "none") + "\"" + svg_stroke(c->stroke) + "/>\n";
    } else if (const auto* t = std::get_if<Text>(&prim)) {
      // Baseline placement as the painters do it.
      const float base = t->valign == VAlign::Top ? 0.78f : t->valign == VAlign::Middle ? 0.35f : -0.21f;
      const char* anchor = t->halign == HAlign::Left ? "start" : t->halign == HAlign::Center ? "middle" : "end";
      // The baseline shift is the y attribute, so it is applied after the rotation and turns with
      // the text around its anchor. Top-aligned text of size 10 has its baseline 7.8 below the
      // anchor. SVG takes degrees, hence the conversion from radians.
      out += "<text transform=\"translate(" + svg_num(t->x) + "," + svg_num(t->y) + ") rotate(" +
             svg_num(t->rotation * 180.0f / 3.14159265f) + ")\" y=\"" + svg_num(base * t->size) + "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" +
             svg_num(t->size) + "\" text-anchor=\"" + anchor + "\" fill=\"" + svg_colour(t->color) + "\"" +
             (t->bold ? " font-weight=\"bold\"" : "") + (t->italic ? " font-style=\"italic\"" : "") + ">" +
             svg_escape(t->text) + "</text>\n";
    }
  }
  return out + "</g>\n";
}

}  // namespace tabloom::chart::testing
