// The fill commands: Fill Down, Right, Up and Left, AutoFill (the fill
// handle), Series and Flash Fill. Each picks its ranges and runs one
// filling routine as one edit.
#include <optional>
#include <string>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/fill/internal/fill_auto.h"
#include "engine/fill/internal/fill_flash.h"
#include "engine/fill/internal/fill_series.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Cells per directional fill range and per AutoFill source, target and output.
constexpr std::uint64_t kMaxFillCells = 5'000'000;

constexpr char kNoPattern[] =
    "We looked at all the data next to your selection and didn't see a pattern for filling in values for "
    "you.";

// Fills a range from the line at one of its edges. Only the signs of the steps count, and callers
// set exactly one of them: positive fills down or right, negative up or left.
CommandResult<JsonValue> fill_cells(Engine& engine, const JsonValue& params, int row_step, int col_step) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(RangeRef range, resolve_range(engine, params));
  // Whole columns or rows are reduced to their used part, which keeps them from counting every row
  // or column of the sheet against the cell limit. With a used range of A1:D20, column C becomes
  // C1:C20. Where nothing is used, the command succeeds without starting an edit.
  if (range.is_whole_columns() || range.is_whole_rows()) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    const model::Sheet* s = doc->workbook->sheet(sheet);
    const std::optional<RangeRef> used = s == nullptr ? std::nullopt : s->used_range();
    const std::optional<RangeRef> part = used ? range.intersection(*used) : std::nullopt;
    if (!part) return ok_null();
    range = *part;
  }
  if (range.cell_count() > kMaxFillCells) return CommandError::invalid_params("edit.fill", "range too large");
  // Filling down a single row takes the row above as the source: B5 becomes B4:B5, so B4 is copied
  // into B5. The first row has none above and stays as it is. This runs after the reduction to
  // used cells, so a whole row selected alone is widened too. The next line does the same for
  // columns.
  if (row_step > 0 && range.row_count() == 1 && range.start.row > 0) --range.start.row;
  if (col_step > 0 && range.col_count() == 1 && range.start.col > 0) --range.start.col;

  // The source shrinks to the edge the fill starts from. For B2:B5, filling down gives B2 and
  // filling up gives B5, while `range` remains the full target, source line included.
  RangeRef source = range;
  if (row_step > 0) source.end.row = range.start.row;
  if (row_step < 0) source.start.row = range.end.row;
  if (col_step > 0) source.end.col = range.start.col;
  if (col_step < 0) source.start.col = range.end.col;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(auto_fill(ctx, sheet, source, range, FillMode::Copy));
    return JsonValue();
  }));
  return ok_null();
}

}  // namespace

CommandResult<JsonValue> fill_down(Engine& e, const JsonValue& p) { return fill_cells(e, p, 1, 0); }

CommandResult<JsonValue> fill_right(Engine& e, const JsonValue& p) { return fill_cells(e, p, 0, 1); }

CommandResult<JsonValue> fill_up(Engine& e, const JsonValue& p) { return fill_cells(e, p, -1, 0); }

CommandResult<JsonValue> fill_left(Engine& e, const JsonValue& p) { return fill_cells(e, p, 0, -1); }

namespace {

// A missing text and one that does not parse as a range both give nullopt, so callers cannot tell
// them apart.
std::optional<RangeRef> arg_range(const JsonValue& params, std::string_view key) {
  const std::optional<std::string> text = arg_str(params, key);
  return text ? RangeRef::parse_a1(*text) : std::nullopt;
}

}  // namespace

CommandResult<JsonValue> auto_fill_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "edit.autoFill";
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  // Without a usable `source`, the range is resolved from the parameters as in the other fill
  // commands. `target` has no such fallback and is required.
  std::optional<RangeRef> source = arg_range(params, "source");
  if (!source) {
    YXO_CMD_ASSIGN_OR_RETURN(source, resolve_range(engine, params));
  }
  const std::optional<RangeRef> target = arg_range(params, "target");
  if (!target) return CommandError::invalid_params(kId, "missing `target`");
  const FillMode mode = fill_mode_from_text(arg_str(params, "mode").value_or("series"));
  // The target's extent across the fill axis is not used, so the cells
  // written are bounded separately: a wide source and a long target could
  // otherwise ask for billions of cells.
  if (source->cell_count() > kMaxFillCells || target->cell_count() > kMaxFillCells ||
      fill_written_cells(fill_geometry(*source, *target)) > kMaxFillCells) {
    return CommandError::invalid_params(kId, "range too large");
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(auto_fill(ctx, sheet, *source, *target, mode));
    // Reached only when the fill succeeded. Filling A1:A2 over A3:A10 leaves A1:A10 selected, with
    // A1 as the active cell.
    ctx.selection = Selection{{source->union_with(*target)}, source->start, source->start};
    return JsonValue();
  }));
  return ok_null();
}

CommandResult<JsonValue> fill_series_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef range, resolve_range(engine, params));
  const std::optional<std::string> direction = arg_str(params, "direction");
  // Any direction other than "rows" means columns. Without one the shape decides: A1:E2 is wider
  // than tall and runs by rows, while a square range such as B2:D4 runs by columns.
  const bool by_rows = direction ? *direction == "rows" : range.row_count() < range.col_count();
  const std::string type = arg_str(params, "type").value_or("linear");
  const double step = arg_f64(params, "step").value_or(1.0);
  // Unlike the step, the stop value has no default; fill_series receives nullopt when none was
  // given.
  const std::optional<double> stop = arg_f64(params, "stop");
  const std::string unit = arg_str(params, "dateUnit").value_or("day");
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(fill_series(ctx, sheet, range, by_rows, type, step, stop, unit));
    return JsonValue();
  }));
  return ok_null();
}

CommandResult<JsonValue> flash_fill_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef range, resolve_range(engine, params));
  // The edit's own result is returned here because it carries the count of filled cells; the other
  // fill commands discard it and return null. Only the top-left cell of the range is passed on, so
  // its size does not matter.
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t filled,
                             flash_fill(ctx, sheet, range.start.row, range.start.col));
    // Filling nothing is reported as a failure with the message above, not as a count of zero.
    if (filled == 0) return CommandError::failed(kNoPattern);
    JsonValue result = JsonValue::object();
    result.set_ordered("filled", filled);
    return result;
  });
}

}  // namespace tabloom::engine
