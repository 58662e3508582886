// Reading back a saved model's formulas and the JSON form of a native
// declaration record.
#include "engine/extra/internal/saved_model.h"

#include <optional>

#include "model/sheet.h"

namespace tabloom::engine {

namespace {

// Reads a block of cells back as formula texts in two passes: the first lists the cells and finds
// the last one with a formula, the second collects the texts up to it and stops at a gap. Both
// passes ask the same helper, which gives nothing for a missing cell or one without a formula.
std::optional<std::string> stored_formula_text(const model::Sheet& sheet, core::CellRef cell) {
  std::optional<model::CellView> view = sheet.cell(cell);
  if (!view || !view->has_formula()) return std::nullopt;
  return view->formula()->text();
}

}  // namespace

CommandResult<std::vector<std::string>> saved_model_formulas(const core::RangeRef& range, const model::Sheet& sheet) {
  // Walk row by row; the caller bounds the range's size.
  std::vector<core::CellRef> cells;
  std::optional<std::size_t> last_formula;
  // Both loops leave on equality after handling the cell, so an end at the largest 32-bit value
  // can't wrap. This needs a range whose start isn't past its end.
  for (std::uint32_t row = range.start.row;; ++row) {
    for (std::uint32_t col = range.start.col;; ++col) {
      // The size before the push is the index this cell is about to get.
      if (stored_formula_text(sheet, core::CellRef{row, col})) last_formula = cells.size();
      cells.push_back(core::CellRef{row, col});
      if (col == range.end.col) break;
    }
    if (row == range.end.row) break;
  }
  std::vector<std::string> formulas;
  if (!last_formula) return formulas;
  // With formulas in A1 and A2 of A1:A4 the result is two texts; with formulas in A1 and A3 it
  // fails naming A2.
  for (std::size_t i = 0; i <= *last_formula; ++i) {
    std::optional<std::string> text = stored_formula_text(sheet, cells[i]);
    if (!text) {
      return CommandError::failed(cells[i].to_a1() + " holds no formula, so the range isn't a model saved with Save Model.");
    }
    formulas.push_back(std::move(*text));
  }
  return formulas;
}

core::json::JsonValue NativeDeclaration::to_json() const {
  core::json::JsonValue value = core::json::JsonValue::object();
  value.set("line", line);
  value.set("name", name);
  value.set("ptrSafe", ptr_safe);
  value.order_keys_deep();
  return value;
}

}  // namespace tabloom::engine
