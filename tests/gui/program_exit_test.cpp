// The program's exit status when it cannot open its window: a machine
// without a display ends it with status 1 and the shell's error line.
#include <gtest/gtest.h>

#include <string>

#include "platform/run_program.h"
#include "program_launcher.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(ProgramExit, NoDisplayEndsWithStatusOneAndAnErrorLine) {
  test::ScratchDir dir("no-display");
  const std::optional<platform::ProgramOutput> run = platform::run_program(
      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "TABLOOM_CONTROL_PORT", "SDL_VIDEODRIVER=x11",
       "XDG_CONFIG_HOME=" + dir.str("config"), "XDG_STATE_HOME=" + dir.str("state"), YXO_GUI_PATH},
      true);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->status, 1) << run->output;
  EXPECT_NE(run->output.find("Error: no display"), std::string::npos) << run->output;
  // The launcher's tests skip on exactly this ending, and on nothing else.
  EXPECT_TRUE(test::ended_without_graphics(run->status, run->output));
  EXPECT_FALSE(test::ended_without_graphics(1, "Error: the control token could not be made"));
  EXPECT_FALSE(test::ended_without_graphics(0, run->output));
}

}  // namespace
}  // namespace tabloom::gui
