// A primary press on the cell area that belongs to the objects layer: an
// object selected and its drag recorded, a double press that formats a chart
// or edits a text box, and the pen's and the eraser's strokes.
#include "gui/sheet/internal/object_press.h"

#include <algorithm>

#include "engine/document.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/grid_hits.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/refusal_text.h"
#include "gui/objects/internal/object_drag.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/objects/internal/shape_paint.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/sheet/internal/grid_input.h"
#include "gui/sheet/internal/text_box_view.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/pane_host.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::objects {

namespace {

// Open drafts are stored before the press acts, as a press elsewhere would.
bool drafts_stored(const TextBoxEditParts& p) {
  if (p.editing.cell_editor && !p.commands.commit_cell_edit(0, 0, false, false)) return false;
  if (std::optional<std::string> error = commit_text_box_edit(p.commands, p.engine, p.editing)) {
    p.messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return false;
  }
  return true;
}

void record_drag(grid::GridState& g, WindowRequests& window, grid::input::GridDrag drag, view::PointF at) {
  g.gesture.drag = std::move(drag);
  g.gesture.press_point = at;
  g.gesture.pointer = at;
  g.gesture.started = false;
  g.gesture.last_press.reset();
  window.repaint = true;
}

std::optional<grid::input::SlicerPress> slicer_pressed(const model::Workbook& wb, const model::Sheet& sheet,
                                                       const ObjectHit& hit, float zoom, view::PointF at) {
  for (const model::Slicer& s : sheet.slicers) {
    if (s.id != hit.id) continue;
    const SlicerLayout layout = lay_out_slicer(wb, s, hit.rect, zoom);
    if (layout.clear.contains(at)) return grid::input::SlicerPress{s.id, std::nullopt};
    if (std::optional<std::string> item = slicer_button_at(layout, at))
      return grid::input::SlicerPress{s.id, item};
  }
  return std::nullopt;
}

// Within 10 points of a handle of the selected object a press takes that
// object, as the pointer's handle cursor there says, even just outside it
// or over another object.
std::optional<ObjectHit> selected_handle_hit(const SheetViewRequests& sheet_view, const grid::GridViewport& v,
                                             const model::Sheet& sheet, view::PointF at) {
  if (!sheet_view.selected_chart) return std::nullopt;
  const std::uint32_t id = *sheet_view.selected_chart;
  const std::optional<std::string> kind = object_kind_of(sheet, id);
  const std::optional<model::Anchor> anchor = kind ? object_anchor(sheet, *kind, id) : std::nullopt;
  const std::optional<view::RectF> r = anchor ? anchor_rect(v, *anchor) : std::nullopt;
  if (!r || grid::input::object_handle_at(v.mirror_rect(*r), grid::input::logical_point(v, at)) ==
                grid::input::kMoveHandle) {
    return std::nullopt;
  }
  ObjectHit hit{*kind, id, *r, false, false};
  for (const model::Shape& s : sheet.shapes) {
    if (*kind != "shape" || s.id != id) continue;
    hit.text_box = s.kind == model::ShapeKind::TextBox;
    hit.ink = s.kind == model::ShapeKind::Ink;
  }
  return hit;
}

}  // namespace

bool press_on_object(const TextBoxEditParts& p, const grid::SheetViewParts& parts, WindowRequests& window,
                     PaneHost& panes, const InputEvent& e, bool double_press) {
  if (!p.sheet_view.grid_area || !page_layout::cell_at_point(parts, e.x, e.y)) return false;
  const engine::Document* doc = p.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  // On the Page Layout view's pages, the page's viewport and the point in it.
  const std::optional<grid::input::GesturePoint> pressed =
      page_layout::gesture_point(parts, view::PointF{e.x, e.y}, true);
  if (sheet == nullptr || !pressed) return false;
  const grid::GridViewport* v = &pressed->viewport;
  const view::PointF at = pressed->point;
  const grid::input::GestureContext ctx{*v, *sheet, doc->selection, doc->workbook.get(), false};

  // With the pen or the eraser chosen the pointer draws or erases, whatever lies under it.
  const std::string tool = p.engine.ink_mode.value_or("");
  if (tool == "pen" || tool == "eraser") {
    if (!drafts_stored(p)) return true;
    if (tool == "pen") {
      record_drag(parts.grid, window, grid::input::ink_update(ctx, grid::input::InkStroke{}, at),
                  view::PointF{e.x, e.y});
    } else {
      record_drag(parts.grid, window, grid::input::eraser_update(ctx, grid::input::InkEraser{}, at),
                  view::PointF{e.x, e.y});
    }
    return true;
  }

  std::optional<ObjectHit> hit = selected_handle_hit(p.sheet_view, *v, *sheet, at);
  if (!hit) hit = object_hit_at(*v, *sheet, at);
  // With Lasso Select chosen, a press beside every object draws a band that selects those inside it.
  if (!hit && p.engine.ink_mode && p.engine.ink_mode->empty()) {
    if (!drafts_stored(p)) return true;
    p.sheet_view.selected_chart.reset();
    p.sheet_view.more_selected_objects = {};
    const view::PointF logical = grid::input::logical_point(*v, at);
    record_drag(parts.grid, window, grid::input::ObjectMarquee{logical, logical}, at);
    return true;
  }
  if (!hit) return false;
  if (hit->text_box && (double_press || is_editing_text_box(p.editing, p.engine, hit->id))) {
    return press_on_text_box(p, parts, hit->id, e.x, e.y, double_press);
  }
  if (!drafts_stored(p)) return true;
  const bool add = e.modifiers.ctrl || e.modifiers.command;
  // A plain press on one of several selected objects keeps them all: a drag moves them together.
  const std::vector<std::uint32_t> before = selected_object_ids(p.sheet_view);
  const bool in_group =
      !add && before.size() > 1 && std::find(before.begin(), before.end(), hit->id) != before.end();
  if (add && hit->kind != "slicer") {
    toggle_selected_object(p.sheet_view, hit->id);
  } else if (!in_group) {
    p.sheet_view.selected_chart = hit->id;
    p.sheet_view.more_selected_objects = {};
  }
  if (double_press && hit->kind == "chart") {
    panes.open_pane = std::string("formatChart");
    window.repaint = true;
    return true;
  }
  const std::optional<model::Anchor> anchor = object_anchor(*sheet, hit->kind, hit->id);
  if (!anchor) return true;
  grid::input::Object drag;
  drag.kind = hit->kind;
  drag.id = hit->id;
  drag.press = grid::input::logical_point(*v, at);
  drag.handle = grid::input::object_handle_at(v->mirror_rect(hit->rect), drag.press);
  drag.anchor = *anchor;
  drag.ctrl = add;
  if (hit->kind == "slicer") drag.slicer = slicer_pressed(*doc->workbook, *sheet, *hit, v->zoom, at);
  if (in_group) {
    for (const std::uint32_t id : before) {
      if (id == hit->id) continue;
      const std::optional<std::string> kind = object_kind_of(*sheet, id);
      const std::optional<model::Anchor> a = kind ? object_anchor(*sheet, *kind, id) : std::nullopt;
      if (a) drag.group.push_back(grid::input::GroupMember{*kind, id, *a, std::nullopt});
    }
  }
  record_drag(parts.grid, window, std::move(drag), view::PointF{e.x, e.y});
  return true;
}

}  // namespace tabloom::gui::objects
