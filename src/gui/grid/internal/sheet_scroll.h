// How the sheet view's scroll and zoom follow the user: the zoom ladder and
// its animation step, the zoom gesture's step accumulator, wheel scrolling,
// the scroll's clamp, and the scroll that brings a cell into view.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/addr.h"
#include "gui/grid/internal/grid_viewport.h"

namespace tabloom::gui::grid {

// The next level of the zoom ladder above (or below) a zoom percentage: a
// level within 5 % of it is passed over, 100 % never; 10 and 400 are the ends.
std::uint16_t next_zoom_step(std::uint16_t zoom, bool up);
// One animation step from one zoom toward another (geometric, t in 0..1);
// always at least one percent of progress.
std::uint16_t interpolate_zoom(std::uint16_t from, std::uint16_t to, float t);

// The zoom gesture of one sheet: steps gathered across events, the level it
// is heading for and the level shown now. The animation is the view's own:
// the sheet's zoom changes by one `view.zoom` with the final level.
struct ZoomGesture {
  std::uint64_t document = 0;
  std::uint64_t sheet = 0;
  double last_time = -1.0;  // seconds
  float accumulator = 0.0f;
  std::optional<std::uint16_t> target;
  std::uint16_t shown = 100;  // the level the frame draws while animating
  std::uint16_t from = 100;   // the sheet's zoom when the target was set
  double last_frame_ms = 0;   // the animation's last frame
};

// Adds a gesture's steps (ln of its zoom factor) at time `now` to the
// record; gathered steps are forgotten after 0.75 s without gestures. A new
// target is set when the steps pass a ladder level; returns it.
std::optional<std::uint16_t> add_zoom_steps(ZoomGesture& gesture, float steps, double now, std::uint16_t sheet_zoom);
// Drops a pending target when the sheet's zoom is no longer the one the
// gesture started from (the zoom slider or an undo changed it meanwhile):
// that change stands. Returns whether it dropped one.
bool drop_zoom_changed_elsewhere(ZoomGesture& gesture, std::uint16_t sheet_zoom);
// One frame of the animation, dt seconds after the last: the level to show;
// the target reached (or animations off) ends it, and `finished` then holds
// the level for the one `view.zoom`.
std::uint16_t animate_zoom(ZoomGesture& gesture, double dt, bool animate, std::optional<std::uint16_t>& finished);

// Wheel movement (points; positive dy scrolls up, as the wheel reports)
// applied to a scroll at the frame's zoom: Shift turns a vertical wheel
// horizontal; right to left reverses the horizontal direction.
std::pair<double, double> wheel_scroll(std::pair<double, double> scroll, float dx, float dy, bool shift,
                                       bool right_to_left, float zoom);
// The scroll clamped to 0 and to the viewport's largest offsets.
std::pair<double, double> clamp_scroll(std::pair<double, double> scroll, const GridViewport& viewport);
// The scroll that brings the cell into the scrolled pane of the viewport:
// a cell in frozen lines needs none on that axis; a cell wider than the pane
// is shown from its left edge, one taller from its bottom.
std::pair<double, double> reveal_cell(const GridViewport& viewport, core::CellRef cell);

}  // namespace tabloom::gui::grid
