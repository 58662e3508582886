// cell.set: typed input into one cell, or an array formula over the
// selection area, with the protection pre-check and the {cell, value} result.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;
using model::Cell;

namespace {

constexpr std::string_view kId = "cell.set";

// What the edit needs, read from the parameters before it starts, so set_plain and set_array do
// not deal with JSON or missing fields.
struct CellSetArgs {
  std::uint64_t sheet = 0;
  CellRef target;
  std::string input;
  bool array = false;
  bool literal = false;
  std::optional<std::string> number_format;
};

// The sheet is resolved first because the cell is looked up against it. Bad or missing parameters
// end the command here, before anything is edited.
CommandResult<CellSetArgs> read_args(const Engine& engine, const JsonValue& params) {
  CellSetArgs args;
  YXO_CMD_ASSIGN_OR_RETURN(args.sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<CellRef> cell, resolve_cell(engine, params, "cell", args.sheet));
  if (cell) {
    args.target = *cell;
  } else {
    // Without a cell parameter the active cell of the current selection is the target.
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    args.target = doc->selection.active;
  }
  const JsonValue* input = params.is_object() ? params.find("input") : nullptr;
  // `value` is consulted only when `input` is absent, so `input` wins if both are given.
  if (input == nullptr && params.is_object()) input = params.find("value");
  if (input == nullptr) return CommandError::invalid_params(kId, "missing `input` (or `value`)");
  args.input = cell_value_text(*input);
  args.array = arg_bool(params, "array").value_or(false);
  YXO_CMD_ASSIGN_OR_RETURN(args.literal, arg_literal(params, kId));
  args.number_format = arg_str(params, "numberFormat");
  return args;
}

// The refusal for a locked target on a protected sheet, checked before the edit.
CommandStatus check_target_protection(const Engine& engine, const CellSetArgs& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(args.sheet);
  // A missing sheet is let through here and left to the checked access inside the edit.
  if (sheet == nullptr || !sheet->is_protected()) return CommandOk{};
  // Protection bites only on cells whose style is locked. For those, protected_cell_message still
  // takes the edit ranges unlocked in this document into account before it gives a refusal.
  if (!wb.styles.get(sheet->style_at(args.target.row, args.target.col)).protection.locked) return CommandOk{};
  if (std::optional<std::string> refusal =
          protected_cell_message(*sheet, args.target.row, args.target.col, doc->unlocked_edit_ranges)) {
    return CommandError::failed(std::move(*refusal));
  }
  return CommandOk{};
}

// Turns the input into a cell for position `at`, which set_array makes the top left of its area
// rather than the target. The result may hold no cell, and the two callers treat that differently.
CommandResult<std::optional<Cell>> make_cell(const CellSetArgs& args, CellRef at, EditContext& ctx) {
  if (args.literal)
    return std::optional<Cell>(literal_cell_input(args.input, args.sheet, at.row, at.col, ctx));
  return enter_cell_input(args.input, args.sheet, at.row, at.col, ctx);
}

// Enters the input into the target alone. It reports a cut text through text_cut because the
// command builds its own result after the edit.
EditResult set_plain(const CellSetArgs& args, EditContext& ctx, bool& text_cut) {
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<Cell> cell, make_cell(args, args.target, ctx));
  // Must come before the cell is moved into store_entered_cell.
  text_cut = entered_text_was_cut(args.input, args.literal, cell);
  // With no cell there is nothing to format, so the number format is then ignored, unlike in
  // set_array, which formats an empty cell.
  if (cell) YXO_CMD_TRY(apply_number_format_param(*cell, ctx.workbook, args.number_format, kId));
  YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, args.sheet));
  store_entered_cell(ctx, args.sheet, args.target, std::move(cell));
  return JsonValue();
}

// The selection counts only if the target lies in it on the active sheet. With B2:C4 selected, a
// target of B3 gives B2:C4 and the formula goes into B2; a target of D9 gives D9 alone.
RangeRef array_area(const CellSetArgs& args, const EditContext& ctx) {
  const RangeRef primary = ctx.selection.primary_range();
  if (args.sheet == ctx.workbook.active_sheet && primary.contains(args.target)) return primary;
  return RangeRef::from_cell(args.target);
}

