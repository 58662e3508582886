// The grid's gestures and keys carried out in the application.
#include "gui/grid/input/internal/grid_input.h"

#include <algorithm>
#include <cmath>

#include "engine/copied_cells.h"
#include "engine/document.h"
#include "engine/fill_preview.h"
#include "engine/selection.h"
#include "gui/app/internal/app.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/grid/input/internal/drag_preview.h"
#include "gui/grid/input/internal/grid_hits.h"
#include "gui/grid/input/internal/key_table.h"
#include "gui/grid/input/internal/object_drag.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_scroll.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/header_editor.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::input {

namespace {

// Turns pointer, focus and key events into changes of the application. A press is placed by
// `gesture_point`, judged by `grid_press`, and its drag is kept in the grid state. Moves and drag
// frames rework that stored drag through `grid_update`, and the release takes it out and runs the
// commands `grid_release` gives for it. Keys go the same way through `grid_key`: the grid's rules
// return an outcome, and the code here applies it. References pointed at while a formula is edited
// have their own pointer and scroll path, and painting and hover feedback read the same stored
// drag.
struct FrameSheet {
  const engine::Document* doc = nullptr;
  const model::Sheet* sheet = nullptr;
  std::optional<GridViewport> viewport;
  // A sheet can be there without a viewport; `grid_key_input` accepts that case and so tests
  // `sheet` alone.
  bool ok() const { return sheet != nullptr && viewport.has_value(); }
};

// Each step runs only if the one before it found something, so a non-null sheet also means a
// non-null document. The callers rely on this when they read `f.doc` after testing only the sheet.
FrameSheet frame_sheet(const GuiApp& app) {
  FrameSheet f;
  f.doc = app.engine.active_document();
  f.sheet = f.doc != nullptr ? f.doc->workbook->active() : nullptr;
  if (f.sheet != nullptr) f.viewport = current_viewport(app);
  return f;
}

// Needs a non-null `f.sheet`, as document and sheet are dereferenced unchecked. The viewport comes
// separately because on the pages it belongs to the page the gesture is on, which need not be
// `f.viewport`.
GestureContext context_of(const GuiApp& app, const FrameSheet& f, const GridViewport& v) {
  return GestureContext{v,
                        *f.sheet,
                        f.doc->selection,
                        f.doc->workbook.get(),
                        app.editing.cell_editor.has_value(),
                        app.engine.format_painter.has_value()};
}

// Resizes, objects, ink and the freeze line follow the pointer in a straight
// line; the other gestures follow the cell under it (on whichever page).
bool follows_cells(const GridDrag& drag) {
  // The kinds are listed by exclusion: a new alternative of `GridDrag` follows cells until it is
  // added here, and the empty `monostate` counts as following them too.
  return !std::holds_alternative<ResizeColumn>(drag) && !std::holds_alternative<ResizeRow>(drag) &&
         !std::holds_alternative<Object>(drag) && !std::holds_alternative<InkStroke>(drag) &&
         !std::holds_alternative<InkEraser>(drag) && !std::holds_alternative<Freeze>(drag) &&
         !std::holds_alternative<ObjectMarquee>(drag);
}

// Points the pointer goes from the press before a press becomes a drag.
constexpr float kDragThreshold = 3.0f;

bool drag_recorded(const GridState& g) { return !std::holds_alternative<std::monostate>(g.gesture.drag); }

}  // namespace

// Pairs the pointer with the viewport it is to be read in. On the pages a press and a drag are
// placed by different rules, and for a drag the kind recorded in the grid state decides which way
// it follows the pointer.
std::optional<GesturePoint> gesture_point(const SheetViewParts& parts, view::PointF screen, bool press) {
  if (page_layout::page_layout_shown(parts.engine, parts.pages)) {
    return press ? page_layout::page_press_point(parts, screen)
                 : page_layout::page_drag_point(parts, screen, follows_cells(parts.grid.gesture.drag));
  }
  // The normal view has a single viewport, so the screen point goes through unchanged, even when
  // it lies outside the cell area.
  std::optional<GridViewport> v = current_viewport(parts);
  if (!v) return std::nullopt;
  return GesturePoint{std::move(*v), screen};
}

// Empty on the pages when the cell stands on no page; callers then leave out whatever they wanted
// to place beside it.
std::optional<GridViewport> viewport_showing(const SheetViewParts& parts, core::CellRef cell) {
  if (!page_layout::page_layout_shown(parts.engine, parts.pages)) return current_viewport(parts);
  const std::optional<std::pair<std::size_t, std::size_t>> page = page_layout::page_of_cell(parts, cell);
  if (!page) return std::nullopt;
  return page_layout::page_viewport(parts, page->first, page->second);
}

