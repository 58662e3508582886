// The view painter over a PDF page.
#include "engine/print/pdf_painter.h"

#include <algorithm>

#include "pdf/fill.h"
#include "pdf/fonts.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {
namespace {

std::shared_ptr<const pdf::FontProgram> program_of(const view::FontFace& face) {
  auto program = std::make_shared<pdf::FontProgram>();
  program->bytes = face.bytes;
  program->face_index = face.index;
  return program;
}

std::vector<pdf::PdfPoint> pdf_points(std::span<const view::PointF> points) {
  std::vector<pdf::PdfPoint> out;
  out.reserve(points.size());
  for (const view::PointF& p : points) out.push_back({p.x, p.y});
  return out;
}

}  // namespace

pdf::PdfColor pdf_color_of(view::Rgba color) {
  return pdf::flatten_color_on_white(pdf::Rgba{color.r, color.g, color.b, color.a});
}

float PdfTextMeasure::advance(std::string_view text, const view::FontSpec& font) const {
  return view::shared_shaping_text().advance(text, font);
}

view::FontMetrics PdfTextMeasure::metrics(const view::FontSpec& font) const {
  return view::shared_shaping_text().metrics(font);
}

PdfPainter::PdfPainter(pdf::PdfPage& page, PdfImageShare* images, MissingGlyphs* missing)
    : page_(page), images_(images), missing_(missing) {}

void PdfPainter::fill_rect(const view::RectF& rect, view::Rgba color) {
  if (color.a == 0) return;
  page_.fill_rect(rect.left, rect.top, rect.width(), rect.height(), pdf_color_of(color));
}

void PdfPainter::fill_polygon(std::span<const view::PointF> points, view::Rgba color) {
  if (color.a == 0 || points.size() < 3) return;
  const std::vector<pdf::PdfPoint> path = pdf_points(points);
  page_.polygon(path, pdf_color_of(color), std::nullopt);
}

void PdfPainter::line(view::PointF a, view::PointF b, const view::Stroke& stroke) {
  if (stroke.color.a == 0) return;
  page_.line(a.x, a.y, b.x, b.y, pdf_color_of(stroke.color), stroke.width);
}

void PdfPainter::dashed_line(view::PointF a, view::PointF b, const view::Stroke& stroke,
                             std::span<const float> pattern) {
  if (stroke.color.a == 0) return;
  page_.dashed_line(a.x, a.y, b.x, b.y, pdf_color_of(stroke.color), stroke.width, pattern);
}

void PdfPainter::fill_circle(view::PointF centre, float radius, view::Rgba color) {
  if (color.a == 0) return;
  page_.circle(centre.x, centre.y, radius, pdf_color_of(color), std::nullopt);
}

void PdfPainter::fill_simple_polygon(std::span<const view::PointF> points, view::Rgba color) {
  if (color.a == 0 || points.size() < 3) return;
  const std::vector<pdf::PdfPoint> path = pdf_points(points);
  page_.polygon(path, pdf_color_of(color), std::nullopt);
}

void PdfPainter::stroke_polyline(std::span<const view::PointF> points, const view::Stroke& stroke,
                                 std::span<const float> pattern) {
  if (stroke.color.a == 0 || points.size() < 2) return;
  const std::vector<pdf::PdfPoint> path = pdf_points(points);
  page_.polyline(path, stroke.width, pdf_color_of(stroke.color), pattern);
}

namespace {

// Whether a glyph drawn at `at` (its baseline point on the page) shows in
// the clip: its ink meets it, or, for a glyph without ink, its advance does.
bool shows_in(const view::ShapedGlyph& g, view::PointF at, float size, const view::RectF& clip) {
  float left = at.x + g.ink_left;
  float right = at.x + g.ink_right;
  float top = at.y - g.ink_top;
  float bottom = at.y - g.ink_bottom;
  if (!(right > left) || !(bottom > top)) {
    left = at.x;
    right = at.x + std::max(g.advance, 0.0f);
    top = at.y - size * 0.8f;
    bottom = at.y + size * 0.2f;
    if (!(right > left)) return left >= clip.left && left < clip.right && bottom > clip.top && top < clip.bottom;
  }
  return right > clip.left && left < clip.right && bottom > clip.top && top < clip.bottom;
}

}  // namespace

void PdfPainter::draw_text(const view::TextRun& run) {
  if (run.color.a == 0) return;
  if (run.text.empty()) return;
  const view::ShapedText shaped = view::shared_shaping_text().shape(run.text, run.font);
  // Glyphs the clip hides wholly are left out, not drawn out of sight: the
  // page's text (search, copy, text extraction) is then what shows.
  const view::RectF* clip = run.angle == 0 && !clips_.empty() ? &clips_.back() : nullptr;
  std::vector<pdf::PdfGlyphRun> runs;
  runs.reserve(shaped.runs.size());
  bool box_shown = false;  // a missing glyph (glyph 0, the box) among those drawn
  for (const view::ShapedRun& r : shaped.runs) {
    if (!r.face || !r.face->bytes) continue;
    pdf::PdfGlyphRun out;
    out.font = program_of(*r.face);
    out.glyphs.reserve(r.glyphs.size());
    for (const view::ShapedGlyph& g : r.glyphs) {
      if (clip != nullptr && !shows_in(g, view::PointF{run.origin.x + g.x, run.origin.y - g.y}, run.font.size, *clip))
        continue;
      box_shown = box_shown || g.id == 0;
      std::string text;
      if (g.text_end > g.text_begin && g.text_end <= run.text.size())
        text.assign(run.text.substr(g.text_begin, g.text_end - g.text_begin));
      out.glyphs.push_back(pdf::PdfGlyph{g.id, g.x, g.y, std::move(text)});
    }
    if (!out.glyphs.empty()) runs.push_back(std::move(out));
  }
  if (runs.empty()) return;
  if (missing_ != nullptr && box_shown) {
    for (char32_t cp : shaped.missing) {
      if (missing_->find(cp) == std::u32string::npos) missing_->push_back(cp);
    }
  }
  // The view turns positive angles counter-clockwise on the page; the page's text clockwise.
  page_.glyph_text(run.origin.x, run.origin.y, run.font.size, pdf_color_of(run.color), -run.angle, runs);
}

void PdfPainter::draw_image(const view::RectF& dest, const view::ImageView& image) {
  if (image.rgba == nullptr || image.width <= 0 || image.height <= 0) return;
  const std::size_t bytes = 4 * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (images_ != nullptr) {
    std::shared_ptr<const pdf::PdfImage>& shared = (*images_)[image.rgba];
    if (!shared) {
      shared = pdf::make_pdf_image(std::span(image.rgba, bytes), static_cast<std::uint32_t>(image.width),
                                   static_cast<std::uint32_t>(image.height));
    }
    if (shared) page_.draw_shared_image(dest.left, dest.top, dest.width(), dest.height(), shared);
    return;
  }
  page_.draw_image(dest.left, dest.top, dest.width(), dest.height(), std::span(image.rgba, bytes),
                   static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height));
}

void PdfPainter::push_clip(const view::RectF& rect) {
  const view::RectF next = clips_.empty() ? rect : clips_.back().intersect(rect);
  clips_.push_back(next);
  page_.save_state();
  page_.clip_rect(rect.left, rect.top, rect.width(), rect.height());
}

void PdfPainter::pop_clip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  page_.restore_state();
}

view::RectF PdfPainter::clip() const {
  if (!clips_.empty()) return clips_.back();
  return view::RectF{0, 0, page_.width(), page_.height()};
}

}  // namespace tabloom::engine::print
