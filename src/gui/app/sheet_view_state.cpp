// Per-sheet interface state of the application object: the remembered
// scroll offsets and the font families a workbook draws with; the parts of
// the application the grid and the sheet view are handed.
#include <algorithm>

#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/ui_helpers.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/ribbon/internal/border_miniatures.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// The first row and column that scroll (below and right of frozen panes).
std::pair<std::uint32_t, std::uint32_t> first_unfrozen(const model::Sheet& sheet) {
  // Row comes first and column second here, while the scroll pairs in this file are x then y.
  // Without frozen panes the origin is 0, 0, so subtracting its offset changes nothing.
  if (!sheet.freeze) return {0, 0};
  return {sheet.freeze->first, sheet.freeze->second};
}

// The scroll offset the active sheet's saved view stands for.
std::pair<double, double> saved_scroll_of(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  // No active sheet, or one in another view than normal, counts as unscrolled.
  if (sheet == nullptr || !model::is_normal(sheet->view)) return {0, 0};
  const auto [row0, col0] = first_unfrozen(*sheet);
  // A saved corner inside the frozen panes is moved to the first cell that scrolls: with two
  // frozen columns (col0 = 2) and a saved column 0, left becomes 2 and x comes out as 0.
  const std::uint32_t left = std::max(sheet->view_top_left.col, col0);
  const std::uint32_t top = std::max(sheet->view_top_left.row, row0);
  const double x = sheet->col_offset(left) - sheet->col_offset(col0);
  const double y = sheet->row_offset(top) - sheet->row_offset(row0);
  return {std::max(x, 0.0), std::max(y, 0.0)};
}

}  // namespace

std::pair<double, double> GuiApp::saved_view_scroll() const { return saved_scroll_of(engine); }

// Read-only lookup: a sheet without a kept offset gets the one from its saved view, and nothing is
// stored for it.
std::pair<double, double> kept_sheet_scroll(const engine::Engine& engine, const SheetViewRequests& sheet_view) {
  if (const std::optional<SheetKey> key = active_sheet_key_of(engine)) {
    if (auto found = sheet_view.sheet_scroll.find(*key); found != sheet_view.sheet_scroll.end())
      return found->second;
  }
  return saved_scroll_of(engine);
}

std::pair<double, double> GuiApp::active_sheet_scroll() const { return kept_sheet_scroll(engine, sheet_view); }

// Unlike the read-only lookup, this creates the entry, seeded from the saved view. From then on
// the kept offset wins over the saved view for that sheet.
std::pair<double, double>& kept_sheet_scroll_mut(const engine::Engine& engine,
                                                 SheetViewRequests& sheet_view) {
  const std::optional<SheetKey> key = active_sheet_key_of(engine);
  if (!key) {
    // With no active sheet the caller still needs something to write to. The scratch pair is
    // zeroed on each such call, so an earlier write never shows through.
    sheet_view.scratch_scroll = {0, 0};
    return sheet_view.scratch_scroll;
  }
  auto found = sheet_view.sheet_scroll.find(*key);
  if (found == sheet_view.sheet_scroll.end())
    found = sheet_view.sheet_scroll.emplace(*key, saved_scroll_of(engine)).first;
  return found->second;
}

std::pair<double, double>& GuiApp::active_sheet_scroll_mut() {
  return kept_sheet_scroll_mut(engine, sheet_view);
}

// The reverse of saved_scroll_of: pixel-like offsets go back to a top row and left column. Only
// sheets of the active document that have a kept offset are written.
void GuiApp::store_scroll_positions() {
  engine::Document* doc = engine.active_document_mut();
  if (doc == nullptr) return;
  std::vector<engine::Document::SheetView> views;
  const model::Workbook& wb = *doc->workbook;
  for (const auto& [key, offset] : sheet_view.sheet_scroll) {
    if (key.document != doc->id) continue;
    // The key holds the sheet's identity but the stored view needs its index, so the present
    // position is searched for. An entry whose sheet is no longer in the workbook matches nothing
    // and is passed over.
    for (std::uint64_t i = 0; i < wb.sheets.size(); ++i) {
      const model::Sheet* found = wb.sheet(i);
      if (found == nullptr || found->identity != key.sheet) continue;
      const model::Sheet& sheet = *found;
      const auto [row0, col0] = first_unfrozen(sheet);
      // The frozen part is added back because kept offsets start at the first scrolling row. The
      // 0.01 keeps an offset lying exactly on a row's edge from rounding into the row above: with
      // rows 20 high and none frozen, 40 is looked up as 40.01.
      const std::uint32_t top =
          sheet.row_at_offset(sheet.row_offset(row0) + std::max(offset.second, 0.0) + 0.01);
      const std::uint32_t left =
          sheet.col_at_offset(sheet.col_offset(col0) + std::max(offset.first, 0.0) + 0.01);
      views.push_back(engine::Document::SheetView{i, top, left});
    }
  }
  if (!views.empty()) doc->store_view_state(views);
}

