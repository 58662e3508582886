// The edit module's clipboard commands: copy, cut, paste, Paste Special and
// Cancel Copy, and moving a block of cells.
#include <optional>

#include "core/addr.h"
#include "core/json.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/clipboard/internal/paste_special.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::json::JsonValue;

CommandResult<JsonValue> copy_command(Engine& engine, const JsonValue& params) {
  return copy_to_clipboard(engine, params, false);
}

CommandResult<JsonValue> cut_command(Engine& engine, const JsonValue& params) {
  return copy_to_clipboard(engine, params, true);
}

CommandResult<JsonValue> clear_clipboard_command(Engine& engine, const JsonValue&) {
  engine.clipboard.reset();
  engine.format_painter.reset();
  return ok_null();
}

CommandResult<JsonValue> move_cells_command(Engine& engine, const JsonValue& params) {
  // The move borrows the clipboard: whatever the user copied before is
  // there again afterwards, whether the move was made or refused.
  struct KeepClipboard {
    Engine& engine;
    std::shared_ptr<const ClipboardPayload> kept;
    ~KeepClipboard() { engine.clipboard = std::move(kept); }
  } keep{engine, engine.clipboard};
  const JsonValue* range = params.find("range");
  const JsonValue* to = params.find("to");
  const JsonValue* sheet = params.find("sheet");
  // A block that would not fit below and right of its new top-left cell
  // is refused before anything is cut: a paste cut short at the sheet's
  // edge would lose the cells that did not fit.
  const std::optional<core::RangeRef> block =
      range != nullptr && range->is_string() ? core::RangeRef::parse_a1(range->as_string()) : std::nullopt;
  const std::optional<core::CellRef> landing =
      to != nullptr && to->is_string() ? core::CellRef::parse_a1(to->as_string()) : std::nullopt;
  if (block && landing &&
      (std::uint64_t{landing->row} + (block->end.row - block->start.row) > core::kLastRow ||
       std::uint64_t{landing->col} + (block->end.col - block->start.col) > core::kLastCol)) {
    return CommandError::failed("The cells cannot be moved past the edge of the sheet.");
  }
  JsonValue cut = JsonValue::object();
  if (range != nullptr) cut.set_ordered("range", *range);
  if (sheet != nullptr) cut.set_ordered("sheet", *sheet);
  YXO_CMD_TRY(copy_to_clipboard(engine, cut, true));
  JsonValue paste = JsonValue::object();
  paste.set_ordered("at", to != nullptr ? *to : JsonValue());
  if (sheet != nullptr) paste.set_ordered("sheet", *sheet);
  paste.set_ordered("what", "all");
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue pasted, paste_special(engine, paste));
  JsonValue result = JsonValue::object();
  const JsonValue* at = pasted.find("pasted");
  result.set_ordered("moved", at != nullptr ? *at : JsonValue());
  return result;
}

}  // namespace tabloom::engine
