// Paste Special's single-key accelerators: F, V, T and C choose what to
// paste, E toggles Transpose. They are read from the frame's own events
// before the toolkit sees them, only while no text field takes typed input,
// and never with Ctrl or Command, nor with Alt when it is AltGr (held, or
// pressed in the frame) or on a Mac, so that characters typed with AltGr
// stay characters.
#pragma once

#include <string>

#include "gui/internal/events.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

// Applies one pressed letter (lower or upper case); false for a letter that
// is no accelerator. An auto-repeat is used but changes nothing.
bool apply_paste_special_key(DialogState& dialog, char letter, bool repeat);

struct AcceleratorContext {
  bool text_input = false;  // a text field of the dialog takes typed input
  bool altgr_held = false;  // the right-hand Alt is down (from the window system)
  bool on_mac = false;
  // The letters held down since an earlier frame (their presses now are
  // auto-repeats); kept by the caller from frame to frame, may be null.
  std::string* held = nullptr;
};

// Applies the frame's accelerator presses in order and removes from `events`
// every key event of the letters whose modifiers qualify, and each one-
// character text event of a letter that was used.
void paste_special_accelerators(DialogState& dialog, InputBatch& events, const AcceleratorContext& context);

}  // namespace tabloom::gui
