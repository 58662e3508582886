// The PDF back-end of the view's painter, so that printed pages are drawn by
// the same sheet painter as the screen, and the text measure of the standard
// fonts that lays out cells for those pages.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pdf/document.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {

// Widths from the standard fonts' tables; ascent 0.75, descent 0.25 and a
// line height of 1.2 times the size.
class PdfTextMeasure final : public view::TextMeasure {
 public:
  float advance(std::string_view text, const view::FontSpec& font) const override;
  view::FontMetrics metrics(const view::FontSpec& font) const override;
};

// Pictures a job has placed, by the address of their pixels: a picture
// painted on several pages from the same decoded pixels becomes one image
// object of the file. The pixels must outlive the job.
using PdfImageShare = std::unordered_map<const std::uint8_t*, std::shared_ptr<const pdf::PdfImage>>;

// Draws onto one PDF page. Translucent colours are flattened onto white
// paper; text takes the standard font its family maps to.
class PdfPainter final : public view::Painter {
 public:
  explicit PdfPainter(pdf::PdfPage& page, PdfImageShare* images = nullptr);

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
  std::vector<view::RectF> clips_;
};

pdf::PdfColor pdf_color_of(view::Rgba color);

}  // namespace tabloom::engine::print
