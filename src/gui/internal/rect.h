// A rectangle of the window in points, from its top-left corner.
#pragma once

namespace tabloom::gui {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A w x h rectangle at x, centred vertically in the band.
inline Rect centred_in_band(float x, const Rect& band, float w, float h) {
  return Rect{x, band.y + (band.h - h) / 2, w, h};
}

}  // namespace tabloom::gui