// Runs the commands in the order given. A refused one does not stop those after it; the route only
// decides whether and how the refusal is shown.
void run_grid_commands(GuiApp& app, const std::vector<GridCommand>& commands) {
  for (const GridCommand& c : commands) {
    switch (c.route) {
      case CommandRoute::Quiet:
        (void)app.run_engine_command(c.id, c.params);
        break;
      case CommandRoute::Report:
        app.execute_and_report(c.id, c.params);
        break;
      case CommandRoute::RouterShowingRefusal: {
        const engine::CommandResult<core::json::JsonValue> done = app.run_action(c.id, c.params);
        if (!done.ok()) app.report_command_error(done.error());
        break;
      }
    }
  }
}

// True only when `grid_press` claims the point; on false the event is still free for others. Until
// the claim nothing of the new press is stored but its modifiers.
bool grid_pointer_press(GuiApp& app, const InputEvent& e) {
  GridState& g = *app.grid;
  const FrameSheet f = frame_sheet(app);
  if (!f.ok()) return false;
  // A press while a drag is still recorded ends that drag first.
  if (drag_recorded(g)) (void)grid_pointer_release(app, e);
  g.gesture.modifiers = e.modifiers;
  const std::optional<GesturePoint> at = gesture_point(sheet_view_parts(app), view::PointF{e.x, e.y}, true);
  if (!at) return false;
  const PressOutcome out = grid_press(context_of(app, f, at->viewport), at->point, e.modifiers,
                                      app.clock.frame_started_at, g.gesture.last_press);
  if (!out.claimed) return false;
  app.sheet_view.selected_chart.reset();  // a press that hits no object leaves none selected
  g.gesture.last_press = out.last_press;
  // The whole gesture is stored before the commands run, so code they reach already finds the new
  // drag in place.
  g.gesture.drag = out.drag;
  g.gesture.pointer = view::PointF{e.x, e.y};
  g.gesture.press_point = view::PointF{e.x, e.y};
  // While this is false, moves within the threshold leave the drag alone, drag frames do not
  // scroll, and the release skips its last update, which is what makes it a click.
  g.gesture.started = false;
  run_grid_commands(app, out.commands);
  if (out.begin_edit) app.begin_cell_edit(std::nullopt, false);
  app.window.repaint = true;
  return true;
}

// Follows the hovered cell on every move, then returns true whenever a drag is recorded, even if
// the drag itself could not be updated.
bool grid_pointer_moved(GuiApp& app, const InputEvent& e) {
  GridState& g = *app.grid;
  const std::optional<core::CellRef> over = app.cell_at(e.x, e.y);
  if (over != g.hovering.cell) app.window.repaint = true;
  g.hovering.cell = over;
  if (!drag_recorded(g)) return false;
  const FrameSheet f = frame_sheet(app);
  if (!f.ok()) return true;
  g.gesture.pointer = view::PointF{e.x, e.y};
  // Asked for even below the drag threshold, because the preview reads the modifiers: pressing
  // Ctrl changes a fill's tip although the target stays the same.
  if (g.gesture.modifiers != e.modifiers) app.window.repaint = true;
  g.gesture.modifiers = e.modifiers;
  // A press becomes a drag once the pointer has gone a few points from it.
  if (!g.gesture.started && std::abs(e.x - g.gesture.press_point.x) < kDragThreshold && std::abs(e.y - g.gesture.press_point.y) < kDragThreshold) {
    // The axes are measured separately: a move of 2.9 by 2.9 points is still a press though its
    // length is about 4.1, while 3 by 0 starts the drag. Once started, a drag stays one even if
    // the pointer comes back to the press point.
    return true;
  }
  g.gesture.started = true;
  const std::optional<GesturePoint> at = gesture_point(sheet_view_parts(app), view::PointF{e.x, e.y}, false);
  // With no place for the pointer the drag keeps its last state, and the move still counts as the
  // grid's.
  if (!at) return true;
  // Only the reworked drag is taken here. The scroll that `grid_update` also returns is used by
  // `grid_drag_frame`, so scrolling goes by frames and not by how often the pointer moves.
  g.gesture.drag = grid_update(context_of(app, f, at->viewport), g.gesture.drag, at->point).drag;
  if (const auto* d = std::get_if<SelectCells>(&g.gesture.drag)) app.sheet_view.drag_selecting = d->moved;
  if (std::optional<std::string> notice =
          resize_notice(g.gesture.drag, i18n::language_or_english(app.ui_state.language)))
    app.messages.toast = std::make_pair(*notice, app.clock.frame_started_at);
  app.window.repaint = true;
  return true;
}

