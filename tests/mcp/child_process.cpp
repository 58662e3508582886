// The child process over posix_spawn and pipes.
#include "child_process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with its three standard streams on pipes and lets the caller talk to it. The
// constructor sets the pipe ends that send, read_line and finish then use; read_line keeps bytes
// past a line feed in buffered_, and finish hands those out before what is still unread. finish
// has to come last, because it closes standard input and reaps the child.
extern char** environ;

namespace tabloom::mcp::test {

namespace {

std::string read_all(int fd) {
  std::string out;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // Close-on-exec keeps the child from inheriting the parent's ends. With its own copy of in[1] it
  // would never see standard input end, and finish would wait for ever. The copies that dup2 makes
  // on 0, 1 and 2 do not carry the flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of argv_text, which must not grow or change until the spawn
  // is done.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.insert(env_text.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) finish();
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

void ChildProcess::close_output() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

void ChildProcess::send(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string ChildProcess::read_line() {
  for (;;) {
    // With "a\nb" buffered, this returns "a" and keeps "b" for the next call.
    const std::size_t lf = buffered_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffered_.substr(0, lf);
      buffered_.erase(0, lf + 1);
      return line;
    }
    char chunk[65536];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // At the end of output an unfinished last line is returned as it is, once.
    if (n <= 0) return std::exchange(buffered_, std::string());
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

int ChildProcess::finish(std::string* rest, std::string* err) {
  if (in_ >= 0) {
    ::close(in_);
    in_ = -1;
  }
  std::string out_rest = buffered_ + (out_ >= 0 ? read_all(out_) : std::string());
  buffered_.clear();
  std::string err_all = read_all(err_);
  if (rest != nullptr) *rest = std::move(out_rest);
  if (err != nullptr) *err = std::move(err_all);
  int status = 0;
  if (pid_ > 0) {
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by a signal is reported the way a shell does it: signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace tabloom::mcp::test
