// The zoom ladder, gestures and animation, wheel scrolling and reveals.
#include "gui/grid/internal/sheet_scroll.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tabloom::gui::grid {

namespace {

// Works out new zoom and scroll values and leaves applying them to the caller. add_zoom_steps
// gathers wheel or pinch steps in a ZoomGesture and sets its target; animate_zoom then moves the
// shown zoom there call by call and reports the arrival once. The scroll functions take a position
// in unzoomed units and return a new one; wheel_scroll sets no limits, so clamp_scroll has to
// follow it. The ladder must stay in ascending order, because the search takes the first level
// that fits.
constexpr std::array<std::uint16_t, 22> kZoomLadder{10, 12, 15, 18, 21, 25, 30, 35, 42, 50, 60,
                                                    70, 85, 100, 120, 140, 170, 200, 240, 280, 340, 400};

}  // namespace

std::uint16_t next_zoom_step(std::uint16_t zoom, bool up) {
  const std::uint32_t c = std::clamp<std::uint32_t>(zoom, 10, 400);
  std::optional<std::uint16_t> first;
  auto take = [&](std::uint16_t level) -> bool {
    if (!first) first = level;
    // A level less than 5 percent away is skipped, as the change would hardly show: from 58
    // upwards, 60 is passed over for 70. The level 100 is never skipped, so 98 goes to 100.
    const bool far_enough = up ? level * 100u >= c * 105u : c * 100u >= level * 105u;
    return level == 100 || far_enough;
  };
  if (up) {
    for (std::uint16_t level : kZoomLadder)
      if (level > c && take(level)) return level;
  } else {
    for (auto it = kZoomLadder.rbegin(); it != kZoomLadder.rend(); ++it)
      if (*it < c && take(*it)) return *it;
  }
  // When no level is far enough, the nearest one is used, so 390 still reaches 400; at the end of
  // the ladder the zoom stays put.
  return first.value_or(static_cast<std::uint16_t>(c));
}

std::uint16_t interpolate_zoom(std::uint16_t from, std::uint16_t to, float t) {
  const double a = std::max<double>(from, 1);
  const double b = std::max<double>(to, 1);
  const double tt = std::clamp(static_cast<double>(t), 0.0, 1.0);
  // Moves by ratio rather than by difference, so zooming looks even: halfway from 100 to 400 is
  // 200.
  const double f = std::round(a * std::pow(b / a, tt));
  std::uint16_t result = to;
  if (std::isfinite(f)) {
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    result = static_cast<std::uint16_t>(std::clamp(std::clamp(f, lo, hi), 0.0, 65535.0));
  }
  // Rounding could give the starting value again and stall a slow animation, so at least one
  // percent point is gained.
  if (result == from && from != to) result = static_cast<std::uint16_t>(to > from ? from + 1 : from - 1);
  return result;
}

std::optional<std::uint16_t> add_zoom_steps(ZoomGesture& g, float steps, double now, std::uint16_t sheet_zoom) {
  // Leftover parts of a step are forgotten after a pause of 0.75 seconds.
  if (g.last_time < 0 || now - g.last_time > 0.75) g.accumulator = 0.0f;
  if (std::isfinite(steps)) g.accumulator = std::clamp(g.accumulator + steps, -32.0f, 32.0f);
  g.last_time = now;
  (void)drop_zoom_changed_elsewhere(g, sheet_zoom);
  // Steps that arrive during an animation count from its target, not from the zoom shown at the
  // moment.
  const std::uint16_t start = g.target.value_or(sheet_zoom);
  std::uint16_t base = start;
  // A step is taken at 0.6 but costs a full 1: an input of 0.7 zooms once and leaves -0.3, which
  // is too little to trigger a step back in the loop below.
  while (g.accumulator >= 0.6f) {
    base = next_zoom_step(base, true);
    g.accumulator -= 1.0f;
  }
  while (g.accumulator <= -0.6f) {
    base = next_zoom_step(base, false);
    g.accumulator += 1.0f;
  }
  if (base == start) return std::nullopt;
  if (!g.target) {
    g.shown = sheet_zoom;
    g.from = sheet_zoom;
  }
  g.target = base;
  return base;
}

