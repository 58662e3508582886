// range.setValues (a block of JSON values written from an anchor) and
// range.fill (one input entered in every selected cell, relative formula
// references moved to each cell), each one edit.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "formula/adjust.h"
#include "formula/ast.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;
using model::Cell;

namespace {

constexpr std::string_view kSetValues = "range.setValues";
constexpr std::string_view kFill = "range.fill";
// Applies to each area by itself, not to the sum of all areas.
constexpr std::uint64_t kMaxFillAreaCells = 2'000'000;

// ---- range.setValues ----

CommandResult<std::optional<Cell>> item_cell(const JsonValue& item, std::uint64_t sheet, CellRef pos,
                                             EditContext& ctx) {
  // Booleans and numbers are stored as they are, keeping the style in force at the cell, without
  // passing through cell entry. Other items are turned into text and go through enter_cell_input.
  if (item.is_bool() || item.is_number()) {
    const model::Sheet* s = ctx.workbook.sheet(sheet);
    Cell cell;
    cell.value = item.is_bool() ? Value::boolean(item.as_bool()) : Value::number(item.as_number().as_f64());
    cell.style = s == nullptr ? 0 : s->style_at(pos.row, pos.col);
    return std::optional<Cell>(std::move(cell));
  }
  return enter_cell_input(cell_value_text(item), sheet, pos.row, pos.col, ctx);
}

EditResult set_values_edit(EditContext& ctx, std::uint64_t sheet, CellRef anchor, const JsonValue& rows) {
  // An error from this lookup ends the edit before any item is entered, even when `rows` is empty.
  YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, sheet));
  std::uint64_t count = 0;
  bool text_cut = false;
  const std::vector<JsonValue>& all_rows = rows.items();
  for (std::size_t i = 0; i < all_rows.size(); ++i) {
    const JsonValue& row = all_rows[i];
    // A row that is not an array counts as a row of one item: [1, [2, 3]] written at B2 puts 1 in
    // B2, 2 in B3 and 3 in C3.
    const std::span<const JsonValue> items =
        row.is_array() ? std::span<const JsonValue>(row.items()) : std::span<const JsonValue>(&row, 1);
    for (std::size_t j = 0; j < items.size(); ++j) {
      const std::optional<CellRef> pos =
          anchor.checked_offset(static_cast<std::int64_t>(i), static_cast<std::int64_t>(j));
      // Off the sheet: so is the rest of the row.
      if (!pos) break;
      YXO_CMD_ASSIGN_OR_RETURN(std::optional<Cell> cell, item_cell(items[j], sheet, *pos, ctx));
      // Asked before the cell is moved into store_entered_cell, since it reads `cell`. The flag is
      // never lowered again, so many cut texts give one warning.
      if (items[j].is_string() && entered_text_was_cut(items[j].as_string(), false, cell)) text_cut = true;
      store_entered_cell(ctx, sheet, *pos, std::move(cell));
      ++count;
    }
  }
  JsonValue result = JsonValue::object();
  // Counts the items stored, including those whose entry gave no cell; items off the sheet are
  // left out.
  result.set_ordered("cells", count);
  if (text_cut) add_text_cut_warning(result);
  return result;
}

}  // namespace

// Only the first cell of the resolved range matters; the block's size comes from `values`. The
// checks on `values` come before run_edit, so a malformed request starts no edit.
CommandResult<JsonValue> set_values_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef range, resolve_range(engine, params));
  const JsonValue* values = params.is_object() ? params.find("values") : nullptr;
  if (values == nullptr || !values->is_array()) {
    return CommandError::invalid_params(kSetValues, "missing `values` (array of rows)");
  }
  if (values->items().size() > engine.limits.max_set_values_rows)
    return CommandError::invalid_params(kSetValues, "too many rows");
  const CellRef anchor = range.start;
  return run_edit(
      engine, [&](EditContext& ctx) -> EditResult { return set_values_edit(ctx, sheet, anchor, *values); });
}

