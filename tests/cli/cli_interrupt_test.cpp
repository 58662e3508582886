// Ctrl+C during `run`: the first interrupt stops the running Solver command,
// which changes nothing and fails with its message; the program then ends
// with the step's error instead of being killed by the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace {

// The test forks the program itself because it needs the pid while the command is still running,
// to send it the signal.
TEST(CliInterrupt, FirstCtrlCStopsTheSolverAndTheRunFails) {
  ScratchDir dir;
  const std::string err_path = dir.path("err.txt");
  // C1 sums over 200000 rows and depends on B1, so each trial value is slow to calculate. Together
  // with the high limits this keeps the Solver busy when the signal comes.
  std::vector<std::string> args = {
      YXO_CLI_PATH, "run", "--cmd", R"j(cell.set {"cell":"B1","input":"1"})j", "--cmd",
      R"j(cell.set {"cell":"C1","input":"=SUMPRODUCT((ROW(A1:A200000)>0)*B1)"})j", "--cmd",
      R"j(data.solver {"objective":"C1","variables":"B1","method":"evolutionary","constraints":["B1 <= 10"],)j"
      R"j("maxEvaluations":200000,"generationsWithoutImprovement":100000,"populationSize":1000})j"};
  // The pointers refer into the strings of args, which must therefore stay unchanged until execv,
  // and execv needs the closing null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The child needs this time to reach the Solver. A signal arriving before the program handles
  // SIGINT would kill it, and the WIFEXITED check would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  pid_t done = 0;
  // With WNOHANG, waitpid returns 0 while the child runs, so this polls for up to 60 seconds
  // instead of hanging the suite.
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Killed and reaped before failing, so no busy process outlives the test.
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the run did not stop after Ctrl+C";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of stopping the command";
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(read_file(err_path).find("Solver was stopped; nothing was changed."), std::string::npos)
      << read_file(err_path);
}

}  // namespace
}  // namespace tabloom::cli::test
