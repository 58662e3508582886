// The interface state file: fixed keys, a member of the wrong type makes the
// file unusable while scales and languages fall back one by one, and
// writes that replace the file whole.
#include "gui/state/internal/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_harness.h"
#include "gui/internal/ui_state.h"
#include "gui/start/launch.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::object_of;

// Two of the texts are faulty in another way than by a member's type: one gives ribbonTab twice,
// and one has an array at its root instead of an object. The first text also carries a valid
// ribbonTab, which does not save the file from its bad flag.
TEST(UiStateFile, AMemberOfTheWrongTypeMakesTheWholeFileUnusable) {
  // Flags, the ribbon tab, the recent list and the region must have their type.
  for (const char* text : {R"({"dark":"yes","ribbonTab":"Data"})", R"({"statusBar":1})", R"({"ribbonTab":5})",
                           R"({"recent":"a.xlsx"})", R"({"recent":["a.xlsx",5]})", R"({"formatRegion":7})",
                           R"({"csvAsText":null})", R"({"ribbonTab":"Data","ribbonTab":"View"})", R"([1])"}) {
    // An empty optional is the refusal, so a caller never sees a half-read state. The region and
    // language arguments are fallbacks for a usable file and do not rescue these.
    EXPECT_FALSE(UiState::from_json_value(object_of(text), core::Region::EnUS, "en")) << text;
  }
}

TEST(UiStateFile, ScalesLanguageAndRegionFallBackMemberByMember) {
  // One file that mixes good members with bad ones. The unknown key is passed over, and "de_DE" is
  // cut down to its language, "de".
  const JsonValue file = object_of(R"({"ribbonTab":"Data","statusBar":false,"gridScale":49,
      "interfaceScale":300,"recent":["a.xlsx","b.xlsx"],"language":"de_DE","formatRegion":"xx-YY","unknown":1})");
  // The second and third arguments stand in for a region or language the file does not give in a
  // usable form. FrFR is passed so that the fallback shows: the tag "xx-YY" names no region, and
  // the result must be this one.
  const std::optional<UiState> s = UiState::from_json_value(file, core::Region::FrFR, "en");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->dark);  // missing: the default
  EXPECT_EQ(s->ribbon_tab, "Data");
  EXPECT_FALSE(s->status_bar);
  // The two scales treat a value out of range differently: a grid scale of 49 is dropped for 100,
  // while an interface scale of 300 is held to 200.
  EXPECT_EQ(s->grid_scale, 100);
  EXPECT_EQ(s->interface_scale, 200);
  EXPECT_EQ(s->recent, (std::vector<std::string>{"a.xlsx", "b.xlsx"}));
  EXPECT_EQ(s->language, "de");
  EXPECT_EQ(s->format_region, core::Region::FrFR);  // a tag of no region: the detected one
  // A fractional interface scale is rounded, 125.5 to 126, but a fractional grid scale is refused,
  // so 120.5 gives 100. The grid scale takes 300 and refuses 301. The text "150" is no number and
  // gives 100, yet the file stays usable.
  const struct {
    const char* text;
    std::uint16_t grid, interface;
    const char* language;
  } cases[] = {{R"({"interfaceScale":74.5})", 100, 75, "ja"},   {R"({"interfaceScale":125.5})", 100, 126, "ja"},
               {R"({"interfaceScale":"150"})", 100, 100, "ja"}, {R"({"gridScale":300})", 300, 100, "ja"},
               {R"({"gridScale":120.5})", 100, 100, "ja"},      {R"({"gridScale":301})", 100, 100, "ja"},
               {R"({"language":"pt-BR"})", 100, 100, "pt"},     {R"({"language":null})", 100, 100, "ja"},
               {R"({"language":"nl"})", 100, 100, "ja"}};
  for (const auto& c : cases) {
    // The fallback language here is "ja", so a language that was refused can be told from one that
    // was read, such as "pt" out of "pt-BR".
    const std::optional<UiState> read = UiState::from_json_value(object_of(c.text), core::Region::EnUS, "ja");
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(read->grid_scale, c.grid) << c.text;
    EXPECT_EQ(read->interface_scale, c.interface) << c.text;
    EXPECT_EQ(read->language, c.language) << c.text;
  }
}

