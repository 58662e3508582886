// A software raster back-end of the painter: straight RGBA pixels in memory,
// with area coverage for rectangle edges and 4×4 samples for polygons. Tests
// paint through it and compare the pixels; nothing here encodes a file.
#pragma once

#include <cstdint>
#include <vector>

#include "view/painter.h"

namespace tabloom::view {

struct RasterImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel

  RasterImage() = default;
  RasterImage(int w, int h, Rgba background);
  Rgba pixel(int x, int y) const;
};

// How far two pictures of the same size differ: the pixels whose largest
// channel difference is above the tolerance, and the largest difference.
struct ImageDifference {
  bool same_size = false;
  std::size_t differing_pixels = 0;
  int max_channel_difference = 0;
};
ImageDifference compare_images(const RasterImage& a, const RasterImage& b, int tolerance);

class RasterImageTarget;

// Draws text runs into a raster; the shaping text back-end supplies one with
// real glyphs. Without one the raster paints each character as a block.
class GlyphRasterizer {
 public:
  virtual ~GlyphRasterizer() = default;
  // Blends the run's glyphs into the image, `scale` pixels a point, within
  // the clip (pixels).
  virtual void draw_run(RasterImage& image, const TextRun& run, float scale, const RectF& clip_px) const = 0;
};

class RasterPainter final : public Painter {
 public:
  // Paints into `image`, `scale` pixels per point; the image outlives the painter.
  explicit RasterPainter(RasterImage& image, float scale = 1.0f, const GlyphRasterizer* glyphs = nullptr);

  void fill_rect(const RectF& rect, Rgba color) override;
  void fill_polygon(std::span<const PointF> points, Rgba color) override;
  void line(PointF a, PointF b, const Stroke& stroke) override;
  void draw_text(const TextRun& run) override;
  void draw_image(const RectF& dest, const ImageView& image) override;
  void push_clip(const RectF& rect) override;
  void pop_clip() override;
  RectF clip() const override { return clips_.back(); }
  void fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg) override;

 private:
  void blend(int x, int y, Rgba color, float coverage);
  RectF clip_px() const;

  RasterImage& image_;
  float scale_;
  const GlyphRasterizer* glyphs_;
  std::vector<RectF> clips_;  // in points
};

// Blends `color` over the pixel with the given coverage (0..1): the common
// step of the raster and of glyph rasterizers.
void blend_pixel(RasterImage& image, int x, int y, Rgba color, float coverage);

}  // namespace tabloom::view
