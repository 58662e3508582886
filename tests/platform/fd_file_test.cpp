// Reads through handles and path lookups: the plain open for reading never
// blocks on a FIFO and follows links, node_status reports kind, size and
// errors, read_at_most never holds more than its cap, and the lookups tell
// present, missing and failed apart.
#include "platform/fd_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tabloom::platform {
namespace fd_file_test {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder on disk and runs the handle and lookup functions against real
// files, links, a FIFO and folders in it. Tests make their nodes under dir, open them by path and
// pass the handle on to node_status and read_at_most. The folder is removed with all it holds
// after each test, so names may repeat between tests.
class FdFileTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs a writable string, and dir is taken from
    // it only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "yxo_fd_file_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string make_file(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before its path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

// Distinct bytes at every position, so a skipped or repeated chunk shows.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  // 7 shares no factor with 26, so 26 neighbours run through all the letters, and i / 251 shifts
  // the run by one letter every 251 bytes. Position 251 gives (1757 + 1) % 26 = 16, a 'q', where
  // the plain run would give 'p'.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

TEST_F(FdFileTest, OpenForReadFollowsLinksAndReportsMetadata) {
  const std::string target = make_file("data.bin", "hello");
  // Set explicitly, because the mode of a newly created file depends on the umask.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // The relative target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink("data.bin", dir / "link");
  OpenOutcome opened = open_for_read((dir / "link").string());
  ASSERT_TRUE(opened.ok()) << error_text(opened.error);
  const NodeStatus status = node_status(opened.handle);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.info.kind, NodeKind::Regular);
  EXPECT_EQ(status.info.size, 5u);
  EXPECT_EQ(status.info.mode, 0640u);
  EXPECT_EQ(read_at_most(opened.handle, 100, status.info.size).bytes, "hello");
}

TEST_F(FdFileTest, OpenForReadDoesNotWaitForAFifoWriter) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A plain blocking open would wait here for a writer that never comes, so a regression shows as
  // a hanging test.
  OpenOutcome opened = open_for_read(fifo.string());
  ASSERT_TRUE(opened.ok()) << error_text(opened.error);
  const NodeStatus status = node_status(opened.handle);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.info.kind, NodeKind::Other);
}

TEST_F(FdFileTest, OpenForReadFailuresGiveTheErrorNumber) {
  make_file("plain", "x");
  EXPECT_EQ(open_for_read((dir / "missing").string()).error, ENOENT);
  // "plain" is a file, so looking for a name beneath it fails with ENOTDIR rather than ENOENT.
  EXPECT_EQ(open_for_read((dir / "plain" / "child").string()).error, ENOTDIR);
}

TEST_F(FdFileTest, NodeStatusOfAClosedHandleIsAnError) {
  // A default FileHandle holds no open descriptor, hence EBADF; node_info reports the same failure
  // as an empty optional.
  const NodeStatus status = node_status(FileHandle());
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.error, EBADF);
  EXPECT_FALSE(node_info(FileHandle()).has_value());
}

TEST_F(FdFileTest, ReadAtMostStopsAtTheCapOrTheEnd) {
  struct Case {
    std::size_t file_size;
    std::uint64_t cap;
    std::size_t expected;
  };
  // Sizes around the 64 KiB chunk of the reader, caps below, at and above.
  const std::vector<Case> cases = {
      {0, 10, 0},          {10, 0, 0},           {10, 5, 5},           {10, 10, 10},
      {10, 11, 10},        {65536, 65536, 65536}, {65537, 65536, 65536}, {200000, 131073, 131073},
      {200000, 1u << 30, 200000},
  };
  for (const Case& c : cases) {
    const std::string content = pattern(c.file_size);
    const std::string path = make_file("f" + std::to_string(c.file_size), content);
    OpenOutcome opened = open_for_read(path);
    ASSERT_TRUE(opened.ok());
    // The hint is the size on disk; a wrong hint must not change the bytes.
    for (std::uint64_t hint : {static_cast<std::uint64_t>(c.file_size), std::uint64_t{0}}) {
      // Both hints use the same handle, and the first read moved its offset, so each round starts
      // again from the beginning.
      ASSERT_EQ(::lseek(opened.handle.get(), 0, SEEK_SET), 0);
      const ReadOutcome read = read_at_most(opened.handle, c.cap, hint);
      ASSERT_TRUE(read.ok()) << error_text(read.error);
      EXPECT_EQ(read.bytes, content.substr(0, c.expected))
          << "size " << c.file_size << " cap " << c.cap << " hint " << hint;
    }
  }
}

TEST_F(FdFileTest, ReadAtMostReportsAReadError) {
  // A folder can be opened for reading; it is the read that fails, which gives an error on a valid
  // handle.
  OpenOutcome folder = open_for_read(dir.string());
  ASSERT_TRUE(folder.ok()) << error_text(folder.error);
  const ReadOutcome read = read_at_most(folder.handle, 100, 0);
  EXPECT_EQ(read.error, EISDIR);
  EXPECT_TRUE(read.bytes.empty());
}

TEST_F(FdFileTest, PathLookupsTellPresentMissingAndFailedApart) {
  make_file("plain", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink("nowhere", dir / "dangling");
  fs::create_symlink("plain", dir / "link");
  struct Case {
    std::string name;
    PathLookup::Kind lookup;
    int error;
    bool exists_no_follow;
  };
  // The dangling link separates the two lookups: look_up_path follows it and finds nothing, while
  // path_exists_no_follow sees the link itself. ENOTDIR counts as Failed, not Missing, though
  // nothing exists at that path either.
  const std::vector<Case> cases = {
      {"plain", PathLookup::Kind::Present, 0, true},
      {"folder", PathLookup::Kind::Present, 0, true},
      {"link", PathLookup::Kind::Present, 0, true},
      {"dangling", PathLookup::Kind::Missing, ENOENT, true},
      {"missing", PathLookup::Kind::Missing, ENOENT, false},
      {"plain/child", PathLookup::Kind::Failed, ENOTDIR, false},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.name).string();
    const PathLookup lookup = look_up_path(path);
    EXPECT_EQ(lookup.kind, c.lookup) << c.name;
    EXPECT_EQ(lookup.error, c.error) << c.name;
    EXPECT_EQ(path_exists_no_follow(path), c.exists_no_follow) << c.name;
  }
}

}  // namespace
}  // namespace fd_file_test
}  // namespace tabloom::platform
