// The session bus address the window system library's start is given when
// the bus library would otherwise try to start a bus that cannot start.
// With no session bus named (DBUS_SESSION_BUS_ADDRESS unset, no bus socket
// in XDG_RUNTIME_DIR) and a display, the bus library forks the program and
// runs `dbus-launch`; where that program is not installed the attempt can
// only fail, after costing the start several milliseconds. Included only by
// the shell's sources.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tabloom::gui {

// An address no bus can be at (a path under a file): a connection to it
// fails at once, with nothing started.
inline constexpr const char* kNoSessionBus = "unix:path=/dev/null/bus";

// kNoSessionBus when the bus library would try to start a session bus and
// no `dbus-launch` is there to start it: not in /usr/bin, where the library
// looks first, nor in a folder of PATH (the system's default folders when
// PATH is unset). None when a bus is named, a bus socket is in the runtime
// folder, there is no display, or the program is there. `variable` reads
// the environment; `file_exists` tells whether anything is at a path.
std::optional<std::string> session_bus_stand_in(
    const std::function<std::optional<std::string>(const char*)>& variable,
    const std::function<bool(const std::string&)>& file_exists);

}  // namespace tabloom::gui
