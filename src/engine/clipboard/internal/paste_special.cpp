// The paste handlers: edit.paste's choice of source, edit.pasteSpecial's
// parameters and checks, and the repetition of a block over a larger
// selection.
#include "engine/clipboard/internal/paste_special.h"

#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/clipboard/clipboard_apply.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/clipboard/internal/paste_apply.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

constexpr std::string_view kPasteSpecialId = "edit.pasteSpecial";

// a * b, saturating.
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out = 0;
  // Sticking at the maximum keeps an overflowing product above the cell limit; a wrapped one could
  // come out small and pass.
  return __builtin_mul_overflow(a, b, &out) ? UINT64_MAX : out;
}

// Text equal to the engine's own copy means that copy is still current, and it is richer than the
// text. Without any text there is nothing from outside to prefer, so this is false even if the
// engine's clipboard is empty.
bool outside_text_applies(const Engine& engine, const std::optional<std::string>& text) {
  return text && (!engine.clipboard || clipboard_text_differs(*engine.clipboard, *text));
}

CommandResult<JsonValue> paste_outside(Engine& engine, const JsonValue& params, PasteWhat what,
                                       const std::string& text) {
  YXO_CMD_ASSIGN_OR_RETURN(const io::TextGrid grid, check_pasted_text(text, engine.limits.clipboard_text));
  if (what == PasteWhat::All) {
    return paste_external_text(engine, params, grid, arg_bool(params, "skipBlanks").value_or(false));
  }
  // Callers pass only All, Values or Formats, so what is left here besides Values is Formats.
  // skipBlanks is read for All alone.
  const ExternalPasteMode mode =
      what == PasteWhat::Values ? ExternalPasteMode::Values : ExternalPasteMode::Formats;
  return paste_external_values_or_formats(engine, params, mode, grid);
}

}  // namespace

TilingPlan plan_tiling(const RangeRef& d, std::uint64_t rows, std::uint64_t cols, std::uint64_t step_rows,
                       std::uint64_t step_cols, bool transposed, bool at_given, bool move) {
  TilingPlan plan;
  // These cases use the plan's defaults. The zero tests also protect the remainders and divisions
  // below.
  if (rows == 0 || cols == 0 || step_rows == 0 || step_cols == 0 || d.is_single_cell() || at_given || move) {
    return plan;
  }
  const std::uint64_t d_rows = d.row_count();
  const std::uint64_t d_cols = d.col_count();
  const bool whole_cols = d.is_whole_columns();
  const bool whole_rows = d.is_whole_rows();
  const bool neither = !whole_cols && !whole_rows;
  // Whole columns repeat sideways only: one whole column pasted on C:E gives three repeats. The
  // rows are left alone because the selection already spans the sheet's height.
  if (!transposed && whole_cols && d_cols % step_cols == 0) {
    plan.col_repeats = d_cols / step_cols;
    plan.tiled = plan.col_repeats > 1;
  } else if (!transposed && whole_rows && d_rows % step_rows == 0) {
    plan.row_repeats = d_rows / step_rows;
    // A single repeat is an ordinary paste, so it does not count as tiled.
    plan.tiled = plan.row_repeats > 1;
  } else if (!transposed && neither && d_cols < step_cols && d_rows % step_rows == 0) {
    // A selection narrower than the block still repeats downwards at the block's full width: 2
    // rows by 3 columns on a selection of 6 rows by 1 column is written three times, reaching past
    // the selection.
    plan.row_repeats = d_rows / step_rows;
    plan.tiled = plan.row_repeats > 1;
  } else if (neither && d_rows % step_rows == 0 && d_cols % step_cols == 0) {
    plan.row_repeats = d_rows / step_rows;
    plan.col_repeats = d_cols / step_cols;
    // Both sizes must divide evenly: a block of 2 by 2 on 6 rows by 4 columns gives 3 by 2 tiles,
    // while 5 rows would give a single paste.
    plan.tiled = sat_mul(plan.row_repeats, plan.col_repeats) > 1;
  }
  return plan;
}

