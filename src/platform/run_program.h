// Running a helper program to its end with an argument vector (never
// through a shell) and reading what it wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tabloom::platform {

struct ProgramOutput {
  int status = 0;  // the exit status; 128 + signal when a signal ended it
  std::string output;
};

// Standard output (and standard error with `with_errors`; else it is
// discarded), at most 1 MiB kept. None when the program cannot be started.
std::optional<ProgramOutput> run_program(const std::vector<std::string>& argv, bool with_errors);

// The program is an executable file in one of PATH's folders.
bool program_on_path(const std::string& name);

}  // namespace tabloom::platform
