// The sheet view's scroll and zoom steps, wheel, pan and scrollbar input.
#include "gui/sheet/internal/sheet_frame.h"

#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/scrollbars.h"
#include "gui/grid/internal/sheet_scroll.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/sheet/internal/text_box_view.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/window_state.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

namespace {

// The selection's moving corner: per axis the primary range's far end from
// the active cell.
core::CellRef moving_corner(const engine::Selection& s) {
  // Without a range there is no far corner, so the active cell stands for it.
  if (s.ranges.empty()) return s.active;
  const core::RangeRef& r = s.ranges.back();
  // Each axis is decided alone. With B2:D5 and B2 active, both starts match and the corner is D5;
  // with D5 active neither matches and it is B2; with B5 active it is D2.
  return core::CellRef{r.start.row == s.active.row ? r.end.row : r.start.row,
                       r.start.col == s.active.col ? r.end.col : r.start.col};
}

}  // namespace

// The order matters: the zoom step comes first because the viewport is built from it, then the
// scroll is clamped, then the reveal works on the clamped viewport. The viewport is a snapshot, so
// it is built again after each change of the scroll.
std::optional<GridViewport> update_sheet_view(const GridParts& parts, double now_ms) {
  GridState& g = parts.grid;
  const ActiveSheet a = active_sheet_of(parts.engine);
  if (a.sheet == nullptr || !parts.sheet_view.grid_area) {
    // Forgets the last viewport too, so that nothing goes on using the layout of a sheet no longer
    // shown.
    g.last.reset();
    return std::nullopt;
  }
  // The zoom animation is the view's own; the sheet's zoom changes once, to
  // the level the gesture ends at.
  if (g.zoom.target && gesture_belongs(g.zoom, *a.doc))
    (void)drop_zoom_changed_elsewhere(g.zoom, a.sheet->zoom);
  // Tested a second time because the call above may have dropped the target.
  if (g.zoom.target && gesture_belongs(g.zoom, *a.doc)) {
    // Seconds since the previous frame: 1000 ms to 1016 ms gives 0.016. With no earlier frame
    // time, one sixtieth of a second is assumed, not the whole clock value.
    const double dt = g.zoom.last_frame_ms > 0 ? (now_ms - g.zoom.last_frame_ms) / 1000.0 : 1.0 / 60.0;
    const bool animate = parts.ui.animations && !parts.settle_now;
    std::optional<std::uint16_t> finished;
    animate_zoom(g.zoom, dt, animate, finished);
    // An animation that ends where the sheet already is (a pinch let go
    // short of a step) sends nothing.
    if (finished && *finished != a.sheet->zoom) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("percent", static_cast<std::uint64_t>(*finished));
      (void)parts.commands.run_engine_command("view.zoom", std::move(p));
    } else {
      // Reached while the animation still runs, and also when it ended at the sheet's own zoom;
      // either way another frame is asked for.
      parts.window.repaint_soon = true;
    }
  }
  // Stamped with or without a zoom under way, so that a new animation's first step is measured
  // from the previous frame and not from the end of the last animation.
  g.zoom.last_frame_ms = now_ms;

  std::optional<GridViewport> v = current_viewport(parts.view());
  if (!v) return std::nullopt;
  // A reference to the stored scroll: assigning to it below is what keeps the position for the
  // next frame.
  std::pair<double, double>& scroll = kept_sheet_scroll_mut(parts.engine, parts.sheet_view);
  std::pair<double, double> next = clamp_scroll(scroll, *v);
  if (next != scroll) {
    scroll = next;
    v = current_viewport(parts.view());
  }
  if (parts.sheet_view.scroll_to_active) {
    // The request is cleared as it is served; left set, it would pull the view back to the cell on
    // each frame and undo the user's scrolling.
    parts.sheet_view.scroll_to_active = false;
    const engine::Selection& s = a.doc->selection;
    // When a selection is being extended, the corner that moves is revealed and not the active
    // cell, which stays put.
    core::CellRef target = parts.sheet_view.reveal_far_corner ? moving_corner(s) : s.active;
    parts.sheet_view.reveal_far_corner = false;
    // A cell pointed at for the formula being edited takes precedence over both choices above.
    if (parts.editing.cell_editor && parts.editing.cell_editor->pointed)
      target = *parts.editing.cell_editor->pointed;
    // A result means the target was placed on the Page Layout view's pages; otherwise the grid's
    // own reveal is used.
    const std::optional<std::pair<float, float>> on_pages =
        page_layout::reveal_page_cell(parts.engine, parts.pages.get(), target, scroll);
    if (on_pages) {
      scroll = *on_pages;
    } else {
      scroll = reveal_cell(*v, target);
    }
    v = current_viewport(parts.view());
  }
  g.scrollbars.max_scroll_y = v->max_scroll().second;
  // Must run before g.last is replaced, as it compares with the previous frame. The first frame
  // after a reset counts as scrolled; a change of zoom alone does not.
  if (!g.last || g.last->scroll_x != v->scroll_x || g.last->scroll_y != v->scroll_y)
    parts.clock.sheet_scrolled = true;
  g.last = v;
  // Where the cells are on the screen: on a right-to-left sheet left of the row headers.
  const view::RectF cells = v->mirror_rect(v->cells_rect);
  parts.sheet_view.grid_rect = Rect{cells.left, cells.top, cells.width(), cells.height()};
  return v;
}

