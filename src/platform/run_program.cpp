// Helper programs run to their end, their output read through a pipe.
#include "platform/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tabloom::platform {

// Spawns the child with its output on a pipe, drains the pipe to its end, then collects the exit
// status. An empty argv gives none, since args[0] names the program.
std::optional<ProgramOutput> run_program(const std::vector<std::string>& argv, bool with_errors) {
  if (argv.empty()) return std::nullopt;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copies made by dup2 lose that flag
  // and stay open there.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (with_errors) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which outlive the call; posix_spawnp only wants a
  // non-const type.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not through errno.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The parent's write end goes next: while it stayed open, the read loop would never see the end
  // of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  ProgramOutput result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past the cap the bytes are dropped but reading goes on, because a full pipe would block the
    // child and it would never exit.
    if (result.output.size() < (std::size_t{1} << 20)) result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return result;
}

bool program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    // Without a colon, substr takes the whole remainder and rest becomes empty, which ends the
    // loop. "/usr/bin::/bin" tries /usr/bin, skips the empty entry, then tries /bin.
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) continue;
    if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace tabloom::platform
