// The server's control token: the environment variable, the token file, its
// permissions, a stale file of a crashed run and the release at exit.
#include "gui/control/control_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using test::ScopedEnv;
using test::ScratchDir;

TEST(ControlToken, ExplicitTokenIsRemovedFromTheEnvironmentAfterReading) {
  ScratchDir dir("token-env");
  // Points the state folder at the scratch directory, so a token file written by mistake would
  // land where the last check looks for it.
  ScopedEnv state("XDG_STATE_HOME", dir.str());
  ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::string("a-secret-of-20-bytes"));
  core::Result<ServerControlToken> t = server_control_token(7788);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(t.value().secret(), "a-secret-of-20-bytes");
  EXPECT_FALSE(t.value().file_path().has_value());
  // Programs started from here on do not inherit the secret.
  EXPECT_EQ(std::getenv("TABLOOM_CONTROL_TOKEN"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "YXOSheets" / "control-7788.token"));
}

// The program takes the variable before its first thread starts, so that
// nothing writes the environment while another thread may read it; the
// control server started later still authenticates with it, once.
TEST(ControlToken, ATokenKeptAtStartUpServesTheServerStartedLater) {
  ScratchDir dir("token-kept");
  ScopedEnv state("XDG_STATE_HOME", dir.str());
  {
    // This scope ends before the server asks for its token, so the kept copy is the only place the
    // secret can come from.
    ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::string("kept-secret-of-20-by"));
    keep_control_token_from_environment();
    EXPECT_EQ(std::getenv("TABLOOM_CONTROL_TOKEN"), nullptr);
  }
  // A different pointer after the call would show that the environment array had been replaced
  // while the token was taken.
  char** const environment_before = environ;
  core::Result<ServerControlToken> t = server_control_token(7792);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(t.value().secret(), "kept-secret-of-20-by");
  EXPECT_FALSE(t.value().file_path().has_value());
  EXPECT_EQ(environ, environment_before);
  // Taken once: a second server makes a token of its own.
  core::Result<ServerControlToken> again = server_control_token(7793);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_NE(again.value().secret(), "kept-secret-of-20-by");
  EXPECT_TRUE(again.value().file_path().has_value());
  // A bad kept token is refused as a bad variable is.
  {
    ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::string("short"));
    // Keeping a bad value reports nothing here; the refusal comes when a server asks for its
    // token.
    keep_control_token_from_environment();
  }
  core::Result<ServerControlToken> bad = server_control_token(7794);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "TABLOOM_CONTROL_TOKEN must contain 16\u20133000 bytes and no line breaks");
}

TEST(ControlToken, BadExplicitTokensAreRefusedAndStillRemoved) {
  // The lengths 15 and 3001 lie just outside the allowed range. The text with the line feed has 10
  // + 1 + 5 = 16 bytes, long enough, so only the line break can be what refuses it.
  for (const std::string& bad :
       {std::string(15, 'x'), std::string(3001, 'x'), std::string("0123456789\n12345"), std::string()}) {
    ScopedEnv token("TABLOOM_CONTROL_TOKEN", bad);
    core::Result<ServerControlToken> t = server_control_token(7788);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error(), "TABLOOM_CONTROL_TOKEN must contain 16\u20133000 bytes and no line breaks");
    EXPECT_EQ(std::getenv("TABLOOM_CONTROL_TOKEN"), nullptr);
  }
  // Exactly the lower bound, which is accepted.
  ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::string(16, 'x'));
  EXPECT_TRUE(server_control_token(7788).ok());
}