bool drop_zoom_changed_elsewhere(ZoomGesture& g, std::uint16_t sheet_zoom) {
  // The sheet is expected to keep the zoom the gesture began from until the gesture ends; any
  // other value means it was set by something else, and that value wins.
  if (!g.target || sheet_zoom == g.from) return false;
  g.target.reset();
  g.shown = sheet_zoom;
  g.accumulator = 0.0f;
  return true;
}

std::uint16_t animate_zoom(ZoomGesture& g, double dt, bool animate, std::optional<std::uint16_t>& finished) {
  finished.reset();
  if (!g.target) return g.shown;
  std::uint16_t next = *g.target;
  if (animate) {
    const double step = std::min(std::max(dt, 0.0), 0.1);
    // Covers 90 percent of the remaining way in 0.1 seconds whatever the frame rate; a frame of
    // 0.05 seconds covers about 68 percent.
    const float t = static_cast<float>(1.0 - std::pow(0.1, step / 0.1));
    next = interpolate_zoom(g.shown, *g.target, t);
  }
  g.shown = next;
  if (next == *g.target) {
    finished = next;
    g.target.reset();
  }
  return next;
}

std::pair<double, double> wheel_scroll(std::pair<double, double> scroll, float dx, float dy, bool shift,
                                       bool right_to_left, float zoom) {
  if (!(zoom > 0.0f)) return scroll;
  if (right_to_left) dx = -dx;
  if (shift && dx == 0.0f) {
    dx = dy;
    dy = 0.0f;
  }
  // Deltas are in screen points: 30 points at zoom 1.5 scroll by 20.
  scroll.first -= dx / zoom;
  scroll.second -= dy / zoom;
  return scroll;
}

std::pair<double, double> clamp_scroll(std::pair<double, double> scroll, const GridViewport& viewport) {
  const auto [max_x, max_y] = viewport.max_scroll();
  // A negative maximum counts as zero, since the clamp needs an upper bound no lower than its
  // lower one.
  return {std::clamp(scroll.first, 0.0, std::max(max_x, 0.0)), std::clamp(scroll.second, 0.0, std::max(max_y, 0.0))};
}

std::pair<double, double> reveal_cell(const GridViewport& v, core::CellRef cell) {
  // Worked out from the lines' offsets rather than from screen positions:
  // far down a sheet a screen position of a line out of view is a float
  // millions of points away, a few points off.
  double sx = v.scroll_x;
  double sy = v.scroll_y;
  const double z = v.zoom;
  const view::SheetGeometry& g = v.tables().geometry;
  // Frozen rows are in view at any scroll position, so they leave sy alone; the columns below do
  // the same for sx.
  if (cell.row >= v.frozen_rows) {
    const double top = v.row_scroll_position(cell.row);
    const double room = (v.cells_rect.bottom - 2 - (v.cells_rect.top + v.frozen_height)) / z;
    if (top < sy) {
      sy = top;
    } else if (top + g.rows.size(cell.row) - sy > room) {
      sy = top + g.rows.size(cell.row) - room;
    }
  }
  if (cell.col >= v.frozen_columns) {
    const double left = v.column_scroll_position(cell.col);
    const double room = (v.cells_rect.right - 2 - (v.cells_rect.left + v.frozen_width)) / z;
    if (left < sx) {
      sx = left;
    } else if (left + g.columns.size(cell.col) - sx > room) {
      // A column wider than the room shows its left edge: with left 500, width 900 and room 800,
      // the result is 500 and not 600.
      sx = std::min(left + g.columns.size(cell.col) - room, left);
    }
  }
  return {std::max(sx, 0.0), std::max(sy, 0.0)};
}

}  // namespace tabloom::gui::grid
