// The window's areas drawn with the toolkit's draw lists (the frame as a
// whole is drawn by draw_frame, shell/internal/window.h): the toolkit's
// visuals, the formula bar's sizes and the open's progress window. Included
// only by the shell's sources.
#pragma once

namespace tabloom::gui {

struct DisplayState;
struct FrameClock;
struct UserMessages;
struct WindowRequests;
struct WorkerJobs;

// The formula bar's row and its name box, in points.
inline constexpr float kTopBarHeight = 30.0f;
inline constexpr float kTopBarExpandedHeight = 72.0f;
inline constexpr float kNameBoxWidth = 118.0f;
inline constexpr float kNameBoxHeight = 24.0f;

// Installs the toolkit's dark or light visuals (its windows, popups and
// widgets), with the window and text colours of the program's palette.
void apply_toolkit_visuals(bool dark);
// While a workbook file is read on a worker: its progress window and Cancel.
void draw_open_progress(WorkerJobs& workers, UserMessages& messages, WindowRequests& window, const FrameClock& clock,
                        const DisplayState& display);

}  // namespace tabloom::gui
