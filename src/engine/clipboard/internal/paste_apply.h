// The per-cell engine of a paste from the engine clipboard, run inside the
// edit transaction, with its pieces: the formula and style a pasted cell
// gets and the combining of numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/value.h"
#include "engine/command_error.h"
#include "engine/clipboard/internal/paste_special.h"
#include "model/cell.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

struct ClipboardPayload;
struct EditContext;

enum class PasteOperation : std::uint8_t { None, Add, Subtract, Multiply, Divide, Other };
// "none", the four operations, and any other text as Other.
PasteOperation parse_paste_operation(std::string_view text);

// Everything apply_paste needs, settled by the handler beforehand.
struct PasteJob {
  const ClipboardPayload* payload = nullptr;
  const model::Sheet* source = nullptr;  // the source sheet in the payload's snapshot
  // The source sheet's index in the document now; none for another document
  // or when the sheet is gone.
  std::optional<std::uint64_t> source_now;
  std::uint64_t target_sheet = 0;
  core::CellRef destination;
  PasteWhat what = PasteWhat::All;
  PasteOperation operation = PasteOperation::None;
  bool skip_blanks = false;
  bool transpose = false;
  bool link = false;
  bool same_document = false;
  bool move = false;
  std::uint64_t rows = 1;  // source size after transposition
  std::uint64_t cols = 1;
  std::uint64_t step_rows = 1;
  std::uint64_t step_cols = 1;
  TilingPlan tiling;
  core::RangeRef destination_range;  // the selection's current area
};

// Writes the paste into the working copy and sets the edit's selection.
CommandStatus apply_paste(EditContext& context, const PasteJob& job);

// x combined with y by the operation (the destination's value and the pasted
// one): numbers and empties (and numeric text in x) combine, text or errors
// in x stay against a number or empty y, anything else gives y.
core::Value combine_paste_values(const core::Value& x, const core::Value& y, PasteOperation operation);

// The formula a pasted cell gets: a copy shifts relative references; a move
// keeps them (naming the source sheet when pasted onto another sheet) and
// shifts the array range. None without a formula or when it does not parse.
model::FormulaRef pasted_formula(const model::FormulaRef& formula, core::CellRef from, core::CellRef to,
                                 bool move, bool same_sheet, std::string_view source_sheet_name);

// The formula text moved from one cell to another (relative references
// follow); the text unchanged when nothing moves or it does not parse; a
// leading "=" kept.
std::string translate_formula_text(std::string_view text, core::CellRef from, core::CellRef to);

}  // namespace tabloom::engine
