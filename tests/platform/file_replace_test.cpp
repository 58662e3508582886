// The one file replacement: a regular file is replaced whole and keeps its
// permission bits, a link is followed to the file it leads to, and a FIFO,
// a socket, a folder or a link that leads nowhere is refused and left as it
// was, with no temporary file left behind, also after a failed write.
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder_test.h"

namespace tabloom::platform {
namespace file_replace_test {
namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public test::ScratchFolderTest {
 protected:
  unsigned mode_of(std::string_view name) const {
    struct stat st {};
    EXPECT_EQ(::stat(path(name).c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  }
  // A listening socket's node at the path.
  void make_socket(std::string_view name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string p = path(name);
    ASSERT_LT(p.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);
  }
};

TEST_F(FileReplaceTest, ANewFileGetsTheModeAskedForOrWhatTheUmaskAllows) {
  const mode_t before = ::umask(022);
  ASSERT_TRUE(replace_file(path("settings.json"), "{}", ReplaceOptions{.new_mode = 0600}).ok());
  ASSERT_TRUE(replace_file(path("book.json"), "[]", ReplaceOptions{}).ok());
  ASSERT_TRUE(replace_file(path("token"), "secret", ReplaceOptions{.private_always = true}).ok());
  ::umask(before);
  EXPECT_EQ(read("settings.json"), "{}");
  EXPECT_EQ(mode_of("settings.json"), 0600u);
  EXPECT_EQ(mode_of("book.json"), 0644u);
  EXPECT_EQ(mode_of("token"), 0600u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"book.json", "settings.json", "token"}));
}

TEST_F(FileReplaceTest, AReplacedFileKeepsItsModeUnlessItHoldsASecret) {
  struct Case {
    unsigned before;
    ReplaceOptions options;
    unsigned after;
  };
  const Case cases[] = {
      {0640, ReplaceOptions{.new_mode = 0600}, 0640},
      {0664, ReplaceOptions{}, 0664},
      {04755, ReplaceOptions{}, 0755},  // never set-user-ID on the new file
      {0644, ReplaceOptions{.private_always = true}, 0600},
  };
  for (const Case& c : cases) {
    write("file", "old content longer than the new");
    ASSERT_EQ(::chmod(path("file").c_str(), c.before), 0);
    ASSERT_TRUE(replace_file(path("file"), "new", c.options).ok()) << std::oct << c.before;
    EXPECT_EQ(read("file"), "new");
    EXPECT_EQ(mode_of("file"), c.after) << std::oct << c.before;
    EXPECT_EQ(entries(), std::vector<std::string>{"file"});
  }
}

TEST_F(FileReplaceTest, ALinkIsFollowedToTheFileItLeadsTo) {
  fs::create_directory(path("real"));
  write("real/settings.json", "old");
  ASSERT_EQ(::chmod(path("real/settings.json").c_str(), 0640), 0);
  fs::create_symlink(path("real/settings.json"), path("settings.json"));
  ASSERT_TRUE(replace_file(path("settings.json"), "new", ReplaceOptions{.new_mode = 0600}).ok());
  EXPECT_TRUE(fs::is_symlink(path("settings.json")));
  EXPECT_EQ(read("real/settings.json"), "new");
  EXPECT_EQ(mode_of("real/settings.json"), 0640u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"real", "settings.json"}));
}

// The program's own files (settings, preferences) are never written through
// a link planted at their path, live or dangling: the link and its target
// stay as they were. A regular file there is replaced as usual.
TEST_F(FileReplaceTest, AFileThatRefusesLinksIsNeverWrittenThroughOne) {
  const ReplaceOptions own{.new_mode = 0600, .refuse_links = true};
  write("elsewhere.txt", "the user's");
  ASSERT_EQ(::chmod(path("elsewhere.txt").c_str(), 0644), 0);
  for (const std::string& target : {path("elsewhere.txt"), path("nowhere")}) {
    fs::create_symlink(target, path("ui.json"));
    const core::Status refused = replace_file(path("ui.json"), "{}", own);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), path("ui.json") +
                                   ": a link, which the program's own files never are; only a regular file can be "
                                   "replaced by a save");
    EXPECT_TRUE(fs::is_symlink(path("ui.json")));
    fs::remove(path("ui.json"));
  }
  EXPECT_EQ(read("elsewhere.txt"), "the user's");
  EXPECT_EQ(mode_of("elsewhere.txt"), 0644u);
  EXPECT_FALSE(fs::exists(path("nowhere")));
  write("ui.json", "old");
  ASSERT_TRUE(replace_file(path("ui.json"), "new", own).ok());
  EXPECT_EQ(read("ui.json"), "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"elsewhere.txt", "ui.json"}));
}