// Ends the recorded drag and returns true if there was one, including when it could not be carried
// out because the sheet or the place under the pointer is gone.
bool grid_pointer_release(GuiApp& app, const InputEvent& e) {
  GridState& g = *app.grid;
  if (!drag_recorded(g)) return false;
  // Taken out and cleared before anything can return early, so no path leaves a finished drag
  // recorded, and the commands below run with none under way.
  GridDrag drag = std::move(g.gesture.drag);
  g.gesture.drag = std::monostate{};
  g.gesture.pointer.reset();
  app.sheet_view.drag_selecting = false;
  const FrameSheet f = frame_sheet(app);
  if (!f.ok()) return true;
  const std::optional<GesturePoint> at = gesture_point(sheet_view_parts(app), view::PointF{e.x, e.y}, false);
  if (!at) return true;
  const GestureContext ctx = context_of(app, f, at->viewport);
  // The release point is a drag's last position; a click moved nothing.
  if (g.gesture.started) drag = grid_update(ctx, drag, at->point).drag;
  g.gesture.started = false;
  // The band is settled here without `grid_release`, as it changes only which objects the view
  // marks as selected and needs no command.
  if (const auto* band = std::get_if<ObjectMarquee>(&drag)) {
    // The objects lying wholly inside the band become the selection, the first found first.
    const std::vector<std::uint32_t> ids = objects_in_marquee(at->viewport, *f.sheet, marquee_rect(*band));
    app.sheet_view.selected_chart.reset();
    app.sheet_view.more_selected_objects = {};
    if (!ids.empty()) {
      // The other ids are stored together with the main one: 4, 7 and 9 give the selected object 4
      // and the pair of 4 with 7 and 9. An empty band leaves both fields cleared.
      app.sheet_view.selected_chart = ids.front();
      app.sheet_view.more_selected_objects = {ids.front(),
                                              std::vector<std::uint32_t>(ids.begin() + 1, ids.end())};
    }
    app.window.repaint = true;
    return true;
  }
  const ReleaseOutcome out = grid_release(ctx, drag, e.modifiers);
  // Copied out before the commands run, because they may change the document or make another one
  // active, and the tests below compare with the state before them.
  const std::uint64_t document = f.doc->id;
  const std::uint64_t revision = f.doc->revision;
  run_grid_commands(app, out.commands);
  if (out.filled) {
    // A fill that changed the document offers its options.
    const engine::Document* d = app.engine.active_document();
    // A refused fill leaves the revision as it was, say 12 before and after, and offers nothing;
    // 13 afterwards in the same document means cells changed.
    if (d != nullptr && d->id == document && d->revision != revision) {
      popups::record_auto_fill(popup_parts_of(app), out.filled->first, out.filled->second);
    }
  }
  // Set after the commands, so that a selection they make cannot overwrite the anchor. The
  // document is looked up by id because it need not be the active one any more.
  if (out.anchor_after) {
    if (engine::Document* d = app.engine.document_by_id(document)) d->selection.anchor = *out.anchor_after;
  }
  if (out.follow_link) popups::follow_link(popup_parts_of(app), *out.follow_link);
  app.window.repaint = true;
  return true;
}

// Once the window has lost the focus the button's release may never arrive, so the drag is ended
// here by a made-up release at the last known pointer place, or at the press point if there is
// none. The held button and the pan are dropped even when no drag is recorded.
void grid_focus_lost(GuiApp& app) {
  GridState& g = *app.grid;
  g.hovering.button_down = false;
  g.pan.reset();
  if (!drag_recorded(g)) return;
  g.gesture.drag = without_click(std::move(g.gesture.drag));
  const view::PointF at = g.gesture.pointer.value_or(g.gesture.press_point);
  (void)grid_pointer_release(app, InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, g.gesture.modifiers));
}

