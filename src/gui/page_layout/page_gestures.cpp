// The pages' viewports for the grid's gestures, and points mapped into them.
#include "gui/page_layout/internal/page_gestures.h"

#include <algorithm>

#include "engine/document.h"
#include "gui/grid/input/internal/grid_drag.h"
#include "gui/grid/internal/grid_hits.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "model/workbook.h"

namespace tabloom::gui::page_layout {

namespace {

// The span of a page's cells along one axis, in geometry units: from the
// printable area's leading edge to the end of the last whole line it holds.
struct CellSpan {
  double start = 0, end = 0;
  std::uint32_t first = 0, last = 0;
};

// Along the columns of a page column, or the rows of a page row.
CellSpan cell_span(const engine::print::PageLayoutFrame& frame, std::size_t page, bool columns) {
  const view::PageLayoutGeometry& g = frame.geometry();
  const view::SheetRect inner = columns ? g.printable_rect(0, page) : g.printable_rect(page, 0);
  const double start = columns ? inner.x : inner.y, extent = columns ? inner.width : inner.height;
  CellSpan s;
  s.start = start;
  s.first = columns ? g.column_at(start + 0.01) : g.row_at(start + 0.01);
  s.last = columns ? g.column_at(start + extent - 0.01) : g.row_at(start + extent - 0.01);
  const view::AxisGeometry& lines = columns ? frame.sheet_geometry().columns : frame.sheet_geometry().rows;
  s.end = std::min(start + extent, start + (lines.offset(s.last + 1) - lines.offset(s.first)));
  return s;
}

// One screen coordinate as a page's viewport sees it: in the headings strip
// beside the pages it goes to the viewport's header band; elsewhere it
// stays where it is.
float map_axis(const PageLayoutState& s, const grid::GridViewport& vp, float at, bool columns) {
  const view::RectF& strip = columns ? s.row_headings : s.column_headings;
  if (strip.empty()) return at;
  const bool in_strip = columns ? at >= strip.left && at < strip.right : at >= strip.top && at < strip.bottom;
  if (!in_strip) return at;
  return columns ? vp.row_header_left() + (at - strip.left) : vp.column_header_top() + (at - strip.top);
}

const PageLayoutState* shown_state(const grid::SheetViewParts& parts) {
  return page_layout_shown(parts.engine, parts.pages) ? parts.pages : nullptr;
}

// The first page of the last frame in a page column (or page row) that showed cells.
std::optional<std::pair<std::size_t, std::size_t>> first_block_in(const PageLayoutState& s, std::size_t page, bool column) {
  for (const PageBlock& b : s.blocks)
    if ((column ? b.page_column : b.page_row) == page) return std::make_pair(b.page_row, b.page_column);
  return std::nullopt;
}

}  // namespace

std::optional<grid::GridViewport> page_viewport(const grid::SheetViewParts& parts, std::size_t page_row,
                                                std::size_t page_column) {
  const PageLayoutState* state = shown_state(parts);
  if (state == nullptr || !(state->zoom > 0)) return std::nullopt;
  const PageLayoutState& s = *state;
  const std::optional<grid::GridViewport> v = grid::current_viewport(parts);
  if (!v) return std::nullopt;
  const CellSpan xs = cell_span(*s.frame, page_column, true);
  const CellSpan ys = cell_span(*s.frame, page_row, false);
  const view::SheetRect inner = s.frame->geometry().printable_rect(page_row, page_column);
  const float left = s.origin_x + static_cast<float>(inner.x) * s.zoom;
  const float top = s.origin_y + static_cast<float>(inner.y) * s.zoom;
  const view::RectF cells{left, top, s.origin_x + static_cast<float>(xs.end) * s.zoom,
                          s.origin_y + static_cast<float>(ys.end) * s.zoom};
  if (!(cells.right > cells.left) || !(cells.bottom > cells.top)) return std::nullopt;
  view::RectF shown = cells.intersect(s.paper);
  if (shown.empty()) shown = cells;
  const view::SheetGeometry& sg = v->tables().geometry;
  view::ViewportSpec spec;
  spec.view_rect = v->view_rect;
  spec.cells_rect = shown;
  spec.scroll_x = sg.columns.offset(xs.first) + (shown.left - left) / s.zoom;
  spec.scroll_y = sg.rows.offset(ys.first) + (shown.top - top) / s.zoom;
  spec.zoom = s.zoom;
  grid::GridViewport page = grid::GridViewport::over_cells(v->shared_tables(), spec);
  page.scale = v->scale;
  page.row_header_width = s.row_headings.width();
  page.column_header_height = s.column_headings.height();
  return page;
}

namespace {

// The page whose cells (or whose columns' or rows' headings beside the
// pages) lie under a screen point; none elsewhere.
std::optional<std::pair<std::size_t, std::size_t>> page_under(const PageLayoutState& s, view::PointF screen) {
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const double gx = (screen.x - s.origin_x) / s.zoom, gy = (screen.y - s.origin_y) / s.zoom;
  if (s.column_headings.contains(screen)) {
    const std::size_t pc = g.page_column_at(gx);
    const CellSpan span = cell_span(*s.frame, pc, true);
    if (gx >= span.start && gx < span.end) return first_block_in(s, pc, true);
  } else if (s.row_headings.contains(screen)) {
    const std::size_t pr = g.page_row_at(gy);
    const CellSpan span = cell_span(*s.frame, pr, false);
    if (gy >= span.start && gy < span.end) return first_block_in(s, pr, false);
  } else if (s.paper.contains(screen) && g.on_cells(gx, gy)) {
    return g.page_at(gx, gy);
  }
  return std::nullopt;
}

// The point as a page's viewport sees it, for a press or the pointer at
// rest there.
std::optional<grid::input::GesturePoint> point_on_page(const grid::SheetViewParts& parts, const PageLayoutState& s,
                                                       std::pair<std::size_t, std::size_t> page, view::PointF screen) {
  std::optional<grid::GridViewport> vp = page_viewport(parts, page.first, page.second);
  if (!vp) return std::nullopt;
  grid::input::GesturePoint at{std::move(*vp), view::PointF{map_axis(s, *vp, screen.x, true), map_axis(s, *vp, screen.y, false)}};
  // A page has no freeze handles, and its headings resize only its own
  // lines: a point at the leading edge of its first column's (or row's)
  // heading is a point on that heading.
  const grid::GridViewport& v = at.viewport;
  if (s.column_headings.contains(screen)) {
    const float first = v.tables().geometry.columns.size(v.geometry().column_at(v.cells_rect.left + 0.5f)) * s.zoom;
    at.point.x = std::max(at.point.x, v.cells_rect.left + std::min(grid::input::kColumnEdgeTolerance + 0.5f, first / 2));
  } else if (s.row_headings.contains(screen)) {
    const float first = v.tables().geometry.rows.size(v.geometry().row_at(v.cells_rect.top + 0.5f)) * s.zoom;
    at.point.y = std::max(at.point.y, v.cells_rect.top + std::min(grid::input::kRowEdgeTolerance + 0.5f, first / 2));
  }
  return at;
}

}  // namespace

std::optional<grid::input::GesturePoint> page_press_point(const grid::SheetViewParts& parts, view::PointF screen) {
  const PageLayoutState* state = shown_state(parts);
  if (state == nullptr || !(state->zoom > 0)) return std::nullopt;
  const std::optional<std::pair<std::size_t, std::size_t>> page = page_under(*state, screen);
  if (!page) return std::nullopt;
  parts.pages->gesture_page = page;
  return point_on_page(parts, *state, *page, screen);
}

grid::input::HoverFeedback page_hover_feedback(const grid::SheetViewParts& parts, view::PointF screen,
                                               grid::input::HoverInputs in, bool editing) {
  const PageLayoutState* state = shown_state(parts);
  if (state == nullptr || !(state->zoom > 0)) return {};
  grid::input::HoverFeedback out;
  // The rulers' margin marks first: they lie outside every page's cells.
  if (const std::optional<grid::input::GridCursor> ruler = ruler_cursor(parts.engine, parts.pages, screen)) {
    out.cursor = *ruler;
    return out;
  }
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc->workbook->active();
  const grid::input::GridDrag& drag = parts.grid.gesture.drag;
  // A gesture under way keeps its page; at rest, the page under the pointer.
  std::optional<grid::input::GesturePoint> at;
  if (!std::holds_alternative<std::monostate>(drag)) {
    at = page_drag_point(parts, screen, false);
  } else if (const std::optional<std::pair<std::size_t, std::size_t>> page = page_under(*state, screen)) {
    at = point_on_page(parts, *state, *page, screen);
  }
  if (!at) return out;  // the gaps, margins, bands and the desk keep the arrow
  in.selected_object.reset();
  if (parts.sheet_view.selected_chart) {
    if (const std::optional<std::string> kind =
            objects::object_kind_of(*sheet, *parts.sheet_view.selected_chart)) {
      if (const std::optional<model::Anchor> a =
              objects::object_anchor(*sheet, *kind, *parts.sheet_view.selected_chart)) {
        if (const std::optional<view::RectF> r = objects::anchor_rect(at->viewport, *a)) in.selected_object = *r;
      }
    }
  }
  const grid::input::GestureContext ctx{at->viewport, *sheet, doc->selection, doc->workbook.get(), editing};
  return grid::input::hover_feedback(ctx, drag, at->point, in);
}

std::optional<grid::GridViewport> paper_viewport(const grid::SheetViewParts& parts) {
  const PageLayoutState* state = shown_state(parts);
  if (state == nullptr || !(state->zoom > 0) || state->paper.empty()) return std::nullopt;
  const std::optional<grid::GridViewport> v = grid::current_viewport(parts);
  if (!v) return std::nullopt;
  view::ViewportSpec spec;
  spec.view_rect = v->view_rect;
  spec.cells_rect = state->paper;
  spec.zoom = state->zoom;
  return grid::GridViewport::over_cells(v->shared_tables(), spec);
}

std::optional<grid::input::GesturePoint> page_drag_point(const grid::SheetViewParts& parts, view::PointF screen,
                                                         bool by_cell) {
  const PageLayoutState* state = shown_state(parts);
  if (state == nullptr || !state->gesture_page || !(state->zoom > 0)) return std::nullopt;
  const PageLayoutState& s = *state;
  std::pair<std::size_t, std::size_t> page = *s.gesture_page;
  if (by_cell) {
    // The page nearest the pointer along each axis (the gesture's own along
    // a headings strip's), whose cells the point is clamped to.
    const view::PageLayoutGeometry& g = s.frame->geometry();
    const bool beside_rows = !s.row_headings.empty() && screen.x >= s.row_headings.left && screen.x < s.row_headings.right;
    const bool above_columns =
        !s.column_headings.empty() && screen.y >= s.column_headings.top && screen.y < s.column_headings.bottom;
    if (!above_columns) page.first = g.page_row_at((screen.y - s.origin_y) / s.zoom);
    if (!beside_rows) page.second = g.page_column_at((screen.x - s.origin_x) / s.zoom);
  }
  std::optional<grid::GridViewport> vp = page_viewport(parts, page.first, page.second);
  if (!vp && page != *s.gesture_page) vp = page_viewport(parts, s.gesture_page->first, s.gesture_page->second);
  if (!vp) return std::nullopt;
  const view::PointF at{map_axis(s, *vp, screen.x, true), map_axis(s, *vp, screen.y, false)};
  return grid::input::GesturePoint{std::move(*vp), at};
}

std::optional<std::pair<std::size_t, std::size_t>> page_of_cell(const grid::SheetViewParts& parts, core::CellRef cell) {
  const PageLayoutState* state = shown_state(parts);
  if (state == nullptr) return std::nullopt;
  const view::PageLayoutGeometry& g = state->frame->geometry();
  if (!g.covers_cell(cell.row, cell.col)) return std::nullopt;
  return std::make_pair(g.page_row_at(g.row_top(cell.row).first), g.page_column_at(g.column_left(cell.col).first));
}

std::optional<grid::input::GesturePoint> gesture_point(const grid::SheetViewParts& parts, view::PointF screen,
                                                       bool press) {
  if (page_layout_shown(parts.engine, parts.pages)) {
    return press ? page_press_point(parts, screen)
                 : page_drag_point(parts, screen, grid::input::follows_cells(parts.grid.gesture.drag));
  }
  std::optional<grid::GridViewport> v = grid::current_viewport(parts);
  if (!v) return std::nullopt;
  return grid::input::GesturePoint{std::move(*v), screen};
}

std::optional<grid::GridViewport> viewport_showing(const grid::SheetViewParts& parts, core::CellRef cell) {
  if (!page_layout_shown(parts.engine, parts.pages)) return grid::current_viewport(parts);
  const std::optional<std::pair<std::size_t, std::size_t>> page = page_of_cell(parts, cell);
  if (!page) return std::nullopt;
  return page_viewport(parts, page->first, page->second);
}

std::optional<core::CellRef> cell_at_point(const grid::SheetViewParts& parts, float x, float y) {
  if (page_layout_shown(parts.engine, parts.pages)) return page_cell_at(parts.engine, parts.pages, x, y);
  const std::optional<grid::GridViewport> v = grid::current_viewport(parts);
  if (!v) return std::nullopt;
  return v->cell_at_screen(view::PointF{x, y});
}

}  // namespace tabloom::gui::page_layout
