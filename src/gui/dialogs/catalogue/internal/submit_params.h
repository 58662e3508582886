// The submit command's parameters of a dialog: its values, converted for
// the kinds whose fields do not map one to one onto the command's
// parameters (delimiter ticks into a list, column texts into lists, the
// scope a name had when its dialog opened, and so on).
#pragma once

#include "core/json.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

core::json::JsonValue command_params(const DialogState& dialog);

}  // namespace tabloom::gui