// Keeps a drag scrolling while the pointer rests past an edge and sends no moves. The formula
// pointing drag gets its turn first, since it is not recorded as a grid drag.
void grid_drag_frame(GuiApp& app) {
  GridState& g = *app.grid;
  pointing_drag_frame(app);
  if (!drag_recorded(g) || !g.gesture.pointer || !g.gesture.started) return;
  const FrameSheet f = frame_sheet(app);
  if (!f.ok()) return;
  // On the pages the paper area's edges scroll, whatever page the drag is on.
  const std::optional<GridViewport> edges = page_layout::page_layout_shown(app.engine, app.page_layout.get())
                                                ? page_layout::paper_viewport(sheet_view_parts(app))
                                                : f.viewport;
  if (!edges) return;
  // Only the scroll is used from this update. Its drag is dropped, because the cells under the
  // pointer change as soon as the scroll is applied; the drag is worked out again below.
  const UpdateOutcome out = grid_update(context_of(app, f, *edges), g.gesture.drag, *g.gesture.pointer);
  if (out.scroll_x == 0.0f && out.scroll_y == 0.0f) return;
  std::pair<double, double>& scroll = app.active_sheet_scroll_mut();
  // Held at zero before `clamp_scroll` sets the other limits: a scroll of 5 with a step of -12
  // becomes 0, not -7.
  const std::pair<double, double> next =
      clamp_scroll({std::max(scroll.first + out.scroll_x, 0.0), std::max(scroll.second + out.scroll_y, 0.0)},
                   *f.viewport);
  // At the end of the scroll range nothing moves, and leaving here asks for no further frame, so a
  // pointer held at the edge does not keep the window repainting.
  if (next == scroll) return;
  scroll = next;
  // The drag follows the cells now under the pointer.
  if (const FrameSheet moved = frame_sheet(app); moved.ok()) {
    if (const std::optional<GesturePoint> at = gesture_point(sheet_view_parts(app), *g.gesture.pointer, false))
      g.gesture.drag = grid_update(context_of(app, moved, at->viewport), g.gesture.drag, at->point).drag;
  }
  // Asks for the next frame, which comes back here and scrolls on without any new input.
  app.window.repaint_soon = true;
}

// Works out the cursor and highlight for the pointer's place afresh and repaints only when they
// differ from those shown. When something covers the grid, the default feedback stands.
void update_hover(GuiApp& app) {
  GridState& g = *app.grid;
  HoverFeedback next;
  const FrameSheet f = frame_sheet(app);
  // The first test also guards what follows: when `covered` is false, the pointer, the sheet and
  // the viewport are known to be there and are dereferenced without another check.
  const bool covered = [&] {
    if (!g.hovering.pointer || !f.ok() || !app.sheet_view.grid_area ||
        !app.sheet_view.grid_area->contains(g.hovering.pointer->x, g.hovering.pointer->y))
      return true;
    // What lies over the grid, or takes the grid's input away, keeps the arrow.
    if (app.dialog || app.messages.message_box || app.file_host.backstage || app.editing.text_box_edit ||
        page_layout::header_editor_open(app.page_layout.get()) || g.popups.open ||
        ribbon_takes_pointer(app.chrome.ribbon, g.hovering.pointer->x, g.hovering.pointer->y)) {
      return true;
    }
    if (g.popup_rect && g.popup_rect->contains(*g.hovering.pointer)) return true;
    if (const auto& fill = g.popups.auto_fill) {
      // On the pages the button stands on the page of the range's corner.
      const std::optional<GridViewport> at = viewport_showing(sheet_view_parts(app), fill->target.end);
      const std::optional<view::RectF> b = at ? popups::auto_fill_button_rect(*at, fill->target) : std::nullopt;
      if (b) {
        if (b->contains(*g.hovering.pointer)) return true;
        if (fill->menu_open &&
            popups::auto_fill_menu_rect(*b, at->mirror_rect(at->cells_rect), at->right_to_left).contains(*g.hovering.pointer)) {
          return true;
        }
      }
    }
    return false;
  }();
  if (!covered) {
    HoverInputs in;
    in.button_down = g.hovering.button_down;
    const std::string tool = app.engine.ink_mode.value_or("");
    in.ink = tool == "pen" || tool == "eraser";
    // Each lookup may come back empty, for instance for an id the sheet no longer holds; the hover
    // then goes on as if no object were selected.
    if (app.sheet_view.selected_chart) {
      if (const std::optional<std::string> kind =
              objects::object_kind_of(*f.sheet, *app.sheet_view.selected_chart)) {
        if (const std::optional<model::Anchor> a =
                objects::object_anchor(*f.sheet, *kind, *app.sheet_view.selected_chart)) {
          if (const std::optional<view::RectF> r = objects::anchor_rect(*f.viewport, *a)) {
            in.selected_object = f.viewport->mirror_rect(*r);
          }
        }
      }
    }
    next = page_layout::page_layout_shown(app.engine, app.page_layout.get())
               ? page_layout::page_hover_feedback(sheet_view_parts(app), *g.hovering.pointer, in,
                                                  app.editing.cell_editor.has_value())
               : hover_feedback(context_of(app, f, *f.viewport), g.gesture.drag, *g.hovering.pointer, in);
  }
  // The closed hand shows wherever a pan with the middle button takes the pointer.
  if (g.pan) next = HoverFeedback{GridCursor::Grab, std::nullopt, false};
  if (next != g.hovering.feedback) app.window.repaint = true;
  g.hovering.feedback = std::move(next);
}