void zoom_view_by_steps(const GridParts& parts, float steps) {
  const ActiveSheet a = active_sheet_of(parts.engine);
  if (a.sheet == nullptr) return;
  GridState& g = parts.grid;
  // Starts the gesture afresh when it belongs elsewhere, or when it is idle and its shown zoom no
  // longer matches the sheet's, so that steps are not added to an outdated level.
  if (!gesture_belongs(g.zoom, *a.doc) ||
      (g.zoom.target == std::nullopt && g.zoom.shown != a.sheet->zoom && g.zoom.last_time < 0)) {
    g.zoom = ZoomGesture{};
    g.zoom.document = a.doc->id;
    g.zoom.sheet = a.doc->workbook->active_sheet;
  }
  // The frame clock counts milliseconds and the gesture seconds, hence the division.
  add_zoom_steps(g.zoom, steps, parts.clock.frame_started_at / 1000.0, a.sheet->zoom);
  parts.window.repaint = true;
}

namespace {

// The wheel over one of the scrollbars scrolls along it: over the vertical
// bar the vertical delta; over the horizontal bar its own delta (reversed on
// a right-to-left sheet, whose bar runs from right to left), else the
// vertical one. The horizontal bar may lie beside the sheet tabs, outside
// the sheet's area.
bool scrollbar_wheel(const GridParts& parts, const ActiveSheet& a, const InputEvent& e) {
  // Laid out from the same inputs as in scrollbar_pointer_input, so the wheel and a press agree on
  // where the bars are.
  const SheetViewLayout layout = lay_out_sheet_view(*parts.sheet_view.grid_area, a.sheet->right_to_left,
                                                    a.doc->workbook->show_vertical_scroll,
                                                    a.doc->workbook->show_horizontal_scroll, parts.bar_slot,
                                                    interface_zoom_factor(parts.ui));
  const view::PointF at{e.x, e.y};
  const bool on_vertical = layout.vertical_bar && layout.vertical_bar->contains(at);
  const bool on_horizontal = layout.horizontal_bar && layout.horizontal_bar->contains(at);
  if (!on_vertical && !on_horizontal) return false;
  const std::optional<GridViewport> v = current_viewport(parts.view());
  // Still taken, as the pointer is on a bar. The negated test also catches a zoom that is not a
  // number, before the divisions below.
  if (!v || !(v->zoom > 0.0f)) return true;
  std::pair<double, double>& scroll = kept_sheet_scroll_mut(parts.engine, parts.sheet_view);
  if (on_vertical) {
    // Screen distance becomes sheet units by dividing by the zoom: a delta of -120 at zoom 2
    // scrolls 60 units down. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp requires.
    scroll.second =
        std::clamp<double>(scroll.second - e.dy / v->zoom, 0.0, std::max(v->max_scroll().second, 0.0));
  } else {
    const float d = e.dx != 0.0f ? e.dx * (v->right_to_left ? -1.0f : 1.0f) : e.dy;
    // The sheet view keeps it under the limit in the next frame.
    scroll.first = std::max<double>(scroll.first - d / v->zoom, 0.0);
  }
  parts.window.repaint = true;
  return true;
}

}  // namespace

