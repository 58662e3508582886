// A painter that records what is drawn, for tests of anything that paints:
// each primitive with its kind, geometry, colour, text and the clip in force,
// optionally passing everything on to another painter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "view/painter.h"

namespace tabloom::view {

struct PaintedShape {
  enum class Kind : std::uint8_t { Rect, Polygon, Line, Text, Image, Pattern, Mesh };
  Kind kind = Kind::Rect;
  RectF rect;                 // Rect, Image, Pattern; the bounding box of the others
  std::vector<PointF> points; // Polygon; the two ends of a Line; a Text's origin; a Mesh's vertices
  Rgba color;
  float width = 0.0f;  // a Line's stroke; a Text's advance
  std::string text;
  FontSpec font;
  float angle = 0.0f;
  RectF clip;
  std::optional<model::HAlign> halign;  // a cell's text: its alignment as drawn
  std::optional<model::VAlign> valign;
  RectF source{0, 0, 1, 1};  // an Image's part of its picture, 0..1 across and down
  bool operator==(const PaintedShape&) const = default;
};

class RecordingPainter final : public Painter {
 public:
  // Records into `shapes`; when `inner` is given every call also reaches it.
  explicit RecordingPainter(Painter* inner = nullptr);
  // Records over `recycled`, a list an earlier frame recorded: its shapes
  // are written over in place, so that once the list has grown a frame of
  // recording allocates next to nothing. Until `take`, `shapes` may end in
  // shapes of that earlier frame.
  RecordingPainter(Painter* inner, std::vector<PaintedShape> recycled);

  void fill_rect(const RectF& rect, Rgba color) override;
  void fill_polygon(std::span<const PointF> points, Rgba color) override;
  void line(PointF a, PointF b, const Stroke& stroke) override;
  void draw_text(const TextRun& run) override;
  // Recorded with the box as part of its clip.
  void draw_text_in(const TextRun& run, const RectF& box) override;
  void draw_image(const RectF& dest, const ImageView& image) override;
  void push_clip(const RectF& rect) override;
  void pop_clip() override;
  RectF clip() const override;
  void fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg) override;
  void draw_textured_triangles(const ImageView& image, std::span<const TexturedVertex> vertices) override;
  void draw_image_part(const RectF& dest, const ImageView& image, const RectF& source) override;

  std::vector<PaintedShape> shapes;
  // What this painter recorded, and nothing of a recycled list.
  std::vector<PaintedShape> take();

  // The text shapes whose text is exactly `text`.
  std::vector<const PaintedShape*> texts(const std::string& text) const;
  std::size_t count(PaintedShape::Kind kind) const;

 private:
  // The next shape's place, cleared, with its kind and the clip in force.
  PaintedShape& add(PaintedShape::Kind kind);
  void record_text(const TextRun& run, const RectF& clip);

  Painter* inner_;
  std::vector<RectF> clips_;
  std::size_t used_ = 0;  // shapes recorded; the rest of `shapes` is recycled room
};

}  // namespace tabloom::view
