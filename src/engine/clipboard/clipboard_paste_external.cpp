// Outside clipboard content pasted as values only or as formats only.
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "engine/clipboard/clipboard_apply.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::Value;
using core::json::JsonValue;

namespace {

// The value the values mode writes for a field: the entered value refined
// by the clipboard number (formulas give their text), then the clipboard
// number behind the plain text when there is one. Format changes are not kept.
Value pasted_value(std::string_view text, const io::ClipCell* clip, std::uint64_t sheet, CellRef pos,
                   EditContext& ctx) {
  // Stays the default value when the input is accepted but makes no cell.
  Value value;
  CommandResult<std::optional<model::Cell>> entered = enter_cell_input(text, sheet, pos.row, pos.col, ctx);
  // Input that cannot be entered is kept as text, cut to the permitted length, so one bad field
  // does not fail the whole paste.
  if (!entered.ok()) {
    value = Value::text(text).clamp_text_length();
  } else if (const std::optional<model::Cell>& cell = entered.value()) {
    if (cell->formula) {
      value = Value::text(text).clamp_text_length();
    } else if (std::optional<double> number = clip_number_for(*cell, clip, ctx.workbook.styles)) {
      value = Value::number(*number);
    } else {
      value = cell->value;
    }
  }
  // The second look uses a plain text cell, so it accepts a clipboard number that the first
  // refused because the field had already become a number or a formula. If "5%" was entered as
  // 0.05 and the clipboard holds 0.0512, the result is 0.0512.
  if (clip != nullptr) {
    const model::Cell fresh = model::Cell::from_value(Value::text(text).clamp_text_length());
    if (std::optional<double> number = clip_number_for(fresh, clip, ctx.workbook.styles)) {
      value = Value::number(*number);
    }
  }
  return value;
}

// A missing cell counts as blank, so writing a blank over nothing is no change. Only real
// differences reach the sheet and the list of changed cells.
void store_if_changed(EditContext& ctx, std::uint64_t sheet, CellRef pos,
                      const std::optional<model::Cell>& before, model::Cell after) {
  const bool same = before ? *before == after : after.is_blank();
  if (same) return;
  if (model::Sheet* s = ctx.workbook.sheet_mut(sheet)) {
    s->set_cell(pos.row, pos.col, std::move(after));
    ctx.note_changed_cell(sheet, pos.row, pos.col);
  }
}

}  // namespace

CommandResult<JsonValue> paste_external_values_or_formats(Engine& engine, const JsonValue& params,
                                                          ExternalPasteMode mode, const io::TextGrid& grid) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at, resolve_cell(engine, params, "at", sheet));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Copied before the edit starts; without `at`, the paste begins at the first cell of the primary
  // selected range.
  const CellRef top_left = at ? *at : doc->selection.primary_range().start;

  io::ClipRows clip_rows;
  // HTML over the limit is ignored, not refused. With no clip rows no cell agrees, so the values
  // mode goes by the plain text alone and the formats mode changes no cell.
  if (std::optional<std::string> html = arg_str(params, "html");
      html && html->size() <= io::kMaxExternalTextBytes) {
    clip_rows = io::parse_clipboard_html(*html);
  }
  const bool skip_blanks = arg_bool(params, "skipBlanks").value_or(false);
  const std::size_t height = grid.size();
  const std::size_t width = io::text_grid_width(grid);

  EditResult edited = run_edit(engine, [&](EditContext& ctx) -> EditResult {
    // Checked before the loop, because store_if_changed silently does nothing when the sheet
    // cannot be had.
    YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, sheet));
    for (std::size_t r = 0; r < grid.size(); ++r) {
      for (std::size_t c = 0; c < grid[r].size(); ++c) {
        const std::string& text = grid[r][c];
        if (skip_blanks && text.empty()) continue;
        const std::optional<CellRef> pos =
            top_left.checked_offset(static_cast<std::int64_t>(r), static_cast<std::int64_t>(c));
        // Fields that fall beyond the edge of the sheet are skipped, though the size returned at
        // the end still counts them.
        if (!pos) continue;
        const io::ClipCell* clip = agreeing_clip_cell(clip_rows, r, c, text);
        const model::Sheet* s = ctx.workbook.sheet(sheet);
        std::optional<model::Cell> before;
        if (std::optional<model::CellView> view = s->cell(*pos)) before = view->to_cell();
        // Starting from the present cell is what keeps the other half of it: the values mode
        // leaves the style alone, and the formats mode leaves the value and formula alone.
        model::Cell after = before.value_or(model::Cell{});
        if (mode == ExternalPasteMode::Values) {
          after.value = pasted_value(text, clip, sheet, *pos, ctx);
          // A formula left in place would stand beside a pasted value that is not its result.
          after.formula = nullptr;
        } else {
          // Only a whole style counts here. A clip cell with nothing but inline CSS leaves the
          // target as it is.
          if (clip == nullptr || !clip->style) continue;
          after.style = ctx.workbook.styles.intern(*clip->style);
        }
        store_if_changed(ctx, sheet, *pos, before, std::move(after));
      }
    }
    // An empty grid leaves the selection alone, and the subtractions below need at least one row
    // and column. A grid of 3 rows and 2 columns at B2 selects B2:C4, cut off at the edge of the
    // sheet; skipped blanks are still inside it.
    if (height > 0 && width > 0) {
      const CellRef far = top_left.offset_clamped(static_cast<std::int64_t>(height) - 1,
                                                  static_cast<std::int64_t>(width) - 1);
      ctx.selection =
          Selection::from_range(core::RangeRef::make(top_left.row, top_left.col, far.row, far.col));
      ctx.selection.active = top_left;
      ctx.selection.anchor = top_left;
    }
    return JsonValue();
  });
  if (!edited.ok()) return std::move(edited).take_error();
  JsonValue result = JsonValue::object();
  result.set_ordered("cols", static_cast<std::uint64_t>(width));
  result.set_ordered("rows", static_cast<std::uint64_t>(height));
  return result;
}

}  // namespace tabloom::engine
