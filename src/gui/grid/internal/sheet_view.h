// The sheet view of one frame: its layout in the panel (the cell area, the
// vertical scrollbar strip at the side and the horizontal one at the bottom),
// the scroll and zoom input, the reveal of the active cell, and painting of
// the whole view through the view module's painter: cell panes, headers,
// split lines, the selection, audit marks, the Page Break Preview overlay
// and the scrollbars, mirrored on a right-to-left sheet. Nothing here names
// the drawing toolkit; the window shell hands in its painter and text measure.
#pragma once

#include <cstdint>
#include <optional>

#include "gui/app/internal/app.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/events.h"
#include "model/fill.h"
#include "model/theme.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::gui::grid {

inline constexpr float kScrollbarSize = 14.0f;
// One wheel notch scrolls three default rows at 100 %.
inline constexpr float kWheelNotch = 48.0f;

struct SheetViewLayout {
  view::RectF view;                        // headers, gutters and cells
  std::optional<view::RectF> vertical_bar;  // at the right, or left on a right-to-left sheet
  std::optional<view::RectF> horizontal_bar;
};
// `slot`: where the window's bottom strip leaves room for the horizontal
// bar beside the sheet tabs; with one the cells and the vertical bar keep
// the area's whole height.
SheetViewLayout lay_out_sheet_view(const Rect& area, bool right_to_left, bool vertical, bool horizontal,
                                   const std::optional<Rect>& slot = std::nullopt);
// The slot the bottom strip drew for the horizontal bar, none without one.
std::optional<Rect> horizontal_bar_slot(const GuiApp& app);

// The viewport the application's state stands for now (the grid area of the
// last frame, the active sheet and its scroll); none before a frame placed
// the grid or without a sheet. Builds the sheet's line tables only when the
// document changed.
std::optional<GridViewport> current_viewport(const SheetViewParts& parts);
// The same over the application's parts as they are now.
std::optional<GridViewport> current_viewport(const GuiApp& app);
SheetViewParts sheet_view_parts(const GuiApp& app);
// The cell under a point of the sheet view, or of a page of the Page Layout
// view while that shows; none outside the cells (headers included).
std::optional<core::CellRef> cell_at_point(const SheetViewParts& parts, float x, float y);

// The frame's scroll step: the zoom animation, the scroll clamped, the
// reveal the keyboard asked for; stores the scroll and the viewport.
std::optional<GridViewport> update_sheet_view(GuiApp& app, double now_ms);

// Wheel and pinch: scrolls, or with Ctrl (or a pinch's factor) zooms by
// ladder steps. Returns false when the pointer is not over the sheet view.
bool wheel_input(GuiApp& app, const InputEvent& e);
// The middle button held over the sheet view pans it with the pointer (not
// while a cell or text box is edited); true when the event was the pan's.
bool pan_pointer_input(GuiApp& app, const InputEvent& e);
// Fingers on the sheet view: one pans it as the middle button does, two
// pinch and zoom by ladder steps once they are lifted, a tap is a click.
bool touch_input(GuiApp& app, const InputEvent& e);
// Zoom steps (ln of a factor) for the active sheet's zoom gesture.
void zoom_view_by_steps(GuiApp& app, float steps);
// Presses and drags on the scrollbars; true when the event was theirs.
bool scrollbar_pointer_input(GuiApp& app, const InputEvent& e);

struct SheetPaintOptions {
  bool dark = false;
  // The roles every surface of the view reads; the set of `dark` when none.
  const Palette* palette = nullptr;
};
// Paints the sheet view of the viewport (from update_sheet_view).
void paint_sheet_view(GuiApp& app, view::Painter& painter, const view::TextMeasure& measure, const GridViewport& viewport,
                      const SheetPaintOptions& options);

// Where the in-cell editor goes: over the edited cell (a merged area whole),
// at least the cell's size, growing to the right with its text within the
// cell area, and taller with more lines; clipped to the cell's pane.
struct InCellEditorBox {
  view::RectF box;   // screen rectangle (mirrored on a right-to-left sheet)
  view::RectF clip;  // the pane's rectangle, mirrored likewise
  view::FontSpec font;
  std::optional<view::Rgba> fill;  // the cell's fill; white without one
  // A gradient fill of the cell, painted over the box as the cell shows it,
  // with the theme its colours come from.
  std::optional<model::LinearGradient> gradient;
  std::optional<model::Theme> theme;
  std::optional<view::Rgba> text_color;  // set when the cell's font colour is not automatic
};
std::optional<InCellEditorBox> in_cell_editor_box(GuiApp& app, const GridViewport& viewport,
                                                  const view::TextMeasure& measure);
// The editor's background and frame, painted before its text.
void paint_in_cell_editor_frame(view::Painter& painter, const InCellEditorBox& box);

}  // namespace tabloom::gui::grid
