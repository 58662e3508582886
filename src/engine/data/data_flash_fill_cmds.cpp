// Flash Fill on the Data tab: the same command as the one on the Home tab's
// Fill menu, run through the executor so that the whole action is journaled
// and undone once, as the Data command.
#include "engine/data/internal/data_handlers.h"
#include "engine/executor.h"

namespace tabloom::engine {

CommandResult<core::json::JsonValue> data_flash_fill(Engine& engine, const core::json::JsonValue& params) {
  // Nested inside this command, the inner run leaves no journal entry or
  // undo step of its own.
  return dispatch_command(engine, "edit.flashFill", params);
}

}  // namespace tabloom::engine
