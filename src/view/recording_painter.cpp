// Recording of painted primitives.
#include "view/recording_painter.h"

#include <algorithm>
#include <cfloat>

namespace tabloom::view {

namespace {

// Starts from an inside-out box so that the first point replaces all four sides: (2,5) and (4,1)
// give left 2, top 1, right 4, bottom 5. With no points the box stays inside out, left above
// right.
RectF bounds_of(std::span<const PointF> points) {
  RectF r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const PointF& p : points) r = RectF{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
  return r;
}

}  // namespace

RecordingPainter::RecordingPainter(Painter* inner) : inner_(inner) {
  // This bottom entry is never popped, so `clip()` can read `back()` without a check. The inner
  // painter's clip is read once, here.
  clips_.push_back(inner != nullptr ? inner->clip() : RectF{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX});
}

// `used_` stays 0, so the first `add` writes over element 0 of the recycled list.
RecordingPainter::RecordingPainter(Painter* inner, std::vector<PaintedShape> recycled) : RecordingPainter(inner) {
  shapes = std::move(recycled);
}

std::vector<PaintedShape> RecordingPainter::take() {
  // Cuts off the recycled tail; the minimum keeps `resize` from adding blank shapes when a caller
  // has shortened `shapes`.
  shapes.resize(std::min(used_, shapes.size()));
  used_ = 0;
  return std::move(shapes);
}

// The reference holds only until the next `add`, which may grow the vector and move its elements.
PaintedShape& RecordingPainter::add(PaintedShape::Kind kind) {
  if (used_ >= shapes.size()) {  // (a caller may have taken or cleared `shapes`)
    used_ = shapes.size();
    shapes.emplace_back();
  } else {
    // Written over with the defaults: assigning an empty list and text
    // keeps the room they had.
    static const PaintedShape blank;
    // Without this reset, a field the new kind does not set, such as `text` or `source`, would
    // keep its earlier value and upset comparisons.
    shapes[used_] = blank;
  }
  PaintedShape& s = shapes[used_++];
  s.kind = kind;
  s.clip = clip();
  return s;
}

void RecordingPainter::fill_rect(const RectF& rect, Rgba color) {
  PaintedShape& s = add(PaintedShape::Kind::Rect);
  s.rect = rect;
  s.color = color;
  if (inner_ != nullptr) inner_->fill_rect(rect, color);
}

void RecordingPainter::fill_polygon(std::span<const PointF> points, Rgba color) {
  PaintedShape& s = add(PaintedShape::Kind::Polygon);
  s.points.assign(points.begin(), points.end());
  s.rect = bounds_of(points);
  s.color = color;
  if (inner_ != nullptr) inner_->fill_polygon(points, color);
}

void RecordingPainter::line(PointF a, PointF b, const Stroke& stroke) {
  PaintedShape& s = add(PaintedShape::Kind::Line);
  s.points.assign({a, b});
  // Spans the two end points only; the stroke's width does not widen it.
  s.rect = bounds_of(s.points);
  s.color = stroke.color;
  s.width = stroke.width;
  if (inner_ != nullptr) inner_->line(a, b, stroke);
}

void RecordingPainter::record_text(const TextRun& run, const RectF& clip) {
  PaintedShape& s = add(PaintedShape::Kind::Text);
  s.points.assign({run.origin});
  // A flat box along the baseline, whatever the angle: origin (10,20) and width 30 give 10,20 to
  // 40,20.
  s.rect = RectF{run.origin.x, run.origin.y, run.origin.x + run.width, run.origin.y};
  s.color = run.color;
  s.width = run.width;
  s.text.assign(run.text);
  s.font = run.font;
  s.angle = run.angle;
  s.halign = run.halign;
  s.valign = run.valign;
  // Replaces the clip `add` set, which lacks the box in the `draw_text_in` case.
  s.clip = clip;
}

void RecordingPainter::draw_text(const TextRun& run) {
  record_text(run, clip());
  if (inner_ != nullptr) inner_->draw_text(run);
}

void RecordingPainter::draw_text_in(const TextRun& run, const RectF& box) {
  // The box narrows this one shape's clip; the clip stack is untouched.
  record_text(run, clip().intersect(box));
  if (inner_ != nullptr) inner_->draw_text_in(run, box);
}

void RecordingPainter::draw_image(const RectF& dest, const ImageView& image) {
  PaintedShape& s = add(PaintedShape::Kind::Image);
  s.rect = dest;
  if (inner_ != nullptr) inner_->draw_image(dest, image);
}

void RecordingPainter::draw_image_part(const RectF& dest, const ImageView& image, const RectF& source) {
  PaintedShape& s = add(PaintedShape::Kind::Image);
  s.rect = dest;
  s.source = source;
  if (inner_ != nullptr) inner_->draw_image_part(dest, image, source);
}

void RecordingPainter::fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg) {
  PaintedShape& s = add(PaintedShape::Kind::Pattern);
  s.rect = rect;
  // Only `fg` is kept: shapes differing just in pattern or `bg` compare equal.
  s.color = fg;
  if (inner_ != nullptr) inner_->fill_pattern(rect, pattern, fg, bg);
}

void RecordingPainter::draw_textured_triangles(const ImageView& image, std::span<const TexturedVertex> vertices) {
  // One shape for the whole mesh: its vertices, in the first one's colour.
  PaintedShape& s = add(PaintedShape::Kind::Mesh);
  // Appending is enough, as `add` hands out a shape with no points.
  for (const TexturedVertex& v : vertices) s.points.push_back(v.at);
  s.rect = bounds_of(s.points);
  if (!vertices.empty()) s.color = vertices.front().color;
  s.width = static_cast<float>(image.width);
  if (inner_ != nullptr) inner_->draw_textured_triangles(image, vertices);
}

void RecordingPainter::push_clip(const RectF& rect) {
  // Each entry is already cut by those below it, so the top alone is the clip in force.
  clips_.push_back(clips_.back().intersect(rect));
  if (inner_ != nullptr) inner_->push_clip(rect);
}

void RecordingPainter::pop_clip() {
  // A surplus pop stops here and is not passed on, so the inner painter sees only pops that match
  // pushes made through this one.
  if (clips_.size() <= 1) return;
  clips_.pop_back();
  if (inner_ != nullptr) inner_->pop_clip();
}

RectF RecordingPainter::clip() const { return clips_.back(); }

// The pointers lead into `shapes` and dangle once it reallocates or is cleared.
std::vector<const PaintedShape*> RecordingPainter::texts(const std::string& text) const {
  std::vector<const PaintedShape*> out;
  for (const PaintedShape& s : shapes)
    if (s.kind == PaintedShape::Kind::Text && s.text == text) out.push_back(&s);
  return out;
}

std::size_t RecordingPainter::count(PaintedShape::Kind kind) const {
  // Counts the whole list, including any recycled tail not yet written over or cut by `take`.
  return static_cast<std::size_t>(std::count_if(shapes.begin(), shapes.end(), [kind](const PaintedShape& s) { return s.kind == kind; }));
}

}  // namespace tabloom::view