// Gathers names from the whole workbook, not just the active sheet: all styles in the table, both
// theme fonts and the shapes that set a font. The set drops duplicates, which lets
// check_workbook_fonts compare two results directly.
std::set<std::string> GuiApp::workbook_font_families() const {
  std::set<std::string> names;
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return names;
  const model::Workbook& wb = *doc->workbook;
  for (const model::Style& style : wb.styles.styles()) names.insert(style.font.name);
  names.insert(wb.theme.major_font);
  names.insert(wb.theme.minor_font);
  for (std::uint64_t i = 0; i < wb.sheets.size(); ++i) {
    const model::Sheet* sheet = wb.sheet(i);
    if (sheet == nullptr) continue;
    for (const model::Shape& shape : sheet->shapes) {
      if (shape.format.font) names.insert(*shape.format.font);
    }
  }
  names.erase(std::string());
  return names;
}

void GuiApp::check_workbook_fonts() {
  // Leaves before the key and workbook are recorded, so the check still happens on a later call
  // once the scan is done.
  if (!font_scan_done()) return;
  const std::optional<SheetKey> key = active_sheet_key();
  const engine::Document* doc = engine.active_document();
  // Used only as an address to compare, never read through.
  const void* snapshot = doc != nullptr ? doc->workbook.get() : nullptr;
  if (key == fonts.check_key && snapshot == fonts.check_workbook) return;
  fonts.check_key = key;
  fonts.check_workbook = snapshot;
  std::set<std::string> families = workbook_font_families();
  // Moving between sheets of one workbook changes the key but usually not the families, so no font
  // build is requested.
  if (families == fonts.workbook_fonts) return;
  fonts.workbook_fonts = std::move(families);
  // Reads the stored set, since families has just been moved from.
  window.fonts = FontBuild{fonts.glyph_language.value_or(std::string()), fonts.workbook_fonts,
                           interface_zoom_factor(ui_state)};
  fonts.settling = true;
  window.repaint = true;
}

namespace {

// The slot the bottom strip drew for the horizontal bar, none without one.
std::optional<Rect> horizontal_bar_slot(const GuiApp& app) {
  return app.chrome.sheet_tabs.layout ? app.chrome.sheet_tabs.layout->scrollbar_slot : std::nullopt;
}

}  // namespace

// The grid must exist, as it is dereferenced; the page layout may be absent and is then passed as
// null.
grid::SheetViewParts sheet_view_parts_of(const GuiApp& app) {
  return grid::SheetViewParts{
      app.engine, *app.grid, app.sheet_view, app.ui_state, horizontal_bar_slot(app), app.page_layout.get()};
}

// The scroll bar slot and the waiting flag are worked out at the time of the call.
grid::GridParts grid_parts_of(GuiApp& app) {
  return grid::GridParts{app,
                         app.engine,
                         *app.grid,
                         app.sheet_view,
                         app.ui_state,
                         app.editing,
                         app.window,
                         app.messages,
                         app.clock,
                         app.display,
                         app.host,
                         app.objects,
                         app.page_layout,
                         horizontal_bar_slot(app),
                         app.control_work_waiting()};
}

// True only when nothing else claims the keys; an absent grid or page layout claims none.
bool grid_holds_keyboard(const GuiApp& app) {
  return !app.file_host.backstage && !app.dialog && !app.messages.message_box && !app.editing.cell_editor &&
         !app.editing.text_box_edit && !app.formula_bar.name_box_draft &&
         !(app.page_layout && app.page_layout->header_editor) && !(app.grid && app.grid->popups.open) &&
         !(app.grid && app.grid->popups.auto_fill && app.grid->popups.auto_fill->menu_open) &&
         !app.display.toolkit_keyboard.widget_focused && !app.chrome.keytip_mode.active &&
         !app.chrome.sheet_tabs.focus && !app.chrome.sheet_tabs.rename;
}

// A dialog or the backstage covers the grid wherever the pointer is; the ribbon does so only at a
// known pointer position.
bool grid_covered_elsewhere(const GuiApp& app) {
  const std::optional<view::PointF>& at = app.grid->hovering.pointer;
  return app.dialog || app.file_host.backstage ||
         (at && ribbon_takes_pointer(app.chrome.ribbon, at->x, at->y));
}

// The returned function holds the application by reference, so it must not outlive it, and it
// reads the ribbon's state when painting, not when created.
std::function<void(view::Painter&, const grid::GridViewport&)> ribbon_over_selection(GuiApp& app) {
  return [&app](view::Painter& painter, const grid::GridViewport& v) {
    paint_border_hover_preview(app.chrome.ribbon, app.engine, painter, v);
  };
}

}  // namespace tabloom::gui
