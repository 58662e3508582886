// The paste of outside text with everything: each field entered as typed
// input, refined by the agreeing cell of the HTML flavour when one came along.
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "engine/clipboard/clipboard_apply.h"
#include "engine/clipboard/internal/paste_special.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "io/html/clipboard_html.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::Value;
using core::json::JsonValue;

namespace {

// The grid of outside text is walked field by field inside one run_edit, where this function turns
// a field into a cell and the caller writes or removes the target cell. The HTML flavour is parsed
// once beforehand, and a clip cell is used where agreeing_clip_cell returns one for the field.
// Input that enter_cell_input rejects is kept as plain text, clamped in length, so one bad field
// does not stop the paste. The selection is set after the last field.
std::optional<model::Cell> entered_cell(const std::string& field, std::uint64_t sheet, CellRef pos,
                                        const io::ClipCell* clip, EditContext& ctx) {
  CommandResult<std::optional<model::Cell>> entered = enter_cell_input(field, sheet, pos.row, pos.col, ctx);
  std::optional<model::Cell> cell = entered.ok()
                                        ? std::move(entered).value()
                                        : model::Cell::from_value(Value::text(field).clamp_text_length());
  if (clip == nullptr) return cell;
  if (cell) apply_clip_number(*cell, field, clip, ctx.workbook);
  apply_clip_cell(cell, *clip, sheet, pos.row, pos.col, ctx.workbook);
  return cell;
}

}  // namespace

CommandResult<JsonValue> paste_external_text(Engine& engine, const JsonValue& params,
                                             const io::TextGrid& grid, bool skip_blanks) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at, resolve_cell(engine, params, "at", sheet));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const CellRef top_left = at ? *at : doc->selection.primary_range().start;

  io::ClipRows clip_rows;
  if (std::optional<std::string> html = arg_str(params, "html")) clip_rows = io::parse_clipboard_html(*html);
  const std::size_t rows = grid.size();
  const std::size_t cols = io::text_grid_width(grid);

  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, sheet));
    for (std::size_t r = 0; r < grid.size(); ++r) {
      for (std::size_t c = 0; c < grid[r].size(); ++c) {
        const std::string& field = grid[r][c];
        // A skipped blank leaves the target cell as it was. Without the flag an empty field is
        // entered like the others, and the target is removed if no cell comes out.
        if (skip_blanks && field.empty()) continue;
        const std::optional<CellRef> pos =
            top_left.checked_offset(static_cast<std::int64_t>(r), static_cast<std::int64_t>(c));
        // Fields that would land beyond the sheet's edge are dropped, and the paste goes on with
        // the rest.
        if (!pos) continue;
        const io::ClipCell* clip = agreeing_clip_cell(clip_rows, r, c, field);
        std::optional<model::Cell> cell = entered_cell(field, sheet, *pos, clip, ctx);
        model::Sheet& target = *ctx.workbook.sheet_mut(sheet);
        if (cell) {
          target.set_cell(pos->row, pos->col, std::move(*cell));
        } else {
          target.remove_cell(pos->row, pos->col);
        }
        // Noted for removed cells as well as written ones.
        ctx.note_changed_cell(sheet, pos->row, pos->col);
      }
    }
    if (rows > 0 && cols > 0) {
      // The far corner is inclusive, hence the minus one: 3 rows by 2 columns at B2 end at C4. It
      // is clamped, so a paste running over the edge still selects a valid range. Rows shorter
      // than the grid's width leave the cells after their last field untouched, though the
      // selection covers them.
      const CellRef far =
          top_left.offset_clamped(static_cast<std::int64_t>(rows) - 1, static_cast<std::int64_t>(cols) - 1);
      ctx.selection =
          Selection::from_range(core::RangeRef::make(top_left.row, top_left.col, far.row, far.col));
      ctx.selection.active = top_left;
      ctx.selection.anchor = top_left;
    }
    return JsonValue();
  }));

  JsonValue result = JsonValue::object();
  // The size of the grid, not the number of cells written: skipped blanks and dropped fields are
  // included.
  result.set_ordered("cols", static_cast<std::uint64_t>(cols));
  result.set_ordered("rows", static_cast<std::uint64_t>(rows));
  return result;
}

}  // namespace tabloom::engine
