// Paste Special's single-key accelerators: F, V, T and C choose what to
// paste, E toggles Transpose. Only while no text field takes typed input
// and without Ctrl or Command (Alt only when it is not AltGr).
#pragma once

#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

// Applies one pressed letter (lower or upper case); false for a letter that
// is no accelerator. An auto-repeat is used but changes nothing.
bool apply_paste_special_key(DialogState& dialog, char letter, bool repeat);

}  // namespace tabloom::gui
