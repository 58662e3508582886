// The About dialog's row functions.
#include "gui/dialogs/about/internal/state.h"

#include <memory>

#include "gui/dialogs/host/internal/host.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_model.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

core::Status open_about_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue&) {
  ctx.dialog = DialogState::custom(row.id, row.title, core::json::JsonValue::object());
  // Set after the assignment above, which installs a new dialog state; a model attached earlier
  // would belong to the old one.
  ctx.dialog->model = std::make_unique<ValuelessDialog>();
  return core::ok_status();
}

core::Result<core::json::JsonValue> confirm_about_dialog(const DialogContext& ctx) {
  // There are no values to apply, so OK takes the same path as cancelling. A failure to close is
  // passed on as this command's error.
  core::Status closed = cancel_open_dialog(ctx);
  if (!closed.ok()) return core::make_error(closed.error());
  return core::json::JsonValue();
}

}  // namespace tabloom::gui