// Needs only an active sheet, so keys work even when the grid has no viewport; the page size then
// comes from the sheet's own zoom and the last known grid rectangle. False hands the key back to
// the caller.
bool grid_key_input(GuiApp& app, const InputEvent& e) {
  const FrameSheet f = frame_sheet(app);
  if (f.sheet == nullptr) return false;
  KeyContext ctx;
  ctx.right_to_left = f.sheet->right_to_left;
  float zoom = f.viewport ? f.viewport->zoom : view::view_zoom(f.sheet->zoom, 1.0f);
  float height = f.viewport ? f.viewport->cells_rect.height()
                            : (app.sheet_view.grid_rect ? app.sheet_view.grid_rect->h : 0.0f);
  // On the pages: the paper area's height.
  if (page_layout::page_layout_shown(app.engine, app.page_layout.get())) {
    // Height and zoom are replaced together, because the rows in a page are worked out from both
    // and a mixed pair would give a wrong jump.
    height = app.page_layout->paper.height();
    zoom = app.page_layout->zoom;
  }
  ctx.rows_per_page = rows_per_page(height, zoom, f.sheet->default_row_height);
  if (f.sheet->freeze) {
    ctx.frozen_rows = f.sheet->freeze->first;
    ctx.frozen_columns = f.sheet->freeze->second;
  }
  const engine::Selection& s = f.doc->selection;
  ctx.active = s.active;
  // Worked out only if the key asks for it. It holds a plain pointer to the sheet, so it may be
  // called only before the commands run. A sheet with no used range gives no cell.
  ctx.last_used = [sheet = f.sheet]() -> std::optional<core::CellRef> {
    const std::optional<core::RangeRef> used = sheet->used_range();
    return used ? std::optional<core::CellRef>(used->end) : std::nullopt;
  };
  const core::RangeRef primary = s.primary_range();
  // A merge selected exactly counts as one cell: with B2:D2 merged, selecting B2:D2 is single,
  // while B2:D5 is not.
  ctx.single_cell = s.ranges.size() <= 1 && (primary.is_single_cell() || f.sheet->merge_at(s.active.row, s.active.col) == primary);
  ctx.holds_copy = app.engine.clipboard != nullptr;
  ctx.checkbox = f.doc->workbook->styles.get(f.sheet->style_at(s.active.row, s.active.col)).num_fmt.code() == "checkbox";
  // The first id with a known kind becomes the main object and the later ones go along with it.
  // For ids 4, 7 and 9 with 4 unknown, 7 is the main one and 9 goes along.
  for (const std::uint32_t id : objects::selected_object_ids(app.sheet_view)) {
    const std::optional<std::string> kind = objects::object_kind_of(*f.sheet, id);
    if (!kind) continue;
    if (!ctx.selected_object) {
      ctx.selected_object = std::make_pair(*kind, id);
    } else {
      ctx.also_selected_objects.push_back(id);
    }
  }
  // Reads the objects from `ctx` by reference when called, so `ctx` must stay in place until
  // `grid_key` returns. Set only with a selected object, which is why the pair is dereferenced
  // unchecked.
  if (ctx.selected_object) ctx.move_objects = [&ctx, sheet = f.sheet, zoom](int dc, int dr, bool by_cell) {
    return object_nudge(*sheet, ctx.selected_object->first, ctx.selected_object->second, ctx.also_selected_objects,
                        dc, dr, by_cell, zoom);
  };
  // Escape puts Lasso Select down: drags on the cells select cells again.
  if (e.key == Key::Escape && app.engine.ink_mode && app.engine.ink_mode->empty()) app.engine.ink_mode.reset();
  // Tab and Enter from a single cell: a row typed with Tab ends back in its first column.
  const bool plain = !e.modifiers.ctrl && !e.modifiers.command && !e.modifiers.alt;
  // Enter is left to `grid_key` while a copy is held, as are both keys when several cells or an
  // object are selected. Shift turns the direction round: Shift+Tab passes true for Tab and false
  // for forward.
  if (plain && ctx.single_cell && !ctx.selected_object &&
      (e.key == Key::Tab || (e.key == Key::Enter && !ctx.holds_copy))) {
    app.tab_or_enter_move(e.key == Key::Tab, !e.modifiers.shift);
    app.sheet_view.scroll_to_active = true;
    app.sheet_view.reveal_far_corner = false;
    return true;
  }
  const KeyOutcome out = grid_key(e.key, e.modifiers, ctx);
  if (!out.handled) return false;
  // Other Ctrl chords were the ribbon's to take before the grid saw them.
  if (out.ribbon_shortcut) return false;
  // The commands run first, so the edit, the view and the scroll that follow start from the
  // selection they leave.
  run_grid_commands(app, out.commands);
  if (out.object_deleted) app.sheet_view.selected_chart.reset();
  if (out.edit_with_text) app.begin_cell_edit(*out.edit_with_text, false);
  if (out.edit_content) app.begin_cell_edit(std::nullopt, false);
  if (out.open_view) app.run_command(*out.open_view, core::json::JsonValue::object());
  if (out.reveal) {
    app.sheet_view.scroll_to_active = true;
    app.sheet_view.reveal_far_corner = out.reveal_far_corner;
  }
  return true;
}

