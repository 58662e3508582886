// Right-to-left sheets are laid out left to right and mirrored at the end:
// a painter that passes every shape on with its x mirrored about the axis
// S (x → S − x), so that any back-end paints the mirrored frame. Text and
// pictures are moved, not flipped: they still read left to right.
#pragma once

#include "view/painter.h"

namespace tabloom::view {

class MirrorPainter final : public Painter {
 public:
  // axis_sum is S, the sum of the view's left and right edges.
  MirrorPainter(Painter& inner, float axis_sum) : inner_(inner), sum_(axis_sum) {}

  void fill_rect(const RectF& rect, Rgba color) override;
  void fill_polygon(std::span<const PointF> points, Rgba color) override;
  void line(PointF a, PointF b, const Stroke& stroke) override;
  void draw_text(const TextRun& run) override;
  void draw_text_in(const TextRun& run, const RectF& box) override;
  void draw_image(const RectF& dest, const ImageView& image) override;
  void push_clip(const RectF& rect) override;
  void pop_clip() override;
  RectF clip() const override;
  void fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg) override;
  void draw_textured_triangles(const ImageView& image, std::span<const TexturedVertex> vertices) override;
  void draw_image_part(const RectF& dest, const ImageView& image, const RectF& source) override {
    inner_.draw_image_part(mirrored(dest), image, source);
  }

 private:
  RectF mirrored(const RectF& r) const { return RectF{sum_ - r.right, r.top, sum_ - r.left, r.bottom}; }
  PointF mirrored(PointF p) const { return PointF{sum_ - p.x, p.y}; }
  TextRun mirrored(const TextRun& run) const;

  Painter& inner_;
  float sum_;
};

}  // namespace tabloom::view
