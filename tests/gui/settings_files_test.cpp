// The settings files at start-up and exit: the session's language as the
// first start's default, repaired pen colours announced and written back,
// each file written whatever became of the other, and neither replacing
// what is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_harness.h"
#include "gui/state/internal/settings.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(SettingsFiles, SessionLanguage) {
  struct Case {
    std::optional<std::string> language, lc_all, lang;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "de_DE.UTF-8", "de"},
      {std::nullopt, std::nullopt, "pt_BR.UTF-8", "pt"},
      {std::nullopt, std::nullopt, "nl_NL.UTF-8", "en"},  // not an interface language
      {std::nullopt, "ja_JP.UTF-8", "de_DE.UTF-8", "ja"},  // LC_ALL first
      {"nl:cs:de", std::nullopt, "de_DE.UTF-8", "cs"},     // the first listed that fits
      {std::nullopt, std::nullopt, std::nullopt, "en"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv language("LANGUAGE", c.language);
    test::ScopedEnv lc_all("LC_ALL", c.lc_all);
    test::ScopedEnv lc_messages("LC_MESSAGES", std::nullopt);
    test::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(detect_system_language(), c.expected) << c.lang.value_or("-");
  }
}

TEST(SettingsFiles, FirstStartTakesTheSessionLanguage) {
  test::ScratchDir dir("settings-language");
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::nullopt);
  test::ScopedEnv language("LANGUAGE", std::nullopt);
  test::ScopedEnv lc_all("LC_ALL", "es_ES.UTF-8");
  test::Harness h;
  (void)load_settings(h.app.engine, h.app.ui_state, h.app.host);
  EXPECT_EQ(h.app.ui_state.language, "es");
  EXPECT_TRUE(h.app.ui_state.system_theme);
}

TEST(SettingsFiles, RepairedPenColoursAreAnnouncedAndWrittenBack) {
  test::ScratchDir dir("settings-pens");
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::nullopt);
  std::filesystem::create_directories(dir.path() / "YXOSheets");
  const auto prefs = dir.path() / "YXOSheets" / "prefs.json";
  std::ofstream(prefs) << R"({"customInkPens":[{"id":1,"name":"a","tool":"pen","color":"blue","width":2},
                               {"id":2,"name":"b","tool":"pen","color":"#abc","width":2}]})";
  test::Harness h;
  (void)load_settings(h.app.engine, h.app.ui_state, h.app.host);
  ASSERT_EQ(h.app.engine.prefs.custom_ink_pens.size(), 2u);
  EXPECT_EQ(h.app.engine.prefs.custom_ink_pens[0].color, "#1F5FC9");
  EXPECT_EQ(h.app.engine.prefs.custom_ink_pens[1].color, "#AABBCC");
  h.app.drain_host_requests();
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(
      h.app.messages.message_box->text,
      "A saved custom brush had an invalid color and was reset to blue. You can choose a new color on the "
      "Draw tab.");
  // Written back at once, before the exit's save.
  const std::string text = test::read_all(prefs.string());
  EXPECT_NE(text.find("#1F5FC9"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"blue\""), std::string::npos) << text;
}

TEST(SettingsFiles, EachFileIsWrittenWhateverBecameOfTheOther) {
  test::ScratchDir dir("settings-both");
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::nullopt);
  test::Harness h;
  SettingsFiles files = load_settings(h.app.engine, h.app.ui_state, h.app.host);
  // A folder where ui.json belongs: that write fails, prefs.json is still written.
  std::filesystem::create_directories(dir.path() / "YXOSheets" / "ui.json" / "inner");
  h.app.engine.prefs.user_name = "Ada";
  EXPECT_FALSE(save_settings(h.app.engine, h.app.ui_state, h.app.host, files).ok());
  const std::string prefs = test::read_all((dir.path() / "YXOSheets" / "prefs.json").string());
  EXPECT_NE(prefs.find("\"Ada\""), std::string::npos);
  // The interface state file ends at its closing brace.
  std::filesystem::remove_all(dir.path() / "YXOSheets" / "ui.json");
  ASSERT_TRUE(save_settings(h.app.engine, h.app.ui_state, h.app.host, files).ok());
  const std::string ui = test::read_all((dir.path() / "YXOSheets" / "ui.json").string());
  ASSERT_FALSE(ui.empty());
  EXPECT_EQ(ui.back(), '}');
}

// Neither settings file replaces what is not a regular file, and neither is
// ever written through a link planted at its place: a FIFO stays as it was,
// and a link (to a FIFO or to a file of the user's elsewhere) is refused with
// its target untouched.
TEST(SettingsFiles, OnlyRegularFilesAreReplacedAndLinksAreNeverFollowed) {
  namespace fs = std::filesystem;
  const std::string kLinkRefusal = ": a link, which the program's own files never are; only a regular file can be "
                                   "replaced by a save";
  for (const char* name : {"ui.json", "prefs.json"}) {
    SCOPED_TRACE(name);
    test::ScratchDir dir("settings-hostile");
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
    test::ScopedEnv no_prefs("TABLOOM_NO_PREFS", std::nullopt);
    test::Harness h;
    SettingsFiles files = load_settings(h.app.engine, h.app.ui_state, h.app.host);
    const fs::path folder = dir.path() / "YXOSheets";
    fs::create_directories(folder);
    const fs::path pipe = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const bool through_link : {false, true}) {
      fs::remove(folder / name);
      if (through_link) {
        fs::create_symlink(pipe, folder / name);
      } else {
        ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
      }
      const core::Status saved = save_settings(h.app.engine, h.app.ui_state, h.app.host, files);
      ASSERT_FALSE(saved.ok());
      EXPECT_EQ(saved.error(), (folder / name).string() +
                                   (through_link ? kLinkRefusal
                                                 : ": not a regular file; only a regular file can be replaced by a save"));
      EXPECT_TRUE(through_link ? fs::is_symlink(folder / name) : fs::is_fifo(folder / name));
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    fs::remove(folder / name);
    { std::ofstream(dir.path() / "kept.json") << "{}"; }
    fs::permissions(dir.path() / "kept.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(dir.path() / "kept.json", folder / name);
    const core::Status linked = save_settings(h.app.engine, h.app.ui_state, h.app.host, files);
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.error(), (folder / name).string() + kLinkRefusal);
    EXPECT_TRUE(fs::is_symlink(folder / name));
    EXPECT_EQ(test::read_all((dir.path() / "kept.json").string()), "{}");
    EXPECT_EQ(fs::status(dir.path() / "kept.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A regular file at the place is replaced as usual.
    fs::remove(folder / name);
    { std::ofstream(folder / name) << "{}"; }
    ASSERT_TRUE(save_settings(h.app.engine, h.app.ui_state, h.app.host, files).ok());
    const std::string written = test::read_all((folder / name).string());
    ASSERT_GT(written.size(), 2u);
    EXPECT_EQ(written.back(), std::string(name) == "ui.json" ? '}' : '\n');
  }
}

}  // namespace
}  // namespace tabloom::gui
