// The painted cells' texts in the interface's regional format and formula language.
#include "gui/grid/internal/shown_formulas.h"

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/internal/ui_state.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

namespace {
// Formulas kept per key: enough for every cell of a large frame; past it the
// list starts again rather than grow with each scroll.
constexpr std::size_t kKeptFormulas = 8192;
}  // namespace

void ShownFormulas::begin_frame(const model::Workbook& workbook, std::uint64_t document, std::uint64_t revision,
                                std::uint64_t sheet, formula::FormulaLanguage language) {
  if (!started_ || workbook_ != &workbook || document_ != document || revision_ != revision || sheet_ != sheet ||
      language_ != language) {
    kept_.clear();
    translations_ = 0;
  }
  started_ = true;
  workbook_ = &workbook;
  document_ = document;
  revision_ = revision;
  sheet_ = sheet;
  language_ = language;
}

std::string ShownFormulas::shown_formula(std::string_view stored) {
  if (workbook_ == nullptr) return std::string(stored);
  if (auto it = kept_.find(std::string(stored)); it != kept_.end()) return it->second;
  if (kept_.size() >= kKeptFormulas) kept_.clear();
  ++translations_;
  std::string shown = display_formula_text(stored, language_, *workbook_, sheet_);
  kept_.emplace(std::string(stored), shown);
  return shown;
}

view::DisplayOptions interface_display_options(const UiState& ui) {
  view::DisplayOptions options;
  options.region = ui.format_region;
  return options;
}

view::FormulaTextSource* frame_shown_formulas(GridState& grid, const engine::Engine& engine, const UiState& ui) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || doc->workbook->active() == nullptr) return nullptr;
  const model::Workbook& wb = *doc->workbook;
  grid.shown_formulas.begin_frame(wb, doc->id, doc->revision, wb.active_sheet, formula_language_for(ui.language));
  return &grid.shown_formulas;
}

}  // namespace tabloom::gui::grid
