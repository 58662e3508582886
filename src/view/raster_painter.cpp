// The software raster: coverage-weighted blending of rectangles, sampled
// convex polygons, block glyphs when no rasterizer is given.
#include "view/raster_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tabloom::view {

// Negative sizes become 0 and leave an empty buffer. The factors are widened before multiplying,
// so a large image does not overflow int.
RasterImage::RasterImage(int w, int h, Rgba bg) : width(std::max(w, 0)), height(std::max(h, 0)) {
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = bg.r;
    rgba[i + 1] = bg.g;
    rgba[i + 2] = bg.b;
    rgba[i + 3] = bg.a;
  }
}

// Outside the image this answers transparent black instead of reading past the buffer. Rows follow
// each other without padding: pixel (3, 2) of a 10-wide image starts at byte (2 × 10 + 3) × 4 =
// 92.
Rgba RasterImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Rgba{0, 0, 0, 0};
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return Rgba{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

ImageDifference compare_images(const RasterImage& a, const RasterImage& b, int tolerance) {
  ImageDifference d;
  d.same_size = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
  // The loop indexes both buffers with one counter, so images of different size have to stop here,
  // with the other results left at their defaults.
  if (!d.same_size) return d;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    int worst = 0;
    // A pixel is judged by its worst channel, alpha included, and counted once: differences of 1,
    // 0, 3, 0 at tolerance 2 make one differing pixel. The overall maximum also records
    // differences within the tolerance.
    for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}));
    d.max_channel_difference = std::max(d.max_channel_difference, worst);
    if (worst > tolerance) ++d.differing_pixels;
  }
  return d;
}

// Pixels outside the image are dropped, so callers may pass any coordinates. Coverage times the
// colour's alpha is the share of the way each channel moves to the new colour: black at half
// coverage over white gives 127.5, rounded to 128.
void blend_pixel(RasterImage& image, int x, int y, Rgba color, float coverage) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  const float a = std::clamp(coverage, 0.0f, 1.0f) * static_cast<float>(color.a) / 255.0f;
  if (a <= 0.0f) return;
  auto* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
  auto ch = [a](std::uint8_t dst, std::uint8_t src) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(dst) + (static_cast<float>(src) - static_cast<float>(dst)) * a));
  };
  p[0] = ch(p[0], color.r);
  p[1] = ch(p[1], color.g);
  p[2] = ch(p[2], color.b);
  // Alpha moves towards 255 by that share instead of towards the colour's alpha, so painting does
  // not make a pixel more transparent.
  p[3] = static_cast<std::uint8_t>(std::lround(static_cast<float>(p[3]) + (255.0f - static_cast<float>(p[3])) * a));
}

RasterPainter::RasterPainter(RasterImage& image, float scale, const GlyphRasterizer* glyphs)
    : image_(image), scale_(scale > 0.0f ? scale : 1.0f), glyphs_(glyphs) {
  // The bottom of the clip stack is the whole image in points: 200 pixels at scale 2 are 100
  // points. The drawing calls intersect with the top clip, so this entry also keeps their pixel
  // loops within the image.
  clips_.push_back(RectF{0.0f, 0.0f, static_cast<float>(image.width) / scale_, static_cast<float>(image.height) / scale_});
}

// Clips are stored in points, whereas the pixel loops need them in pixels.
RectF RasterPainter::clip_px() const {
  const RectF& c = clips_.back();
  return RectF{c.left * scale_, c.top * scale_, c.right * scale_, c.bottom * scale_};
}

// Each entry is already cut by those beneath it, so the top alone is the effective clip and a pop
// restores the former one.
void RasterPainter::push_clip(const RectF& rect) { clips_.push_back(clips_.back().intersect(rect)); }

void RasterPainter::pop_clip() {
  // The whole-image clip stays even after an unmatched pop, because `clip_px` and `push_clip` read
  // the top without checking.
  if (clips_.size() > 1) clips_.pop_back();
}

void RasterPainter::blend(int x, int y, Rgba color, float coverage) { blend_pixel(image_, x, y, color, coverage); }

