// What the pointer shows over the grid: the cursor shape for what a press
// there would do (resize a line, fill, move the cells, resize an object
// by a handle, set the frozen panes ...) and the short tips of the freeze
// handles and the fill handle. A pure function of the frame, like the
// gestures; the window turns the shape into a system cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gui/grid/input/internal/grid_drag.h"

namespace tabloom::gui::grid::input {

// The name `ui.inspect` reports: "arrow", "cell", "crosshair", "move", ...
std::string_view cursor_name(GridCursor c);

// The cursor of an object's handle, numbered clockwise from the top middle.
GridCursor handle_cursor(std::uint8_t handle);

// The cursor and tip for the pointer at a screen point, with `drag` under way.
HoverFeedback hover_feedback(const GestureContext& ctx, const GridDrag& drag, view::PointF screen,
                             const HoverInputs& in);

}  // namespace tabloom::gui::grid::input
