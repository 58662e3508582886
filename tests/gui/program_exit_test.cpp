// The program's exit status when it cannot open its window: a machine
// without a display ends it with status 1 and the shell's error line, also
// where SDL would fall back to a driver that shows nothing; --help prints
// the options and ends with 0, opening nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(ProgramExit, NoDisplayAndNoVideoDriverAskedForIsNoDisplayEither) {
  test::ScratchDir dir("no-display-fallback");
  // `timeout`: a program that runs on without a window is ended (status 124).
  const std::optional<platform::ProgramOutput> run = platform::run_program(
      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "TABLOOM_CONTROL_PORT", "-u", "SDL_VIDEODRIVER",
       "XDG_CONFIG_HOME=" + dir.str("config"), "XDG_STATE_HOME=" + dir.str("state"), "timeout", "60", YXO_GUI_PATH},
      true);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->status, 1) << run->output;
  EXPECT_NE(run->output.find("Error: no display"), std::string::npos) << run->output;
}

TEST(ProgramExit, HelpPrintsTheOptionsAndOpensNothing) {
  test::ScratchDir dir("help");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"Sales.xlsx", "--help"}}) {
    std::vector<std::string> command{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME=" + dir.str("config"),
                                     "XDG_STATE_HOME=" + dir.str("state"), "timeout", "60", YXO_GUI_PATH};
    command.insert(command.end(), args.begin(), args.end());
    const std::optional<platform::ProgramOutput> run = platform::run_program(command, true);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->status, 0) << args.back() << ": " << run->output;
    for (const char* want : {"Usage: yxo-sheets [OPTION]... [FILE]...", "--control PORT", "--sample [NAME]",
                             "--read-root DIR", "-V, --version", "-h, --help"}) {
      EXPECT_NE(run->output.find(want), std::string::npos) << want << " in " << run->output;
    }
    EXPECT_EQ(run->output.find("No such file"), std::string::npos) << run->output;
    EXPECT_EQ(run->output.find("log file"), std::string::npos) << "started up: " << run->output;
  }
}

}  // namespace
}  // namespace tabloom::gui
