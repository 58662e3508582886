// Real X input for the program tests: whether xdotool is there, and the
// environment an X client needs to reach the program's own display (its
// authority file and the display named in the server's entry there).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "program_launcher.h"
#include "scratch_dir.h"

namespace tabloom::gui::test {

inline bool xdotool_installed() { return std::system("command -v xdotool > /dev/null 2>&1") == 0; }

// "XAUTHORITY=… DISPLAY=:N", to put before an X client's command; empty
// (and the test failed) when the authority file names no display.
inline std::string x_client_environment(const std::string& xauthority, const ScratchDir& dir) {
  const std::string listed = dir.str("xauth-list.txt");
  if (std::system(("xauth -f " + xauthority + " list > " + listed + " 2>/dev/null").c_str()) != 0) {
    ADD_FAILURE() << "xauth could not list " << xauthority;
    return {};
  }
  const std::string entry = read_all(listed);
  const std::size_t colon = entry.find(':');
  if (colon == std::string::npos) {
    ADD_FAILURE() << "no display in the authority file: " << entry;
    return {};
  }
  return "XAUTHORITY=" + xauthority + " DISPLAY=" + entry.substr(colon, entry.find_first_of(" \t", colon) - colon);
}

}  // namespace tabloom::gui::test
