// Opens beneath a root folder, with openat2 and with the fallback that
// verifies the opened file's real path: files inside open, every way out
// (`..`, absolute paths, links at the end or in the middle) is refused, a
// FIFO is looked at without blocking, and a file replaced in a folder opened
// beneath the root.
#include "platform/confined_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_replace.h"

namespace tabloom::platform {
namespace confined_open_test {
namespace {

namespace fs = std::filesystem;

std::string slurp(int fd) {
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// base/root holds the files; base/outside.txt and base/outdir lie outside.
class ConfinedOpenTest : public ::testing::TestWithParam<bool> {
 protected:
  fs::path base;
  fs::path root;
  FileHandle root_handle;
  std::unique_ptr<ScopedConfinedOpenFallback> fallback;

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "yxo_confined_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    base = tmpl;
    root = base / "root";
    fs::create_directories(root / "sub");
    fs::create_directories(base / "outdir");
    std::ofstream(root / "data.txt") << "inside";
    std::ofstream(root / "sub" / "inner.txt") << "inner";
    std::ofstream(base / "outside.txt") << "secret";
    std::ofstream(base / "outdir" / "x.txt") << "secret";
    fs::create_symlink(base / "outside.txt", root / "link_out");
    fs::create_symlink("../outside.txt", root / "rel_link_out");
    fs::create_symlink(base / "outdir", root / "dir_out");
    fs::create_symlink("data.txt", root / "link_in");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    OpenOutcome opened = open_root_folder(root.string());
    ASSERT_TRUE(opened.ok()) << error_text(opened.error);
    root_handle = std::move(opened.handle);
    if (GetParam()) fallback = std::make_unique<ScopedConfinedOpenFallback>();
  }
  void TearDown() override {
    fallback.reset();
    std::error_code ec;
    fs::remove_all(base, ec);
  }
};

TEST_P(ConfinedOpenTest, FilesInsideOpen) {
  for (const auto& [rel, text] : std::vector<std::pair<std::string, std::string>>{
           {"data.txt", "inside"}, {"sub/inner.txt", "inner"}, {"sub/../data.txt", "inside"}}) {
    OpenOutcome o = open_beneath(root_handle, rel, OpenPurpose::Read);
    ASSERT_TRUE(o.ok()) << rel << ": " << error_text(o.error);
    EXPECT_EQ(slurp(o.handle.get()), text) << rel;
    const std::optional<NodeInfo> info = node_info(o.handle);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->kind, NodeKind::Regular);
  }
  OpenOutcome folder = open_beneath(root_handle, "", OpenPurpose::Folder);
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(real_path_of(folder.handle), fs::canonical(root).string());
}

TEST_P(ConfinedOpenTest, EveryWayOutIsRefused) {
  const std::vector<std::string> escapes = {
      "../outside.txt", "sub/../../outside.txt", (base / "outside.txt").string(), "dir_out/x.txt",
      "link_out",       "rel_link_out"};
  for (const std::string& rel : escapes) {
    for (OpenPurpose purpose : {OpenPurpose::Read, OpenPurpose::Inspect}) {
      OpenOutcome o = open_beneath(root_handle, rel, purpose);
      if (o.ok()) {
        // Only a handle on the link itself may come back (Inspect does not
        // follow a last link); it is never the file outside.
        const std::optional<NodeInfo> info = node_info(o.handle);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->kind, NodeKind::Link) << rel;
        EXPECT_EQ(purpose, OpenPurpose::Inspect) << rel;
      } else {
        EXPECT_TRUE(o.error == EXDEV || o.error == ELOOP) << rel << ": " << error_text(o.error);
      }
    }
  }
  OpenOutcome folder = open_beneath(root_handle, "dir_out", OpenPurpose::Folder);
  EXPECT_FALSE(folder.ok());
  EXPECT_TRUE(folder.error == EXDEV || folder.error == ENOTDIR || folder.error == ELOOP)
      << error_text(folder.error);
}

TEST_P(ConfinedOpenTest, LinksInsideAreFollowedOnlyBeforeTheEnd) {
  // A last link is not followed when reading: a link swapped in after a check is refused.
  OpenOutcome o = open_beneath(root_handle, "link_in", OpenPurpose::Read);
  EXPECT_FALSE(o.ok());
  EXPECT_EQ(o.error, ELOOP);
  OpenOutcome missing = open_beneath(root_handle, "nothing.txt", OpenPurpose::Read);
  EXPECT_EQ(missing.error, ENOENT);
}

TEST_P(ConfinedOpenTest, AFifoIsInspectedWithoutBlocking) {
  OpenOutcome o = open_beneath(root_handle, "fifo", OpenPurpose::Inspect);
  ASSERT_TRUE(o.ok()) << error_text(o.error);
  EXPECT_EQ(node_info(o.handle)->kind, NodeKind::Other);
  EXPECT_EQ(node_info_at(root_handle, "fifo")->kind, NodeKind::Other);
  EXPECT_EQ(node_info_at(root_handle, "link_out")->kind, NodeKind::Link);
  EXPECT_FALSE(node_info_at(root_handle, "nothing").has_value());
}

// The replacement in a folder opened beneath the root stays in it, and a
// link found at the name is refused: the file it leads to is untouched.
TEST_P(ConfinedOpenTest, ReplaceInAFolderOpenedBeneathTheRoot) {
  const auto bytes = [](std::string_view text) { return [text](int fd) { return write_all_to(fd, text); }; };
  OpenOutcome folder = open_beneath(root_handle, "sub", OpenPurpose::Folder);
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(replace_file_at(folder.handle, "inner.txt", bytes("new"), ReplaceOptions{}).ok());
  EXPECT_EQ(file_text(root / "sub" / "inner.txt"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "sub"), fs::directory_iterator()), 1);
  OpenOutcome top = open_beneath(root_handle, "", OpenPurpose::Folder);
  EXPECT_EQ(replace_file_at(top.handle, "link_out", bytes("over"), ReplaceOptions{}).refusal,
            ReplaceRefusal::DanglingLink);
  EXPECT_EQ(file_text(base / "outside.txt"), "secret");
  EXPECT_TRUE(fs::is_symlink(root / "link_out"));
}

INSTANTIATE_TEST_SUITE_P(Resolution, ConfinedOpenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Fallback") : std::string("Openat2");
                         });

}  // namespace
}  // namespace confined_open_test
}  // namespace tabloom::platform
