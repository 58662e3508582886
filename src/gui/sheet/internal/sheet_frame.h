// The composed sheet view of one frame: the scroll and zoom step, the
// reveal of the active cell, the wheel, pan, touch and scrollbar input, and
// painting of the whole view through the view module's painter: cell panes
// (or the Page Layout view's pages), headers, split lines, the selection,
// the gesture previews, the objects, audit marks, the Page Break Preview
// overlay, outline buttons and the scrollbars, mirrored on a right-to-left
// sheet; and the in-cell editor's box. Nothing here names the drawing
// toolkit; the window shell hands in its painter and text measure.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/events.h"
#include "gui/widgets/internal/interface_palette.h"
#include "model/fill.h"
#include "model/theme.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::gui::grid {

// The frame's scroll step: the zoom animation, the scroll clamped, the
// reveal the keyboard asked for; stores the scroll and the viewport.
std::optional<GridViewport> update_sheet_view(const GridParts& parts, double now_ms);

// Wheel and pinch: scrolls, or with Ctrl (or a pinch's factor) zooms by
// ladder steps. Returns false when the pointer is not over the sheet view.
bool wheel_input(const GridParts& parts, const InputEvent& e);
// The middle button held over the sheet view pans it with the pointer (not
// while a cell or text box is edited); true when the event was the pan's.
bool pan_pointer_input(const GridParts& parts, const InputEvent& e);
// Fingers on the sheet view: one pans it as the middle button does, two
// pinch and zoom by ladder steps once they are lifted, a tap is a click.
// The events a finger stands for as the pointer (off the sheet view, or a
// tap) are appended to `as_pointer`, for the caller to route in order.
bool touch_input(const GridParts& parts, const InputEvent& e, std::vector<InputEvent>& as_pointer);
// Zoom steps (ln of a factor) for the active sheet's zoom gesture.
void zoom_view_by_steps(const GridParts& parts, float steps);
// Presses and drags on the scrollbars; true when the event was theirs.
bool scrollbar_pointer_input(const GridParts& parts, const InputEvent& e);

struct SheetPaintOptions {
  bool dark = false;
  // The roles every surface of the view reads; the set of `dark` when none.
  const Palette* palette = nullptr;
  // What a higher part of the window paints over the selection in the cell
  // area, under the objects (the Borders preset the ribbon's drop-down
  // points at); nothing when empty.
  std::function<void(view::Painter&, const GridViewport&)> over_selection{};
};
// Paints the sheet view of the viewport (from update_sheet_view).
void paint_sheet_view(const GridParts& parts, view::Painter& painter, const view::TextMeasure& measure,
                      const GridViewport& viewport, const SheetPaintOptions& options);

// Where the in-cell editor goes: over the edited cell (a merged area whole),
// at least the cell's size, growing to the right with its text within the
// cell area, and taller with more lines; clipped to the cell's pane. A
// cell that wraps its text keeps its width: the draft breaks where the
// cell's own layout breaks it, and the box grows downward line by line.
struct InCellEditorBox {
  view::RectF box;   // screen rectangle (mirrored on a right-to-left sheet)
  view::RectF clip;  // the pane's rectangle, mirrored likewise
  view::FontSpec font;
  // Where the draft's lines break (a wrapped cell's text width; 0: at line
  // feeds only) and where they start from the box's left edge.
  float wrap_width = 0.0f;
  float text_left = 0.0f;
  std::optional<view::Rgba> fill;  // the cell's fill; white without one
  // A gradient fill of the cell, painted over the box as the cell shows it,
  // with the theme its colours come from.
  std::optional<model::LinearGradient> gradient;
  std::optional<model::Theme> theme;
  std::optional<view::Rgba> text_color;  // set when the cell's font colour is not automatic
};
std::optional<InCellEditorBox> in_cell_editor_box(const GridParts& parts, const GridViewport& viewport,
                                                  const view::TextMeasure& measure);
// The editor's background and frame, painted before its text.
void paint_in_cell_editor_frame(view::Painter& painter, const InCellEditorBox& box);

}  // namespace tabloom::gui::grid