namespace {

// ---- range.fill ----

struct FillArgs {
  std::uint64_t sheet = 0;
  std::vector<RangeRef> areas;
  std::string input;
  bool literal = false;
  std::optional<std::string> number_format;
  // The cell the input's relative references are written for, chosen by fill_home.
  CellRef home;
};

bool any_spill(const model::Workbook& wb) {
  for (const model::SheetBlock& sheet : wb.sheets) {
    if (!sheet->spill_ranges.empty()) return true;
  }
  return false;
}

// The cell entered at the home cell moved to `pos`: relative references follow.
Cell moved_to(const Cell& entered, CellRef home, CellRef pos) {
  // Constants, the home cell itself and formulas without relative references are returned as they
  // are, sharing the entered formula object.
  if (!entered.formula || (pos.row == home.row && pos.col == home.col)) return entered;
  const model::ExprRef tree = entered.formula->expr_view();
  if (!tree || !formula::formula_has_relative_refs(*tree)) return entered;
  // Signed 64-bit offsets let references move up or left. Entered for C5, "=A5+$B$1" becomes
  // "=A2+$B$1" at C2, an offset of -3 rows.
  formula::Expr moved = formula::offset_relative_refs(*tree, static_cast<std::int64_t>(pos.row) - home.row,
                                                      static_cast<std::int64_t>(pos.col) - home.col);
  Cell cell = entered;
  cell.formula = std::make_shared<const model::SavedFormula>(
      model::SavedFormula::with_expr(*entered.formula, std::move(moved)));
  return cell;
}

// The cell the input is entered for, from which relative references move to
// the others: the active cell when the filled areas hold it (the selection
// filled from the desktop program, where the user sees the active cell),
// else the first cell of the first area (a range named by a script or an
// agent, which does not know the active cell).
CellRef fill_home(const Document& doc, const FillArgs& args) {
  const CellRef active = doc.selection.active;
  // The active cell belongs to the active sheet, so it says nothing about a fill in another sheet.
  if (args.sheet == doc.workbook->active_sheet) {
    for (const RangeRef& area : args.areas) {
      if (area.contains(active)) return active;
    }
  }
  return args.areas.empty() ? active : args.areas.front().start;
}

EditResult fill_with_input_edit(EditContext& ctx, const FillArgs& args) {
  const std::string_view trimmed = core::trim_white_space(args.input);
  // A literal input does not ask for the full recalculation, even with a leading "=". Spills are
  // looked for in the whole workbook, not just the filled sheet, and before any cell is
  // overwritten.
  ctx.full_recalc = !args.literal && trimmed.starts_with('=') && any_spill(ctx.workbook);
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, args.sheet));
  // The cell entry made for each style in force, for this command only.
  std::unordered_map<model::StyleId, std::optional<Cell>> by_style;
  for (const RangeRef& area : args.areas) {
    if (area.cell_count() > kMaxFillAreaCells) return CommandError::invalid_params(kFill, "range too large");
    for (std::uint32_t r = area.start.row; r <= area.end.row; ++r) {
      for (std::uint32_t c = area.start.col; c <= area.end.col; ++c) {
        const model::StyleId style = sheet->style_at(r, c);
        auto cached = by_style.find(style);
        // The entry is made once for each style, at the first cell met with that style. References
        // in the text are still those of the home cell, whichever cell that was, and moved_to
        // shifts them from there. With home B2 and input "=A2", B4 gets "=A4".
        if (cached == by_style.end()) {
          std::optional<Cell> made;
          if (args.literal) {
            made = literal_cell_input(args.input, args.sheet, r, c, ctx);
          } else {
            YXO_CMD_ASSIGN_OR_RETURN(made, enter_cell_input(args.input, args.sheet, r, c, ctx));
          }
          // The number format goes on the cached entry, so it is applied once per style and
          // carried to each copy.
          if (made) YXO_CMD_TRY(apply_number_format_param(*made, ctx.workbook, args.number_format, kFill));
          cached = by_style.emplace(style, std::move(made)).first;
        }
        const CellRef pos{r, c};
        Cell cell = cached->second ? moved_to(*cached->second, args.home, pos) : Cell{};
        sheet->set_cell(r, c, std::move(cell));
        ctx.note_changed_cell(args.sheet, r, c);
      }
    }
  }
  return JsonValue();
}

}  // namespace

CommandResult<JsonValue> fill_with_input_command(Engine& engine, const JsonValue& params) {
  FillArgs args;
  YXO_CMD_ASSIGN_OR_RETURN(args.sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(args.areas, resolve_selection(engine, params));
  args.input = arg_str(params, "input").value_or(std::string());
  YXO_CMD_ASSIGN_OR_RETURN(args.literal, arg_literal(params, kFill));
  args.number_format = arg_str(params, "numberFormat");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Needs the sheet and areas resolved above, and must be set before the edit runs, which moves
  // references from it.
  args.home = fill_home(*doc, args);
  // The edit's own result is dropped: only an error gets through, and success gives null.
  YXO_CMD_TRY(
      run_edit(engine, [&args](EditContext& ctx) -> EditResult { return fill_with_input_edit(ctx, args); }));
  return ok_null();
}

}  // namespace tabloom::engine