// Sorted because directory_iterator gives entries in no specified order, and callers compare the
// whole list.
std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ControlToken, MadeTokenIsWrittenPrivatelyAndDeletedOnRelease) {
  ScratchDir dir("token-file");
  ScopedEnv state("XDG_STATE_HOME", dir.str());
  ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::nullopt);
  const std::string path = dir.str("YXOSheets/control-7789.token");
  {
    // The result lives in its own block: leaving the block destroys the token object, and that is
    // the release which must delete the file.
    core::Result<ServerControlToken> t = server_control_token(7789);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_EQ(t.value().file_path(), path);
    const std::string secret = t.value().secret();
    // A made token is 64 lowercase hex digits; the file holds them and a line feed, 65 bytes in
    // all.
    ASSERT_EQ(secret.size(), 64u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(test::read_all(path), secret + "\n");
    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    ASSERT_EQ(::stat(dir.str("YXOSheets").c_str(), &folder), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits: read and
    // write for the owner on the file, plus search on the folder, and nothing for anyone else.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_uid, ::geteuid());
    EXPECT_EQ(folder.st_uid, ::geteuid());
    // Written whole under another name and linked in place: nothing else is left.
    EXPECT_EQ(folder_entries(dir.path() / "YXOSheets"), std::vector<std::string>{"control-7789.token"});
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Gives the folder mode 0700 beforehand, so that tests about what stands at the token's place do
// not also depend on the folder being corrected.
std::filesystem::path private_token_folder(const ScratchDir& dir) {
  std::filesystem::create_directories(dir.path() / "YXOSheets");
  std::filesystem::permissions(dir.path() / "YXOSheets", std::filesystem::perms::owner_all);
  return dir.path() / "YXOSheets";
}

// Has the shape of a made token, 64 hex digits and a line feed, which is what lets it pass for the
// leftover of an earlier run.
const std::string kLeftToken = std::string(64, 'a') + "\n";

TEST(ControlToken, StaleTokenOfACrashedRunIsReplaced) {
  ScratchDir dir("token-stale");
  ScopedEnv state("XDG_STATE_HOME", dir.str());
  ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::nullopt);
  private_token_folder(dir);
  const std::string path = dir.str("YXOSheets/control-7790.token");
  // The temporary stream is destroyed at the end of the statement, so the text is written and the
  // file closed before the server looks at it.
  std::ofstream(path) << kLeftToken;
  core::Result<ServerControlToken> t = server_control_token(7790);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(test::read_all(path), t.value().secret() + "\n");
}

// The token stays private whatever the stale file allowed; a FIFO, a file
// that holds no token, and a link planted at the token's place (to a file
// outside the folder, or to nothing) are refused and left as they were:
// the secret never reaches a link's target.
TEST(ControlToken, OnlyAStaleTokenIsReplacedAndALinkIsNeverWrittenThrough) {
  ScratchDir dir("token-hostile");
  ScopedEnv state("XDG_STATE_HOME", dir.str());
  ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::nullopt);
  private_token_folder(dir);
  const std::string path = dir.str("YXOSheets/control-7795.token");
  std::ofstream(path) << kLeftToken;
  // The leftover is readable by everyone. The 0600 expected afterwards shows that the new token
  // does not take over the old file's mode.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  {
    core::Result<ServerControlToken> t = server_control_token(7795);
    ASSERT_TRUE(t.ok()) << t.error();
    struct stat file {};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
  }
  // mkfifo fails if the path exists, so this relies on the release at the end of the block above
  // having deleted the token file.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here; the
  // call has to come back with an error instead of hanging.
  core::Result<ServerControlToken> fifo = server_control_token(7795);
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error(), path + ": not a regular file, so it is no control token of an earlier run; remove it to "
                                 "start the control channel");
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  std::filesystem::remove(path);

  // A regular file this time, so its content is what decides: text that does not look like a token
  // is taken for someone's own file and kept.
  std::ofstream(path) << "a note of the user's\n";
  core::Result<ServerControlToken> other = server_control_token(7795);
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error(), path + ": a file that is not a control token of this program is in the way; remove it "
                                  "to start the control channel");
  EXPECT_EQ(test::read_all(path), "a note of the user's\n");
  std::filesystem::remove(path);

  const std::string outside = dir.str("outside.txt");
  std::ofstream(outside) << "not the token\n";
  ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
  // The first target exists and the second does not. The dangling link matters separately, because
  // creating a file through it would make the missing target.
  for (const std::string& target : {outside, dir.str("nowhere")}) {
    std::filesystem::create_symlink(target, path);
    core::Result<ServerControlToken> linked = server_control_token(7795);
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.error(), path + ": a link stands where the control token goes, and the token is never written "
                                     "through a link; remove it to start the control channel");
    // is_symlink looks at the link itself without following it, so this holds for the dangling one
    // too.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(dir.str("nowhere")));
    // Clears the place for the next link, since create_symlink fails on an existing path.
    std::filesystem::remove(path);
  }
  EXPECT_EQ(test::read_all(outside), "not the token\n");
  // The refused starts leave nothing behind either, including the differently named file a token
  // is first written to.
  EXPECT_TRUE(folder_entries(dir.path() / "YXOSheets").empty());
  // The target's mode is checked as well as its text: making the token private must not change
  // permissions through the link.
  struct stat kept {};
  ASSERT_EQ(::stat(outside.c_str(), &kept), 0);
  EXPECT_EQ(kept.st_mode & 0777, 0644u);
}

TEST(ControlToken, FolderOpenToOthersIsMadePrivate) {
  ScratchDir dir("token-perm");
  ScopedEnv state("XDG_STATE_HOME", dir.str());
  ScopedEnv token("TABLOOM_CONTROL_TOKEN", std::nullopt);
  // The mode of a new directory depends on the umask, so the chmod after this sets 0777
  // explicitly. Such a folder is corrected to 0700 and the start goes on, whereas a foreign file
  // at the token's place makes it fail.
  std::filesystem::create_directories(dir.path() / "YXOSheets");
  ::chmod(dir.str("YXOSheets").c_str(), 0777);
  core::Result<ServerControlToken> t = server_control_token(7791);
  ASSERT_TRUE(t.ok()) << t.error();
  struct stat folder {};
  ASSERT_EQ(::stat(dir.str("YXOSheets").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace tabloom::gui
