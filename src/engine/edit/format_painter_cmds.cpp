// edit.formatPainter: a call without an `apply` range picks up the formats
// of the selection's primary range; a call with one paints them there.
#include <optional>
#include <string>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/edit/internal/format_painter.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

CommandResult<JsonValue> pick_up(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  engine.format_painter =
      FormatPainterState{doc->workbook, doc->workbook->active_sheet, doc->selection.primary_range(),
                         arg_bool(params, "sticky").value_or(false)};
  return ok_null();
}

CommandResult<JsonValue> apply(Engine& engine, const RangeRef& range) {
  if (!engine.format_painter) return CommandError::failed("Pick up a format first.");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Copies of the pick-up: the closure must not see the engine's state change.
  const FormatPainterState state = *engine.format_painter;
  const bool same_styles = state.workbook == doc->workbook || state.workbook->styles == doc->workbook->styles;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(paint_formats(ctx, state, range, same_styles));
    return JsonValue();
  }));
  if (!state.sticky) engine.format_painter.reset();
  return ok_null();
}

}  // namespace

CommandResult<JsonValue> format_painter_command(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> text = arg_str(params, "apply");
  const std::optional<RangeRef> range = text ? RangeRef::parse_a1(*text) : std::nullopt;
  if (!range) return pick_up(engine, params);
  return apply(engine, *range);
}

}  // namespace tabloom::engine
