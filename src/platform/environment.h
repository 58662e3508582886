// Environment variables that carry secrets, removing a file by path, and
// starting a desktop helper program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tabloom::platform {

// The variable's value, removed from the environment in the same step, so
// that programs started later do not inherit it. None when it is not set.
std::optional<std::string> take_env_var(const char* name);
// The variable's value without removing it; none when it is not set.
std::optional<std::string> env_var(const char* name);

// Removes the file; false when nothing was removed.
bool remove_file(const std::string& path);

// Starts a program found on PATH with exactly these arguments (the first is
// the program's name), never through a shell, and does not wait for it.
// The system's text on failure.
core::Status start_detached(const std::vector<std::string>& argv);

}  // namespace tabloom::platform
