// REGEXTEST, REGEXEXTRACT and REGEXREPLACE through the registry rows: the
// three extraction modes, occurrences from either end, the replacement
// template language, empty matches, argument order, and patterns from a
// workbook that must be refused or must still run in linear time.
#include "text_test_util.h"

namespace tabloom::functions {
namespace text_regex_test {
namespace {

using namespace text_testing;

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);

TEST(TextRegexTest, TestAndExtract) {
  const Case cases[] = {
      {"REGEXTEST", {txt("abc"), txt("B")}, boolean(false)},
      {"REGEXTEST", {txt("abc"), txt("B"), num(1)}, boolean(true)},
      {"REGEXTEST", {txt("abc"), txt("B"), num(2)}, kValue},
      {"REGEXTEST", {txt("abc"), txt("^b")}, boolean(false)},
      {"REGEXTEST", {txt(""), txt("^$")}, boolean(true)},
      {"REGEXTEST", {txt("\xC3\x89T\xC3\x89"), txt("\xC3\xA9t\xC3\xA9"), num(1)}, boolean(true)},
      {"REGEXTEST", {num(123), txt("^\\d+$")}, boolean(true)},
      {"REGEXEXTRACT", {txt("a1b22"), txt("[0-9]+")}, txt("1")},
      {"REGEXEXTRACT", {txt("a1b22"), txt("[0-9]+"), num(1)}, arr({{txt("1")}, {txt("22")}})},
      {"REGEXEXTRACT", {txt("a1b22"), txt("([a-z])([0-9]+)"), num(2)}, arr({{txt("a"), txt("1")}})},
      {"REGEXEXTRACT", {txt("a1b22"), txt("[0-9]+"), num(2)}, txt("1")},
      {"REGEXEXTRACT", {txt("a1b22"), txt("[0-9]+"), num(3)}, kValue},
      {"REGEXEXTRACT", {txt("a1b22"), txt("("), num(0)}, kValue},
      {"REGEXEXTRACT", {txt("a1b22"), txt("("), num(3)}, kValue},
      {"REGEXEXTRACT", {txt("abc"), txt("x")}, kNA},
      {"REGEXEXTRACT", {txt("abc"), txt("x"), num(1)}, kNA},
      {"REGEXEXTRACT", {txt("abc"), txt("(x)"), num(2)}, kNA},
      {"REGEXEXTRACT", {txt("ab"), txt("(a)|(b)"), num(2)}, arr({{txt("a"), txt("")}})},  // group 2 took no part
      {"REGEXEXTRACT", {txt("AbC"), txt("[a-z]+"), num(0), num(1)}, txt("AbC")},
      // Empty matches advance, and none follows a match at its end.
      {"REGEXEXTRACT", {txt("baa"), txt("a*"), num(1)}, arr({{txt("")}, {txt("aa")}})},
      {"REGEXEXTRACT", {txt("\xC3\xA9\xC3\xA9"), txt("x*"), num(1)}, arr({{txt("")}, {txt("")}, {txt("")}})},
      // Reading order: text, mode, pattern, case sensitivity.
      {"REGEXEXTRACT", {kNA, kDiv0}, kNA},
      {"REGEXEXTRACT", {txt("a"), kNA, kDiv0}, kDiv0},
      {"REGEXEXTRACT", {txt("a"), txt("("), num(9), kNA}, kNA},
      {"REGEXTEST", {txt("a"), kNA, kDiv0}, kNA},
  };
  expect_cases(cases);
}

TEST(TextRegexTest, Replace) {
  const Case cases[] = {
      {"REGEXREPLACE", {txt("a1b2"), txt("[0-9]"), txt("#")}, txt("a#b#")},
      {"REGEXREPLACE", {txt("a1b2"), txt("[0-9]"), txt("#"), num(2)}, txt("a1b#")},
      {"REGEXREPLACE", {txt("a1b2"), txt("[0-9]"), txt("#"), num(-2)}, txt("a#b2")},
      {"REGEXREPLACE", {txt("a1b2"), txt("[0-9]"), txt("#"), num(-1)}, txt("a1b#")},
      {"REGEXREPLACE", {txt("a1b2"), txt("[0-9]"), txt("#"), num(3)}, txt("a1b2")},
      {"REGEXREPLACE", {txt("a1b2"), txt("[0-9]"), txt("#"), num(-3)}, txt("a1b2")},
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("$2$1")}, txt("ba")},
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("$1x")}, txt("ax")},
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("$$")}, txt("$")},
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("${9}")}, txt("")},
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("${abc")}, txt("${abc")},
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("$ $")}, txt("$ $")},
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("[$0]")}, txt("[ab]")},
      {"REGEXREPLACE", {txt("ab"), txt("(?P<first>a)(b)"), txt("$first-${first}")}, txt("a-a")},
      {"REGEXREPLACE", {txt("ab"), txt("(?P<first>a)(b)"), txt("$first_x|${}")}, txt("|")},  // unknown names
      {"REGEXREPLACE", {txt("ab"), txt("(a)(b)"), txt("$99999999999999999999999")}, txt("")},
      {"REGEXREPLACE", {txt("aaa"), txt("a*"), txt("-")}, txt("-")},
      {"REGEXREPLACE", {txt("abc"), txt(""), txt("-")}, txt("-a-b-c-")},
      {"REGEXREPLACE", {txt("abc"), txt("x"), txt("-")}, txt("abc")},
      {"REGEXREPLACE", {txt("ABC"), txt("b"), txt("-"), num(0), num(1)}, txt("A-C")},
      {"REGEXREPLACE", {txt("ABC"), txt("b"), txt("-"), num(0), num(-1)}, kValue},
      // \C takes one byte and could split a character: refused; quoted or escaped it is text.
      {"REGEXREPLACE", {txt("\xC3\xA9"), txt("\\C"), txt("x")}, kValue},
      {"REGEXREPLACE", {txt("a\\Cb"), txt("\\Q\\C\\E"), txt("x")}, txt("axb")},
      {"REGEXREPLACE", {txt("a\\Cb"), txt("\\\\C"), txt("x")}, txt("axb")},
      // Reading order: text, replacement, occurrence, pattern, case sensitivity.
      {"REGEXREPLACE", {txt("a"), kNA, kDiv0}, kDiv0},
      {"REGEXREPLACE", {txt("a"), kNA, txt("x"), kDiv0}, kDiv0},
      {"REGEXREPLACE", {txt("a"), kNA, txt("x"), num(0), kDiv0}, kNA},
      {"REGEXREPLACE", {txt("a"), txt("("), txt("x"), num(0), kDiv0}, kDiv0},
  };
  expect_cases(cases);
}

