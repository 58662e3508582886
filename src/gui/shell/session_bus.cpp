// The window system library's events started without a session bus start
// that can only fail.
#include "gui/shell/internal/session_bus.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "gui/shell/internal/window.h"
#include "platform/environment.h"

namespace tabloom::gui {

std::optional<std::string> session_bus_stand_in(
    const std::function<std::optional<std::string>(const char*)>& variable,
    const std::function<bool(const std::string&)>& file_exists) {
  if (variable("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  // The bus library starts a bus only for a display.
  if (variable("DISPLAY").value_or("").empty()) return std::nullopt;
  if (const std::optional<std::string> runtime = variable("XDG_RUNTIME_DIR");
      runtime && !runtime->empty() && file_exists(*runtime + "/bus")) {
    return std::nullopt;
  }
  constexpr std::string_view kLauncher = "dbus-launch";
  if (file_exists("/usr/bin/" + std::string(kLauncher))) return std::nullopt;
  // Then as the C library's exec looks a program up: each folder of PATH,
  // an empty one being the current folder.
  const std::string path = variable("PATH").value_or("/bin:/usr/bin");
  for (std::size_t from = 0; from <= path.size();) {
    std::size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    const std::string folder = to > from ? path.substr(from, to - from) : ".";
    if (file_exists(folder + "/" + std::string(kLauncher))) return std::nullopt;
    from = to + 1;
  }
  return std::string(kNoSessionBus);
}

void start_window_events() {
  const std::optional<std::string> stand_in = session_bus_stand_in(
      [](const char* name) { return platform::env_var(name); },
      [](const std::string& file) { return access(file.c_str(), F_OK) == 0; });
  // Named for the library's start only: taken away again at once, so that
  // the programs this one starts see the environment it was given.
  if (stand_in) setenv("DBUS_SESSION_BUS_ADDRESS", stand_in->c_str(), 1);
  // A failure is the window's to report: its own start of the events fails the same way.
  (void)SDL_Init(SDL_INIT_EVENTS);
  if (stand_in) unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace tabloom::gui
