// Environment variables and file removal over the C library.
#include "platform/environment.h"

#include <unistd.h>

#include <cstdlib>

namespace tabloom::platform {

std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> take_env_var(const char* name) {
  std::optional<std::string> value = env_var(name);
  if (value) ::unsetenv(name);
  return value;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace tabloom::platform
