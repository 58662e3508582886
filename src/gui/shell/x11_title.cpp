// Writing the window title to the X server in both encodings it is read in.
// SDL converts WM_NAME through the C locale, which drops every character
// outside ASCII, so the title's em dash never showed; here both properties
// are written from the UTF-8 text directly.
#include "gui/shell/internal/x11_title.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace tabloom::gui {

void set_window_title_utf8(SDL_Window* window, const std::string& title) {
  SDL_SetWindowTitle(window, title.c_str());
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  XChangeProperty(display, xwindow, net_wm_name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  // WM_NAME for older readers: compound text made from the UTF-8 text.
  char* list[] = {const_cast<char*>(title.c_str())};
  XTextProperty property;
  if (Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &property) >= Success) {
    XSetWMName(display, xwindow, &property);
    XFree(property.value);
  }
  XFlush(display);
#endif
}

}  // namespace tabloom::gui
