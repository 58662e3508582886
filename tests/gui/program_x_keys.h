// Real X input for the program tests: whether xdotool is there, and the
// environment an X client needs to reach the program's own display (its
// authority file and the display named in the server's entry there).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "program_launcher.h"
#include "scratch_dir.h"

namespace tabloom::gui::test {

inline bool xdotool_installed() { return std::system("command -v xdotool > /dev/null 2>&1") == 0; }

// "XAUTHORITY=… DISPLAY=:N", to put before an X client's command; empty
// (and the test failed) when no display of the authority file answers.
// xvfb-run adds an entry for each display it tries before starting its
// server on one: where the display it tried first was taken meanwhile (by a
// server of a test beside this one, or one still going down), the file
// names that display first. The display is the one that lets a client in
// with this file's cookie, which is new for every server.
inline std::string x_client_environment(const std::string& xauthority, const ScratchDir& dir) {
  const std::string listed = dir.str("xauth-list.txt");
  if (std::system(("xauth -f " + xauthority + " list > " + listed + " 2>/dev/null").c_str()) != 0) {
    ADD_FAILURE() << "xauth could not list " << xauthority;
    return {};
  }
  const std::string entries = read_all(listed);
  std::istringstream lines(entries);
  // Without xdotool to ask, the last display tried: the one its server started on.
  const bool can_ask = xdotool_installed();
  std::string last;
  for (std::string entry; std::getline(lines, entry);) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    const std::string env =
        "XAUTHORITY=" + xauthority + " DISPLAY=" + entry.substr(colon, entry.find_first_of(" \t", colon) - colon);
    if (can_ask && std::system((env + " xdotool getdisplaygeometry > /dev/null 2>&1").c_str()) == 0) return env;
    last = env;
  }
  if (!can_ask && !last.empty()) return last;
  ADD_FAILURE() << "no display of the authority file lets a client in: " << entries;
  return {};
}

// Real key presses, as xdotool names them ("Down", "ctrl+c"), one after
// another, each once the window has drawn two frames after the one before:
// keys that reach the window within one frame (a loaded machine's frames
// come slowly) are seen by the toolkit together, a key pressed twice in a
// frame as once. The status of the first xdotool that failed, else 0.
inline int x_keys_a_frame_apart(mcp::ControlClient& client, const std::string& env, const std::string& names) {
  std::istringstream each(names);
  for (std::string name; each >> name;) {
    if (const int status = std::system((env + " xdotool key " + name + " > /dev/null 2>&1").c_str()); status != 0) {
      return status;
    }
    wait_input_handled(client);
    wait_frames(client, 2);
  }
  return 0;
}

// The real pointer moved to a point of the program's window, in the
// window's own coordinates as the reports give them (the window stands
// where the X server put it, not always at the screen's corner), then
// `then` (more of xdotool's commands: "click 1"). xdotool's status.
inline int x_pointer_at(const std::string& env, float x, float y, const std::string& then = {}) {
  const std::string at = std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
  return std::system((env + " xdotool search --name Book1 mousemove --window %1 " + at + " " + then +
                      " > /dev/null 2>&1").c_str());
}

}  // namespace tabloom::gui::test
