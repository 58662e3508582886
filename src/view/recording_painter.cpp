// Recording of painted primitives.
#include "view/recording_painter.h"

#include <algorithm>
#include <cfloat>

namespace tabloom::view {

namespace {

RectF bounds_of(std::span<const PointF> points) {
  RectF r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const PointF& p : points) r = RectF{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
  return r;
}

}  // namespace

RecordingPainter::RecordingPainter(Painter* inner) : inner_(inner) {
  clips_.push_back(inner != nullptr ? inner->clip() : RectF{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX});
}

void RecordingPainter::add(PaintedShape shape) {
  shape.clip = clip();
  shapes.push_back(std::move(shape));
}

void RecordingPainter::fill_rect(const RectF& rect, Rgba color) {
  PaintedShape s;
  s.kind = PaintedShape::Kind::Rect;
  s.rect = rect;
  s.color = color;
  add(std::move(s));
  if (inner_ != nullptr) inner_->fill_rect(rect, color);
}

void RecordingPainter::fill_polygon(std::span<const PointF> points, Rgba color) {
  PaintedShape s;
  s.kind = PaintedShape::Kind::Polygon;
  s.points.assign(points.begin(), points.end());
  s.rect = bounds_of(points);
  s.color = color;
  add(std::move(s));
  if (inner_ != nullptr) inner_->fill_polygon(points, color);
}

void RecordingPainter::line(PointF a, PointF b, const Stroke& stroke) {
  PaintedShape s;
  s.kind = PaintedShape::Kind::Line;
  s.points = {a, b};
  s.rect = bounds_of(s.points);
  s.color = stroke.color;
  s.width = stroke.width;
  add(std::move(s));
  if (inner_ != nullptr) inner_->line(a, b, stroke);
}

void RecordingPainter::record_text(const TextRun& run, const RectF& clip) {
  PaintedShape s;
  s.kind = PaintedShape::Kind::Text;
  s.points = {run.origin};
  s.rect = RectF{run.origin.x, run.origin.y, run.origin.x + run.width, run.origin.y};
  s.color = run.color;
  s.width = run.width;
  s.text = std::string(run.text);
  s.font = run.font;
  s.angle = run.angle;
  s.halign = run.halign;
  s.valign = run.valign;
  s.clip = clip;
  shapes.push_back(std::move(s));
}

void RecordingPainter::draw_text(const TextRun& run) {
  record_text(run, clip());
  if (inner_ != nullptr) inner_->draw_text(run);
}

void RecordingPainter::draw_text_in(const TextRun& run, const RectF& box) {
  record_text(run, clip().intersect(box));
  if (inner_ != nullptr) inner_->draw_text_in(run, box);
}

void RecordingPainter::draw_image(const RectF& dest, const ImageView& image) {
  PaintedShape s;
  s.kind = PaintedShape::Kind::Image;
  s.rect = dest;
  add(std::move(s));
  if (inner_ != nullptr) inner_->draw_image(dest, image);
}

void RecordingPainter::draw_image_part(const RectF& dest, const ImageView& image, const RectF& source) {
  PaintedShape s;
  s.kind = PaintedShape::Kind::Image;
  s.rect = dest;
  s.source = source;
  add(std::move(s));
  if (inner_ != nullptr) inner_->draw_image_part(dest, image, source);
}

void RecordingPainter::fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg) {
  PaintedShape s;
  s.kind = PaintedShape::Kind::Pattern;
  s.rect = rect;
  s.color = fg;
  add(std::move(s));
  if (inner_ != nullptr) inner_->fill_pattern(rect, pattern, fg, bg);
}

void RecordingPainter::draw_textured_triangles(const ImageView& image, std::span<const TexturedVertex> vertices) {
  // One shape for the whole mesh: its vertices, in the first one's colour.
  PaintedShape s;
  s.kind = PaintedShape::Kind::Mesh;
  for (const TexturedVertex& v : vertices) s.points.push_back(v.at);
  s.rect = bounds_of(s.points);
  if (!vertices.empty()) s.color = vertices.front().color;
  s.width = static_cast<float>(image.width);
  add(std::move(s));
  if (inner_ != nullptr) inner_->draw_textured_triangles(image, vertices);
}

void RecordingPainter::push_clip(const RectF& rect) {
  clips_.push_back(clips_.back().intersect(rect));
  if (inner_ != nullptr) inner_->push_clip(rect);
}

void RecordingPainter::pop_clip() {
  if (clips_.size() <= 1) return;
  clips_.pop_back();
  if (inner_ != nullptr) inner_->pop_clip();
}

RectF RecordingPainter::clip() const { return clips_.back(); }

std::vector<const PaintedShape*> RecordingPainter::texts(const std::string& text) const {
  std::vector<const PaintedShape*> out;
  for (const PaintedShape& s : shapes)
    if (s.kind == PaintedShape::Kind::Text && s.text == text) out.push_back(&s);
  return out;
}

std::size_t RecordingPainter::count(PaintedShape::Kind kind) const {
  return static_cast<std::size_t>(std::count_if(shapes.begin(), shapes.end(), [kind](const PaintedShape& s) { return s.kind == kind; }));
}

}  // namespace tabloom::view
