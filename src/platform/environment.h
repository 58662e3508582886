// Environment variables that carry secrets, and removing a file by path.
#pragma once

#include <optional>
#include <string>

namespace tabloom::platform {

// The variable's value, removed from the environment in the same step, so
// that programs started later do not inherit it. None when it is not set.
std::optional<std::string> take_env_var(const char* name);
// The variable's value without removing it; none when it is not set.
std::optional<std::string> env_var(const char* name);

// Removes the file; false when nothing was removed.
bool remove_file(const std::string& path);

}  // namespace tabloom::platform