CommandResult<JsonValue> paste_special(Engine& engine, const JsonValue& params) {
  const std::string what_text = arg_str(params, "what").value_or("all");
  const std::optional<PasteWhat> parsed = parse_paste_what(what_text);
  if (!parsed) return CommandError::invalid_params(kPasteSpecialId, "unknown `what`: " + what_text);
  const PasteWhat what = *parsed;

  const std::optional<std::string> text = arg_str(params, "text");
  // For the other kinds, such as Formulas or Comments, the outside text is ignored and the
  // engine's own clipboard is used if it has one.
  if (outside_text_applies(engine, text) &&
      (what == PasteWhat::All || what == PasteWhat::Values || what == PasteWhat::Formats)) {
    return paste_outside(engine, params, what, *text);
  }
  if (!engine.clipboard) return CommandError::failed(std::string(kNothingToPasteMessage));
  // Held for the whole paste: the handler empties the engine's slot after a move.
  const std::shared_ptr<const ClipboardPayload> payload = engine.clipboard;

  PasteJob job;
  job.payload = payload.get();
  job.what = what;
  job.operation = parse_paste_operation(arg_str(params, "operation").value_or("none"));
  job.skip_blanks = arg_bool(params, "skipBlanks").value_or(false);
  job.transpose = arg_bool(params, "transpose").value_or(false);
  job.link = arg_bool(params, "link").value_or(false);
  // A link names the position each cell was copied from, but several ranges are packed into a
  // block whose positions are not those of the document.
  if (job.link && !payload->source_ranges.empty()) {
    return CommandError::failed(std::string(kMultipleSelectionsMessage));
  }

  YXO_CMD_ASSIGN_OR_RETURN(job.target_sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at,
                           resolve_cell(engine, params, "at", job.target_sheet));
  job.destination_range = doc->selection.primary_range();
  // An explicit cell overrides the selection and also turns tiling off in plan_tiling.
  job.destination = at ? *at : job.destination_range.start;

  const RangeRef& copied = payload->copied_range;
  job.rows = job.transpose ? copied.col_count() : copied.row_count();
  job.cols = job.transpose ? copied.row_count() : copied.col_count();
  job.step_rows = job.rows;
  job.step_cols = job.cols;
  const RangeRef& selected = payload->selected_range;
  if (payload->source_ranges.empty() && !job.transpose &&
      (selected.is_whole_columns() || selected.is_whole_rows()) && selected.contains_range(copied)) {
    // A copy of whole columns holds only the part with data but still repeats at the width
    // selected. With A:C selected and data in A1:B10, the block is 2 columns wide and the step is
    // 3, so pasting on E:J starts tiles at E and H.
    job.step_rows = selected.row_count();
    job.step_cols = selected.col_count();
  }

  job.same_document = doc->id == payload->document_id;
  if (job.same_document) job.source_now = payload_sheet_in(*payload, *doc->workbook);
  // A linked or transposed paste of a cut pastes a copy: moving the cells
  // would point the links at themselves, and the reference rewrite of a move
  // cannot follow a transposition.
  job.move = payload->is_cut && job.same_document && what == PasteWhat::All && !job.link && !job.transpose;

  // A cut that would not fit below and right of the destination is refused
  // before anything changes: the cells past the sheet's edge would be lost.
  if (job.move && (std::uint64_t{job.destination.row} + job.rows - 1 > core::kLastRow ||
                   std::uint64_t{job.destination.col} + job.cols - 1 > core::kLastCol)) {
    return CommandError::failed("The cells cannot be moved past the edge of the sheet.");
  }
  job.tiling = plan_tiling(job.destination_range, job.rows, job.cols, job.step_rows, job.step_cols,
                           job.transpose, at.has_value(), job.move);
  if (job.tiling.tiled) {
    // Counts cells written, not the area selected, so the gaps that a larger step leaves between
    // tiles are free.
    const std::uint64_t cells =
        sat_mul(sat_mul(job.rows, job.cols), sat_mul(job.tiling.row_repeats, job.tiling.col_repeats));
    if (cells > kMaxTiledPasteCells) {
      return CommandError::invalid_params(kPasteSpecialId,
                                          "tiled destination exceeds the 10,000,000-cell write limit");
    }
  }

  job.source = payload->source_workbook->sheet(payload->source_sheet);
  // A plain copy can still be pasted after its sheet was deleted, because it reads the snapshot. A
  // move also needs the live sheet to take the cells from.
  if (job.source == nullptr || (job.move && !job.source_now)) {
    return CommandError::failed("The copied sheet no longer exists.");
  }

  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(apply_paste(ctx, job));
    return JsonValue();
  }));
  // Reached only when the edit succeeded, so a failed move can be tried again. The comparison
  // leaves a slot that meanwhile holds another payload untouched.
  if (job.move && engine.clipboard == payload) engine.clipboard.reset();

  // Looked up again, because the selection to report is the one the edit has set.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* after, engine.active_document_or_err());
  JsonValue result = JsonValue::object();
  result.set_ordered("pasted", after->selection.to_a1_text());
  return result;
}

CommandResult<JsonValue> paste_from_clipboard(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> text = arg_str(params, "text");
  if (outside_text_applies(engine, text)) {
    // Checked by hand rather than through the macro, so that the error is reported under
    // edit.paste.
    CommandResult<io::TextGrid> grid = check_pasted_text(*text, engine.limits.clipboard_text);
    if (!grid.ok()) return CommandError::invalid_params("edit.paste", grid.error().message());
    return paste_external_text(engine, params, grid.value(), false);
  }
  if (!engine.clipboard) return CommandError::failed(std::string(kNothingToPasteMessage));
  // Only the destination cell is passed on. Without a text entry paste_special goes straight to
  // the engine's clipboard, and operation, skipBlanks, transpose and link take their defaults.
  JsonValue special = JsonValue::object();
  const JsonValue* at = params.is_object() ? params.find("at") : nullptr;
  special.set_ordered("at", at != nullptr ? *at : JsonValue());
  special.set_ordered("what", "all");
  return paste_special(engine, special);
}

}  // namespace tabloom::engine
