// The Borders drop-down's pictures: for each preset key ("bottom", "all",
// "thickOutside" ...) the edges it sets, drawn as a 20 by 16 point
// miniature beside the entry's label (dotted guides where it sets nothing),
// and the preview of a preset over a range of the grid while its entry is
// pointed at, before it is chosen. Lines are the grid's own border lines,
// so a style looks alike in the menu and on the sheet. Also the preview box
// of the Format Cells dialog's Border tab. Toolkit-free.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "model/border.h"
#include "view/painter.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::model {
struct Theme;
}

namespace tabloom::gui {

struct RibbonState;
namespace grid {
class GridViewport;
}

// The styles of [top, bottom, left, right, inner horizontal, inner
// vertical] a preset sets; all None for a key it does not know.
std::array<model::BorderStyle, 6> border_preset_edges(std::string_view key);

// The miniature of a preset for a menu row whose left edge is `left` and
// vertical centre `centre_y`, in the interface's text colours: a box of 20
// by 16 points centred 16 points in, at `pixels_per_point`.
void paint_border_miniature(view::Painter& painter, float left, float centre_y, std::string_view key, bool dark,
                            float pixels_per_point = 1);

// The preset as it would fall on a range: `box` is the range's rectangle
// on the screen, `rows` and `columns` the screen positions of the lines
// between its rows and between its columns (inner edges). Automatic colour.
void paint_border_preset_preview(view::Painter& painter, const view::RectF& box, std::span<const float> rows,
                                 std::span<const float> columns, std::string_view key);

// The preset the Borders drop-down points at, taken for this frame and
// drawn over the active workbook's primary range in the cell area.
void paint_border_hover_preview(RibbonState& ribbon, const engine::Engine& engine, view::Painter& painter,
                                const grid::GridViewport& v);

// The border preview box: 248 by 104 points, white in both interfaces,
// framed 1 point inside in the interface's input-border colour; the edges
// run along an inner box 30 points in from the sides and 20 from the top and
// bottom, diagonals corner to corner.
inline constexpr float kBorderPreviewWidth = 248;
inline constexpr float kBorderPreviewHeight = 104;
inline constexpr float kBorderPreviewInsetX = 30;
inline constexpr float kBorderPreviewInsetY = 20;

// One edge as the preview shows it: its line, or "mixed" where the cells
// along it differ (drawn as a grey dashed line).
struct BorderPreviewLine {
  model::BorderLine line;
  bool mixed = false;
};

// What the preview draws: a cell's six lines, and for a range of several
// rows or columns the lines between them (which split the inner box in two
// and give each part its own diagonals).
struct BorderPreviewLines {
  BorderPreviewLine top, bottom, left, right, diag_down, diag_up;
  std::optional<BorderPreviewLine> inside_horizontal, inside_vertical;
};
BorderPreviewLines border_preview_lines(const model::Borders& borders);

// The inner box of a preview box at `pixels_per_point`: the edges' rectangle.
view::RectF border_preview_inner_box(const view::RectF& box, float pixels_per_point = 1);

// Paints the preview box into `box`: unset outer and inner edges as dotted
// guides (diagonals get none), every set edge in its style and its colour
// resolved against `theme` (an automatic colour black in both interfaces).
// No sample text. Its insets, frame, guides and lines are in points of
// `pixels_per_point` pixels (the interface size), as the box is.
void paint_border_preview_box(view::Painter& painter, const view::RectF& box, const BorderPreviewLines& lines,
                              const model::Theme& theme, bool dark, float pixels_per_point = 1);

}  // namespace tabloom::gui
