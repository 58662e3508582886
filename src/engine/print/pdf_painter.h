// The PDF back-end of the view's painter, so that printed pages are drawn by
// the same sheet painter as the screen, and the text measure that lays out
// cells for those pages with the fonts the pages embed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/document.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {

// Widths and heights of the faces the pages draw and embed (the shared
// shaping text measure), so a text fits on paper where it fits on screen.
class PdfTextMeasure final : public view::TextMeasure {
 public:
  float advance(std::string_view text, const view::FontSpec& font) const override;
  view::FontMetrics metrics(const view::FontSpec& font) const override;
};

// Characters no installed font has, in the order first drawn, each once.
using MissingGlyphs = std::u32string;

// Pictures a job has placed, by the address of their pixels: a picture
// painted on several pages from the same decoded pixels becomes one image
// object of the file. The pixels must outlive the job.
using PdfImageShare = std::unordered_map<const std::uint8_t*, std::shared_ptr<const pdf::PdfImage>>;

// Draws onto one PDF page. Translucent colours are flattened onto white
// paper; text is shaped as on screen and drawn in the faces it was shaped
// with, embedded as subsets; characters no font has draw as the missing
// glyph and are noted in `missing`.
class PdfPainter final : public view::Painter {
 public:
  explicit PdfPainter(pdf::PdfPage& page, PdfImageShare* images = nullptr, MissingGlyphs* missing = nullptr);

  void fill_rect(const view::RectF& rect, view::Rgba color) override;
  void fill_polygon(std::span<const view::PointF> points, view::Rgba color) override;
  void line(view::PointF a, view::PointF b, const view::Stroke& stroke) override;
  void draw_text(const view::TextRun& run) override;
  void draw_image(const view::RectF& dest, const view::ImageView& image) override;
  void push_clip(const view::RectF& rect) override;
  void pop_clip() override;
  view::RectF clip() const override;
  void dashed_line(view::PointF a, view::PointF b, const view::Stroke& stroke,
                   std::span<const float> pattern) override;
  void fill_circle(view::PointF centre, float radius, view::Rgba color) override;
  void fill_simple_polygon(std::span<const view::PointF> points, view::Rgba color) override;
  void stroke_polyline(std::span<const view::PointF> points, const view::Stroke& stroke,
                       std::span<const float> pattern) override;

 private:
  pdf::PdfPage& page_;
  PdfImageShare* images_;
  MissingGlyphs* missing_;
  std::vector<view::RectF> clips_;
};

pdf::PdfColor pdf_color_of(view::Rgba color);

}  // namespace tabloom::engine::print