// Empties the stored cells of the area that hold a value or a formula,
// keeping their styles; only the first positions of a huge area count.
void clear_array_area(model::Sheet& sheet, std::uint64_t sheet_index, const RangeRef& area,
                      EditContext& ctx) {
  const std::uint64_t width = area.col_count();
  // Gathered first and cleared afterwards, because set_cell would change the cells while they are
  // being walked.
  std::vector<std::pair<CellRef, model::StyleId>> filled;
  for (const model::CellEntry& e : sheet.cells.iter_range(area)) {
    // Position within the area counted row by row, in 64 bits so that the product cannot overflow:
    // in B2:D4, width 3, cell C3 has position 1 * 3 + 1 = 4.
    const std::uint64_t position =
        std::uint64_t{e.pos.row - area.start.row} * width + (e.pos.col - area.start.col);
    // Stopping instead of skipping relies on the cells arriving in row order, where later ones
    // have higher positions still.
    if (position >= kMaxArrayClearPositions) break;
    if (e.cell.is_filled()) filled.emplace_back(e.pos, e.cell.style());
  }
  for (const auto& [pos, style] : filled) {
    Cell empty;
    empty.style = style;
    sheet.set_cell(pos.row, pos.col, std::move(empty));
    // Cells that read the cleared values must see the change.
    ctx.note_changed_cell(sheet_index, pos.row, pos.col);
  }
}

EditResult set_array(const CellSetArgs& args, EditContext& ctx) {
  const RangeRef area = array_area(args, ctx);
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, args.sheet));
  // An array formula in a single cell is allowed inside a table. A larger area that touches one is
  // refused before any cell is cleared.
  if (!area.is_single_cell()) {
    for (const model::Table& table : sheet->tables) {
      if (table.range.intersects(area))
        return CommandError::failed("Multi-cell array formulas aren't allowed in tables.");
    }
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<Cell> entered, make_cell(args, area.start, ctx));
  // Input that yields no cell becomes an empty one, so the area is still cleared and its first
  // cell still takes the number format.
  Cell cell = entered ? std::move(*entered) : Cell{};
  YXO_CMD_TRY(apply_number_format_param(cell, ctx.workbook, args.number_format, kId));
  // Only a formula gets the array area. A plain value is stored in the first cell while the rest
  // of the area is emptied all the same. The saved formula is const, so a changed copy replaces
  // it.
  if (cell.formula) {
    model::SavedFormula formula = *cell.formula;
    formula = formula.with_array(area);
    cell.formula = std::make_shared<const model::SavedFormula>(std::move(formula));
  }
  // Entry may have interned styles, but the sheet pointer stays valid: only
  // the style table changed.
  clear_array_area(*sheet, args.sheet, area, ctx);
  // Has to follow the clearing, which would otherwise empty the new cell along with the rest.
  sheet->set_cell(area.start.row, area.start.col, std::move(cell));
  ctx.note_changed_cell(args.sheet, area.start.row, area.start.col);
  return JsonValue();
}

}  // namespace

// Reads the arguments, checks protection, then edits; a failure at any step returns at once and
// skips the later ones. The lambda may capture locals by reference because they outlive the
// run_edit call.
CommandResult<JsonValue> set_cell_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const CellSetArgs args, read_args(engine, params));
  YXO_CMD_TRY(check_target_protection(engine, args));
  bool text_cut = false;
  YXO_CMD_TRY(run_edit(engine, [&args, &text_cut](EditContext& ctx) -> EditResult {
    return args.array ? set_array(args, ctx) : set_plain(args, ctx, text_cut);
  }));
  // Fetched after the edit so that the reported value comes from the workbook as it now stands,
  // not from the typed input.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(args.sheet);
  JsonValue result = JsonValue::object();
  // Reports the target even for an array formula, which is stored in the area's first cell and may
  // therefore sit elsewhere.
  result.set_ordered("cell", args.target.to_a1());
  result.set_ordered("value", sheet == nullptr ? std::string()
                                               : sheet->value_at(args.target.row, args.target.col).to_text());
  // Only set_plain sets this flag, so array entries do not carry the warning.
  if (text_cut) add_text_cut_warning(result);
  return result;
}

}  // namespace tabloom::engine
