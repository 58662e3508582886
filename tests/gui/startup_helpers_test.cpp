// Start-up pieces: the window icon, workbooks opened by path in order (from
// the command line or dropped on the window), and the fault hook's report.
#include "gui/chrome/internal/startup_helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(StartupHelpers, WindowIcon) {
  const WindowIcon icon = window_icon();
  ASSERT_EQ(icon.width, 64u);
  ASSERT_EQ(icon.height, 64u);
  ASSERT_EQ(icon.rgba.size(), 64u * 64u * 4u);
  auto at = [&icon](std::uint32_t x, std::uint32_t y) { return &icon.rgba[(y * 64 + x) * 4]; };
  EXPECT_EQ(at(0, 0)[3], 0);    // transparent corner
  EXPECT_EQ(at(8, 8)[1], 124);  // the green sheet
  EXPECT_EQ(at(30, 20)[0], 255);  // a white grid line
}

TEST(StartupHelpers, WorkbooksOpenInOrder) {
  engine::install_program_codecs();
  test::ScratchDir dir("open-paths");
  std::vector<std::string> paths;
  for (const std::string name : {"first.csv", "second.csv"}) {
    const std::string path = dir.str(name);
    std::ofstream(path) << name << ",1\n";
    paths.push_back(path);
  }
  test::Harness h;
  open_workbook_paths(h.app, {paths[0], "", std::string("bad\xFF.csv"), paths[1]});
  EXPECT_FALSE(h.app.messages.message_box.has_value()) << h.app.messages.message_box->text;
  // The later one is active and first in the recent list.
  EXPECT_EQ(h.app.engine.active_document()->display_name(), "second.csv");
  ASSERT_GE(h.app.ui_state.recent.size(), 2u);
  EXPECT_EQ(h.app.ui_state.recent[0], paths[1]);
  EXPECT_EQ(h.app.ui_state.recent[1], paths[0]);
  // A file that cannot be opened is reported, without the command id.
  open_workbook_paths(h.app, {dir.str("missing.xlsx")});
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text.rfind("file.open", 0), std::string::npos)
      << h.app.messages.message_box->text;
}

TEST(StartupHelpersDeathTest, FaultHookReportsTheFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(internal_error_text("boom"), "internal error: boom");
  EXPECT_DEATH(
      {
        install_fault_hook();
        std::thread([] { throw std::runtime_error("boom in a worker"); }).join();
      },
      "internal error: boom in a worker");
}

}  // namespace
}  // namespace tabloom::gui
