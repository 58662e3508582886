// Pieces of start-up and of the window's raw input that need no window:
// the program's icon, opening workbooks named on the command line or
// dropped on the window, and the hook that reports an internal fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabloom::gui {

class AppCommands;

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top first
};

// The program's icon: a green sheet with a white grid, drawn at start.
WindowIcon window_icon();

// Opens each path in order (empty or non-UTF-8 paths skipped): the path
// goes first in the recent list, a failure is shown in the message box.
void open_workbook_paths(AppCommands& commands, const std::vector<std::string>& paths);

// "internal error: " and the fault's description, logged at error level
// (or written to standard error when the log takes no errors).
std::string internal_error_text(std::string_view description);
// Installs the process-wide hook that reports a fault before the program ends.
void install_fault_hook();

}  // namespace tabloom::gui
