// What the grid keeps in the application object between frames: the line
// tables' cache, the conditional-format results, text layouts, the last
// frame's viewport, the zoom gesture, a scrollbar drag, the display list
// and accessibility nodes of the last frame.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/grid/internal/accessibility.h"
#include "gui/grid/internal/cell_visuals.h"
#include "gui/grid/internal/gesture_states.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/page_breaks.h"
#include "gui/grid/internal/popup_states.h"
#include "gui/grid/internal/selection_glide.h"
#include "gui/grid/internal/sheet_scroll.h"
#include "gui/grid/internal/shown_formulas.h"
#include "gui/internal/events.h"
#include "view/layout_cache.h"
#include "view/recording_painter.h"
#include "view/sheet_paint.h"

namespace tabloom::gui::grid {

// A scrollbar's thumb being dragged: the pointer and scroll where it began,
// and the range captured then, so the thumb keeps its size and speed.
struct ScrollbarDrag {
  bool vertical = true;
  float start_pointer = 0.0f;
  double start_scroll = 0.0;
  float extent = 0.0f;
  float travel = 0.0f;  // the thumb's free travel in points
};

// One arrow of a formula trace, anchored to the cells it was traced for:
// it stays with the traced cell whatever cell is active later.
struct TraceArrow {
  std::uint64_t document = 0;
  std::string from_sheet;  // sheet names as the trace gave them
  std::string to_sheet;
  core::RangeRef from;
  core::RangeRef to;
  bool box_from = false;     // a listed range of several cells is boxed
  bool error_trace = false;  // a step of an error trace (wider)
  bool error_kind = false;   // drawn red
};

// A pan with the middle button: where the pointer was last.
struct MiddlePan {
  float last_x = 0.0f;
  float last_y = 0.0f;
};

// Fingers on the sheet view: where each is, where the first went down,
// whether they pan (one finger past a few points) or pinch (two), the
// pinch's gathered zoom steps, sent as one zoom when the last is lifted.
struct TouchGesture {
  std::map<std::int64_t, view::PointF> fingers;
  view::PointF start;
  bool panning = false;
  bool pinched = false;
  float spread = 0.0f;
  float zoom_steps = 0.0f;
  // The live zoom while pinching: the level the pinch began at, the
  // fingers' spread then, and the level the view shows now (the sheet's
  // zoom changes only at the release).
  std::uint16_t pinch_base = 100;
  float pinch_start_spread = 0.0f;
  std::optional<std::uint16_t> preview;
  std::uint64_t document = 0;
  std::uint64_t sheet = 0;
  // Begun off the sheet view: the finger is the pointer there (the ribbon,
  // the tabs, the bars), pressing where it goes down.
  std::optional<std::int64_t> as_pointer;
};

// The scroll bars: the thumb being dragged, the thumbs where the last frame
// drew them (and the horizontal bar's track, which lies outside the sheet's
// area, in the sheet-tab strip), and how far the sheet scrolls down.
struct GridScrollbars {
  std::optional<ScrollbarDrag> drag;
  std::optional<view::RectF> vertical_bar;
  std::optional<view::RectF> horizontal_bar;
  std::optional<view::RectF> horizontal_track;
  double max_scroll_y = 0.0;
};

// The pointer gesture under way on the grid, the pointer's last place in
// it, and the last press (for double presses).
struct PointerGesture {
  input::GridDrag drag;
  std::optional<view::PointF> pointer;
  std::optional<view::PointF> pointing_pointer;  // while the pointer points for a formula
  view::PointF press_point;
  Modifiers modifiers;   // the keys held at the gesture's press or last move (Ctrl previews another fill)
  bool started = false;  // the pointer has left the press point
  std::optional<input::LastPress> last_press;
};

// Where the pointer was last seen in the window, the cell under it, whether
// a button is held, and the cursor and tips that the grid shows for it.
struct PointerHover {
  std::optional<core::CellRef> cell;
  std::optional<view::PointF> pointer;
  bool button_down = false;
  input::HoverFeedback feedback;
  std::string window_cursor = "arrow";  // the cursor the window last set
  // The tips over the cells as the window last drew them (the input
  // message, notes, the link tip), by the identity of their accessible
  // node: the box, and what the painter was given for it.
  struct DrawnTip {
    std::string id;
    view::RectF box;
    std::vector<view::PaintedShape> shapes;
  };
  std::vector<DrawnTip> drawn_tips;
};

struct GridState {
  GridCache cache;
  std::optional<MiddlePan> pan;
  std::optional<TouchGesture> touch;
  EngineCellVisuals visuals;
  ShownFormulas shown_formulas;
  view::LayoutCache layouts{8192};
  std::optional<GridViewport> last;
  ZoomGesture zoom;
  GridScrollbars scrollbars;
  PointerGesture gesture;
  PointerHover hovering;
  // The menu or list open over the grid, and where the shell last drew it.
  popups::PopupTable popups;
  std::optional<view::RectF> popup_rect;
  // The display list of the last painted frame (kept while a control
  // channel may ask for it), screen coordinates as drawn.
  bool record = false;
  std::vector<view::PaintedShape> display_list;
  view::PaintStats paint_stats;  // of the last painted frame
  std::uint64_t frames_painted = 0;
  // The cell and header nodes are built only while someone reads them (the
  // control channel's inspection or a desktop reader): for up to 2,048
  // cells a frame they cost a third of the grid's work.
  bool build_accessibility = true;
  AccessibilityTree access;
  AccessibilityCache access_cache;
  PageBreakCache page_breaks;
  std::vector<TraceArrow> arrows;
  SelectionGlide glide;  // the selection outline sliding to its new place
  // The revision at which the validation circles were last rechecked.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> circles_checked;
};

namespace input {
// The drag under way (the preview's and the tests' view of it).
inline const GridDrag& current_drag(const GridState& grid) { return grid.gesture.drag; }
}  // namespace input

}  // namespace tabloom::gui::grid
