// Half-plane clipping and colour flattening.
#include "pdf/fill.h"

#include <algorithm>
#include <cmath>

namespace tabloom::pdf {

// Clips a polygon against one line by walking its edges and keeping inside corners and crossing
// points in order, and blends translucent colours over white in integers.
std::vector<PdfPoint> clip_polygon_half_plane(std::span<const PdfPoint> polygon, PdfPoint d, float t,
                                              bool keep_greater) {
  if (polygon.empty()) return {};
  auto dot = [&](PdfPoint p) { return p.x * d.x + p.y * d.y; };
  auto inside = [&](PdfPoint p) { return keep_greater ? dot(p) >= t : dot(p) <= t; };
  std::vector<PdfPoint> out;
  out.reserve(polygon.size() + 2);
  // Starting from the last corner makes the closing edge the first one tested.
  PdfPoint prev = polygon.back();
  bool prev_in = inside(prev);
  for (const PdfPoint& cur : polygon) {
    const bool cur_in = inside(cur);
    if (cur_in != prev_in) {
      const float a = dot(prev);
      const float b = dot(cur);
      if (std::fabs(b - a) > 1.1920929e-7f) {
        // With a = 2, b = 6 and t = 3, s is 0.25, a quarter of the way along the edge.
        const float s = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
        out.push_back({prev.x + (cur.x - prev.x) * s, prev.y + (cur.y - prev.y) * s});
      }
    }
    if (cur_in) out.push_back(cur);
    prev = cur;
    prev_in = cur_in;
  }
  return out;
}

PdfColor flatten_color_on_white(Rgba color) {
  const unsigned a = color.a;
  // Black at alpha 128 gives 127 * 255 / 255 = 127.
  auto channel = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + (255 - a) * 255) / 255); };
  return {channel(color.r), channel(color.g), channel(color.b)};
}

}  // namespace tabloom::pdf
