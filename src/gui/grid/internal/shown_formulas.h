// What the painted cells show in the interface's terms: numbers in its
// regional format and, on a sheet that shows formulas, the formulas in its
// formula language, each formula translated once per document revision.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "formula/language.h"
#include "view/cell_display.h"
#include "view/sheet_paint.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {
struct UiState;
}

namespace tabloom::gui::grid {

struct GridState;

class ShownFormulas final : public view::FormulaTextSource {
 public:
  // Starts a frame over a snapshot and sheet: translations of another
  // (document, revision, sheet, language) are dropped. The workbook must
  // outlive the frame.
  void begin_frame(const model::Workbook& workbook, std::uint64_t document, std::uint64_t revision,
                   std::uint64_t sheet, formula::FormulaLanguage language);
  std::string shown_formula(std::string_view stored) override;
  // Formulas translated since the key changed.
  std::size_t translations() const { return translations_; }

 private:
  const model::Workbook* workbook_ = nullptr;
  std::uint64_t document_ = 0, revision_ = 0, sheet_ = 0;
  formula::FormulaLanguage language_ = formula::FormulaLanguage::English;
  bool started_ = false;
  std::unordered_map<std::string, std::string> kept_;
  std::size_t translations_ = 0;
};

// The display options of the painted cells: the interface's regional format
// (the sheet's own flags are applied by the painter).
view::DisplayOptions interface_display_options(const UiState& ui);
// The grid's shown formulas, readied for this frame of the active sheet of
// the active document in the interface's formula language; none without one.
view::FormulaTextSource* frame_shown_formulas(GridState& grid, const engine::Engine& engine, const UiState& ui);

}  // namespace tabloom::gui::grid
