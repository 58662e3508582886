// The window of the one open dialog. Included only by the shell's sources.
#pragma once

namespace tabloom::gui {

struct DialogContext;
struct DisplayState;
struct WorkerJobs;

// Draws the open dialog, if any: a window titled as the dialog is, centred
// in the window, with the body its registry row draws; over it, while the
// dialog's long command runs, its progress and Cancel.
void draw_dialog(const DialogContext& ctx, WorkerJobs& workers, const DisplayState& display);

}  // namespace tabloom::gui
