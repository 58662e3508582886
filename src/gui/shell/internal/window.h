// The window shell: one window with an OpenGL context (3.3, else 2.1), the
// frame loop that turns window-system events into the program's own events
// and drives GuiApp, the drawing of one frame of it, and the capture of
// screenshots.
#pragma once

#include <functional>
#include <string>

#include "gui/internal/host.h"

namespace tabloom::gui {

class GuiApp;

struct WindowOptions {
  std::string title = "YXO Sheets";
  int width = 1440;
  int height = 900;
  int min_width = 640;
  int min_height = 420;
  // The desktop's name for the program's windows (X11 WM_CLASS, Wayland app id).
  std::string app_id = "local.yxo.sheets";
  // When start-up began (milliseconds since 1970), for the timed log line
  // of the first painted frame; 0: when the window was made.
  double started_at_ms = 0;
  // Called once the first frame is on the screen, for work the start leaves
  // until then (a library loaded during the first frame would hold up the
  // graphics driver's own loads).
  std::function<void()> on_shown;
};

struct ShellResult {
  enum class Kind { Closed, NoDisplay, NoOpenGL };
  Kind kind = Kind::Closed;
  std::string error;
};

// The desktop's services through the window system: the plain-text
// clipboard (the window system has no HTML flavour here, so copies fall
// back to plain text). Usable once the window runs.
HostServices desktop_host_services();

// Names the window's class for the desktop through the environment variables
// the window system library reads, keeping a class the user set. The C
// library's environment is not safe to change while other threads read it
// (a growing variable list is moved and the old one freed), so the program
// calls this before it starts any thread; run_window's own call then
// changes nothing.
void set_window_class_environment(const std::string& app_id);

// Starts the window system library's events, where it connects to the
// desktop's message buses. With no session bus named, the bus library
// would try to start one through `dbus-launch`; where that program is not
// installed the attempt is left out (it could only fail, and it forks the
// program), and the environment is as it was afterwards. Like the window
// class, called before the program starts any thread, as the environment
// changes for the moment of the start; run_window's own start of the
// events then changes nothing.
void start_window_events();

// One frame of the window drawn with the toolkit (shell/internal/draw.cpp):
// the title bar, ribbon, formula bar, side panes, grid and bottom strip, or
// the File view, with the popups, dialog and messages over them; each part
// is handed the parts of the application it draws, and where the frame put
// the areas is recorded in them.
void draw_frame(GuiApp& app);

// Runs until the window closes. `on_created` is called once the window and
// its renderer exist, with a handle other threads may use to ask for a frame.
ShellResult run_window(GuiApp& app, const WindowOptions& options,
                       const std::function<void(std::function<void()>)>& on_created);

}  // namespace tabloom::gui
