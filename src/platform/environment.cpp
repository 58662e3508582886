// Environment variables and file removal over the C library.
#include "platform/environment.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/confined_open.h"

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

core::Status start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return core::make_error("no program to start");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return core::make_error(error_text(rc));
  // Reaped on a thread of its own so that no zombie stays behind.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return core::ok_status();
}

}  // namespace tabloom::platform
