// Handing the program's own input events to the toolkit, so that toolkit
// widgets holding the keyboard (text fields, the colour palette) get keys
// and text while the grid keeps its own key handling; and a toolkit frame
// without a window, which drives those widgets headless.
#pragma once

#include <functional>
#include <string>

#include "gui/internal/events.h"

namespace tabloom::gui {

struct ToolkitKeyboard;

// Tells the toolkit which of the program's keys are its navigation and
// editing keys; once per toolkit context.
void map_toolkit_keys();

struct HostServices;

// The toolkit's text fields (a dialog's boxes) paste the system clipboard's
// text, without a trailing line break (a copied cell's), and copy to it;
// by default the toolkit keeps a clipboard of its own that nothing else
// reaches. Once per toolkit context; `host` outlives it.
void connect_toolkit_clipboard(HostServices& host);
// What a toolkit text field pastes from the clipboard's text.
std::string toolkit_paste_text(std::string text);

// Gives the toolkit this frame's pointer, keys, modifiers and typed text. A
// key pressed and released within one batch (injected input does that) is
// released at the next call, so the toolkit still sees the press.
// `held` is what the keyboard holds now: each call starts from it, so the
// modifiers of an injected chord (Ctrl+A) do not stay held for the toolkit
// after the chord, where they would swallow the characters typed next.
void feed_toolkit(const InputBatch& events, Modifiers held = {});
// A key or button release is waiting for the next frame (so one should come soon).
bool toolkit_release_pending();

// The toolkit's popups and keyboard focus when the last frame ended: an open
// popup (menus, the colour palette, the modal message box) and an active
// widget (a text field being edited, a button held down).
ToolkitKeyboard toolkit_keyboard_state();
// The toolkit's id of the message box's popup, set where the box is drawn.
unsigned& message_box_popup_id();
// A message box dismissed between two frames (by the control channel, a
// program step) still stands in the toolkit's popups: closed before the
// next frame reads them, it neither takes that frame's keys nor, being
// modal, the clicks on what lies under it.
void close_dismissed_message_box(bool message_box_shown);

// Whether a toolkit widget held the keyboard when the last frame ended: an
// active item (a text field being edited, a button held down), or an open
// popup other than the modal message box (which the application answers
// itself).
bool toolkit_owns_keyboard(bool message_box_shown);

// The events the application handles itself: all of them, or only the
// pointer's while a toolkit widget holds the keyboard.
InputBatch events_for_app(const InputBatch& events, bool toolkit_has_keyboard);
// Whether the batch holds a key or typed text.
bool holds_typing(const InputBatch& events);

// A toolkit context with the default font and no renderer: each frame
// feeds the events, runs `body` inside a window at the top-left corner
// (or, without `body_window`, outside any window, for a body that opens
// windows of its own) and ends the frame. One at a time; the shell's
// window is not running.
class HeadlessToolkit {
 public:
  HeadlessToolkit(float width, float height, bool body_window = true);
  ~HeadlessToolkit();
  HeadlessToolkit(const HeadlessToolkit&) = delete;
  HeadlessToolkit& operator=(const HeadlessToolkit&) = delete;

  void frame(const InputBatch& events, const std::function<void()>& body);

 private:
  bool body_window_ = true;
};

}  // namespace tabloom::gui
