// The sheet view's layout and the viewport the application's parts stand for.
#include "gui/grid/internal/sheet_view.h"

#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

// Splits the sheet area into a cell view and its scrollbars, and builds the grid's viewport from
// that. current_viewport first resolves the active document and sheet, then gets the line tables
// from the grid's cache, lays out the area and hands the tables, view, kept scroll and zoom to
// GridViewport::build. An empty ActiveSheet stands for no document as well as no sheet, so a
// non-null sheet implies a non-null document.
ActiveSheet active_sheet_of(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return {};
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return {};
  return {doc, sheet};
}

bool gesture_belongs(const ZoomGesture& g, const engine::Document& doc) {
  return g.document == doc.id && g.sheet == doc.workbook->active_sheet;
}

SheetViewLayout lay_out_sheet_view(const Rect& area, bool right_to_left, bool vertical, bool horizontal,
                                   const std::optional<Rect>& slot, float pixels_per_point) {
  SheetViewLayout out;
  const float thick = kScrollbarSize * pixels_per_point;
  // Negative sizes count as zero, so the right and bottom edges never fall before the left and top
  // ones.
  view::RectF v{area.x, area.y, area.x + std::max(area.w, 0.0f), area.y + std::max(area.h, 0.0f)};
  if (horizontal && slot && slot->w > 0 && slot->h > 0) {
    // Beside the tabs: the bar takes the slot, never past the vertical bar.
    view::RectF bar{slot->x, slot->y, slot->x + slot->w, slot->y + slot->h};
    // The cut is needed on the right side alone, since a right-to-left sheet has its vertical bar
    // on the left.
    if (vertical && !right_to_left) bar.right = std::min(bar.right, v.right - std::min(thick, v.width()));
    if (bar.right > bar.left) out.horizontal_bar = bar;
  } else if (horizontal) {
    const float h = std::min(thick, v.height());
    out.horizontal_bar = view::RectF{v.left, v.bottom - h, v.right, v.bottom};
    v.bottom -= h;
  }
  // Runs after the horizontal bar has taken its height from v, so the vertical bar ends above it:
  // with an area 400 high and bars of 16, it spans 0 to 384.
  if (vertical) {
    const float w = std::min(thick, v.width());
    if (right_to_left) {
      out.vertical_bar = view::RectF{v.left, v.top, v.left + w, v.bottom};
      v.left += w;
    } else {
      out.vertical_bar = view::RectF{v.right - w, v.top, v.right, v.bottom};
      v.right -= w;
    }
    if (out.horizontal_bar && !slot) {
      // The corner under the vertical bar belongs to neither.
      if (right_to_left) {
        out.horizontal_bar->left += w;
      } else {
        out.horizontal_bar->right -= w;
      }
    }
  }
  out.view = v;
  return out;
}

std::optional<GridViewport> current_viewport(const SheetViewParts& parts) {
  if (!parts.sheet_view.grid_area) return std::nullopt;
  const ActiveSheet a = active_sheet_of(parts.engine);
  if (a.sheet == nullptr) return std::nullopt;
  const model::Workbook& wb = *a.doc->workbook;
  GridState& g = parts.grid;
  // A change of document, revision, workbook or active sheet gives another key, so tables are not
  // asked for under a stale one.
  const LineTablesKey key{a.doc->id, a.doc->revision, a.doc->workbook.get(), wb.active_sheet};
  std::shared_ptr<const GridLineTables> tables = g.cache.tables(key, *a.sheet);
  const SheetViewLayout layout =
      lay_out_sheet_view(*parts.sheet_view.grid_area, a.sheet->right_to_left, wb.show_vertical_scroll,
                         wb.show_horizontal_scroll, parts.bar_slot, interface_zoom_factor(parts.ui));
  const auto [sx, sy] = kept_sheet_scroll(parts.engine, parts.sheet_view);
  std::optional<std::uint16_t> zoom;
  // A zoom gesture begun on another sheet or document is passed over. The touch preview is
  // assigned later and so wins over it; with neither, zoom stays empty.
  if (g.zoom.target && gesture_belongs(g.zoom, *a.doc)) zoom = g.zoom.shown;
  // A pinch under way shows its live level.
  if (g.touch && g.touch->preview && g.touch->document == a.doc->id && g.touch->sheet == wb.active_sheet)
    zoom = g.touch->preview;
  return GridViewport::build(*a.sheet, std::move(tables), layout.view, sx, sy,
                             static_cast<float>(parts.ui.grid_scale) / 100.0f, zoom);
}

}  // namespace tabloom::gui::grid
