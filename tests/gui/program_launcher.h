// Starting the built desktop program under Xvfb with a control port, its
// own settings folders and extra arguments, and connecting to it once its
// token file appears. Tests skip when Xvfb or OpenGL is missing.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "mcp/control_client.h"
#include "platform/tcp_listener.h"
#include "scratch_dir.h"

namespace tabloom::gui::test {

// The first display number xvfb-run tries: its own search for a free one is
// not atomic, so tests starting servers at the same moment (ctest -j) would
// otherwise pick the same display and see each other's windows and
// clipboard. Each test process starts its search somewhere of its own.
inline std::string xvfb_first_display() { return std::to_string(100 + ::getpid() % 30000); }

// Whether the program ended because the machine has no display or no
// OpenGL: status 1 with the window shell's own error line.
inline bool ended_without_graphics(const std::optional<int>& ended, const std::string& log) {
  if (!ended || *ended != 1) return false;
  return log.find("Error: no display") != std::string::npos ||
         log.find("Error: OpenGL is not available") != std::string::npos;
}

class LaunchedProgram {
 public:
  LaunchedProgram(const ScratchDir& dir, std::vector<std::string> extra_args) : log_(dir.str("launched.log")) {
    core::Result<platform::TcpListener> probe = platform::TcpListener::bind_loopback(0);
    port_ = probe.ok() ? probe.value().port() : 0;
    probe = core::make_error("released");
    token_file_ = dir.str("state/YXOSheets/control-" + std::to_string(port_) + ".token");
    std::vector<std::string> args{"xvfb-run", "-a", "-n", xvfb_first_display(), "-s", "-screen 0 1600x1000x24", YXO_GUI_PATH,
                                  "--control", std::to_string(port_)};
    for (std::string& a : extra_args) args.push_back(std::move(a));
    const std::string config = dir.str("config"), state = dir.str("state");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      ::unsetenv("TABLOOM_CONTROL_TOKEN");
      ::unsetenv("TABLOOM_CONTROL_PORT");
      // Under AddressSanitizer the leak check at exit is off for the program:
      // the D-Bus, X11 and GL driver libraries it loads leave allocations
      // behind whose stacks run through unloaded drivers, so they cannot be
      // told from ours or suppressed by name. Memory errors still end it.
      std::string sanitizer = "detect_leaks=0";
      if (const char* given = std::getenv("ASAN_OPTIONS"); given != nullptr && *given != '\0') {
        sanitizer = std::string(given) + ":" + sanitizer;
      }
      ::setenv("ASAN_OPTIONS", sanitizer.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
  }
  ~LaunchedProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(-pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  // The exit status once the program has ended within the time, else none.
  std::optional<int> wait_exit(int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // A client once the token file is there; none when the program ended
  // first (`ended` then holds its status) or never wrote the file.
  std::unique_ptr<mcp::ControlClient> connect(std::optional<int>& ended) {
    for (int waited = 0; waited < 20000 && !std::filesystem::exists(token_file_); waited += 50) {
      if ((ended = wait_exit(0))) return nullptr;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(token_file_);
    std::string token;
    std::getline(in, token);
    core::Result<std::unique_ptr<mcp::ControlClient>> opened =
        mcp::ControlClient::open("127.0.0.1:" + std::to_string(port_), token);
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  const std::string& token_file() const { return token_file_; }

  std::string log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::uint16_t port_ = 0;
  std::string log_;
  std::string token_file_;
};

// The `ui.inspect` report once the window has drawn its grid: the first
// frames build the interface fonts and draw nothing, so a report asked for
// at once may have no grid yet. The last report after 10 s otherwise.
inline core::json::JsonValue inspect_when_drawn(mcp::ControlClient& client) {
  core::json::JsonValue report;
  for (int waited = 0; waited < 10000; waited += 20) {
    core::Result<core::json::JsonValue> r = client.call("ui.inspect", core::json::JsonValue::object());
    if (!r.ok()) return report;
    report = std::move(r).value();
    const core::json::JsonValue* grid = report.find("grid");
    if (grid != nullptr && grid->is_array()) return report;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return report;
}

// A started program and its control client; `skip` says why the test
// cannot run on this machine (no Xvfb, no display or no OpenGL).
struct StartedProgram {
  std::unique_ptr<LaunchedProgram> program;
  std::unique_ptr<mcp::ControlClient> client;
  std::string skip;
};

inline StartedProgram start_program(const ScratchDir& dir, std::vector<std::string> extra_args = {}) {
  StartedProgram started;
  if (::access("/usr/bin/xvfb-run", X_OK) != 0) {
    started.skip = "xvfb-run is not installed";
    return started;
  }
  started.program = std::make_unique<LaunchedProgram>(dir, std::move(extra_args));
  std::optional<int> ended;
  started.client = started.program->connect(ended);
  if (ended_without_graphics(ended, started.program->log())) started.skip = "no display or OpenGL: " + started.program->log();
  return started;
}

}  // namespace tabloom::gui::test