void RasterPainter::fill_rect(const RectF& rect, Rgba color) {
  const RectF r0{rect.left * scale_, rect.top * scale_, rect.right * scale_, rect.bottom * scale_};
  // Clipping before the conversion to int bounds the loops, however large the rectangle is.
  const RectF r = r0.intersect(clip_px());
  if (r.empty() || !std::isfinite(r.width()) || !std::isfinite(r.height())) return;
  const int x0 = static_cast<int>(std::floor(r.left));
  const int x1 = static_cast<int>(std::ceil(r.right));
  const int y0 = static_cast<int>(std::floor(r.top));
  const int y1 = static_cast<int>(std::ceil(r.bottom));
  for (int y = y0; y < y1; ++y) {
    // A pixel's coverage is its overlap in height times its overlap in width. A span of 1.25..3.5
    // covers pixel 1 by 0.75, pixel 2 fully and pixel 3 by 0.5.
    const float cy = std::min(r.bottom, static_cast<float>(y + 1)) - std::max(r.top, static_cast<float>(y));
    for (int x = x0; x < x1; ++x) {
      const float cx = std::min(r.right, static_cast<float>(x + 1)) - std::max(r.left, static_cast<float>(x));
      blend(x, y, color, cx * cy);
    }
  }
}

void RasterPainter::fill_polygon(std::span<const PointF> points, Rgba color) {
  if (points.size() < 3) return;
  std::vector<PointF> px;
  px.reserve(points.size());
  float minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
  for (const PointF& p : points) {
    px.push_back(PointF{p.x * scale_, p.y * scale_});
    minx = std::min(minx, px.back().x);
    maxx = std::max(maxx, px.back().x);
    miny = std::min(miny, px.back().y);
    maxy = std::max(maxy, px.back().y);
  }
  const RectF box = RectF{minx, miny, maxx, maxy}.intersect(clip_px());
  if (box.empty() || !std::isfinite(box.width()) || !std::isfinite(box.height())) return;
  // Orientation of the polygon, so that "inside" works for either winding.
  float area = 0.0f;
  // Twice the signed area, summed over the edges including the closing one; its sign alone is
  // used.
  for (std::size_t i = 0; i < px.size(); ++i) {
    const PointF& a = px[i];
    const PointF& b = px[(i + 1) % px.size()];
    area += a.x * b.y - b.x * a.y;
  }
  const float sign = area >= 0.0f ? 1.0f : -1.0f;
  const RectF clip = clip_px();
  // A point is inside when it lies on the same side of every edge, which holds for convex outlines
  // alone; others go through `fill_simple_polygon`. Points on an edge count as inside.
  auto inside = [&](float sx, float sy) {
    if (sx < clip.left || sx >= clip.right || sy < clip.top || sy >= clip.bottom) return false;
    for (std::size_t i = 0; i < px.size(); ++i) {
      const PointF& a = px[i];
      const PointF& b = px[(i + 1) % px.size()];
      if (sign * ((b.x - a.x) * (sy - a.y) - (b.y - a.y) * (sx - a.x)) < 0.0f) return false;
    }
    return true;
  };
  for (int y = static_cast<int>(std::floor(box.top)); y < static_cast<int>(std::ceil(box.bottom)); ++y) {
    for (int x = static_cast<int>(std::floor(box.left)); x < static_cast<int>(std::ceil(box.right)); ++x) {
      // Sixteen samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel each way; 8 hits blend at half
      // coverage.
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f);
      if (hits > 0) blend(x, y, color, static_cast<float>(hits) / 16.0f);
    }
  }
}

void RasterPainter::line(PointF a, PointF b, const Stroke& stroke) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len = std::hypot(dx, dy);
  if (!(len > 0.0f) || !(stroke.width > 0.0f)) return;
  const float h = stroke.width / 2.0f;
  // The segment is widened across its direction and not at its ends: (0,5) to (10,5) with width 2
  // fills 0..10 by 4..6. Taking min and max makes the drawing direction irrelevant.
  if (dx == 0.0f || dy == 0.0f) {  // axis-parallel lines get exact coverage
    fill_rect(RectF{std::min(a.x, b.x) - (dx == 0.0f ? h : 0.0f), std::min(a.y, b.y) - (dy == 0.0f ? h : 0.0f),
                    std::max(a.x, b.x) + (dx == 0.0f ? h : 0.0f), std::max(a.y, b.y) + (dy == 0.0f ? h : 0.0f)},
              stroke.color);
    return;
  }
  // The segment's normal scaled to half the width; adding and subtracting it at both ends gives
  // the four corners.
  const float nx = -dy / len * h;
  const float ny = dx / len * h;
  const PointF quad[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
  fill_polygon(quad, stroke.color);
}

