// A save killed while it writes: the program is run as a subprocess, stopped
// the moment its temporary file appears in the destination's folder, then
// killed with SIGKILL; the file it was replacing must still be whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace {

namespace fs = std::filesystem;

// Starts the program with its output streams closed off; gives its pid.
pid_t spawn_cli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = YXO_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The ending signals act as they do by default, whatever this test
    // process inherited.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for a file whose name ends in ".zqtmp" to be created in the folder
// watched by `fd`; false when the process ended first, its status then in
// `ended`.
bool wait_for_temporary_file(int fd, pid_t pid, std::optional<int>& ended) {
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ended = status;
        return false;
      }
      ::usleep(1000);
      continue;
    }
    for (char* p = buf; p < buf + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len > 0 && std::string_view(event->name).ends_with(".zqtmp")) return true;
      p += sizeof(inotify_event) + event->len;
    }
  }
}

bool temporary_file_present(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".zqtmp") return true;
  }
  return false;
}

TEST(CliSaveKilled, TheReplacedFileStaysWhole) {
  ScratchDir dir;
  // About a million cells: the JSON written takes long enough that the
  // process is stopped while the temporary file is still being written.
  std::string csv;
  for (int r = 0; r < 100'000; ++r) {
    for (int c = 0; c < 10; ++c) csv += (c ? "," : "") + std::to_string(r * 10 + c);
    csv += "\n";
  }
  write_file(dir.path("big.csv"), csv);
  const std::string out = dir.path("out.json");
  const std::string old_bytes = "{\"the\": \"old file\"}";

  bool interrupted = false;
  for (int attempt = 0; attempt < 3 && !interrupted; ++attempt) {
    write_file(out, old_bytes);
    for (const auto& e : fs::directory_iterator(dir.dir())) {
      if (e.path().extension() == ".zqtmp") fs::remove(e.path());
    }
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_GE(::inotify_add_watch(fd, dir.dir().c_str(), IN_CREATE), 0) << std::strerror(errno);
    const pid_t pid = spawn_cli({"convert", dir.path("big.csv"), out});
    ASSERT_GT(pid, 0);
    std::optional<int> ended;
    const bool created = wait_for_temporary_file(fd, pid, ended);
    ::close(fd);
    if (created) {
      ::kill(pid, SIGSTOP);
      interrupted = temporary_file_present(dir.dir());
      // Stopped in the middle of the save: the destination is the old file.
      if (interrupted) {
        EXPECT_EQ(read_file(out), old_bytes);
      }
    }
    int status = ended.value_or(0);
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    const std::string now = read_file(out);
    if (interrupted) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      EXPECT_EQ(now, old_bytes);
    } else {
      // The save finished before it could be stopped: then the new file is whole.
      EXPECT_TRUE(now == old_bytes || (now.starts_with("{\n") && now.ends_with("}"))) << now.substr(0, 40);
    }
  }
  EXPECT_TRUE(interrupted) << "the save always finished before it could be stopped";
}

// Writes a CSV of about a million cells, slow enough to convert that a save
// can be caught while its temporary file is written.
std::string write_big_csv(const ScratchDir& dir) {
  std::string csv;
  for (int r = 0; r < 100'000; ++r) {
    for (int c = 0; c < 10; ++c) csv += (c ? "," : "") + std::to_string(r * 10 + c);
    csv += "\n";
  }
  write_file(dir.path("big.csv"), csv);
  return dir.path("big.csv");
}

// Converts `csv` to `out`, stopped once its temporary file appears, then
// sent `sig` and let go on. The status it ended with, or none when the save
// finished before it could be stopped.
std::optional<int> signal_a_save(const ScratchDir& dir, const std::string& csv, const std::string& out, int sig) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0 || ::inotify_add_watch(fd, dir.dir().c_str(), IN_CREATE) < 0) return std::nullopt;
  const pid_t pid = spawn_cli({"convert", csv, out});
  std::optional<int> ended;
  const bool created = wait_for_temporary_file(fd, pid, ended);
  ::close(fd);
  if (!created) return std::nullopt;
  ::kill(pid, SIGSTOP);
  const bool caught = temporary_file_present(dir.dir());
  ::kill(pid, sig);
  ::kill(pid, SIGCONT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!caught) return std::nullopt;
  return status;
}

// Ctrl+C, SIGTERM and SIGHUP during a save end the program by that signal
// with the temporary file removed; a kill -9 cannot be caught, so the next
// save of the same file removes what it left.
TEST(CliSaveKilled, NoTemporaryFileIsLeftBehind) {
  ScratchDir dir;
  const std::string csv = write_big_csv(dir);
  const std::string out = dir.path("out.json");
  const std::string old_bytes = "{\"the\": \"old file\"}";
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    std::optional<int> status;
    for (int attempt = 0; attempt < 3 && !status; ++attempt) {
      write_file(out, old_bytes);
      status = signal_a_save(dir, csv, out, sig);
    }
    ASSERT_TRUE(status) << "signal " << sig << ": the save always finished before it could be stopped";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << sig;
    EXPECT_EQ(read_file(out), old_bytes) << sig;
    EXPECT_EQ(temporary_file_present(dir.dir()), sig == SIGKILL) << sig;
  }
  write_file(dir.path("small.csv"), "1,2\n");
  const ProcessResult saved = run_cli({"convert", dir.path("small.csv"), out});
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_FALSE(temporary_file_present(dir.dir()));
}

}  // namespace
}  // namespace tabloom::cli::test