// Cases run from the most specific: the text box editor, then a scrollbar, then the sheet. The
// scrollbar comes before the area test because a bar may lie outside that area.
bool wheel_input(const GridParts& parts, const InputEvent& e) {
  // The text box editor under the pointer scrolls its own text.
  if (text_box_wheel(parts.view(), parts.editing, parts.window, e)) return true;
  const ActiveSheet a = active_sheet_of(parts.engine);
  if (a.sheet == nullptr || !parts.sheet_view.grid_area) return false;
  // An event without a pinch carries no positive factor; 1 then stands for no change.
  const float factor = e.zoom > 0.0f ? e.zoom : 1.0f;
  // Ctrl turns the wheel into zoom even over a scrollbar, since the bar's case is skipped when
  // zooming.
  const bool zooming = factor != 1.0f || e.modifiers.ctrl;
  if (!zooming && scrollbar_wheel(parts, a, e)) return true;
  if (!parts.sheet_view.grid_area->contains(e.x, e.y)) return false;
  if (zooming) {
    // A notch of the wheel with Ctrl is one ladder step; a pinch's factor counts by its logarithm.
    zoom_view_by_steps(parts, factor != 1.0f ? std::log(factor) : e.dy / kWheelNotch);
    return true;
  }
  const std::optional<GridViewport> v = current_viewport(parts.view());
  // The pointer is over the sheet, so the event is taken even though nothing can scroll.
  if (!v) return true;
  std::pair<double, double>& scroll = kept_sheet_scroll_mut(parts.engine, parts.sheet_view);
  scroll = clamp_scroll(wheel_scroll(scroll, e.dx, e.dy, e.modifiers.shift, v->right_to_left, v->zoom), *v);
  parts.window.repaint = true;
  return true;
}

// One pan runs from the middle press through the moves to the release; g.pan holds the last
// pointer position and doubles as the sign that a pan is on.
bool pan_pointer_input(const GridParts& parts, const InputEvent& e) {
  GridState& g = parts.grid;
  const bool middle = e.kind == InputEvent::Kind::PointerButton && e.button == PointerButton::Middle;
  if (middle && !e.pressed) {
    // The release ends the pan wherever the pointer is, but counts as the pan's only if one was
    // under way.
    const bool was = g.pan.has_value();
    g.pan.reset();
    return was;
  }
  if (middle && e.pressed) {
    if (!parts.sheet_view.grid_area || !parts.sheet_view.grid_area->contains(e.x, e.y) ||
        parts.editing.cell_editor || parts.editing.text_box_edit)
      return false;
    g.pan = MiddlePan{e.x, e.y};
    return true;
  }
  if (e.kind != InputEvent::Kind::PointerMoved || !g.pan) return false;
  const std::optional<GridViewport> v = current_viewport(parts.view());
  if (!v) return true;
  float dx = e.x - g.pan->last_x;
  const float dy = e.y - g.pan->last_y;
  if (v->right_to_left) dx = -dx;
  // Stored after both differences are taken; doing it earlier would make every move zero.
  g.pan = MiddlePan{e.x, e.y};
  std::pair<double, double>& scroll = kept_sheet_scroll_mut(parts.engine, parts.sheet_view);
  // The content follows the pointer, so the scroll goes the other way: 20 to the right at zoom 2
  // lowers it by 10 units. Movement beyond the limit is lost, so turning back scrolls at once.
  scroll = clamp_scroll({scroll.first - dx / v->zoom, scroll.second - dy / v->zoom}, *v);
  parts.window.repaint = true;
  return true;
}

