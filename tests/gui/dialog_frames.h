// Drawing the open dialog's body inside a headless toolkit frame, the way
// the window's host does: out of the slot, the body, then the host's
// decision.
#pragma once

#include "gui/app/internal/app.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui::test {

// `body` stands in for the registry's when the dialog is a test's own.
inline core::Result<core::json::JsonValue> draw_dialog_body_in_place(GuiApp& app,
                                                                     void (*body)(DialogFrame&) = nullptr) {
  const DialogContext ctx = dialog_context_of(app);
  std::optional<DialogState> taken = take_dialog(ctx);
  if (!taken) return core::json::JsonValue();
  DialogState d = std::move(*taken);
  DialogOutcome out;
  DialogFrame frame{ctx, app.display, d, out};
  const ViewRow* row = find_view(d.kind == "note" ? std::string_view("comment") : std::string_view(d.kind));
  if (body != nullptr) {
    body(frame);
  } else if (DialogBody own = row != nullptr ? dialog_body_of(*row) : nullptr; own != nullptr) {
    own(frame);
  }
  return finish_dialog_frame(ctx, std::move(d), std::move(out));
}

}  // namespace tabloom::gui::test