// Gives whether the line is a row, and its index. Without `clamp_to` the point must lie on a
// header. With it the kind of line is already fixed and every point gives one: over cell C5, true
// gives the row of C5 and false its column.
std::optional<std::pair<bool, std::uint32_t>> header_line_at(const SheetViewParts& parts, float x, float y,
                                                            std::optional<bool> clamp_to) {
  // The `!` asks whether `clamp_to` is empty, not what it holds: a value of false, for columns, is
  // still a drag.
  const std::optional<GesturePoint> g = gesture_point(parts, view::PointF{x, y}, !clamp_to);
  if (!g) return std::nullopt;
  const view::PointF logical = logical_point(g->viewport, g->point);
  const core::CellRef at = clamped_cell(g->viewport, logical);
  if (clamp_to) return std::make_pair(*clamp_to, *clamp_to ? at.row : at.col);
  const GridRegion region = region_at(g->viewport, logical);
  if (region != GridRegion::ColumnHeader && region != GridRegion::RowHeader) return std::nullopt;
  const bool rows = region == GridRegion::RowHeader;
  return std::make_pair(rows, rows ? at.row : at.col);
}

// The screen point is stored even when it falls on no cell, since `pointing_drag_frame` goes on
// scrolling from it.
bool point_drag_to(GuiApp& app, view::PointF screen) {
  if (!app.editing.cell_editor) return false;
  app.grid->gesture.pointing_pointer = screen;
  const std::optional<GesturePoint> g = gesture_point(sheet_view_parts(app), screen, false);
  if (!g) return false;
  // Past the cell area's edges the pointer counts as on its last cells.
  const core::CellRef at = clamped_cell(g->viewport, logical_point(g->viewport, g->point));
  // Three cases: empty means cells are pointed at, true whole rows, false whole columns.
  if (const std::optional<bool> rows = app.editing.cell_editor->pointed_lines) {
    return point_at_lines(formula_edit_parts_of(app), *rows, *rows ? at.row : at.col, true);
  }
  return point_at_cell(formula_edit_parts_of(app), at, true);
}

void pointing_drag_frame(GuiApp& app) {
  GridState& g = *app.grid;
  if (!app.editing.pointing_drag || !app.editing.cell_editor || !g.gesture.pointing_pointer) {
    // Forgotten once the drag is over, so the next one cannot begin scrolling from an old place.
    if (!app.editing.pointing_drag) g.gesture.pointing_pointer.reset();
    return;
  }
  if (page_layout::page_layout_shown(app.engine, app.page_layout.get())) return;
  const std::optional<GridViewport> v = current_viewport(app);
  if (!v) return;
  const view::PointF p = logical_point(*v, *g.gesture.pointing_pointer);
  // Whole rows scroll only down or up, whole columns only sideways.
  const std::optional<bool> rows = app.editing.cell_editor->pointed_lines;
  // An empty `rows` equals neither true nor false, so a drag over cells may scroll both ways.
  const float sx = rows == true ? 0.0f : auto_scroll_x(*v, p.x);
  const float sy = rows == false ? 0.0f : auto_scroll_y(*v, p.y);
  if (sx == 0.0f && sy == 0.0f) return;
  std::pair<double, double>& scroll = app.active_sheet_scroll_mut();
  const std::pair<double, double> next =
      clamp_scroll({std::max(scroll.first + sx, 0.0), std::max(scroll.second + sy, 0.0)}, *v);
  if (next == scroll) return;
  scroll = next;
  // The reference follows the cells now under the pointer.
  (void)point_drag_to(app, *g.gesture.pointing_pointer);
  app.sheet_view.scroll_to_active = false;  // the scroll just made is the one wanted
  app.window.repaint_soon = true;
}

