// The pointer's cursor and tips over the grid, in the order a press there
// is dispatched, so the cursor says what the press will do.
#include "gui/grid/input/internal/grid_cursor.h"

#include "gui/grid/internal/grid_hits.h"
#include "gui/objects/internal/object_drag.h"

namespace tabloom::gui::grid::input {

// The return after the switch serves a value outside the listed enumerators, so the caller still
// gets a usable name.
std::string_view cursor_name(GridCursor c) {
  switch (c) {
    case GridCursor::Arrow:
      return "arrow";
    case GridCursor::Cell:
      return "cell";
    case GridCursor::Crosshair:
      return "crosshair";
    case GridCursor::Move:
      return "move";
    case GridCursor::ColumnResize:
      return "columnResize";
    case GridCursor::RowResize:
      return "rowResize";
    case GridCursor::HorizontalResize:
      return "horizontalResize";
    case GridCursor::VerticalResize:
      return "verticalResize";
    case GridCursor::DiagonalNeSw:
      return "diagonalNeSw";
    case GridCursor::DiagonalNwSe:
      return "diagonalNwSe";
    case GridCursor::Grab:
      return "grab";
  }
  return "arrow";
}

// Handles four apart share a cursor: 1 and 5 both give the NE-SW diagonal, and 0 and 4 reach the
// default. There is no case for kMoveHandle, so hover_feedback rules that value out before both of
// its calls.
GridCursor handle_cursor(std::uint8_t handle) {
  switch (handle) {
    case 1:
    case 5:
      return GridCursor::DiagonalNeSw;
    case 2:
    case 6:
      return GridCursor::HorizontalResize;
    case 3:
    case 7:
      return GridCursor::DiagonalNwSe;
    default:
      return GridCursor::VerticalResize;
  }
}

namespace {

// For results that carry a cursor and no tip; the tip fields keep their defaults.
HoverFeedback only(GridCursor c) {
  HoverFeedback out;
  out.cursor = c;
  return out;
}

}  // namespace

// The first match returns, so the order of the tests decides between overlapping targets.
// Selection drags, the object marquee and an object being moved have no test of their own and take
// the cursor of the region under the pointer.
HoverFeedback hover_feedback(const GestureContext& ctx, const GridDrag& drag, view::PointF screen,
                             const HoverInputs& in) {
  const GridViewport& v = ctx.viewport;
  const view::PointF p = logical_point(v, screen);
  const bool dragging = !std::holds_alternative<std::monostate>(drag);
  const bool quiet = !dragging && !in.button_down;  // tips only while nothing is held
  HoverFeedback out;

  const FreezeHandles handles = freeze_handle_rects(v);
  const Freeze* freeze = std::get_if<Freeze>(&drag);
  // During a Freeze drag its columns flag alone decides, so crossing the other handle does not
  // switch the cursor. Without one, the hit test decides.
  if ((freeze != nullptr && freeze->columns) || (freeze == nullptr && handles.columns.contains(p))) {
    out.cursor = GridCursor::HorizontalResize;
    if (quiet) out.tip = "Drag to freeze columns";
    out.tip_translated = true;
    return out;
  }
  // A Freeze drag that gets here is one of rows, since the column case has returned above.
  if (freeze != nullptr || handles.rows.contains(p)) {
    out.cursor = GridCursor::VerticalResize;
    if (quiet) out.tip = "Drag to freeze rows";
    out.tip_translated = true;
    return out;
  }
  // Only over the cells, where a press grabs the handle.
  if (!dragging && in.selected_object && region_at(v, p) == GridRegion::Cells) {
    const std::uint8_t h = object_handle_at(*in.selected_object, p);
    if (h != kMoveHandle) return only(handle_cursor(h));
  }
  // The handle comes from the drag and not from a hit test, so a resize keeps its cursor after the
  // pointer has left the handle.
  if (const auto* o = std::get_if<Object>(&drag); o && o->handle != kMoveHandle) {
    return only(handle_cursor(o->handle));
  }
  // A drag keeps the cursor it started with, wherever the pointer goes.
  if (std::holds_alternative<ResizeColumn>(drag)) return only(GridCursor::ColumnResize);
  if (std::holds_alternative<ResizeRow>(drag)) return only(GridCursor::RowResize);
  if (std::holds_alternative<FillHandle>(drag)) return only(GridCursor::Crosshair);
  if (std::holds_alternative<MoveCells>(drag) || std::holds_alternative<MoveColumns>(drag)) {
    return only(GridCursor::Move);
  }
  if (std::holds_alternative<InkStroke>(drag) || std::holds_alternative<InkEraser>(drag)) {
    return only(GridCursor::Crosshair);
  }

  const GridRegion region = region_at(v, p);
  // Edges are tested before the whole-column case below, so the edge of a selected column still
  // offers a resize, as in header_press.
  if (region == GridRegion::ColumnHeader && column_edge_at(v, p.x)) return only(GridCursor::ColumnResize);
  if (region == GridRegion::RowHeader && row_edge_at(v, p.y)) return only(GridCursor::RowResize);
  if (region == GridRegion::Cells) {
    if (in.ink) return only(GridCursor::Crosshair);
    const core::RangeRef primary = ctx.selection.primary_range();
    // While a cell is being edited, the fill handle and the selection border are skipped and the
    // pointer gets the plain cell cursor.
    if (!ctx.editing && on_fill_handle(v, primary, p)) {
      out.cursor = GridCursor::Crosshair;
      // Shown as it is written, in every language.
      if (quiet) out.tip = "Drag to fill cells. Drag from inside a cell to select a range.";
      return out;
    }
    if (!ctx.editing && on_selection_border(v, primary, p)) return only(GridCursor::Move);
    return only(GridCursor::Cell);
  }
  if (region == GridRegion::ColumnHeader) {
    const engine::Selection& s = ctx.selection;
    const std::uint32_t column = v.geometry().column_at(p.x);
    // The whole sheet counts as whole columns and whole rows at once, so it is excluded: it cannot
    // be moved. Testing row 0 is enough because a whole column covers every row.
    if (s.ranges.size() == 1 && s.ranges.front().is_whole_columns() && !s.ranges.front().is_whole_rows() &&
        s.ranges.front().contains(0, column)) {
      return only(GridCursor::Move);
    }
  }
  return only(GridCursor::Arrow);
}

}  // namespace tabloom::gui::grid::input