TEST(TextRegexTest, ReplacementGrowthIsGuarded) {
  // Each of 40,000 matches grows by three bytes: past 131,068 while assembling.
  EXPECT_EQ(call("REGEXREPLACE", {txt(repeat("a", 40000)), txt("a"), txt("bbbb")}), kValue);
  // Within the guard but over 32,767 units at the end.
  EXPECT_EQ(call("REGEXREPLACE", {txt(repeat("a", 20000)), txt("a"), txt("bb")}), kValue);
  EXPECT_EQ(call("REGEXREPLACE", {txt(repeat("a", 16000)), txt("a"), txt("bb")}), txt(repeat("b", 32000)));
}

TEST(TextRegexTest, UntrustedPatterns) {
  // Size: 32,767 bytes of pattern are compiled, one more is refused.
  EXPECT_EQ(call("REGEXTEST", {txt("x"), txt(repeat("x", 32767))}), boolean(false));
  EXPECT_EQ(call("REGEXTEST", {txt("x"), txt(repeat("x", 32768))}), kValue);
  // Nesting: 100 levels of groups are compiled, 101 are refused.
  EXPECT_EQ(call("REGEXTEST", {txt("a"), txt(repeat("(", 100) + "a" + repeat(")", 100))}), boolean(true));
  EXPECT_EQ(call("REGEXTEST", {txt("a"), txt(repeat("(", 101) + "a" + repeat(")", 101))}), kValue);
  // Brackets inside a class or escaped do not nest.
  EXPECT_EQ(call("REGEXTEST", {txt("("), txt(repeat("[(]", 200))}), boolean(false));
  EXPECT_EQ(call("REGEXTEST", {txt(repeat("(", 200)), txt(repeat("\\(", 200))}), boolean(true));
  EXPECT_EQ(call("REGEXTEST", {txt("]"), txt("[]]")}), boolean(true));
  EXPECT_EQ(call("REGEXTEST", {txt(repeat("(", 200)), txt("\\Q" + repeat("(", 200) + "\\E")}), boolean(true));
  // A program past the memory budget is refused rather than built.
  EXPECT_EQ(call("REGEXTEST", {txt("a"), txt("((a{100}){100}){100}")}), kValue);
  // A letter class compiles to a large UTF-8 automaton: 100 copies fit the
  // budget, 1,000 do not.
  EXPECT_EQ(call("REGEXTEST", {txt(repeat("a", 100)), txt("^\\pL{100}$")}), boolean(true));
  EXPECT_EQ(call("REGEXTEST", {txt("a"), txt("\\pL{1000}")}), kValue);
  // Back-references and look-arounds are not part of the language.
  EXPECT_EQ(call("REGEXTEST", {txt("aa"), txt("(a)\\1")}), kValue);
  EXPECT_EQ(call("REGEXTEST", {txt("ab"), txt("a(?=b)")}), kValue);
}

TEST(TextRegexTest, CatastrophicPatternsAnswer) {
  // (a+)+b against many a's explodes in a backtracking engine; here it
  // answers at once.
  EXPECT_EQ(call("REGEXTEST", {txt(repeat("a", 30000)), txt("(a+)+b")}), boolean(false));
  EXPECT_EQ(call("REGEXREPLACE", {txt(repeat("a", 30000)), txt("(a|aa)*c"), txt("")}), txt(repeat("a", 30000)));
}

TEST(TextRegexTest, ExtractCapsTheMatchCount) {
  // Every position of a 1,500,000-character text is an empty match.
  const Value v = call("REGEXEXTRACT", {txt(repeat("a", 1500000)), txt("x*"), num(1)});
  ASSERT_TRUE(v.is_array());
  EXPECT_EQ(v.array_value().rows(), 1000000u);
}

}  // namespace
}  // namespace text_regex_test
}  // namespace tabloom::functions
