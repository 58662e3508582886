// The About dialog's row functions.
#include "gui/dialogs/about/internal/state.h"

#include <memory>

#include "gui/app/internal/app.h"
#include "gui/views/internal/dialog_model.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

core::Status open_about_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue&) {
  app.dialog = DialogState::custom(row.id, row.title, core::json::JsonValue::object());
  app.dialog->model = std::make_unique<ValuelessDialog>();
  return core::ok_status();
}

core::Result<core::json::JsonValue> confirm_about_dialog(GuiApp& app) {
  core::Status closed = cancel_open_dialog(app);
  if (!closed.ok()) return core::make_error(closed.error());
  return core::json::JsonValue();
}

}  // namespace tabloom::gui
