// The cells of the Page Layout view as the grid's interaction sees them:
// the cell under a screen point on a page, where a cell stands on its page
// (for the in-cell editor and the selection) and scrolling a cell into view
// through the page grid. Positions come from the last painted frame of the
// view.
// Toolkit-free.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/addr.h"
#include "view/painter.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui::page_layout {

struct PageLayoutState;

// The view's state is the application's (none before the view was first
// painted); every function here reads the engine's active sheet.

// The active sheet is shown as pages and a frame of them has been laid out.
bool page_layout_shown(const engine::Engine& engine, const PageLayoutState* pages);

// The cell under a screen point on a page's cells; none in the gaps, the
// margins, the bands, the rulers and headings, and outside the view.
std::optional<core::CellRef> page_cell_at(const engine::Engine& engine, const PageLayoutState* pages, float x, float y);

// Where a cell (or the merged area holding it) stands on its page, on the
// screen, and the page's printable area that clips it; none when the view
// is not shown or the pages laid out do not reach the cell.
struct PageCellBox {
  view::RectF cell;
  view::RectF clip;
};
std::optional<PageCellBox> page_cell_box(const engine::Engine& engine, const PageLayoutState* pages, std::uint32_t row,
                                         std::uint32_t column);

// The scroll (geometry units, as the sheet's scroll is kept) that brings
// the cell's page position into the paper area, or the scroll as it is
// when it is in view; none when the view is not shown. Lays the pages out
// far enough to hold the cell first.
std::optional<std::pair<float, float>> reveal_page_cell(const engine::Engine& engine, PageLayoutState* pages,
                                                        core::CellRef cell, std::pair<float, float> scroll);

}  // namespace tabloom::gui::page_layout