// What is not a regular file stays as it was, named directly or through a
// link, whatever the options.
TEST_F(FileReplaceTest, OnlyARegularFileIsEverReplaced) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink(path("pipe"), path("to_pipe"));
  fs::create_symlink(path("missing"), path("dangling"));
  fs::create_directory(path("folder"));
  make_socket("socket");
  fs::create_symlink(path("socket"), path("to_socket"));
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"pipe", "not a regular file"},   {"to_pipe", "not a regular file"},   {"socket", "not a regular file"},
      {"to_socket", "not a regular file"}, {"folder", "not a regular file"}, {"dangling", "a link that leads nowhere"},
  };
  const std::vector<std::string> before = entries();
  for (const Case& c : cases) {
    for (const ReplaceOptions& options : {ReplaceOptions{}, ReplaceOptions{.private_always = true}}) {
      const core::Status r = replace_file(path(c.name), "x", options);
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), path(c.name) + ": " + c.reason + "; only a regular file can be replaced by a save");
    }
  }
  EXPECT_TRUE(fs::is_fifo(path("pipe")));
  EXPECT_TRUE(fs::is_socket(path("socket")));
  EXPECT_EQ(fs::read_symlink(path("to_pipe")), path("pipe"));
  EXPECT_EQ(fs::read_symlink(path("dangling")), path("missing"));
  EXPECT_TRUE(fs::is_empty(path("folder")));
  EXPECT_EQ(entries(), before);
  // In the folder itself, a link at the name is refused too, whatever it leads to.
  write("target", "kept");
  fs::create_symlink(path("target"), path("to_target"));
  OpenOutcome folder = open_root_folder(dir_.string());
  ASSERT_TRUE(folder.ok());
  const ReplaceOutcome linked =
      replace_file_at(folder.handle, "to_target", [](int fd) { return write_all_to(fd, "x"); }, ReplaceOptions{});
  EXPECT_EQ(linked.refusal, ReplaceRefusal::DanglingLink);
  EXPECT_EQ(read("target"), "kept");
  EXPECT_TRUE(fs::is_symlink(path("to_target")));
}

TEST_F(FileReplaceTest, AFailedWriteLeavesTheFileAndNoTemporaryFile) {
  write("book.json", "original");
  OpenOutcome folder = open_root_folder(dir_.string());
  ASSERT_TRUE(folder.ok());
  const ReplaceOutcome r = replace_file_at(
      folder.handle, "book.json",
      [](int fd) { return write_all_to(fd, "half") == 0 ? ENOSPC : EIO; }, ReplaceOptions{});
  EXPECT_EQ(r.error, ENOSPC);
  EXPECT_EQ(read("book.json"), "original");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});
}

TEST_F(FileReplaceTest, WhatAKilledReplacementLeftIsRemovedByTheNext) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  int status = 0;
  ::waitpid(ended, &status, 0);
  const std::string left = "ui.json." + std::to_string(ended) + ".4.zqtmp";
  write(left, "half a file");
  ASSERT_TRUE(replace_file(path("ui.json"), "whole", ReplaceOptions{.new_mode = 0600}).ok());
  EXPECT_EQ(read("ui.json"), "whole");
  EXPECT_EQ(entries(), std::vector<std::string>{"ui.json"});
}

// Its temporary name fits a file name whatever the destination's length,
// and cannot be made beforehand to block the save.
TEST_F(FileReplaceTest, TheTemporaryNameFitsAndCannotBeForetold) {
  OpenOutcome folder = open_root_folder(dir_.string());
  ASSERT_TRUE(folder.ok());
  for (const std::size_t length : {std::size_t{200}, std::size_t{243}, std::size_t{250}, std::size_t{255}}) {
    const std::string name = std::string(length - 5, 'n') + ".json";
    // Names a predictable scheme would choose next, planted first.
    for (int n = 1; n <= 20; ++n)
      write(name.substr(0, 180) + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".zqtmp", "planted");
    const ReplaceOutcome r = replace_file_at(
        folder.handle, name, [](int fd) { return write_all_to(fd, "saved"); }, ReplaceOptions{});
    EXPECT_TRUE(r.ok()) << length << ": " << r.error;
    EXPECT_EQ(read(name), "saved") << length;
  }
}

TEST_F(FileReplaceTest, PathsTheSystemCannotNameAreRefused) {
  write("keep.xlsx", "workbook");
  const std::string cut = path("keep.xlsx") + std::string(1, '\0') + ".csv";
  const core::Status r = replace_file(cut, "a,b\n", ReplaceOptions{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), cut + ": holds a NUL character; no file has such a name");
  EXPECT_EQ(read("keep.xlsx"), "workbook");
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.xlsx"});
  EXPECT_EQ(replace_file(path("none/x.json"), "{}", ReplaceOptions{}).error(),
            path("none/x.json") + ": No such file or directory");
}

}  // namespace
}  // namespace file_replace_test
}  // namespace tabloom::platform
