// Mirroring of painted shapes about a vertical axis.
#include "view/mirror_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tabloom::view {

void MirrorPainter::fill_rect(const RectF& rect, Rgba color) { inner_.fill_rect(mirrored(rect), color); }

void MirrorPainter::fill_polygon(std::span<const PointF> points, Rgba color) {
  // Reversed, so the polygon keeps its winding.
  std::vector<PointF> out(points.rbegin(), points.rend());
  for (PointF& p : out) p = mirrored(p);
  inner_.fill_polygon(out, color);
}

void MirrorPainter::line(PointF a, PointF b, const Stroke& stroke) { inner_.line(mirrored(a), mirrored(b), stroke); }

TextRun MirrorPainter::mirrored(const TextRun& run) const {
  // The run's horizontal extent along its baseline lands at its mirrored
  // place; the run keeps its direction and angle.
  const float end_x = run.origin.x + run.width * std::cos(run.angle);
  const float left = std::min(run.origin.x, end_x);
  const float right = std::max(run.origin.x, end_x);
  TextRun moved = run;
  moved.origin.x += sum_ - right - left;
  // A text placed at its cell's right edge lands at the mirrored cell's left.
  if (moved.halign == model::HAlign::Left) {
    moved.halign = model::HAlign::Right;
  } else if (moved.halign == model::HAlign::Right) {
    moved.halign = model::HAlign::Left;
  }
  return moved;
}

void MirrorPainter::draw_text(const TextRun& run) { inner_.draw_text(mirrored(run)); }

void MirrorPainter::draw_text_in(const TextRun& run, const RectF& box) {
  inner_.draw_text_in(mirrored(run), mirrored(box));
}

void MirrorPainter::draw_image(const RectF& dest, const ImageView& image) { inner_.draw_image(mirrored(dest), image); }

void MirrorPainter::draw_textured_triangles(const ImageView& image, std::span<const TexturedVertex> vertices) {
  // The places move; the picture is not flipped, as pictures never are.
  std::vector<TexturedVertex> moved(vertices.begin(), vertices.end());
  for (TexturedVertex& v : moved) v.at = mirrored(v.at);
  inner_.draw_textured_triangles(image, moved);
}

void MirrorPainter::push_clip(const RectF& rect) { inner_.push_clip(mirrored(rect)); }

void MirrorPainter::pop_clip() { inner_.pop_clip(); }

RectF MirrorPainter::clip() const { return mirrored(inner_.clip()); }

void MirrorPainter::fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg) {
  inner_.fill_pattern(mirrored(rect), pattern, fg, bg);
}

}  // namespace tabloom::view
