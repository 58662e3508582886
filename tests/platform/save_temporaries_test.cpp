// The temporary files of saves: an ending signal during a save removes the
// file and still ends the process by that signal, a handled signal lets
// the save finish, and a later save removes only left-overs nobody holds.
#include "platform/save_temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/confined_open.h"
#include "platform/file_replace.h"
#include "scratch_folder_test.h"

namespace tabloom::platform {
namespace save_temporaries_test {
namespace {

namespace fs = std::filesystem;

using SaveTemporariesTest = test::ScratchFolderTest;

// The id of a process that has ended and been reaped.
pid_t ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

extern "C" void note_signal(int) {}

TEST_F(SaveTemporariesTest, AnEndingSignalDuringASaveRemovesTheTemporaryFile) {
  struct Case {
    int signal;
    bool handled;  // the program has a handler of its own for it
  };
  const Case cases[] = {{SIGINT, false},  {SIGTERM, false}, {SIGHUP, false},  {SIGXFSZ, false},
                        {SIGUSR1, false}, {SIGUSR2, false}, {SIGALRM, false}, {SIGQUIT, false},
                        {SIGPIPE, false}, {SIGINT, true},   {SIGTERM, true},  {SIGUSR1, true}};
  for (const Case& c : cases) {
    write("book.json", "original");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(c.signal, c.handled ? note_signal : SIG_DFL);  // whatever this test process inherited
      OpenOutcome folder = open_root_folder(dir_.string());
      const ReplaceOutcome r = replace_file_at(
          folder.handle, "book.json",
          [&](int fd) {
            if (::write(fd, "partial", 7) != 7) return EIO;
            ::kill(::getpid(), c.signal);  // as if Ctrl+C or a kill arrived midway
            return ::write(fd, " new", 4) == 4 ? 0 : EIO;
          },
          ReplaceOptions{});
      ::_exit(r.error == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.handled) {
      ASSERT_TRUE(WIFEXITED(status)) << c.signal;
      EXPECT_EQ(WEXITSTATUS(status), 0) << c.signal;
      EXPECT_EQ(read("book.json"), "partial new") << c.signal;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.signal;
      EXPECT_EQ(WTERMSIG(status), c.signal);
      EXPECT_EQ(read("book.json"), "original") << c.signal;
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"book.json"}) << c.signal;
  }
  // This process's own handlers were never touched by the children.
  struct sigaction current {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(SaveTemporariesTest, OnlyLeftOversThatNoLiveProcessHoldsAreRemoved) {
  const std::string dead = std::to_string(ended_process_id());
  const std::string self = std::to_string(::getpid());
  struct Entry {
    std::string name;
    bool removed;
  };
  const std::vector<Entry> cases = {
      {"book.json." + dead + ".3.zqtmp", true},     // its process is gone
      {"book.json." + self + ".9.zqtmp", true},     // this process's id, but no save of ours holds it
      {"book.json." + self + ".10.zqtmp", false},   // held: a save of this process writes it
      {"book.json.1.1.zqtmp", false},               // a live process that may still be writing it
      {"other.json." + dead + ".1.zqtmp", false},   // another file's
      {"book.json.x.1.zqtmp", false},               // not a temporary file's name
      {"book.json." + dead + ".zqtmp", false},      // no counter
      {"book.json." + dead + ".5.tmp", false},
      {"abook.json." + dead + ".6.zqtmp", false},
  };
  for (const Entry& e : cases) write(e.name, "x");
  fs::create_directory(path("book.json." + dead + ".4.zqtmp"));  // not a file
  const int held = ::open(path("book.json." + self + ".10.zqtmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  OpenOutcome folder = open_root_folder(dir_.string());
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(remove_stale_temporaries(folder.handle, "book.json.", ".zqtmp"), 2u);
  ::close(held);
  for (const Entry& e : cases) EXPECT_EQ(fs::exists(path(e.name)), !e.removed) << e.name;
  EXPECT_TRUE(fs::is_directory(path("book.json." + dead + ".4.zqtmp")));
}

TEST_F(SaveTemporariesTest, NamesOfOwnersAndGroupsFallBackToTheirNumbers) {
  EXPECT_EQ(user_name(0), "root");
  EXPECT_EQ(group_name(0), "root");
  EXPECT_EQ(user_name(4'000'000'001u), "4000000001");
  EXPECT_EQ(group_name(4'000'000'001u), "4000000001");
}

}  // namespace
}  // namespace save_temporaries_test
}  // namespace tabloom::platform