TEST(UiStateFile, KeysInTheirFixedOrderAndRecentListRule) {
  UiState s = UiState::new_default();
  std::vector<std::string> keys;
  const JsonValue written = s.to_json_value();
  // The members come in the order they were written, so comparing the whole vector catches a moved
  // key as well as a missing or an added one.
  for (const auto& m : written.members()) keys.push_back(m.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"dark", "systemTheme", "ribbonTab", "ribbonCollapsed",
                                            "formulaBarExpanded", "statusBar", "animations", "autocomplete",
                                            "csvAsText", "formatRegion", "gridScale", "recent", "language",
                                            "interfaceScale", "chooserFolders"}));
  // The names go in as f0 to f24 and the newest stands first. Noting f10 again moves it to the
  // front, which leaves f24 second, and the count below shows that no second f10 stays further
  // down.
  for (int i = 0; i < 25; ++i) s.note_recent("f" + std::to_string(i));
  s.note_recent("f10");
  ASSERT_EQ(s.recent.size(), kMaxRecentWorkbooks);
  EXPECT_EQ(s.recent[0], "f10");
  EXPECT_EQ(s.recent[1], "f24");
  EXPECT_EQ(std::count(s.recent.begin(), s.recent.end(), "f10"), 1);
}

TEST(UiStateFile, TheChoosersFoldersKeepThoseStillThereAtMostEight) {
  test::ScratchDir dir("chooser-folders");
  // Ten real folders, more than the list may keep, so the cap is reached by valid entries alone.
  std::vector<std::string> folders;
  for (int i = 0; i < 10; ++i) {
    folders.push_back(dir.str("f" + std::to_string(i)));
    std::filesystem::create_directories(folders.back());
  }
  // This path exists but is no folder, so a check for mere existence would wrongly let it through.
  std::ofstream(dir.str("plain.txt")) << "not a folder";
  JsonValue list = JsonValue::array();
  list.push_back(folders[0]);
  list.push_back(dir.str("gone"));       // removed since: dropped
  list.push_back(dir.str("plain.txt"));  // a file: dropped
  list.push_back("relative/folder");     // not absolute: dropped
  list.push_back(5);                     // not a text: passed over
  list.push_back(folders[0]);            // repeated: once
  // Starts at 1 because folders[0] is already in the list. Dropped entries must not use up the
  // cap: the first eight entries of the raw list hold just three different folders, yet the result
  // must be full.
  for (int i = 1; i < 10; ++i) list.push_back(folders[static_cast<std::size_t>(i)]);
  JsonValue file = JsonValue::object();
  file.set("ribbonTab", "Data");
  file.set("chooserFolders", std::move(list));
  const std::optional<UiState> read = UiState::from_json_value(file, core::Region::EnUS, "en");
  ASSERT_TRUE(read);  // the rest of the file is used
  EXPECT_EQ(read->ribbon_tab, "Data");
  EXPECT_EQ(read->chooser_folders, std::vector<std::string>(folders.begin(), folders.begin() + kMaxChooserFolders));
  // Another type than a list: no folders, and the file still used.
  const std::optional<UiState> odd =
      UiState::from_json_value(object_of(R"({"chooserFolders":"/tmp","ribbonTab":"View"})"), core::Region::EnUS, "en");
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->chooser_folders.empty());
  EXPECT_EQ(odd->ribbon_tab, "View");
}

TEST(UiStateFile, SavedAtomicallyAndReadBack) {
  test::ScratchDir dir("settings");
  // Sends both settings files into the scratch directory, so that the test neither reads nor
  // overwrites the settings of whoever runs it.
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  // Cleared because the variable switches saving off even when it is empty; inherited from the
  // environment, it would leave nothing to read back.
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::nullopt);
  test::Harness h;
  // Loading comes first: it returns the SettingsFiles that save_settings needs below.
  SettingsFiles files = load_settings(h.app.engine, h.app.ui_state, h.app.host);
  EXPECT_TRUE(h.app.ui_state.system_theme);  // no file yet: follow the desktop
  h.app.ui_state.ribbon_tab = "Review";
  h.app.ui_state.dark = true;
  // The chooser's folders of this run, kept with the host, go to the file too.
  h.app.host.chooser_folders = {dir.str()};
  ASSERT_TRUE(save_settings(h.app.engine, h.app.ui_state, h.app.host, files).ok());
  const auto folder = dir.path() / "YXOSheets";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // A directory iterator gives entries in no fixed order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"prefs.json", "ui.json"}));  // no temporary file left
  // A fresh harness, so the values checked next can have come from nowhere but the files.
  test::Harness read_back;
  (void)load_settings(read_back.app.engine, read_back.app.ui_state, read_back.app.host);
  EXPECT_EQ(read_back.app.ui_state.ribbon_tab, "Review");
  EXPECT_TRUE(read_back.app.ui_state.dark);
  EXPECT_EQ(read_back.app.host.chooser_folders, std::vector<std::string>{dir.str()});
  // A hand edit that gives a flag another type: the file is not used, and
  // the state is a first start's.
  std::ifstream in(folder / "ui.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string edited = text.str();
  // The 12 characters replaced are exactly "dark": true with its quotes and space. If the writer's
  // spacing changed, find would return npos and replace would throw.
  edited.replace(edited.find("\"dark\": true"), 12, "\"dark\": 7");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the next load reads the file.
  std::ofstream(folder / "ui.json") << edited;
  test::Harness again;
  (void)load_settings(again.app.engine, again.app.ui_state, again.app.host);
  // The edited file still says "Review"; getting "Home" shows that its valid members were dropped
  // along with the bad flag.
  EXPECT_EQ(again.app.ui_state.ribbon_tab, "Home");
  EXPECT_FALSE(again.app.ui_state.dark);
}

