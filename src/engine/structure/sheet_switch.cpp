// Switching the active sheet: sheet.activate by index or name (hidden
// sheets too), and sheet.next / sheet.previous to the nearest visible sheet
// without wrapping around. They change the document's active sheet and
// selection directly, not through an edit, and leave a clean document clean.
#include <algorithm>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/sheet_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

CommandResult<JsonValue> activate_sheet_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  doc->activate_sheet(index);
  const model::Sheet* sheet = doc->workbook->active();
  JsonValue out = JsonValue::object();
  out.set_ordered("name", sheet != nullptr ? sheet->name : std::string());
  out.set_ordered("sheet", index);
  return out;
}

namespace {

CommandResult<JsonValue> step_visible_sheet(Engine& engine, int direction) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  const model::Workbook& wb = *doc->workbook;
  const std::int64_t n = static_cast<std::int64_t>(wb.sheet_count());
  if (n == 0) return ok_null();
  std::int64_t i = static_cast<std::int64_t>(std::min<std::uint64_t>(wb.active_sheet, n - 1));
  for (std::int64_t step = 0; step < n; ++step) {
    i = std::clamp<std::int64_t>(i + direction, 0, n - 1);
    if (wb.sheet(static_cast<std::uint64_t>(i))->visibility == model::Visibility::Visible) {
      doc->activate_sheet(static_cast<std::uint64_t>(i));
      break;
    }
  }
  return ok_null();
}

}  // namespace

CommandResult<JsonValue> next_sheet_command(Engine& engine, const JsonValue& /*params*/) {
  return step_visible_sheet(engine, +1);
}

CommandResult<JsonValue> previous_sheet_command(Engine& engine, const JsonValue& /*params*/) {
  return step_visible_sheet(engine, -1);
}

}  // namespace tabloom::engine
