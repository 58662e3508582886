// Scrollbar ranges, thumbs and painting.
#include "gui/grid/internal/scrollbars.h"

#include <algorithm>


namespace tabloom::gui::grid {

namespace {

// Thumb length and offset along a track of `length` points.
void place_thumb(float length, float page, float extent, float position, float& thumb, float& offset, float& travel) {
  // The thumb takes the page's share of the whole: a track of 300 with a page of 400 and an extent
  // of 800 gives 100, leaving 200 of travel. It is at least 24 points long, or the full track when
  // that is shorter, which also keeps the lower bound of the clamp from passing the upper.
  thumb = std::clamp(length * page / std::max(page + extent, 1.0f), std::min(24.0f, length), length);
  travel = length - thumb;
  // At position 400 of 800 the thumb sits halfway along its travel. Without an extent there is
  // nothing to scroll, and the test also avoids dividing by zero.
  offset = extent > 0 ? std::clamp(position / extent, 0.0f, 1.0f) * travel : 0.0f;
}

}  // namespace

std::optional<ScrollbarGeometry> vertical_scrollbar(const GridViewport& v, const view::RectF& strip, float sy, float max_y,
                                                    std::optional<float> drag_extent) {
  // Starts below the frozen rows, which do not scroll.
  const view::RectF track{strip.left, v.cells_rect.top + v.frozen_height, strip.right, v.cells_rect.bottom};
  // Written as a negated comparison so that a NaN size is turned away as well as zero or less.
  if (!(track.width() > 0) || !(track.height() > 0)) return std::nullopt;
  ScrollbarGeometry bar;
  bar.track = track;
  bar.page = track.height() / v.zoom;
  const std::optional<core::RangeRef> used = v.tables().used_range;
  // The bar reaches ten rows past the last used one, but at least to index 100 and at most to
  // 1048575: data ending at 500 gives 510, an empty sheet 100.
  const std::uint32_t target =
      std::clamp<std::uint32_t>(used ? std::min<std::uint64_t>(used->end.row + 10ull, 1048575ull) : 100u, 100u, 1048575u);
  // The scroll that brings the target row to the end of the page, stretched to the current
  // position when the view is already further down, then capped by max_y.
  const float live = std::min(std::max(std::max(static_cast<float>(v.row_scroll_position(target)) - bar.page, sy), 0.0f),
                              std::max(max_y, 0.0f));
  // The live extent can follow the scroll position, so a drag passes in its own to keep one scale
  // under the pointer.
  bar.extent = drag_extent.value_or(live);
  float thumb = 0, offset = 0;
  place_thumb(track.height(), bar.page, bar.extent, sy, thumb, offset, bar.travel);
  bar.thumb = view::RectF{track.left + 3, track.top + offset, track.left + 3 + std::max(track.width() - 6, 0.0f),
                          track.top + offset + thumb};
  return bar;
}

std::optional<ScrollbarGeometry> horizontal_scrollbar(const GridViewport& v, const view::RectF& strip, float sx,
                                                      std::optional<float> drag_extent) {
  if (!(strip.width() > 0) || !(strip.height() > 0)) return std::nullopt;
  ScrollbarGeometry bar;
  bar.track = strip;
  // Held at zero when frozen columns fill the whole width.
  bar.page = std::max((v.cells_rect.width() - v.frozen_width) / v.zoom, 0.0f);
  const std::optional<core::RangeRef> used = v.tables().used_range;
  const std::uint32_t target =
      std::clamp<std::uint32_t>(used ? std::min<std::uint32_t>(used->end.col + 10u, 16383u) : 26u, 26u, 16383u);
  const float live = std::max(std::max(static_cast<float>(v.column_scroll_position(target)) - bar.page, sx), 0.0f);
  bar.extent = drag_extent.value_or(live);
  float thumb = 0, offset = 0;
  place_thumb(strip.width(), bar.page, bar.extent, sx, thumb, offset, bar.travel);
  // In a right-to-left sheet the offset counts from the right end: on a strip from 0 to 500, a
  // thumb of 100 at offset 50 starts at 350.
  const float left = v.right_to_left ? strip.right - thumb - offset : strip.left + offset;
  bar.thumb = view::RectF{left, strip.top + 3, left + thumb, strip.top + 3 + std::max(strip.height() - 6, 0.0f)};
  return bar;
}

void paint_scrollbar(view::Painter& painter, const ScrollbarGeometry& bar, const ScrollbarColors& colors, bool active) {
  painter.fill_rect(bar.track, colors.track);
  const view::RectF t = bar.thumb;
  const view::Rgba c = active ? colors.active_thumb : colors.thumb;
  // Rounded ends: a bar with half circles at both ends.
  const bool tall = t.height() >= t.width();
  // At most half the shorter side, so that the corner circles fit inside even a very thin thumb.
  const float r = std::min(4.0f, std::min(t.width(), t.height()) / 2.0f);
  if (tall) {
    painter.fill_rect(view::RectF{t.left, t.top + r, t.right, t.bottom - r}, c);
    painter.fill_rect(view::RectF{t.left + r, t.top, t.right - r, t.top + r}, c);
    painter.fill_rect(view::RectF{t.left + r, t.bottom - r, t.right - r, t.bottom}, c);
  } else {
    painter.fill_rect(view::RectF{t.left + r, t.top, t.right - r, t.bottom}, c);
    painter.fill_rect(view::RectF{t.left, t.top + r, t.left + r, t.bottom - r}, c);
    painter.fill_rect(view::RectF{t.right - r, t.top + r, t.right, t.bottom - r}, c);
  }
  painter.fill_circle({t.left + r, t.top + r}, r, c);
  painter.fill_circle({t.right - r, t.top + r}, r, c);
  painter.fill_circle({t.left + r, t.bottom - r}, r, c);
  painter.fill_circle({t.right - r, t.bottom - r}, r, c);
}

}  // namespace tabloom::gui::grid
