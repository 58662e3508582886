// The fallback picture of an ink stroke: the stroke stamped as round dabs
// along each segment into a transparent RGBA bitmap of its box, scaled to
// at most 1024 pixels on the longer side, then encoded as PNG.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "io/image/png_encode.h"
#include "io/xlsx/ink/internal/ink_strokes.h"
#include "io/xlsx/ink/internal/inkml.h"

namespace tabloom::io::xlsx {

namespace {

constexpr float kMaxPictureSide = 1024.0f;
constexpr double kMinBrushDiameter = 1.0;
constexpr double kMaxBrushDiameter = 80.0;
constexpr double kMinDabRadius = 0.5;
constexpr double kMaxDabRadius = 40.0;
constexpr std::int64_t kMaxSegmentSteps = 1024;
// Counted over the whole stroke, not per segment, which bounds the drawing time however many
// points there are.
constexpr std::size_t kMaxDabPositions = 100'000;
constexpr double kFullPressure = 32767.0;

// NaN has to be caught before the cast, since std::clamp passes it through and converting it to an
// integer is undefined. Infinities end at the 32-bit limits, and differences of two such results
// fit easily in 64 bits.
std::int64_t saturate_i32(double v) {
  const double r = std::round(v);
  if (std::isnan(r)) return 0;
  return static_cast<std::int64_t>(std::clamp(r,
                                              static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Never gives a zero side: a size below 1 counts as 1. A box of 2048 by 100 has scale 0.5 and
// becomes 1024 by 50 pixels.
std::uint32_t picture_side(float size, float scale) {
  const float side = std::ceil(std::max(size, 1.0f) * scale);
  return static_cast<std::uint32_t>(std::clamp(side, 1.0f, kMaxPictureSide));
}

bool uses_pressure(model::InkTool tool) {
  return tool == model::InkTool::Pen || tool == model::InkTool::FountainPen ||
         tool == model::InkTool::BrushPen;
}

struct Canvas {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA, row by row
  std::uint8_t rgba[4] = {0, 0, 0, 0};
  double diameter = 1.0;   // the brush, in picture pixels
  std::int64_t reach = 1;  // ceil(diameter / 2)

  // One round dab, replacing the pixels it covers.
  void stamp(std::int64_t px, std::int64_t py, std::optional<std::uint16_t> pressure) {
    // Beyond these bounds the square of side 2 * reach + 1 around the centre misses the picture
    // altogether. A centre just outside still passes, because its dab may overlap the edge.
    if (px < -reach || py < -reach || px >= width + reach || py >= height + reach) return;
    // Pressure 0 gives a quarter of the brush width and 32767 the full width; no pressure also
    // means full width.
    const double factor = pressure ? 0.25 + 0.75 * static_cast<double>(*pressure) / kFullPressure : 1.0;
    const double radius = std::clamp(factor * diameter / 2.0, kMinDabRadius, kMaxDabRadius);
    const double limit = radius * radius;
    for (std::int64_t yy = std::max<std::int64_t>(py - reach, 0); yy <= std::min(py + reach, height - 1);
         ++yy) {
      for (std::int64_t xx = std::max<std::int64_t>(px - reach, 0); xx <= std::min(px + reach, width - 1);
           ++xx) {
        const auto ddx = static_cast<double>(xx - px);
        const auto ddy = static_cast<double>(yy - py);
        if (ddx * ddx + ddy * ddy > limit) continue;
        // Copying instead of blending keeps a translucent stroke even: where highlighter dabs
        // overlap, alpha stays 128.
        std::copy(std::begin(rgba), std::end(rgba), pixels.begin() + (yy * width + xx) * 4);
      }
    }
  }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> render_ink_fallback_png(const model::Shape& shape,
                                                                 const model::InkStyle& style,
                                                                 model::RgbTriple color,
                                                                 std::span<const model::InkPoint> points) {
  const float box_width = shape.anchor.width;
  const float box_height = shape.anchor.height;
  // Rejected up front because a NaN would pass through the clamps below into integer conversions.
  if (!std::isfinite(box_width) || !std::isfinite(box_height) || !std::isfinite(style.width_cm))
    return std::nullopt;
  // The upper bound of 1 means small boxes are never enlarged, and the 1.0f in the maximum
  // prevents division by zero for an empty box.
  const float scale = std::min(kMaxPictureSide / std::max({box_width, box_height, 1.0f}), 1.0f);

  Canvas canvas;
  canvas.width = picture_side(box_width, scale);
  canvas.height = picture_side(box_height, scale);
  canvas.pixels.assign(static_cast<std::size_t>(canvas.width * canvas.height * 4), 0);
  canvas.rgba[0] = color.r;
  canvas.rgba[1] = color.g;
  canvas.rgba[2] = color.b;
  canvas.rgba[3] = style.tool == model::InkTool::Highlighter ? 128 : 255;
  // Clamped after scaling, so a thin stroke in a much reduced picture is still at least one pixel
  // wide.
  canvas.diameter = std::clamp(static_cast<double>(style.width_cm) * kInkmlPixelsPerCm * scale,
                               kMinBrushDiameter, kMaxBrushDiameter);
  canvas.reach = static_cast<std::int64_t>(std::ceil(canvas.diameter / 2.0));

  const bool with_pressure = uses_pressure(style.tool);
  std::size_t positions = 0;
  // Fewer than two points give no segment, and the result is then a fully transparent picture, not
  // nullopt.
  for (std::size_t k = 1; k < points.size(); ++k) {
    const std::int64_t x0 = saturate_i32(points[k - 1].x * scale);
    const std::int64_t y0 = saturate_i32(points[k - 1].y * scale);
    const std::int64_t dx = saturate_i32(points[k].x * scale) - x0;
    const std::int64_t dy = saturate_i32(points[k].y * scale) - y0;
    // One step per pixel along the longer axis leaves no gaps until the cap applies: from (10,10)
    // to (14,12) takes 4 steps and 5 dabs. The minimum of 1 keeps the division for t valid and
    // lets two equal points draw a dot.
    const std::int64_t steps =
        std::min(std::max({std::abs(dx), std::abs(dy), std::int64_t{1}}), kMaxSegmentSteps);
    // A segment is drawn with the pressure of its second point.
    const std::optional<std::uint16_t> pressure =
        with_pressure && k < style.pressure.size() ? std::optional(style.pressure[k]) : std::nullopt;
    for (std::int64_t i = 0; i <= steps; ++i) {
      // Dabs outside the picture count too. Reaching the limit gives up the whole picture, so a
      // partly drawn stroke is never returned.
      if (positions == kMaxDabPositions) return std::nullopt;
      ++positions;
      const double t = static_cast<double>(i) / static_cast<double>(steps);
      canvas.stamp(
          static_cast<std::int64_t>(std::round(static_cast<double>(x0) + static_cast<double>(dx) * t)),
          static_cast<std::int64_t>(std::round(static_cast<double>(y0) + static_cast<double>(dy) * t)),
          pressure);
    }
  }
  return encode_png_rgba(canvas.pixels, static_cast<std::uint32_t>(canvas.width),
                         static_cast<std::uint32_t>(canvas.height));
}

}  // namespace tabloom::io::xlsx
