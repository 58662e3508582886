// The font faces installed on the system (fontconfig): each face's family
// name, file, index inside the file, OpenType weight and slant.
#pragma once

#include <string>
#include <vector>

namespace tabloom::platform {

struct InstalledFace {
  std::string family;
  std::string path;
  int index = 0;
  float weight = 400;  // OpenType scale: 400 regular, 700 bold
  bool italic = false;
};

// Every scalable face that fontconfig knows; empty when it cannot start.
// Slow (reads the font cache): call it off the interface thread.
std::vector<InstalledFace> list_installed_faces();

}  // namespace tabloom::platform
