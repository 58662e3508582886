// The Goal Seek dialog's body: its three fields, OK and Cancel.
#include <imgui.h>

#include "gui/dialogs/form/form.h"
#include "gui/dialogs/goal_seek/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/shell/internal/view_bodies.h"

namespace tabloom::gui {

void draw_goal_seek_dialog(DialogFrame& f) {
  draw_form_fields(f);
  bool ok = false;
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok && goal_seek_ok(f.ctx, f.dialog).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
