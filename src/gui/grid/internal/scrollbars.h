// The sheet's own scrollbars: their range follows the used part of the
// sheet plus a margin (not the whole million rows), so the thumb stays
// usable; scrolling past it with the wheel or keyboard grows the range.
#pragma once

#include <optional>

#include "gui/grid/internal/grid_viewport.h"
#include "view/painter.h"

namespace tabloom::gui::grid {

struct ScrollbarGeometry {
  view::RectF track;
  view::RectF thumb;
  float extent = 0.0f;  // sheet units the thumb travels over
  float page = 0.0f;    // sheet units one page scrolls
  float travel = 0.0f;  // points the thumb can move
};

// The vertical bar in its strip: the track spans the scrolled rows only.
// `drag_extent` replaces the live range while the thumb is dragged.
std::optional<ScrollbarGeometry> vertical_scrollbar(const GridViewport& viewport, const view::RectF& strip, float scroll_y, float max_y,
                                                    std::optional<float> drag_extent);
// The horizontal bar; on a right-to-left sheet it runs from right to left.
std::optional<ScrollbarGeometry> horizontal_scrollbar(const GridViewport& viewport, const view::RectF& strip, float scroll_x,
                                                      std::optional<float> drag_extent);

struct ScrollbarColors {
  view::Rgba track;
  view::Rgba thumb;
  view::Rgba active_thumb;
};
void paint_scrollbar(view::Painter& painter, const ScrollbarGeometry& bar, const ScrollbarColors& colors, bool active);

}  // namespace tabloom::gui::grid
