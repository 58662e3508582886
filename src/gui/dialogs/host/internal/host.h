// The dialog host, without the toolkit: each frame the shell takes the open
// dialog out of the application's slot, lets its body draw and fill in the
// frame's outcome, and hands both back here. The host then decides what the
// user's actions mean: run the submit command (a failure keeps the dialog
// open with every value), close, hand over to a dialog the body opened
// (keeping this one as its parent while it stays open) or go back to the
// parent. The control channel's OK and Cancel go through the same decision.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

struct DialogContext;
struct DisplayState;
struct UiState;

// What a body and the window did with the dialog this frame.
struct DialogOutcome {
  bool keep_open = true;        // cleared by Cancel and by a finishing choice
  bool submitted = false;       // OK (or Enter on a single-line field)
  bool escape = false;          // Escape was pressed this frame
  bool escape_consumed = false;  // Escape ended a reference edit instead
  bool window_open = true;  // the window's own close button
  // Enter this frame belongs to something else: a multi-line field (where it
  // is a line break) or the message box it dismisses. OK ignores it.
  bool enter_taken = false;
  std::string action;       // a prompt's choice ("edit", "exitAnyway")
};

// What a dialog body is given each frame: the dialog out of the slot, so a
// body may open another dialog (which lands in the slot) while it draws.
struct DialogFrame {
  const DialogContext& ctx;
  // The window's size and what the toolkit holds, as the frame found them.
  const DisplayState& display;
  DialogState& dialog;
  DialogOutcome& outcome;
};

// The window's width in points for a kind (300 while a reference is being
// picked in the collapsed bar).
float dialog_width(const DialogState& dialog);
// The same in pixels: the points at the interface size, widened to
// `title_pixels` (what the title bar needs for the title and the close
// button), no wider than the program's window leaves (16 pixels short of
// its width).
float dialog_window_width(const UiState& ui, const DisplayState& display, const DialogState& dialog,
                          float title_pixels = 0);
// The least height of the window in pixels: 240 points for Insert Picture,
// so its window keeps its size while the notes below the fields come and
// go; 0 (as tall as the body) for every other kind.
float dialog_window_min_height(const UiState& ui, const DialogState& dialog);
// The most height of the window in pixels: its title bar and buttons stay
// inside the program's window (96 pixels short of its height), never
// under `least`; a taller body scrolls.
float dialog_window_max_height(const DisplayState& display, float least);

// The open dialog, moved out of the slot; none when no dialog is open.
std::optional<DialogState> take_dialog(const DialogContext& ctx);

// The end of a dialog's frame: the decision table above. Returns the submit
// command's answer when it ran (an error when it failed or a check refused
// OK), null otherwise.
core::Result<core::json::JsonValue> finish_dialog_frame(const DialogContext& ctx, DialogState dialog,
                                                        DialogOutcome outcome);

// The parameters the submit command is run with: the values after the
// kind's conversion, and for Paste Special the system clipboard's text when
// it is not the program's own copy.
core::json::JsonValue dialog_submit_params(const DialogContext& ctx, const DialogState& dialog);

// OK: checks the fields, then runs the submit command through the router.
// The dialog closes on success and stays open (with the error) otherwise.
core::Result<core::json::JsonValue> submit_dialog(const DialogContext& ctx);

// The open dialog's OK and Cancel as the control channel asks for them: a
// row's own confirm or cancel where it has one, else the submit above or a
// close through the decision table, so a child dialog hands back to its
// parent.
core::Result<core::json::JsonValue> confirm_open_dialog(const DialogContext& ctx);
core::Status cancel_open_dialog(const DialogContext& ctx);

}  // namespace tabloom::gui