bool scrollbar_pointer_input(const GridParts& parts, const InputEvent& e) {
  GridState& g = parts.grid;
  // Handled before the viewport is looked up, so that a drag ends even when there is no sheet left
  // to show.
  if (e.kind == InputEvent::Kind::PointerButton && e.button == PointerButton::Primary && !e.pressed &&
      g.scrollbars.drag) {
    g.scrollbars.drag.reset();
    return true;
  }
  const std::optional<GridViewport> v = current_viewport(parts.view());
  const ActiveSheet a = active_sheet_of(parts.engine);
  if (!v || a.sheet == nullptr) return false;
  std::pair<double, double>& scroll = kept_sheet_scroll_mut(parts.engine, parts.sheet_view);
  if (e.kind == InputEvent::Kind::PointerMoved && g.scrollbars.drag) {
    const ScrollbarDrag& d = *g.scrollbars.drag;
    // A thumb with no room to move would mean a division by zero; the move is still taken as the
    // drag's.
    if (d.travel > 0) {
      const float moved = (d.vertical ? e.y : e.x) - d.start_pointer;
      const float sign = !d.vertical && v->right_to_left ? -1.0f : 1.0f;
      // Worked out from where the drag began and not added up move by move, so rounding does not
      // gather. With a travel of 200 and an extent of 1000, moving 20 adds 100 units.
      const double value =
          std::max(d.start_scroll + static_cast<double>(moved * sign / d.travel * d.extent), 0.0);
      (d.vertical ? scroll.second : scroll.first) = value;
      // Only the vertical value is capped here; the horizontal one is clamped by update_sheet_view
      // in the next frame.
      if (d.vertical) scroll.second = std::min(scroll.second, v->max_scroll().second);
      parts.window.repaint = true;
    }
    return true;
  }
  if (e.kind != InputEvent::Kind::PointerButton || !e.pressed || e.button != PointerButton::Primary)
    return false;
  const SheetViewLayout layout =
      lay_out_sheet_view(*parts.sheet_view.grid_area, v->right_to_left, a.doc->workbook->show_vertical_scroll,
                         a.doc->workbook->show_horizontal_scroll, parts.bar_slot, interface_zoom_factor(parts.ui));
  const view::PointF p{e.x, e.y};
  for (const bool vertical : {true, false}) {
    const std::optional<view::RectF> strip = vertical ? layout.vertical_bar : layout.horizontal_bar;
    if (!strip) continue;
    const std::optional<ScrollbarGeometry> bar =
        vertical ? vertical_scrollbar(*v, *strip, scroll.second, v->max_scroll().second, std::nullopt)
                 : horizontal_scrollbar(*v, *strip, scroll.first, std::nullopt);
    if (!bar || !bar->track.contains(p)) continue;
    if (bar->thumb.contains(p)) {
      // The extent and travel are frozen at the press, so the thumb's scale stays the same for the
      // whole drag even if the bar's geometry changes while scrolling.
      g.scrollbars.drag = ScrollbarDrag{vertical, vertical ? e.y : e.x,
                                        vertical ? scroll.second : scroll.first, bar->extent, bar->travel};
    } else if (vertical) {
      // A press on the track beside the thumb moves one page towards the pointer.
      scroll.second += (e.y < bar->thumb.top ? -bar->page : bar->page);
      scroll.second = std::clamp(scroll.second, 0.0, v->max_scroll().second);
    } else {
      // On a right-to-left sheet the bar starts at its right end, so a press right of the thumb
      // goes back.
      const bool before = v->right_to_left ? e.x > bar->thumb.right : e.x < bar->thumb.left;
      scroll.first = std::max(scroll.first + (before ? -bar->page : bar->page), 0.0);
    }
    parts.window.repaint = true;
    return true;
  }
  // The press met neither track, so the caller may offer it elsewhere.
  return false;
}

}  // namespace tabloom::gui::grid
