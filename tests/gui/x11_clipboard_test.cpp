// The X clipboard with its HTML flavour: two owners in turn, each reading
// what the other put there. The check runs itself again under Xvfb, since
// it needs an X server; without Xvfb it is skipped.
#include "gui/shell/internal/x11_clipboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/run_program.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

TEST(X11ClipboardUnderX, HtmlAndTextBetweenTwoOwners) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  std::shared_ptr<X11Clipboard> a = X11Clipboard::open();
  std::shared_ptr<X11Clipboard> b = X11Clipboard::open();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->set("<table><tr><td>7</td></tr></table>", "7\r\n").ok());
  EXPECT_EQ(b->read(true), "<table><tr><td>7</td></tr></table>");
  EXPECT_EQ(b->read(false), "7\r\n");
  // The other takes the clipboard; the first now reads through the server.
  ASSERT_TRUE(b->set("<b>x</b>", "x").ok());
  EXPECT_EQ(a->read(true), "<b>x</b>");
  EXPECT_EQ(a->read(false), "x");
  b.reset();  // an owner that is gone leaves no clipboard behind
  EXPECT_FALSE(a->read(true).has_value());
}

TEST(X11Clipboard, PassesUnderXvfb) {
  if (std::getenv("DISPLAY") != nullptr) GTEST_SKIP() << "the check above runs here directly";
  if (::access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  const std::optional<platform::ProgramOutput> ran = platform::run_program(
      {"xvfb-run", "-a", "-n", test::xvfb_first_display(), self, "--gtest_filter=X11ClipboardUnderX.*"},
      true);
  ASSERT_TRUE(ran.has_value());
  const std::string& out = ran->output;
  EXPECT_EQ(ran->status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
}  // namespace tabloom::gui
