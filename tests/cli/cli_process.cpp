// The subprocess runner: posix_spawn with pipes, both streams drained
// together so that neither fills up, SIGPIPE reset to its default action in
// the child so that the program's own handling is what is tested.
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Starts a program with its standard streams redirected and collects what it wrote and how it
// ended. run_program takes one Pipe per output stream, turns it into a terminal or closes its
// reading end as the options ask, spawns the child, drops its own writing ends, lets drain fill
// the ProcessResult and only then reaps the child. A missing terminal or a failed spawn is
// reported to the running test through ADD_FAILURE, and the result's code stays -1.
extern char** environ;

namespace tabloom::cli::test {

namespace {

// Owns both descriptors; -1 means closed, so run_program can close an end early and the destructor
// then skips it.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // Close-on-exec keeps spare copies out of the child: a reading end left open there would stop
    // a closed stdout from looking closed.
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Reads both pipes until each reaches its end.
void drain(Pipe& out, Pipe& err, ProcessResult& result) {
  char buffer[65536];
  while (out.read >= 0 || err.read >= 0) {
    // poll ignores a negative descriptor and sets its revents to 0, so a finished stream can stay
    // in the array while the other goes on.
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    Pipe* pipes[2] = {&out, &err};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      if (pipes[i]->read < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(pipes[i]->read, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // Errors count as the end too: on Linux, reading a pseudo-terminal whose other side has
        // closed fails with EIO instead of returning 0.
        pipes[i]->close_read();
      }
    }
  }
}

// The stream becomes a pseudo-terminal in raw mode: the program writes to
// its terminal side, the test reads the controlling side as the pipe's
// reading end.
bool make_terminal(Pipe& pipe) {
  // The constructor has already opened an ordinary pipe, whose descriptors would be lost if they
  // were just overwritten.
  pipe.close_read();
  pipe.close_write();
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
  pipe.read = master;
  pipe.write = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  if (pipe.write < 0 || ::tcgetattr(pipe.write, &raw) != 0) return false;
  ::cfmakeraw(&raw);
  ::tcsetattr(pipe.write, TCSANOW, &raw);
  return true;
}

}  // namespace

ProcessResult run_cli(const std::vector<std::string>& args, const RunOptions& options) {
  return run_program(YXO_CLI_PATH, args, options);
}

std::optional<std::string> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    // Without a colon, substr takes all that is left, so the last entry is still tried before the
    // loop ends.
    const std::size_t colon = rest.find(':');
    const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options) {
  ProcessResult result;
  Pipe out;
  Pipe err;
  if ((options.stdout_terminal && !make_terminal(out)) || (options.stderr_terminal && !make_terminal(err))) {
    ADD_FAILURE() << "no pseudo-terminal";
    return result;
  }
  if (options.close_stdout) out.close_read();
  if (options.close_stderr) err.close_read();

  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must be complete by now and stay unchanged until the
  // spawn.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string stdin_path = options.stdin_path.empty() ? "/dev/null" : options.stdin_path;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdin_path.c_str(), O_RDONLY, 0);
  // The copies made by dup2 lack the close-on-exec flag, so streams 1 and 2 survive the exec while
  // the originals close.
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Blocked signals are inherited through exec, so an empty mask keeps the test process's own mask
  // out of the child.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv_text[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // While the parent holds a writing end, the pipe never reaches its end and drain would wait
  // forever.
  out.close_write();
  err.close_write();
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv_text[0];
    return result;
  }
  // Must come before waitpid: a child blocked on a full pipe would never exit.
  drain(out, err, result);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  // An unhandled SIGPIPE, signal 13, gives 141.
  if (WIFSIGNALED(status)) result.code = 128 + WTERMSIG(status);
  return result;
}

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the XXXXXX in place, so the string must be writable; an empty TMPDIR counts
  // as unset.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/yxo-cli-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
  dir_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace tabloom::cli::test
