// The control token's folder: found from the state folder or the home
// folder, made private, and refused with a message that names the folder and
// what is wrong with it in this system's own terms.
#include "platform/control_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tabloom::platform {
namespace control_token_test {
namespace {

namespace fs = std::filesystem;

// Sets (or, with none, removes) an environment variable while it lives.
class ScopedEnv {
 public:
  // Saves the old value before changing anything. The name is kept as a pointer, not copied, so it
  // must outlive the object; the tests pass string literals.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Puts back the old value, or removes the variable if it was not set before. This also runs when
  // an ASSERT leaves the test early.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a newer value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty means the variable was not set, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

class ControlTokenFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("yxo-token-folder-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ControlTokenFolder, WithoutStateOrHomeFolderTheMessageSaysWhichVariablesAreMissing) {
  ScopedEnv state("XDG_STATE_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  const core::Result<std::string> found = client_token_dir();
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error(), "neither XDG_STATE_HOME nor HOME is set, so there is no folder for the control token");
}

TEST_F(ControlTokenFolder, TheStateFolderIsUsedAndMadePrivate) {
  // HOME is left as it is, since the state folder takes precedence when set.
  ScopedEnv state("XDG_STATE_HOME", dir.string());
  const core::Result<std::string> found = client_token_dir();
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value(), (dir / "YXOSheets").string());
  struct stat st {};
  ASSERT_EQ(::lstat(found.value().c_str(), &st), 0);
  // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // An open folder is closed again on the next call.
  ::chmod(found.value().c_str(), 0755);
  ASSERT_TRUE(secure_token_dir(found.value()).ok());
  ASSERT_EQ(::lstat(found.value().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(ControlTokenFolder, SomethingElseInTheFoldersPlaceIsRefusedByName) {
  const fs::path file = dir / "a-file";
  std::ofstream(file) << "x";
  const fs::path link = dir / "a-link";
  // The link leads to a real folder, so only a check that looks at the link itself can refuse it.
  fs::create_directory(dir / "target");
  fs::create_directory_symlink(dir / "target", link);
  const fs::path missing = dir / "missing";
  struct Case {
    fs::path path;
    std::string error;
  };
  // A missing folder gets its own message ending in the system's text, because secure_token_dir
  // does not create it.
  const Case cases[] = {
      {file, file.string() + ": the control token folder is not a folder (a link or another file is in its place)"},
      {link, link.string() + ": the control token folder is not a folder (a link or another file is in its place)"},
      {missing, missing.string() + ": could not check the control token folder: No such file or directory"},
  };
  for (const Case& c : cases) {
    const core::Status secured = secure_token_dir(c.path.string());
    ASSERT_FALSE(secured.ok()) << c.path;
    EXPECT_EQ(secured.error(), c.error);
    EXPECT_EQ(secured.error().find("ACL"), std::string::npos);
    EXPECT_EQ(secured.error().find("SYSTEM"), std::string::npos);
  }
}

}  // namespace
}  // namespace control_token_test
}  // namespace tabloom::platform
