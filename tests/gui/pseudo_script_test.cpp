// The stand-in scripts that show interface texts in Arabic or Hebrew letters
// for checking right-to-left screens: letters for letters, a vowel as a mark
// on the letter before it (on an alef where a word starts with it), the
// rest kept; and `tr` shows the stand-in while its key stays the English.
#include <gtest/gtest.h>

#include <string>

#include "gui/i18n/pseudo_script.h"
#include "gui/i18n/shown_text.h"

namespace tabloom::gui::i18n {
namespace {

TEST(PseudoScript, LettersBecomeTheScriptsAndVowelsTheirMarks) {
  struct Case {
    const char* english;
    PseudoScript script;
    const char* shown;
  };
  const Case cases[] = {
      {"Name", PseudoScript::arabic, "\u0646\u064E\u0645\u0650"},           // nun fatha, meem kasra
      {"Name", PseudoScript::hebrew, "\u05E0\u05B7\u05DE\u05B6"},           // nun patah, mem segol
      {"OK", PseudoScript::arabic, "\u0627\u064F\u0643"},                   // a word's first vowel on an alef
      {"Size 12%", PseudoScript::hebrew, "\u05E1\u05B4\u05D6\u05B6 12%"},  // digits and signs stay
      {"Keep", PseudoScript::arabic, "\u0643\u0650\u0627\u0650\u0628"},    // one mark a letter: the second vowel on an alef
      {"Name", PseudoScript::none, "Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(pseudo_text(c.english, c.script), c.shown);
  }
  EXPECT_EQ(pseudo_script_named("hebrew"), PseudoScript::hebrew);
  EXPECT_EQ(pseudo_script_named("none"), PseudoScript::none);
  EXPECT_FALSE(pseudo_script_named("klingon").has_value());
}

TEST(PseudoScript, InterfaceTextsShowTheStandInAndKeepTheirKeys) {
  set_pseudo_script(PseudoScript::hebrew);
  const ShownText shown = tr("Name");
  const ShownText filled = tr_args("{n} names", {{"n", "3"}});
  const ShownText kept = as_is("Name", AsIs::Name);
  set_pseudo_script(PseudoScript::none);
  EXPECT_EQ(shown.shown(), "\u05E0\u05B7\u05DE\u05B6");
  EXPECT_EQ(shown.key(), "Name");
  EXPECT_EQ(filled.shown(), "3 \u05E0\u05B7\u05DE\u05B6\u05E1");
  EXPECT_EQ(kept.shown(), "Name");
  EXPECT_EQ(tr("Name").shown(), "Name");
}

}  // namespace
}  // namespace tabloom::gui::i18n
