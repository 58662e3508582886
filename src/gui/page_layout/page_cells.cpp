// Cells on the pages of the Page Layout view: hit-testing, placement,
// scrolling into view. Presses and drags on the pages are the grid's own
// gestures (page_gestures.h).
#include "gui/page_layout/internal/page_cells.h"

#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/internal/events.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::page_layout {

namespace {

// The paper's lead before the first page (screen points), as the painter places it.
constexpr float kLead = 12.0f;

// Null covers three cases alike: no active document, no active sheet, or a sheet in another view
// mode. Callers use it both to get the sheet and to test the mode.
const model::Sheet* shown_sheet(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  return sheet != nullptr && sheet->view == model::SheetViewMode::PageLayout ? sheet : nullptr;
}

// The area's rectangle in geometry units, at the page of its first cell.
view::SheetRect area_units(const engine::print::PageLayoutFrame& frame, const core::RangeRef& area) {
  const view::PageLayoutGeometry& g = frame.geometry();
  const view::SheetGeometry& sg = frame.sheet_geometry();
  // The position comes from the page geometry, which places cells on their pages, but the size
  // below comes from the sheet's own columns and rows. A merge that runs over a page break
  // therefore keeps its full unbroken size, without the space between pages.
  const double x = g.column_left(area.start.col).first;
  const double y = g.row_top(area.start.row).first;
  // The offset of the line after the last one closes the span: columns 2 to 4, each 50 wide, give
  // offset(5) - offset(2) = 150.
  const double w = sg.columns.offset(area.end.col + 1) - sg.columns.offset(area.start.col);
  const double h = sg.rows.offset(area.end.row + 1) - sg.rows.offset(area.start.row);
  return view::SheetRect{x, y, w, h};
}

// Units are scaled by the zoom and then shifted by the origin: with origin 100 and zoom 0.8, x 50
// and width 200 span 140 to 300. page_cell_at applies the inverse.
view::RectF to_screen(const PageLayoutState& s, const view::SheetRect& r) {
  const float l = s.origin_x + static_cast<float>(r.x) * s.zoom;
  const float t = s.origin_y + static_cast<float>(r.y) * s.zoom;
  return view::RectF{l, t, l + static_cast<float>(r.width) * s.zoom, t + static_cast<float>(r.height) * s.zoom};
}

// One axis of the scroll: the span [at, at + size) brought between the
// paper's lead and its far edge, the leading edge first when it does not fit.
float reveal_axis(float scroll, double at, double size, float extent, float zoom) {
  // The lead is in screen points and the scroll in geometry units, hence the division: a paper
  // area 824 wide at zoom 0.8 shows (824 - 24) / 0.8 = 1000 units.
  const double shown = (extent - 2 * kLead) / zoom;
  const double first = scroll;  // the position standing at the lead
  if (at < first) return static_cast<float>(std::max(at, 0.0));
  // Scrolls just far enough to show the far edge: with 1000 units shown, a cell at 1100 of size
  // 100 needs scroll 200. If its size were 1200, the inner minimum picks 1100, keeping its leading
  // edge in view.
  if (at + size > first + shown) return static_cast<float>(std::max(std::min(at, at + size - shown), 0.0));
  return scroll;
}

}  // namespace

// The frame is part of the test because callers dereference it right after this returns true.
bool page_layout_shown(const engine::Engine& engine, const PageLayoutState* pages) {
  return pages != nullptr && pages->frame && shown_sheet(engine) != nullptr;
}

std::optional<core::CellRef> page_cell_at(const engine::Engine& engine, const PageLayoutState* pages, float x,
                                          float y) {
  if (!page_layout_shown(engine, pages)) return std::nullopt;
  const PageLayoutState& s = *pages;
  // The zoom is a divisor below, so zero or NaN ends here.
  if (!s.paper.contains(view::PointF{x, y}) || !(s.zoom > 0)) return std::nullopt;
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const double gx = (x - s.origin_x) / s.zoom, gy = (y - s.origin_y) / s.zoom;
  // Points off the cells must be refused before the lookups, which are asked only for a row and a
  // column. The result is the single cell under the point, even inside a merge.
  if (!g.on_cells(gx, gy)) return std::nullopt;
  return core::CellRef{g.row_at(gy), g.column_at(gx)};
}

std::optional<PageCellBox> page_cell_box(const engine::Engine& engine, const PageLayoutState* pages, std::uint32_t row,
                                         std::uint32_t column) {
  const model::Sheet* sheet = shown_sheet(engine);
  if (sheet == nullptr || pages == nullptr || !pages->frame) return std::nullopt;
  const PageLayoutState& s = *pages;
  const view::PageLayoutGeometry& g = s.frame->geometry();
  // Only the requested cell is tested against the laid-out extent, before its merge is looked up.
  if (!g.covers_cell(row, column)) return std::nullopt;
  const core::RangeRef area = sheet->merge_at(row, column).value_or(core::RangeRef::make(row, column, row, column));
  const view::SheetRect units = area_units(*s.frame, area);
  // The page is that of the area's first cell, so a merge reaching onto the next page is clipped
  // to the page where it starts.
  const std::size_t pr = g.page_row_at(units.y), pc = g.page_column_at(units.x);
  PageCellBox out;
  out.cell = to_screen(s, units);
  // Only the clip is cut to the page and the paper; the cell rectangle stays whole, so a partly
  // hidden cell keeps its true position and size.
  out.clip = to_screen(s, g.printable_rect(pr, pc)).intersect(s.paper);
  return out;
}

// The scroll is in geometry units, horizontal first. None means the view is not shown; the
// unchanged scroll comes back when the layout cannot grow or there is no usable paper area. The
// call may replace the state's frame.
std::optional<std::pair<float, float>> reveal_page_cell(const engine::Engine& engine, PageLayoutState* pages,
                                                        core::CellRef cell, std::pair<float, float> scroll) {
  const engine::Document* doc = engine.active_document();
  if (!page_layout_shown(engine, pages) || doc == nullptr) return std::nullopt;
  PageLayoutState& s = *pages;
  if (!s.frame->geometry().covers_cell(cell.row, cell.col)) {
    const auto [rows, columns] = grown_extent(cell.row, cell.col);
    // Taking the maximum keeps the extent from shrinking: going to a far column in an early row
    // must not drop rows already laid out.
    s.want_rows = std::max(s.want_rows, rows);
    s.want_columns = std::max(s.want_columns, columns);
    std::shared_ptr<const engine::print::PageLayoutFrame> grown =
        s.cache.get(doc->workbook, doc->workbook->active_sheet, s.want_rows, s.want_columns);
    if (!grown) return scroll;
    // The new frame has to be in place before area_units runs, since the old geometry does not
    // cover the cell.
    s.frame = std::move(grown);
  }
  // Not null here: page_layout_shown has already found this sheet.
  const model::Sheet* sheet = shown_sheet(engine);
  const core::RangeRef area = sheet->merge_at(cell.row, cell.col).value_or(core::RangeRef::make(cell.row, cell.col, cell.row, cell.col));
  const view::SheetRect u = area_units(*s.frame, area);
  // Until a frame has been painted the paper rectangle is empty and there is no visible span to
  // measure against.
  if (!(s.zoom > 0) || s.paper.empty()) return scroll;
  // Each axis is settled separately, so a cell already visible across but not down moves only the
  // vertical scroll.
  return std::pair<float, float>{reveal_axis(scroll.first, u.x, u.width, s.paper.width(), s.zoom),
                                 reveal_axis(scroll.second, u.y, u.height, s.paper.height(), s.zoom)};
}

}  // namespace tabloom::gui::page_layout
