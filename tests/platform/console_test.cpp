// Whole writes to open files and the process services: every byte arrives
// through a non-blocking pipe that fills up, a reader that went away is a
// broken pipe (not a failure, not the end of the process), other errors
// carry the system's text, and exit_now skips the exit handlers.
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/process.h"

namespace tabloom::platform {
namespace console_test {
namespace {

struct Pipe {
  FileHandle read_end;
  FileHandle write_end;
};

Pipe make_pipe() {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  return Pipe{FileHandle(fds[0]), FileHandle(fds[1])};
}

TEST(ConsoleTest, NonBlockingPipeThatFillsUpGetsEveryByte) {
  Pipe p = make_pipe();
  ASSERT_EQ(::fcntl(p.write_end.get(), F_SETFL, O_NONBLOCK), 0);
  // Several times the pipe's buffer, so the writer meets a full pipe.
  std::string text(1 << 20, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 % 251);
  std::string received;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(p.read_end.get(), buf, sizeof buf)) > 0)
      received.append(buf, static_cast<std::size_t>(n));
  });
  const WriteOutcome outcome = write_all(p.write_end, text);
  p.write_end = FileHandle();
  reader.join();
  EXPECT_TRUE(outcome.ok()) << outcome.description;
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text);
}

TEST(ConsoleTest, ClosedReaderIsABrokenPipe) {
  ignore_broken_pipe_signal();  // else the signal would end the test program
  Pipe p = make_pipe();
  p.read_end = FileHandle();
  const WriteOutcome outcome = write_all(p.write_end, "lost");
  EXPECT_EQ(outcome.kind, WriteOutcome::Kind::BrokenPipe);
  EXPECT_FALSE(outcome.ok());
}

TEST(ConsoleTest, OtherErrorsCarryTheSystemText) {
  const FileHandle read_only(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(read_only.valid());
  const WriteOutcome outcome = write_all(read_only, "x");
  EXPECT_EQ(outcome.kind, WriteOutcome::Kind::Failed);
  EXPECT_EQ(outcome.description, std::strerror(EBADF));
}

TEST(ProcessDeathTest, ExitNowSkipsExitHandlers) {
  // An exit handler that ran would turn the code into 9.
  EXPECT_EXIT(
      {
        std::atexit([] { std::_Exit(9); });
        exit_now(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace console_test
}  // namespace tabloom::platform