// A drag keeps the kind of line the press chose, even when the pointer leaves the header, and is
// refused if the press chose none. A press must itself lie on a header.
bool point_at_header(GuiApp& app, const InputEvent& e, bool dragging) {
  if (!app.editing.cell_editor) return false;
  const std::optional<GesturePoint> g = gesture_point(sheet_view_parts(app), view::PointF{e.x, e.y}, !dragging);
  if (!g) return false;
  const view::PointF logical = logical_point(g->viewport, g->point);
  const core::CellRef at = clamped_cell(g->viewport, logical);
  if (dragging) {
    if (!app.editing.cell_editor->pointed_lines) return false;
    const bool rows = *app.editing.cell_editor->pointed_lines;
    return point_at_lines(formula_edit_parts_of(app), rows, rows ? at.row : at.col, true);
  }
  const GridRegion region = region_at(g->viewport, logical);
  if (region != GridRegion::ColumnHeader && region != GridRegion::RowHeader) return false;
  const bool rows = region == GridRegion::RowHeader;
  // Shift stands where a drag passes true, so a Shift press on a header is handled like dragging
  // to it.
  return point_at_lines(formula_edit_parts_of(app), rows, rows ? at.row : at.col, e.modifiers.shift,
                        e.modifiers.ctrl || e.modifiers.command);
}

