// The grid's own gestures on the pages of the Page Layout view. A press
// picks the page under it (its cells, or its columns' or rows' headings
// beside the pages); the grid's gesture functions then run over that page's
// viewport: its cells where the page shows them, the headings as if they
// stood right beside it, the sheet's lines going on past its edges. While
// a selection, a fill or a move lasts, each point is read through the
// viewport of the page nearest it, so the gesture follows the cell under
// the pointer across pages; resizes and object drags stay with the page
// they began on and follow the pointer in a straight line.
// Toolkit-free.
#pragma once

#include <cstddef>
#include <optional>

#include "gui/grid/input/internal/grid_cursor.h"
#include "gui/grid/internal/gesture_states.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "view/painter.h"


namespace tabloom::gui::page_layout {

// The viewport of one page's cells as the last frame placed them: its
// cell area is the part of the page's cells inside the paper area (the
// whole of them when none is), its scroll puts the page's first row and
// column at the printable area's corner, its header bands match the
// headings' sizes. None when the view is not shown or the page has no cells.
std::optional<grid::GridViewport> page_viewport(const grid::SheetViewParts& parts, std::size_t page_row,
                                                std::size_t page_column);

// A press: the page under the screen point becomes the gesture's page, and
// the point as its viewport sees it; none off every page's cells and
// headings (the press is then no gesture's).
std::optional<grid::input::GesturePoint> page_press_point(const grid::SheetViewParts& parts, view::PointF screen);

// The pointer's cursor and tip over the view, as the normal grid chooses
// them, through the viewport of the page under the pointer (or of the
// gesture's page while one lasts): the cell cursor over cells, resizing
// over the headings' lines, the fill handle, a selected object's handles;
// a margin's resize cursor over its mark on a ruler or while it is
// dragged; the arrow elsewhere. `in.selected_object` is found here;
// `editing`: a cell editor is open.
grid::input::HoverFeedback page_hover_feedback(const grid::SheetViewParts& parts, view::PointF screen,
                                               grid::input::HoverInputs in, bool editing);

// A viewport whose cell area is the paper area, for what reads only the
// edges of the view (a drag's scrolling near them).
std::optional<grid::GridViewport> paper_viewport(const grid::SheetViewParts& parts);

// While the gesture lasts: the viewport of its page, or with `by_cell` of
// the page nearest the point, and the point in it.
std::optional<grid::input::GesturePoint> page_drag_point(const grid::SheetViewParts& parts, view::PointF screen,
                                                         bool by_cell);

// The page (page row, page column) showing a cell; none outside the pages laid out.
std::optional<std::pair<std::size_t, std::size_t>> page_of_cell(const grid::SheetViewParts& parts, core::CellRef cell);

// Where a gesture stands: the grid's own viewport and the point as it is;
// in the Page Layout view a page's (a press picks the page under it, later
// points of the gesture map into that page's viewport). None off the cells
// and headings of the Page Layout view's pages.
std::optional<grid::input::GesturePoint> gesture_point(const grid::SheetViewParts& parts, view::PointF screen,
                                                       bool press);
// The viewport that shows a cell: the grid's, or in the Page Layout view
// that of the page holding it (none when the pages laid out do not reach it).
std::optional<grid::GridViewport> viewport_showing(const grid::SheetViewParts& parts, core::CellRef cell);
// The cell under a point of the sheet view, or of a page of the Page Layout
// view while that shows; none outside the cells (headers included).
std::optional<core::CellRef> cell_at_point(const grid::SheetViewParts& parts, float x, float y);

}  // namespace tabloom::gui::page_layout
