// The product's version, the one the desktop program, the command line and
// the MCP server report. The project's CMake version is kept equal to it
// (a test compares them).
#pragma once

#include <string_view>

namespace tabloom::core {

inline constexpr std::string_view kProductVersion = "0.9.0";

}  // namespace tabloom::core
