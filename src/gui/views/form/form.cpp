// Opening and submitting the generic form dialog.
#include "gui/views/form/form.h"

#include "engine/registry.h"
#include "gui/app/internal/app.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

// Builds a dialog from the registered command that the view row submits, fills it from the active
// document and makes it the app's dialog; OK later submits it.
core::Status open_command_form(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params) {
  const engine::CommandDescriptor* command = engine::find_command(row.submit);
  if (command == nullptr) {
    return core::make_error("The " + std::string(row.title) + " dialog is not available yet.");
  }
  DialogState d = command_dialog(*command, row.id, row.title, params);
  // Needs the fields and defaults from command_dialog, and does nothing when no document is open.
  prefill_from_selection(d, app.engine.active_document());
  app.dialog = std::move(d);
  return core::ok_status();
}

void press_form_ok(GuiApp& app) {
  core::Result<core::json::JsonValue> done = submit_dialog(app);
  if (!done.ok()) app.report_error(done.error());
}

}  // namespace tabloom::gui
