// Pure helpers of painted pages: one half-plane stage of polygon clipping
// (gradient fills cut cells into bands with it) and translucent colours
// flattened onto white paper.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pdf/document.h"

namespace tabloom::pdf {

// The part of the polygon where p·d ≥ t (keep_greater) or p·d ≤ t; points on
// the boundary are inside either way. The result may have fewer than three points.
std::vector<PdfPoint> clip_polygon_half_plane(std::span<const PdfPoint> polygon, PdfPoint d, float t,
                                              bool keep_greater);

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
};

// Each channel becomes (c·a + (255 − a)·255) / 255, rounded down.
PdfColor flatten_color_on_white(Rgba color);

}  // namespace tabloom::pdf