TEST(UiStateFile, SwitchedOffSettingsWriteNothing) {
  test::ScratchDir dir("settings-off");
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  // An empty value rather than none: the variable's presence is enough to switch the settings off.
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::string());
  test::Harness h;
  SettingsFiles files = load_settings(h.app.engine, h.app.ui_state, h.app.host);
  // Saving still reports success when it is switched off, so an exit has no error to show.
  ASSERT_TRUE(save_settings(h.app.engine, h.app.ui_state, h.app.host, files).ok());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "YXOSheets"));
}

TEST(UiStateFile, SwitchedOffSettingsKeepEnglishButTheSystemsRegion) {
  test::ScratchDir dir("settings-off-region");
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::string());
  test::ScopedEnv all("LC_ALL", std::nullopt);
  test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
  test::ScopedEnv language("LANGUAGE", std::nullopt);
  // With the three variables above cleared, LANG alone decides, and its German value must reach
  // the region but not the language.
  test::ScopedEnv lang("LANG", std::string("de_DE.UTF-8"));
  test::Harness h;
  (void)load_settings(h.app.engine, h.app.ui_state, h.app.host);
  EXPECT_EQ(h.app.ui_state.language, "en");
  EXPECT_FALSE(h.app.ui_state.system_theme);
  EXPECT_EQ(h.app.ui_state.format_region, core::Region::DeDE);
  // Loading has to hand the region to the engine as well as to the interface state; one without
  // the other would leave the two in disagreement.
  EXPECT_EQ(h.app.engine.region(), core::Region::DeDE);  // typed and shown numbers follow it
}

TEST(LaunchOptions, CommandLineRules) {
  // The second argument plays the environment's control port, which counts when the command line
  // has no --control.
  auto parse = [](std::vector<std::string> args, std::optional<std::string> env = std::nullopt) {
    return parse_launch_options(args, env);
  };
  EXPECT_TRUE(parse({"--control", "8080", "--version"}).version);
  EXPECT_EQ(parse({}, "8123").control_port, 8123);
  // A --control that cannot be used does not fall back to the environment's 8123; the same holds
  // for one with no value after it.
  EXPECT_EQ(parse({"--control", "abc"}, "8123").control_port, std::nullopt);
  EXPECT_EQ(parse({"--control"}, "8123").control_port, std::nullopt);
  EXPECT_EQ(parse({"--control", "70000"}).control_port, std::nullopt);
  EXPECT_EQ(parse({"--control", "+81"}).control_port, 81);
  EXPECT_EQ(parse({"--control", "-81"}).control_port, std::nullopt);
  EXPECT_EQ(parse({"--sample"}).sample, "sales");
  // --sample takes whatever follows as its value, here "--control", which is then no option any
  // more, so the port comes from the environment. "-psn_0_12345" is dropped, while the unknown
  // "--foo" is kept as a file name.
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
  // A missing value is recorded as an empty text, just like an empty one given outright, and so
  // differs from nullopt, which means there is nothing to refuse.
  EXPECT_EQ(parse({"--control"}).bad_control_port, "");
  EXPECT_EQ(parse({}, "x1").bad_control_port, "x1");
  // A good port on the command line also silences a bad one in the environment; alone, "x1" is
  // reported.
  EXPECT_EQ(parse({"--control", "81"}, "x1").bad_control_port, std::nullopt);
  EXPECT_EQ(parse({"--control", "81"}).bad_control_port, std::nullopt);
}

}  // namespace
}  // namespace tabloom::gui
