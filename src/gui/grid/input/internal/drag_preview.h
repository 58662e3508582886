// What the grid paints over the cells for the pointer's gestures: the fill
// handle, a fill drag's dashed target with its "Preview:" tip, the landing
// box of a cells move, the insertion line of a column move, the line of a
// resize or freeze drag, and the dashed outline of copied cells.
// Painted in logical coordinates through the view's painter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/copied_cells.h"
#include "engine/selection.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/grid/input/internal/grid_drag.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::gui::grid {
struct GridParts;
struct GridState;
}  // namespace tabloom::gui::grid

namespace tabloom::gui::grid::input {

// The palette's roles the marks take; the greys of the targets and lines
// are the sheet's own, the same in both interfaces.
struct PreviewColours {
  view::Rgba selection_border;
  view::Rgba accent;
  view::Rgba panel;  // the tip's background
  view::Rgba text;
};
PreviewColours preview_colours(const Palette& palette);

// The fill drag's tip: the value the fill puts into its far cell.
struct FillTip {
  core::CellRef cell;
  std::string text;  // "Preview: 5"
};
inline constexpr float kFillTipFontSize = 15.0f;
// Where the tip's box and label go: right of the previewed cell (left of it
// when the clip shrunk by 4 points has no room), above it (else below),
// then moved back inside that shrunk clip.
struct FillTipBox {
  view::RectF box;
  view::PointF label;  // the label's top-left
};
FillTipBox fill_tip_box(float text_width, float text_height, const view::RectF& cell, const view::RectF& clip);
void paint_fill_tip(view::Painter& p, const view::TextMeasure& measure, const std::string& text, const view::RectF& cell,
                    const PreviewColours& colours);

struct PreviewInputs {
  const GridViewport& viewport;
  const model::Sheet& sheet;
  const engine::Selection& selection;  // as shown (a pending one during a drag)
  const GridDrag& drag;
  bool editing = false;
  // The copied cells' ranges when they are on this sheet.
  std::optional<engine::CopiedCells> copied;
  // The fill drag's tip (none without a target).
  std::optional<FillTip> fill_tip;
  // How far the copied cells' dashes have moved along their outline (0..8).
  float marquee_phase = 0.0f;
  PreviewColours colours;
};

// A frame `width` wide centred on the rectangle's outline, as its left,
// right, top and bottom strips (the corners shared), each cut to the clip
// grown by twice the width; none when a coordinate is not finite.
std::vector<view::RectF> border_strips(const view::RectF& r, float width, const view::RectF& clip);

// The marching outline of copied cells: 4-point dashes 4 points apart,
// clockwise from the top-left corner, moved `phase` points along.
void paint_marching_outline(view::Painter& p, const view::RectF& r, const view::Stroke& stroke, float phase);
// A dashed line round the rectangle, clockwise from its top-left corner:
// `on` points drawn every `period`, moved `phase` points along, the pattern
// running on across the corners or, `each_side`, starting again at each.
// Only the dashes reaching into the painter's clip are drawn, however long
// the outline.
void paint_dashed_ring(view::Painter& p, const view::RectF& r, const view::Stroke& stroke, float on, float period,
                       float phase, bool each_side);

void paint_drag_preview(view::Painter& p, const view::TextMeasure& measure, const PreviewInputs& in);

// The previews of the gesture under way and the copied cells' outline,
// painted in logical coordinates over the cell area
// in the palette's roles in force. `with_tip`: the fill drag's "Preview:"
// tip too (one page of several shows it).
void paint_gesture_preview(const GridParts& parts, view::Painter& painter, const view::TextMeasure& measure,
                           const GridViewport& viewport, const engine::Selection& shown,
                           const Palette& palette, bool with_tip = true);

}  // namespace tabloom::gui::grid::input
