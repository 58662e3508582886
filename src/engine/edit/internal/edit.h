// The edit transaction every workbook change goes through: the closure
// edits a working copy, which is checked against sheet protection and
// array formulas, recalculated, row-fitted and installed only when
// everything succeeded, so a failed command changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/context.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "engine/selection.h"
#include "engine/unlocked_ranges.h"
#include "formula/ast.h"
#include "model/workbook.h"

namespace tabloom::engine {

class Engine;
struct Document;

// What an edit closure works on.
struct EditContext {
  model::Workbook workbook;  // the working copy
  std::vector<std::vector<std::string>> custom_lists;
  // Cells whose content the closure wrote (duplicates allowed).
  std::vector<calc::CellKey> changed_cells;
  // (sheet, row) re-fitted after the edit; the rows of changed cells are added.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> rows_to_fit;
  Selection selection;
  // The change goes beyond the noted cells: full recalculation, no filter
  // extension, no array check.
  bool structure_changed = false;
  bool full_recalc = false;
  bool skip_protection_check = false;

  void note_changed_cell(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) {
    changed_cells.push_back(calc::CellKey{sheet, row, col});
  }
};

using EditResult = CommandResult<core::json::JsonValue>;
using EditClosure = formula::FunctionRef<EditResult(EditContext&)>;

// Up to this many changed cells, every changed row is re-fitted.
inline constexpr std::size_t kMaxFittedChangedCells = 200'000;

// The transaction on the active document, with a copy of the application's custom lists.
EditResult run_edit(Engine& engine, EditClosure closure);
EditResult commit_edit_transaction(Document& document, std::vector<std::vector<std::string>> custom_lists,
                                   EditClosure closure);
// Runs the closure on the context, then the table upkeep on success.
EditResult apply_edit(EditClosure closure, EditContext& context);

// ---- checks ----
CommandStatus check_edit_ranges(const model::Workbook& old_workbook, const model::Workbook& new_workbook,
                                const UnlockedEditRanges& unlocked);
std::optional<std::string> protected_cell_message(const model::Sheet& old_sheet, std::uint32_t row,
                                                  std::uint32_t col,
                                                  const UnlockedEditRanges& unlocked);
CommandStatus check_array_parts(const model::Workbook& old_workbook, const model::Workbook& new_workbook);
// Formula cells compare by formula text and array range, others by value;
// absent equals blank; styles never count.
bool cells_equal(const std::optional<model::CellView>& a, const std::optional<model::CellView>& b);

}  // namespace tabloom::engine
