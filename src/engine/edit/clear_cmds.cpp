// The five Clear commands: one routine called with a clear kind, run as one
// edit over the ranges of the selection in order.
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/clear_cells.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

// Resolves the sheet and the selection first, so bad parameters are refused before an edit starts.
// The ranges then go one by one to clear_range inside a single run_edit, and the first error ends
// the loop and is returned. The entry points below differ only in the ClearKind they pass, and on
// success they return null.
CommandResult<JsonValue> clear_cells(Engine& engine, const JsonValue& params, ClearKind kind) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<RangeRef> ranges, resolve_selection(engine, params));
  bool untick_boxes = false;
  if (kind == ClearKind::Contents) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    // Decided once over the whole selection before anything is cleared. Asking again for each
    // range could give a different answer once an earlier range had been changed.
    untick_boxes = checked_box_in(*doc->workbook, sheet, ranges);
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    for (const RangeRef& range : ranges) YXO_CMD_TRY(clear_range(ctx, sheet, range, kind, untick_boxes));
    return JsonValue();
  }));
  return ok_null();
}

}  // namespace

CommandResult<JsonValue> clear_all(Engine& e, const JsonValue& p) {
  return clear_cells(e, p, ClearKind::All);
}

CommandResult<JsonValue> clear_formats(Engine& e, const JsonValue& p) {
  return clear_cells(e, p, ClearKind::Formats);
}

CommandResult<JsonValue> clear_contents(Engine& e, const JsonValue& p) {
  return clear_cells(e, p, ClearKind::Contents);
}

CommandResult<JsonValue> clear_comments(Engine& e, const JsonValue& p) {
  return clear_cells(e, p, ClearKind::Comments);
}

CommandResult<JsonValue> clear_hyperlinks(Engine& e, const JsonValue& p) {
  return clear_cells(e, p, ClearKind::Hyperlinks);
}

}  // namespace tabloom::engine
