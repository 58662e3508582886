// The view painter over a PDF page.
#include "engine/print/pdf_painter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/unicode.h"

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

namespace {

// The index of the character cluster each glyph belongs to: the one its
// characters begin in, or, for a glyph that adds none of its own, its
// predecessor's.
std::vector<std::vector<std::size_t>> glyph_clusters(const view::ShapedText& shaped, std::string_view text) {
  const std::vector<std::size_t> starts = core::grapheme_cluster_starts(text);
  std::vector<std::vector<std::size_t>> out;
  out.reserve(shaped.runs.size());
  for (const view::ShapedRun& r : shaped.runs) {
    std::vector<std::size_t>& ids = out.emplace_back();
    ids.reserve(r.glyphs.size());
    std::size_t last = 0;
    for (const view::ShapedGlyph& g : r.glyphs) {
      if (g.text_end > g.text_begin) {
        last = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), g.text_begin) - starts.begin());
        last = last > 0 ? last - 1 : 0;
      }
      ids.push_back(last);
    }
  }
  return out;
}

// Marks each cluster of glyphs that does not read back one character per
// glyph in order (a letter with its marks, reordered or joined glyphs) with
// the characters it stands for. `ids` gives each glyph's cluster, `spans`
// the bytes of the text each glyph adds ([0, 0) for none), `ends` where
// its advance ends.
void mark_clusters(std::string_view text, std::vector<pdf::PdfGlyph>& glyphs, const std::vector<std::size_t>& ids,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>>& spans, const std::vector<float>& ends) {
  for (std::size_t first = 0; first < glyphs.size();) {
    std::size_t last = first + 1;
    while (last < glyphs.size() && ids[last] == ids[first]) ++last;
    // The characters of the cluster's glyphs, in the text's order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> parts;
    for (std::size_t i = first; i < last; ++i) {
      if (spans[i].second > spans[i].first && spans[i].second <= text.size()) parts.push_back(spans[i]);
    }
    std::sort(parts.begin(), parts.end());
    std::string chars;
    std::size_t count = 0;
    std::uint32_t reached = 0;
    for (const auto& [begin, end] : parts) {
      const std::uint32_t from = std::max(begin, reached);
      for (std::size_t at = from; at < end; ++count) (void)core::decode_utf8(text, at);
      if (end > from) chars.append(text.substr(from, end - from));
      reached = std::max(reached, end);
    }
    if (!chars.empty() && (last - first > 1 || count > 1)) {
      glyphs[first].span_glyphs = static_cast<std::uint32_t>(last - first);
      glyphs[first].span_text = std::move(chars);
      glyphs[first].span_end = *std::max_element(ends.begin() + static_cast<std::ptrdiff_t>(first),
                                                 ends.begin() + static_cast<std::ptrdiff_t>(last));
    }
    first = last;
  }
}

}  // namespace

void PdfPainter::draw_text(const view::TextRun& run) {
  if (run.color.a == 0) return;
  if (run.text.empty()) return;
  const view::ShapedText shaped = view::shared_shaping_text().shape(run.text, run.font);
  // Glyphs the clip hides wholly are left out, not drawn out of sight: the
  // page's text (search, copy, text extraction) is then what shows. A
  // character cluster (a letter and its marks) shows whole or not at all.
  const view::RectF* clip = run.angle == 0 && !clips_.empty() ? &clips_.back() : nullptr;
  const std::vector<std::vector<std::size_t>> clusters = glyph_clusters(shaped, run.text);
  std::vector<bool> shown;
  for (std::size_t k = 0; k < shaped.runs.size(); ++k) {
    const view::ShapedRun& r = shaped.runs[k];
    for (std::size_t i = 0; i < r.glyphs.size(); ++i) {
      const view::ShapedGlyph& g = r.glyphs[i];
      const std::size_t id = clusters[k][i];
      if (shown.size() <= id) shown.resize(id + 1, false);
      if (clip == nullptr || shows_in(g, view::PointF{run.origin.x + g.x, run.origin.y - g.y}, run.font.size, *clip))
        shown[id] = true;
    }
  }
  std::vector<pdf::PdfGlyphRun> runs;
  runs.reserve(shaped.runs.size());
  bool box_shown = false;  // a missing glyph (glyph 0, the box) among those drawn
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  std::vector<std::size_t> ids;
  std::vector<float> ends;  // where each glyph's advance ends
  for (std::size_t k = 0; k < shaped.runs.size(); ++k) {
    const view::ShapedRun& r = shaped.runs[k];
    if (!r.face || !r.face->bytes) continue;
    pdf::PdfGlyphRun out;
    out.font = program_of(*r.face);
    out.glyphs.reserve(r.glyphs.size());
    spans.clear();
    ids.clear();
    ends.clear();
    for (std::size_t i = 0; i < r.glyphs.size(); ++i) {
      const view::ShapedGlyph& g = r.glyphs[i];
      if (!shown[clusters[k][i]]) continue;
      box_shown = box_shown || g.id == 0;
      pdf::PdfGlyph& out_glyph = out.glyphs.emplace_back();
      out_glyph.id = g.id;
      out_glyph.x = g.x;
      out_glyph.y = g.y;
      const bool has_text = g.text_end > g.text_begin && g.text_end <= run.text.size();
      if (has_text) out_glyph.text.assign(run.text.substr(g.text_begin, g.text_end - g.text_begin));
      spans.emplace_back(has_text ? g.text_begin : 0, has_text ? g.text_end : 0);
      ids.push_back(clusters[k][i]);
      ends.push_back(g.x + g.advance);
    }
    if (r.reordered && !out.glyphs.empty()) {
      if (r.right_to_left) {
        mark_clusters(run.text, out.glyphs, ids, spans, ends);
      } else {
        // Left to right, the run's glyphs together: a text tool takes one
        // piece of text where a letter's marks overhang it or glyphs reorder.
        std::vector<std::size_t> one(ids.size(), 0);
        mark_clusters(run.text, out.glyphs, one, spans, ends);
      }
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
