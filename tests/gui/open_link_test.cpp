// Links reach the desktop only as http, https or mailto, and helper
// programs start with an argument vector, never through a shell.
#include "gui/internal/open_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/environment.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(OpenLink, OnlyWebAndMailLinks) {
  EXPECT_TRUE(link_may_be_opened("https://example.org/a?b=c"));
  EXPECT_TRUE(link_may_be_opened("HTTP://example.org"));
  EXPECT_TRUE(link_may_be_opened("mailto:someone@example.org"));
  EXPECT_FALSE(link_may_be_opened("file:///etc/passwd"));
  EXPECT_FALSE(link_may_be_opened("javascript:alert(1)"));
  EXPECT_FALSE(link_may_be_opened("/usr/bin/xterm"));
}

TEST(OpenLink, HelperArgumentsAreNotReadByAShell) {
  test::ScratchDir dir("spawn");
  // A shell would split this at ";" and "$", creating "a" and running the rest.
  const std::string odd = dir.str("a;$(echo b) c");
  ASSERT_TRUE(platform::start_detached({"touch", odd}).ok());
  for (int i = 0; i < 200 && !std::filesystem::exists(odd); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
  EXPECT_FALSE(platform::start_detached({"no-such-program-yxo"}).ok());
}

}  // namespace
}  // namespace tabloom::gui
