// What the grid paints over the cells for the pointer's gestures: the fill
// handle, a fill drag's dashed target with its "Preview:" tip, the landing
// box of a cells move, the insertion line of a column move, the line of a
// resize or freeze drag, and the dashed outline of copied cells.
// Painted in logical coordinates through the view's painter.
#pragma once

#include <optional>
#include <string>

#include "engine/copied_cells.h"
#include "engine/selection.h"
#include "gui/grid/input/internal/grid_drag.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::gui::grid::input {

struct PreviewInputs {
  const GridViewport& viewport;
  const model::Sheet& sheet;
  const engine::Selection& selection;  // as shown (a pending one during a drag)
  const GridDrag& drag;
  bool editing = false;
  // The copied cells' ranges when they are on this sheet.
  std::optional<engine::CopiedCells> copied;
  // The fill drag's tip: "Preview: ..." (none without a target).
  std::optional<std::string> fill_tip;
  // How far the copied cells' dashes have moved along their outline (0..8).
  float marquee_phase = 0.0f;
  // The palette's accent colour, which the freeze preview line takes.
  view::Rgba accent{16, 124, 65, 255};
};

// The marching outline of copied cells: 4-point dashes 4 points apart,
// clockwise from the top-left corner, moved `phase` points along.
void paint_marching_outline(view::Painter& p, const view::RectF& r, const view::Stroke& stroke, float phase);

void paint_drag_preview(view::Painter& p, const view::TextMeasure& measure, const PreviewInputs& in);

}  // namespace tabloom::gui::grid::input
