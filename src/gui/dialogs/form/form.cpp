// Opening and submitting the generic form dialog.
#include "gui/dialogs/form/form.h"

#include "engine/engine.h"
#include "engine/registry.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

core::Status open_command_form(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params) {
  const engine::CommandDescriptor* command = engine::find_command(row.submit);
  // Looked up before anything is built, so an unknown command returns an error and leaves the
  // context's dialog untouched.
  if (command == nullptr) {
    return core::make_error("The " + std::string(row.title) + " dialog is not available yet.");
  }
  DialogState d = command_dialog(*command, row.id, row.title, params);
  // Comes after command_dialog has laid down the defaults and the opener's values, since it works
  // on the fields that call created.
  prefill_from_selection(d, ctx.engine.active_document());
  ctx.dialog = std::move(d);
  return core::ok_status();
}

void press_form_ok(const DialogContext& ctx) {
  core::Result<core::json::JsonValue> done = submit_dialog(ctx);
  // Only a failure needs work here; it is reported instead of returned, as the button's caller
  // gets no result.
  if (!done.ok()) ctx.commands.report_error(done.error());
}

}  // namespace tabloom::gui
