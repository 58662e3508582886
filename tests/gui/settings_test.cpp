// The interface state file: fixed keys, one bad member keeps the rest, and
// writes that replace the file whole.
#include "gui/app/internal/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_harness.h"
#include "gui/internal/ui_state.h"
#include "gui/launch.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::object_of;

TEST(UiStateFile, OneBadMemberKeepsTheRest) {
  const JsonValue file = object_of(R"({"dark":"yes","ribbonTab":"Data","statusBar":false,"gridScale":49,
      "interfaceScale":300,"recent":["a.xlsx",5,"b.xlsx"],"language":"de_DE","formatRegion":7,"unknown":1})");
  const UiState s = UiState::from_json_value(file, core::Region::EnUS, "en");
  EXPECT_FALSE(s.dark);  // a text is not a flag: the default
  EXPECT_EQ(s.ribbon_tab, "Data");
  EXPECT_FALSE(s.status_bar);
  EXPECT_EQ(s.grid_scale, 100);
  EXPECT_EQ(s.interface_scale, 200);
  EXPECT_EQ(s.recent, (std::vector<std::string>{"a.xlsx", "b.xlsx"}));
  EXPECT_EQ(s.language, "de");
  EXPECT_EQ(s.format_region, core::Region::EnUS);
  EXPECT_EQ(UiState::from_json_value(object_of(R"({"interfaceScale":50.4})"), core::Region::EnUS, "en")
                .interface_scale,
            75);
  EXPECT_EQ(UiState::from_json_value(object_of(R"({"gridScale":300})"), core::Region::EnUS, "en").grid_scale,
            300);
}

TEST(UiStateFile, KeysInTheirFixedOrderAndRecentListRule) {
  UiState s = UiState::new_default();
  std::vector<std::string> keys;
  const JsonValue written = s.to_json_value();
  for (const auto& m : written.members()) keys.push_back(m.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"dark", "systemTheme", "ribbonTab", "ribbonCollapsed",
                                            "formulaBarExpanded", "statusBar", "animations", "autocomplete",
                                            "csvAsText", "formatRegion", "gridScale", "recent", "language",
                                            "interfaceScale"}));
  for (int i = 0; i < 25; ++i) s.note_recent("f" + std::to_string(i));
  s.note_recent("f10");
  ASSERT_EQ(s.recent.size(), kMaxRecentWorkbooks);
  EXPECT_EQ(s.recent[0], "f10");
  EXPECT_EQ(s.recent[1], "f24");
  EXPECT_EQ(std::count(s.recent.begin(), s.recent.end(), "f10"), 1);
}

TEST(UiStateFile, SavedAtomicallyAndReadBack) {
  test::ScratchDir dir("settings");
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::nullopt);
  test::Harness h;
  SettingsFiles files = load_settings(h.app);
  EXPECT_TRUE(h.app.ui_state.system_theme);  // no file yet: follow the desktop
  h.app.ui_state.ribbon_tab = "Review";
  h.app.ui_state.dark = true;
  ASSERT_TRUE(save_settings(h.app, files).ok());
  const auto folder = dir.path() / "YXOSheets";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"prefs.json", "ui.json"}));  // no temporary file left
  // A hand edit that breaks one member keeps the others.
  std::ifstream in(folder / "ui.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string edited = text.str();
  edited.replace(edited.find("\"dark\": true"), 12, "\"dark\": 7");
  std::ofstream(folder / "ui.json") << edited;
  test::Harness again;
  (void)load_settings(again.app);
  EXPECT_EQ(again.app.ui_state.ribbon_tab, "Review");
  EXPECT_FALSE(again.app.ui_state.dark);
}

TEST(UiStateFile, SwitchedOffSettingsWriteNothing) {
  test::ScratchDir dir("settings-off");
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::string());
  test::Harness h;
  SettingsFiles files = load_settings(h.app);
  ASSERT_TRUE(save_settings(h.app, files).ok());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "YXOSheets"));
}

TEST(LaunchOptions, CommandLineRules) {
  auto parse = [](std::vector<std::string> args, std::optional<std::string> env = std::nullopt) {
    return parse_launch_options(args, env);
  };
  EXPECT_TRUE(parse({"--control", "8080", "--version"}).version);
  EXPECT_EQ(parse({}, "8123").control_port, 8123);
  EXPECT_EQ(parse({"--control", "abc"}, "8123").control_port, std::nullopt);
  EXPECT_EQ(parse({"--control"}, "8123").control_port, std::nullopt);
  EXPECT_EQ(parse({"--control", "70000"}).control_port, std::nullopt);
  EXPECT_EQ(parse({"--control", "+81"}).control_port, 81);
  EXPECT_EQ(parse({"--control", "-81"}).control_port, std::nullopt);
  EXPECT_EQ(parse({"--sample"}).sample, "sales");
  const LaunchOptions o = parse({"--sample", "--control", "-psn_0_12345", "--foo", "a.xlsx"}, "9000");
  EXPECT_EQ(o.sample, "--control");
  EXPECT_EQ(o.control_port, 9000);
  EXPECT_EQ(o.files, (std::vector<std::string>{"--foo", "a.xlsx"}));
  // A value that is no port is kept to be refused, not dropped in silence.
  for (const char* bad : {"abc", "-1", "65536", ""}) {
    const LaunchOptions refused = parse({"--control", bad});
    EXPECT_EQ(refused.control_port, std::nullopt) << bad;
    EXPECT_EQ(refused.bad_control_port, std::string(bad)) << bad;
  }
  EXPECT_EQ(parse({"--control"}).bad_control_port, "");
  EXPECT_EQ(parse({}, "x1").bad_control_port, "x1");
  EXPECT_EQ(parse({"--control", "81"}, "x1").bad_control_port, std::nullopt);
  EXPECT_EQ(parse({"--control", "81"}).bad_control_port, std::nullopt);
}

}  // namespace
}  // namespace tabloom::gui
