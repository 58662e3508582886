// The Borders drop-down's pictures: for each preset key ("bottom", "all",
// "thickOutside" ...) the edges it sets, drawn as a 20 by 16 point
// miniature beside the entry's label (dotted guides where it sets nothing),
// and the preview of a preset over a range of the grid while its entry is
// pointed at, before it is chosen. Lines are the grid's own border lines,
// so a style looks alike in the menu and on the sheet. Toolkit-free.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "model/border.h"
#include "view/painter.h"

namespace tabloom::gui {

class GuiApp;
namespace grid {
class GridViewport;
}

// The styles of [top, bottom, left, right, inner horizontal, inner
// vertical] a preset sets; all None for a key it does not know.
std::array<model::BorderStyle, 6> border_preset_edges(std::string_view key);

// The miniature of a preset for a menu row whose left edge is `left` and
// vertical centre `centre_y`, in the interface's text colours.
void paint_border_miniature(view::Painter& painter, float left, float centre_y, std::string_view key, bool dark);

// The preset as it would fall on a range: `box` is the range's rectangle
// on the screen, `rows` and `columns` the screen positions of the lines
// between its rows and between its columns (inner edges). Automatic colour.
void paint_border_preset_preview(view::Painter& painter, const view::RectF& box, std::span<const float> rows,
                                 std::span<const float> columns, std::string_view key);

// The preset the Borders drop-down points at, taken for this frame and
// drawn over the selection's primary range in the cell area.
void paint_border_hover_preview(GuiApp& app, view::Painter& painter, const grid::GridViewport& v);

}  // namespace tabloom::gui
