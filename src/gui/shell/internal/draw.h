// Drawing one frame of the window with the toolkit's draw lists: the name
// box and formula bar, the grid with the active cell and the cell editor,
// the status bar and the message box. Included only by the shell's sources.
#pragma once

namespace tabloom::gui {

class GuiApp;
struct DisplayState;
struct FrameClock;
struct UserMessages;
struct WindowRequests;
struct WorkerJobs;

inline constexpr float kTopBarHeight = 30.0f;
inline constexpr float kNameBoxWidth = 110.0f;

// Installs the toolkit's dark or light visuals (its windows, popups and
// widgets), with the window and text colours of the program's palette.
void apply_toolkit_visuals(bool dark);
// Records the grid's rectangles in the app and draws everything.
void draw_frame(GuiApp& app);
// While a workbook file is read on a worker: its progress window and Cancel.
void draw_open_progress(WorkerJobs& workers, UserMessages& messages, WindowRequests& window, const FrameClock& clock,
                        const DisplayState& display);

}  // namespace tabloom::gui
