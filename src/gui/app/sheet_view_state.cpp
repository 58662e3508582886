// Per-sheet interface state of the application object: the remembered
// scroll offsets and the font families a workbook draws with.
#include <algorithm>

#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// The first row and column that scroll (below and right of frozen panes).
std::pair<std::uint32_t, std::uint32_t> first_unfrozen(const model::Sheet& sheet) {
  if (!sheet.freeze) return {0, 0};
  return {sheet.freeze->first, sheet.freeze->second};
}

// The scroll offset the active sheet's saved view stands for.
std::pair<double, double> saved_scroll_of(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || !model::is_normal(sheet->view)) return {0, 0};
  const auto [row0, col0] = first_unfrozen(*sheet);
  const std::uint32_t left = std::max(sheet->view_top_left.col, col0);
  const std::uint32_t top = std::max(sheet->view_top_left.row, row0);
  const double x = sheet->col_offset(left) - sheet->col_offset(col0);
  const double y = sheet->row_offset(top) - sheet->row_offset(row0);
  return {std::max(x, 0.0), std::max(y, 0.0)};
}

}  // namespace

std::pair<double, double> GuiApp::saved_view_scroll() const { return saved_scroll_of(engine); }

std::pair<double, double> kept_sheet_scroll(const engine::Engine& engine, const SheetViewRequests& sheet_view) {
  if (const std::optional<SheetKey> key = active_sheet_key_of(engine)) {
    if (auto found = sheet_view.sheet_scroll.find(*key); found != sheet_view.sheet_scroll.end())
      return found->second;
  }
  return saved_scroll_of(engine);
}

std::pair<double, double> GuiApp::active_sheet_scroll() const { return kept_sheet_scroll(engine, sheet_view); }

std::pair<double, double>& GuiApp::active_sheet_scroll_mut() {
  const std::optional<SheetKey> key = active_sheet_key();
  if (!key) {
    sheet_view.scratch_scroll = {0, 0};
    return sheet_view.scratch_scroll;
  }
  auto found = sheet_view.sheet_scroll.find(*key);
  if (found == sheet_view.sheet_scroll.end())
    found = sheet_view.sheet_scroll.emplace(*key, saved_view_scroll()).first;
  return found->second;
}

void GuiApp::store_scroll_positions() {
  engine::Document* doc = engine.active_document_mut();
  if (doc == nullptr) return;
  std::vector<engine::Document::SheetView> views;
  const model::Workbook& wb = *doc->workbook;
  for (const auto& [key, offset] : sheet_view.sheet_scroll) {
    if (key.document != doc->id) continue;
    for (std::uint64_t i = 0; i < wb.sheets.size(); ++i) {
      const model::Sheet* found = wb.sheet(i);
      if (found == nullptr || found->identity != key.sheet) continue;
      const model::Sheet& sheet = *found;
      const auto [row0, col0] = first_unfrozen(sheet);
      const std::uint32_t top =
          sheet.row_at_offset(sheet.row_offset(row0) + std::max(offset.second, 0.0) + 0.01);
      const std::uint32_t left =
          sheet.col_at_offset(sheet.col_offset(col0) + std::max(offset.first, 0.0) + 0.01);
      views.push_back(engine::Document::SheetView{i, top, left});
    }
  }
  if (!views.empty()) doc->store_view_state(views);
}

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
  if (!font_scan_done()) return;
  const std::optional<SheetKey> key = active_sheet_key();
  const engine::Document* doc = engine.active_document();
  const void* snapshot = doc != nullptr ? doc->workbook.get() : nullptr;
  if (key == fonts.check_key && snapshot == fonts.check_workbook) return;
  fonts.check_key = key;
  fonts.check_workbook = snapshot;
  std::set<std::string> families = workbook_font_families();
  if (families == fonts.workbook_fonts) return;
  fonts.workbook_fonts = std::move(families);
  window.fonts = FontBuild{fonts.glyph_language.value_or(std::string()), fonts.workbook_fonts};
  fonts.settling = true;
  window.repaint = true;
}

}  // namespace tabloom::gui
