// Plain geometry and colour values shared by the view module's geometry,
// layout and painters: points, rectangles (screen points or sheet units, as
// the user says) and 8-bit RGBA colours.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tabloom::view {

struct PointF {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const PointF&) const = default;
};

struct RectF {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  float width() const { return right - left; }
  float height() const { return bottom - top; }
  bool empty() const { return !(right > left) || !(bottom > top); }
  bool contains(PointF p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  RectF intersect(const RectF& o) const {
    return RectF{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  RectF shrunk(float d) const { return RectF{left + d, top + d, right - d, bottom - d}; }
  bool operator==(const RectF&) const = default;
};

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Rgba&) const = default;
};

inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kWhite{255, 255, 255, 255};

}  // namespace tabloom::view