void RasterPainter::draw_text(const TextRun& run) {
  // A given rasterizer draws the whole run; it gets the clip in pixels along with the scale.
  if (glyphs_ != nullptr) {
    glyphs_->draw_run(image_, run, scale_, clip_px());
    return;
  }
  // Block glyphs: each character a box of 60 % of its advance and 70 % of
  // the font size standing on the baseline, turned with the run.
  std::size_t chars = 0;
  // Counts characters and not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
  // passed over, so a two-byte letter counts once. The check for 0 guards the division below.
  for (unsigned char c : run.text) chars += (c & 0xC0) != 0x80;
  if (chars == 0) return;
  const float advance = run.width / static_cast<float>(chars);
  const float ca = std::cos(run.angle);
  const float sa = -std::sin(run.angle);  // y grows downwards
  // Here u runs along the baseline and v downwards from it before turning. At a quarter turn u =
  // 10 lands 10 points above the origin, so the text rises.
  auto at = [&](float u, float v) { return PointF{run.origin.x + u * ca - v * sa, run.origin.y + u * sa + v * ca}; };
  std::size_t k = 0;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    const auto c = static_cast<unsigned char>(run.text[i]);
    if ((c & 0xC0) == 0x80) continue;
    // A space draws no box but still takes its advance through `k`. With an advance of 10 the
    // second character's box spans 12..18, a fifth of the advance left free on either side.
    if (c != ' ') {
      const float u0 = static_cast<float>(k) * advance + advance * 0.2f;
      const float u1 = u0 + advance * 0.6f;
      const float v0 = -run.font.size * 0.7f;
      const PointF quad[4] = {at(u0, v0), at(u1, v0), at(u1, 0.0f), at(u0, 0.0f)};
      // Upright text goes through `fill_rect` for exact coverage; corners 0 and 2 are the box's
      // top left and bottom right.
      if (run.angle == 0.0f)
        fill_rect(RectF{quad[0].x, quad[0].y, quad[2].x, quad[2].y}, run.color);
      else
        fill_polygon(quad, run.color);
    }
    ++k;
  }
}

void RasterPainter::draw_image(const RectF& dest, const ImageView& image) {
  if (image.rgba == nullptr || image.width <= 0 || image.height <= 0) return;
  const RectF d{dest.left * scale_, dest.top * scale_, dest.right * scale_, dest.bottom * scale_};
  const RectF r = d.intersect(clip_px());
  if (r.empty() || !std::isfinite(r.width()) || !std::isfinite(r.height())) return;
  for (int y = static_cast<int>(std::floor(r.top)); y < static_cast<int>(std::ceil(r.bottom)); ++y) {
    for (int x = static_cast<int>(std::floor(r.left)); x < static_cast<int>(std::ceil(r.right)); ++x) {
      // Takes the nearest picture pixel under the target pixel's centre. Measuring from the
      // unclipped `d` keeps the picture in place when the clip cuts it. A picture 2 pixels wide
      // over 0..8 gives x = 3 column 0 (0.875) and x = 4 column 1 (1.125); the clamp holds border
      // pixels to valid columns.
      const int sx = std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - d.left) / d.width() * static_cast<float>(image.width)), 0, image.width - 1);
      const int sy = std::clamp(static_cast<int>((static_cast<float>(y) + 0.5f - d.top) / d.height() * static_cast<float>(image.height)), 0, image.height - 1);
      const std::uint8_t* p = image.rgba + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(sx)) * 4;
      blend(x, y, Rgba{p[0], p[1], p[2], p[3]}, 1.0f);
    }
  }
}

void RasterPainter::fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg) {
  // The background goes down first, with partial coverage at the edges; the hatch then adds its
  // set bits over it.
  fill_rect(rect, bg);
  // The hatch takes whole pixels inside the rectangle, hence ceil at the start and floor at the
  // end. It repeats every 8 image pixels whatever the scale: x = 10 is column 2 of the pattern,
  // which is bit 5.
  const RectF r = RectF{rect.left * scale_, rect.top * scale_, rect.right * scale_, rect.bottom * scale_}.intersect(clip_px());
  if (r.empty() || !std::isfinite(r.width()) || !std::isfinite(r.height())) return;
  // The hatch is anchored to the image, so neighbouring cells join up.
  for (int y = static_cast<int>(std::ceil(r.top)); y < static_cast<int>(std::floor(r.bottom)); ++y)
    for (int x = static_cast<int>(std::ceil(r.left)); x < static_cast<int>(std::floor(r.right)); ++x)
      if ((pattern.rows[y & 7] >> (7 - (x & 7))) & 1) blend(x, y, fg, 1.0f);
}

}  // namespace tabloom::view
