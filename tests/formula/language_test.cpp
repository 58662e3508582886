// Separators, error literals, boolean words and name comparison of the formula languages.
#include "formula/language.h"

#include <gtest/gtest.h>

namespace tabloom::formula {
namespace language_test {
namespace {

using core::CellError;
using L = FormulaLanguage;

// The comma is the decimal mark in the three other languages, so it cannot also part arguments:
// 1,5 has to stay one number and ';' takes over. Array columns need a third character, '\',
// because ';' already ends a row inside braces.
TEST(FormulaLanguageTest, SeparatorsDependOnlyOnEnglish) {
  EXPECT_EQ(argument_separator(L::English), ',');
  EXPECT_EQ(decimal_separator_for(L::English), '.');
  EXPECT_EQ(array_column_separator(L::English), ',');
  for (L lang : {L::Spanish, L::German, L::Ukrainian}) {
    EXPECT_EQ(argument_separator(lang), ';');
    EXPECT_EQ(decimal_separator_for(lang), ',');
    EXPECT_EQ(array_column_separator(lang), '\\');
  }
}

// German has its own spelling for five of these errors and keeps the English text for the other
// six. The Spanish and Ukrainian rows expect the English spelling.
TEST(FormulaLanguageTest, ErrorTexts) {
  struct Case {
    L lang;
    CellError error;
    std::string_view text;
  } cases[] = {
      {L::German, CellError::Value, "#WERT!"},
      {L::German, CellError::Ref, "#BEZUG!"},
      {L::German, CellError::Num, "#ZAHL!"},
      {L::German, CellError::NA, "#N/V"},
      {L::German, CellError::Spill,
       "#\xC3\x9C"
       "BERLAUF!"},
      {L::German, CellError::Div0, "#DIV/0!"},
      {L::German, CellError::Null, "#NULL!"},
      {L::German, CellError::Name, "#NAME?"},
      {L::German, CellError::Calc, "#CALC!"},
      {L::German, CellError::Circ, "#CIRC!"},
      {L::German, CellError::GettingData, "#GETTING_DATA"},
      {L::Spanish, CellError::NA, "#N/A"},
      {L::Spanish, CellError::Value, "#VALUE!"},
      {L::Ukrainian, CellError::Ref, "#REF!"},
      {L::English, CellError::Spill, "#SPILL!"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text_in(c.lang, c.error), c.text) << c.text;
  // The size is in bytes: one for '#', two for the UTF-8 'Ü' and eight for "BERLAUF!".
  EXPECT_EQ(error_text_in(L::German, CellError::Spill).size(), 11u);
}

TEST(FormulaLanguageTest, BooleanWords) {
  EXPECT_EQ(boolean_word(L::English, true), "TRUE");
  // Ukrainian has no boolean words of its own here and uses the English ones.
  EXPECT_EQ(boolean_word(L::Ukrainian, false), "FALSE");
  EXPECT_EQ(boolean_word(L::Spanish, true), "VERDADERO");
  EXPECT_EQ(boolean_word(L::Spanish, false), "FALSO");
  EXPECT_EQ(boolean_word(L::German, true), "WAHR");
  EXPECT_EQ(boolean_word(L::German, false), "FALSCH");
}

// Case is ignored, but the whole text must be a word of that very language: English TRUE is no
// boolean in German, and neither TRUEX nor empty text is one in English.
TEST(FormulaLanguageTest, ParseBooleanWord) {
  struct Case {
    std::string_view text;
    L lang;
    // nullopt means "not a boolean word" and compares unequal to false, so the two results cannot
    // be mixed up.
    std::optional<bool> want;
  } cases[] = {
      {"wahr", L::German, true},           {"Falsch", L::German, false},   {"TRUE", L::German, std::nullopt},
      {"FALSE", L::Spanish, std::nullopt}, {"Falso", L::Spanish, false},   {"verdadero", L::Spanish, true},
      {"true", L::Ukrainian, true},        {"False", L::English, false},   {"WAHR", L::Spanish, std::nullopt},
      {"TRUEX", L::English, std::nullopt}, {"", L::English, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_boolean_word(c.text, c.lang), c.want) << c.text;
}

// Letters are folded fully, not byte by byte, so equal names may differ in length: the long s
// takes two bytes and matches the one-byte "S". A length check up front would break this. '[' and
// '{', like '@' and '`', differ by the same 0x20 bit as ASCII letter pairs, so blindly setting
// that bit would wrongly match them.
TEST(FormulaLanguageTest, NamesEqualIgnoreCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Sheet1", "SHEET1", true},
      {"Sheet1", "Sheet1 ", false},
      {"", "", true},
      {"a", "", false},
      {"stra\xC3\x9F"
       "e",
       "STRASSE", true},                                                               // straße
      {"SS", "\xC3\x9F", true},                                                        // ß
      {"\xE1\xBA\x9E", "ss", true},                                                    // capital sharp s
      {"\xC5\xBF", "S", true},                                                         // long s
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},  // ΟΔΟΣ / οδος
      {"\xC3\x84rger", "\xC3\x84RGER", true},                                          // Ärger / ÄRGER
      {"\xC3\xA4", "A", false},                                                        // ä is not a
      {"\xC4\xB0", "i\xCC\x87", true},  // İ lower-cases to i + combining dot
      {"\xC4\xB0", "i", false},
      {"[", "{", false},  // only letters fold
      {"@", "`", false},
      {"Ab\xC3\xB1", "AB\xC3\x91", true},  // Abñ / ABÑ
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_equal_ignore_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // The swapped call checks symmetry, since a letter that expands, such as ß to ss, can stand on
    // either side.
    EXPECT_EQ(names_equal_ignore_case(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace language_test
}  // namespace tabloom::formula