// To be taken before the key is handled and given to `apply_format_painter_after_key` afterwards.
// It is empty unless the painter is held and the pressed key is one of those that can move the
// selection, and the second step then does nothing.
std::optional<SelectionSnapshot> painter_snapshot(const GuiApp& app, const InputEvent& e) {
  if (!app.engine.format_painter || e.kind != InputEvent::Kind::Key || !e.pressed) return std::nullopt;
  switch (e.key) {
    case Key::ArrowDown:
    case Key::ArrowUp:
    case Key::ArrowLeft:
    case Key::ArrowRight:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
      break;
    case Key::Space:
      // Shift+Space or Ctrl+Space selects a row or a column; both, the sheet (never painted).
      if (e.modifiers.shift == e.modifiers.command) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  const engine::Document* doc = app.engine.active_document();
  if (doc == nullptr) return std::nullopt;
  return SelectionSnapshot{doc->workbook->active_sheet, doc->selection.primary_range()};
}

void apply_format_painter_after_key(GuiApp& app, const std::optional<SelectionSnapshot>& before) {
  if (!before) return;
  const engine::Document* doc = app.engine.active_document();
  if (doc == nullptr) return;
  const SelectionSnapshot now{doc->workbook->active_sheet, doc->selection.primary_range()};
  // A key that switched sheets or left the selection as it was paints nothing.
  if (now.sheet != before->sheet || now.primary == before->primary) return;
  if (now.primary.cell_count() > kMaxPaintedCells) {
    app.messages.message_box =
        MessageBox{"YXO Sheets", "Format Painter cannot apply to more than 2,000,000 cells."};
    return;
  }
  const std::uint64_t document = doc->id;
  // Copied before the action runs, because painting may leave another selection behind.
  const engine::Selection kept = doc->selection;
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("apply", now.primary.to_a1());
  const engine::CommandResult<core::json::JsonValue> done =
      app.run_action("edit.formatPainter", std::move(p));
  if (!done.ok()) app.messages.message_box = MessageBox{"YXO Sheets", user_error_text(done.error())};
  // The user keeps the selection the key left, anchor included.
  engine::Document* after = app.engine.active_document_mut();
  // Put back only if the document, sheet and primary range are still those painted; otherwise the
  // copy would overwrite a selection made somewhere else. As the primary range already matches,
  // this restores the rest, such as the anchor.
  if (after != nullptr && after->id == document && after->workbook->active_sheet == now.sheet &&
      after->selection.primary_range() == now.primary) {
    after->selection = kept;
  }
}

std::optional<engine::Selection> shown_pending_selection(const GridState& grid) {
  return pending_selection(grid.gesture.drag);
}

// Works with one viewport per call, so on the pages it can run once for each page, and `with_tip`
// keeps the tip to one of them.
void paint_gesture_preview(GuiApp& app, view::Painter& painter, const view::TextMeasure& measure,
                           const GridViewport& viewport, const engine::Selection& shown, const Palette& palette,
                           bool with_tip) {
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  // The inputs refer to the viewport, sheet, selection and drag without owning them, so they are
  // used only within this call.
  PreviewInputs in{
      viewport,     *sheet, shown, app.grid->gesture.drag, app.editing.cell_editor.has_value(), std::nullopt,
      std::nullopt, 0.0f,   {}};
  in.colours = preview_colours(palette);
  if (std::optional<engine::CopiedCells> copied = engine::copied_cells(app.engine);
      copied && copied->document == doc->id && copied->sheet_identity == sheet->identity) {
    in.copied = std::move(copied);
    // The dashes move with the clock; the view comes back for them in 60 ms.
    in.marquee_phase = marquee_phase(app.clock.frame_started_at / 1000.0);
    // Takes the sooner of the two wishes: an earlier request for 20 ms stays, while none or one of
    // 500 ms becomes the marquee's own.
    app.window.repaint_after_ms = std::min(app.window.repaint_after_ms.value_or(kMarqueeRepaintMs), kMarqueeRepaintMs);
  }
  // A target equal to the source would fill nothing, so it gets no tip.
  if (const auto* fill = std::get_if<FillHandle>(&app.grid->gesture.drag);
      with_tip && fill && fill->target && *fill->target != fill->source) {
    // The fill the release would make: Ctrl alternates the source's cells instead of extending a series.
    const bool ctrl = app.grid->gesture.modifiers.ctrl || app.grid->gesture.modifiers.command;
    if (std::optional<engine::FillPreviewTip> tip = engine::fill_preview_tip(
            app.engine, doc->workbook->active_sheet, fill->source, *fill->target, ctrl ? "alternate" : "series")) {
      in.fill_tip = FillTip{tip->cell, std::move(tip->text)};
    }
  }
  paint_drag_preview(painter, measure, in);
}

// Refers into the grid state: it holds `monostate` when no drag is recorded and changes with the
// next press, move or release.
const GridDrag& current_drag(const GridState& grid) { return grid.gesture.drag; }

// True only when nothing else takes typed input; a missing grid or page layout counts as having
// nothing open. `place_ime_cursor` relies on it, so a new text field has to be added here, or the
// input method would be placed at the active cell while that field is typed in.
bool grid_holds_keyboard(const GuiApp& app) {
  return !app.file_host.backstage && !app.dialog && !app.messages.message_box && !app.editing.cell_editor &&
         !app.editing.text_box_edit && !app.formula_bar.name_box_draft &&
         !(app.page_layout && app.page_layout->header_editor) && !(app.grid && app.grid->popups.open) &&
         !(app.grid && app.grid->popups.auto_fill && app.grid->popups.auto_fill->menu_open) &&
         !app.display.toolkit_keyboard.widget_focused && !app.chrome.keytip_mode.active &&
         !app.chrome.sheet_tabs.focus && !app.chrome.sheet_tabs.rename;
}

// The cursor is a strip one point wide at the edge where text starts. For a cell from 100 to 180
// it is 100 to 101, or 179 to 180 on a right-to-left sheet. A merged cell gives its whole area.
ImeArea ime_area_at(const GridViewport& v, const model::Sheet& sheet, core::CellRef active) {
  const view::RectF text = v.mirror_rect(v.cell_or_merge_rect(sheet, active.row, active.col));
  const float x = v.right_to_left ? text.right - 1.0f : text.left;
  return ImeArea{text, view::RectF{x, text.top, x + 1.0f, text.bottom}};
}

// Leaves the window's caret untouched when the grid does not hold the keyboard or the active cell
// has no viewport, so a caret set by another field stays.
void place_ime_cursor(GuiApp& app) {
  if (!grid_holds_keyboard(app)) return;
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  const core::CellRef active = doc->selection.active;
  const std::optional<GridViewport> v = viewport_showing(sheet_view_parts(app), active);
  if (!v) return;
  const view::RectF c = ime_area_at(*v, *sheet, active).cursor;
  app.window.text_input_caret = Rect{c.left, c.top, c.width(), c.height()};
}

}  // namespace tabloom::gui::grid::input
