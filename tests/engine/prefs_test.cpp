// Preferences: the JSON form, the reader's rules, the pen-colour repair and
// the settings file that is never lost.
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file_replace.h"
#include "platform/files.h"

namespace tabloom::engine {
namespace prefs_test {
namespace {

// The comparison is on exact text, so key order, two-space indentation, the "11.0" form of a whole
// font size and the missing final newline are all fixed here. A field that is added, renamed or
// moved needs this literal changed with it.
TEST(PrefsJson, DefaultsWriteTwelveKeysInOrderAndReadBack) {
  const Prefs defaults;
  const std::string text = defaults.to_json_text();
  EXPECT_EQ(text,
            "{\n"
            "  \"enterDirection\": \"down\",\n"
            "  \"autocomplete\": true,\n"
            "  \"userName\": \"YXO Sheets User\",\n"
            "  \"defaultFont\": \"Calibri\",\n"
            "  \"defaultFontSize\": 11.0,\n"
            "  \"sheetsInNewWorkbook\": 1,\n"
            "  \"r1c1\": false,\n"
            "  \"userDictionary\": [],\n"
            "  \"customLists\": [],\n"
            "  \"customInkPens\": [],\n"
            "  \"nextCustomInkPenId\": 0,\n"
            "  \"formulaBar\": true\n"
            "}");
  ASSERT_TRUE(Prefs::read_json(text).ok());
  EXPECT_EQ(Prefs::read_json(text).value(), defaults);
}

// The round trip is checked through the equality of Prefs, so a member dropped by either the
// writer or the reader shows up as soon as its value here differs from the default.
TEST(PrefsJson, EveryFieldRoundTrips) {
  Prefs p;
  p.enter_direction = "right";
  p.autocomplete = false;
  p.user_name = "Ada";
  p.default_font_size = 10.5f;
  p.sheets_in_new_workbook = 0;
  p.user_dictionary = {"colour", "naïve"};
  // The empty inner list has to come back as a list of its own, giving two lists rather than one.
  p.custom_lists = {{"Lo", "Mid", "Hi"}, {}};
  CustomInkPen pen;
  pen.id = 7;
  pen.effect = model::InkEffect::RoseGold;
  pen.texture = "chalk";
  // 0.1 has no exact binary form, unlike the 10.5 above, so this width comes back equal only if
  // the text carries enough digits to restore the same float.
  pen.width = 0.1f;
  // The second pen keeps its defaults and is the one that supplies the null texture searched for
  // below, since the first pen has "chalk".
  p.custom_ink_pens = {pen, CustomInkPen{}};
  p.next_custom_ink_pen_id = 8;
  p.formula_bar = false;
  const std::string text = p.to_json_text();
  EXPECT_NE(text.find("\"effect\": \"roseGold\""), std::string::npos);
  EXPECT_NE(text.find("\"texture\": null"), std::string::npos);  // absent optionals are null, not left out
  auto back = Prefs::read_json(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), p);
}

TEST(PrefsJson, ReaderRules) {
  // An unknown key is skipped together with its nested value, and keys that are not given keep
  // their defaults. Settings written with extra keys therefore still load.
  auto only_name = Prefs::read_json(R"({"userName": "Grace", "someFutureKey": {"x": [1, 2]}})");
  ASSERT_TRUE(only_name.ok());
  Prefs expected;
  expected.user_name = "Grace";
  EXPECT_EQ(only_name.value(), expected);

  // The same rule holds inside a pen: only the id is given, so the colour falls back to the pen's
  // own default.
  auto pen_with_id = Prefs::read_json(R"({"customInkPens": [{"id": 3}]})");
  ASSERT_TRUE(pen_with_id.ok());
  EXPECT_EQ(pen_with_id.value().custom_ink_pens.at(0).color, "#1F5FC9");
  EXPECT_EQ(pen_with_id.value().custom_ink_pens.at(0).id, 3u);

  // An array is read by position, in the order the keys are written: "up" lands in enterDirection
  // and false in autocomplete. The positions after the end of the array are not an error.
  auto as_array = Prefs::read_json(R"(["up", false])");
  ASSERT_TRUE(as_array.ok());
  EXPECT_EQ(as_array.value().enter_direction, "up");
  EXPECT_FALSE(as_array.value().autocomplete);

  // One bad member fails the whole read, even beside a good one as in the first entry. A repeated
  // key is refused instead of the last one winning, and a count must be a whole, non-negative
  // number, not a quoted one. Keeping the good members of a bad file is the work of
  // load_prefs_file, not of this reader.
  const char* refused[] = {
      R"({"autocomplete": "yes", "userName": "Grace"})",
      R"({"userName": "a", "userName": "b"})",
      R"({"sheetsInNewWorkbook": -1})",
      R"({"sheetsInNewWorkbook": 2.5})",
      R"({"sheetsInNewWorkbook": "3"})",
      R"({"userName": 5})",
      R"({"customInkPens": [{"effect": "sparkle"}]})",
      R"({"userName": "a"} trailing)",
      R"([1, 2])",
  };
  for (const char* text : refused) EXPECT_FALSE(Prefs::read_json(text).ok()) << text;

  // No range checks while reading.
  auto big = Prefs::read_json(R"({"sheetsInNewWorkbook": 1000, "customInkPens": [{"color": "blue"}]})");
  // "blue" passes because colours are checked in a separate step, repair_custom_pen_colors, and
  // not by the reader.
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big.value().sheets_in_new_workbook, 1000u);
  EXPECT_EQ(big.value().custom_ink_pens.at(0).color, "blue");
}

TEST(InkColors, ValidityNormalisationAndRepair) {
  struct Case {
    const char* text;
    bool valid;
    const char* normalized;
  };
  // A valid colour is three or six hex digits after at most one "#". Only the short form is
  // rewritten: each digit is doubled, put in upper case and given a "#", so "abc" becomes
  // "#AABBCC". Six digits come back as they are, with their case and even a missing "#" unchanged.
  const Case cases[] = {
      {"#abc", true, "#AABBCC"},  {"abc", true, "#AABBCC"},   {"#a1B2c3", true, "#a1B2c3"},
      {"a1b2c3", true, "a1b2c3"}, {"#abcd1", false, nullptr}, {"#ggg", false, nullptr},
      {"", false, nullptr},       {"##abc", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ink_color_is_valid(c.text), c.valid) << c.text;
    // Invalid rows hold a null expected text, so they must not reach the comparison.
    if (c.valid) {
      EXPECT_EQ(normalize_ink_color(c.text), c.normalized) << c.text;
    }
  }

  Prefs p;
  p.custom_ink_pens.resize(4);
  p.custom_ink_pens[0].color = "#abc";
  p.custom_ink_pens[1].color = "#12345";
  // Only the second pen counts. "#abc" is valid and is merely expanded, while "#12345" has five
  // digits and is reset to the default colour.
  EXPECT_EQ(repair_custom_pen_colors(p), 1u);
  EXPECT_EQ(p.custom_ink_pens[0].color, "#AABBCC");
  EXPECT_EQ(p.custom_ink_pens[1].color, "#1F5FC9");
  EXPECT_EQ(p.custom_ink_pens[2].color, "#1F5FC9");  // a default colour is not a repair
  EXPECT_EQ(pen_repair_message(1),
            "A saved custom brush had an invalid color and was reset to blue. You can choose a new color on "
            "the Draw "
            "tab.");
  EXPECT_EQ(pen_repair_message(3),
            "3 saved custom brush colors were invalid and reset to blue. You can choose new colors on the "
            "Draw tab.");
}

// Gives each test a directory path of its own, built from the process id and the test name so that
// parallel runs do not share files. SetUp clears that path but does not create it: the
// missing-file test depends on its absence, and tests that place a file first make the folder
// themselves.
class PrefsFileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("yxo-prefs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The last two path parts match what prefs_file_path builds under XDG_CONFIG_HOME, which
  // SettingsSwitchAndFolder relies on.
  std::string file() const { return (dir / "YXOSheets" / "prefs.json").string(); }
};

TEST_F(PrefsFileTest, MissingFileGivesDefaultsAndIsCreatedPrivately) {
  PrefsLoad loaded = load_prefs_file(file());
  EXPECT_EQ(loaded.state, PrefsFileState::Missing);
  EXPECT_EQ(loaded.prefs, Prefs());
  loaded.prefs.user_name = "Ada";
  // The load result is passed along with the new settings because saving depends on its state: a
  // missing file is created, a damaged one is first kept aside, and with settings disabled nothing
  // is written.
  ASSERT_TRUE(save_prefs_file(loaded, loaded.prefs).ok());
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: owner only, for the file here and
  // for its folder below.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "YXOSheets").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  PrefsLoad again = load_prefs_file(file());
  EXPECT_EQ(again.state, PrefsFileState::Loaded);
  EXPECT_EQ(again.prefs.user_name, "Ada");
  // No temporary file is left beside it.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "YXOSheets")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(PrefsFileTest, DamagedFileIsReportedAndKeptAsideWhenSettingsAreSaved) {
  ASSERT_TRUE(platform::create_private_dir((dir / "YXOSheets").string()).ok());
  const std::string damaged = R"({"userName": "Grace", "autocomplete": "yes"})";
  ASSERT_TRUE(platform::replace_file(file(), damaged, {}).ok());
  PrefsLoad loaded = load_prefs_file(file());
  EXPECT_EQ(loaded.state, PrefsFileState::Damaged);
  // The bad member costs only itself: the user's name is kept, the other takes its default.
  Prefs expected;
  expected.user_name = "Grace";
  EXPECT_EQ(loaded.prefs, expected);
  EXPECT_NE(loaded.problem.find("left untouched"), std::string::npos) << loaded.problem;
  EXPECT_NE(loaded.problem.find("its other settings are used"), std::string::npos) << loaded.problem;
  // Saving keeps the damaged file byte for byte beside a new one, never over an earlier kept copy.
  EXPECT_EQ(damaged_prefs_destination(file()), file() + ".damaged");
  ASSERT_TRUE(save_prefs_file(loaded, loaded.prefs).ok());
  EXPECT_EQ(platform::read_file(file() + ".damaged").value(), damaged);
  PrefsLoad rewritten = load_prefs_file(file());
  EXPECT_EQ(rewritten.state, PrefsFileState::Loaded);
  EXPECT_EQ(rewritten.prefs.user_name, "Grace");
  // This second round damages the newly saved file, so that two kept copies must exist side by
  // side with different contents.
  ASSERT_TRUE(platform::replace_file(file(), "{oops", {}).ok());
  PrefsLoad again = load_prefs_file(file());
  ASSERT_EQ(again.state, PrefsFileState::Damaged);
  EXPECT_EQ(damaged_prefs_destination(file()), file() + ".damaged-2");
  EXPECT_NE(damaged_prefs_message(file()).find(file() + ".damaged-2 and the settings are saved"), std::string::npos);
  ASSERT_TRUE(save_prefs_file(again, again.prefs).ok());
  EXPECT_EQ(platform::read_file(file() + ".damaged").value(), damaged);
  EXPECT_EQ(platform::read_file(file() + ".damaged-2").value(), "{oops");
  EXPECT_EQ(load_prefs_file(file()).state, PrefsFileState::Loaded);

  // Text that is not an object gives nothing to keep.
  ASSERT_TRUE(platform::replace_file(file(), "[1, 2", {}).ok());
  PrefsLoad broken = load_prefs_file(file());
  EXPECT_EQ(broken.state, PrefsFileState::Damaged);
  EXPECT_EQ(broken.prefs, Prefs());
}

TEST_F(PrefsFileTest, RepairedPensAreCountedOnLoad) {
  ASSERT_TRUE(platform::create_private_dir((dir / "YXOSheets").string()).ok());
  ASSERT_TRUE(
      platform::replace_file(file(), R"({"customInkPens": [{"color": "#abc"}, {"color": "x"}]})", {}).ok());
  PrefsLoad loaded = load_prefs_file(file());
  EXPECT_EQ(loaded.state, PrefsFileState::Loaded);
  // "#abc" is expanded without being counted and "x" is reset, which makes one. A bad colour is
  // still a readable string, so the state stays Loaded and not Damaged.
  EXPECT_EQ(loaded.repaired_pens, 1u);
  EXPECT_EQ(loaded.prefs.custom_ink_pens[0].color, "#AABBCC");
}

// Environment variables belong to the whole process, so both are unset at the end; left in place
// they would redirect or switch off the settings for tests that run later.
TEST_F(PrefsFileTest, SettingsSwitchAndFolder) {
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(platform::settings_dir(), (dir / "YXOSheets").string());
  EXPECT_EQ(prefs_file_path(), file());
  ::setenv("TABLOOM_NO_PREFS", "", 1);  // mere presence switches the files off
  EXPECT_FALSE(platform::settings_enabled());
  EXPECT_EQ(prefs_file_path(), std::nullopt);
  PrefsLoad off = load_prefs_file();
  EXPECT_EQ(off.state, PrefsFileState::Disabled);
  // With settings disabled a save reports success yet writes nothing, so a caller needs no special
  // case for it.
  EXPECT_TRUE(save_prefs_file(off, Prefs()).ok());
  EXPECT_FALSE(std::filesystem::exists(file()));
  ::unsetenv("TABLOOM_NO_PREFS");
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace prefs_test
}  // namespace tabloom::engine
