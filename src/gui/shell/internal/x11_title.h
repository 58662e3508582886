// The window's title as the window manager reads it: `_NET_WM_NAME` in
// UTF-8 and `WM_NAME` as compound text, so "— Edited" and names outside
// Latin-1 show whole. Included only by the shell's sources.
#pragma once

#include <string>

struct SDL_Window;

namespace tabloom::gui {

// Sets both properties on an X11 window; elsewhere it sets SDL's title.
void set_window_title_utf8(SDL_Window* window, const std::string& title);

}  // namespace tabloom::gui
