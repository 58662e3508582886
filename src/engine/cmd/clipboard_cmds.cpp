// The edit module's clipboard commands: copy, cut, paste, Paste Special and
// Cancel Copy.
#include "core/json.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/clipboard/internal/paste_special.h"
#include "engine/cmd/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Copy and cut share copy_to_clipboard and differ in its last argument, which marks the payload as
// cut, while the clear command empties the engine's stored state.
CommandResult<JsonValue> copy_command(Engine& engine, const JsonValue& params) {
  return copy_to_clipboard(engine, params, false);
}

CommandResult<JsonValue> cut_command(Engine& engine, const JsonValue& params) {
  return copy_to_clipboard(engine, params, true);
}

CommandResult<JsonValue> clear_clipboard_command(Engine& engine, const JsonValue&) {
  engine.clipboard.reset();
  // The format painter is dropped together with the clipboard, so one command ends both.
  engine.format_painter.reset();
  return ok_null();
}

}  // namespace tabloom::engine
