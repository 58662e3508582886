// Searching, comparing, case mapping and cleaning through the registry rows:
// start-position bounds of FIND and SEARCH, the wildcard language, per
// character case rules (dotted capital I, sharp s, ligatures, the sigma
// without a final form), PROPER's word rule, TRIM's spaces and CLEAN's
// control ranges.
#include "text_test_util.h"

namespace tabloom::functions {
namespace text_case_test {
namespace {

using namespace text_testing;

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);

TEST(TextFindTest, FindAndSearch) {
  const Case cases[] = {
      {"FIND", {txt("b"), txt("abc")}, num(2)},
      {"FIND", {txt("B"), txt("abc")}, kValue},
      {"SEARCH", {txt("B"), txt("abc")}, num(2)},
      {"FIND", {txt(""), txt("abc"), num(4)}, num(4)},
      {"FIND", {txt(""), txt("abc"), num(5)}, kValue},
      {"FIND", {txt(""), txt("")}, num(1)},
      {"FIND", {txt("c"), txt("abc"), num(4)}, kValue},
      {"SEARCH", {txt(""), txt("abc"), num(4)}, kValue},
      {"SEARCH", {txt(""), txt("abc"), num(3)}, num(3)},
      {"SEARCH", {txt(""), txt("")}, kValue},
      {"SEARCH", {txt("a"), txt("")}, kValue},
      {"FIND", {txt("a"), txt("abca"), num(2)}, num(4)},
      {"FIND", {txt("a"), txt("abc"), num(0)}, kValue},
      {"FIND", {txt("a"), txt("abc"), num(0.9)}, kValue},
      {"SEARCH", {txt("b"), txt("abcb"), num(2.9)}, num(2)},
      {"SEARCH", {txt("b*d"), txt("abcde")}, num(2)},
      {"SEARCH", {txt("?c"), txt("abc")}, num(2)},
      {"SEARCH", {txt("~*"), txt("a*b")}, num(2)},
      {"SEARCH", {txt("~x"), txt("a~xb")}, num(2)},
      {"SEARCH", {txt("b~"), txt("ab~")}, num(2)},
      {"SEARCH", {txt("x*"), txt("abc")}, kValue},
      // Positions count characters: an astral character is one.
      {"FIND", {txt("b"), txt("\xF0\x9F\x98\x80" "b")}, num(2)},
      {"SEARCH", {txt("B"), txt("\xC3\xA9\xF0\x9F\x98\x80" "b")}, num(3)},
      {"FINDB", {txt("b"), txt("\xC3\xA9" "b")}, num(2)},
      {"SEARCHB", {txt("\xC3\x89"), txt("a\xC3\xA9")}, num(2)},  // case folded beyond ASCII
      {"FIND", {num(1), num(2010)}, num(3)},
      {"FIND", {kNA, kDiv0}, kNA},
      {"FIND", {txt("a"), kDiv0, kNA}, kDiv0},
      {"SEARCH", {txt("a"), txt("abc"), kNA}, kNA},
  };
  expect_cases(cases);
}

TEST(TextCompareTest, ExactAndT) {
  const Case cases[] = {
      {"EXACT", {txt("a"), txt("A")}, boolean(false)},
      {"EXACT", {num(1), txt("1")}, boolean(true)},
      {"EXACT", {boolean(true), txt("TRUE")}, boolean(true)},
      {"EXACT", {txt("e\xCC\x81"), txt("\xC3\xA9")}, boolean(false)},  // no normalisation
      {"EXACT", {kNA, kDiv0}, kNA},
      {"T", {num(5)}, txt("")},
      {"T", {txt("x")}, txt("x")},
      {"T", {kDiv0}, kDiv0},
      {"T", {boolean(true)}, txt("")},
      {"T", {omitted()}, txt("")},
  };
  expect_cases(cases);
}

TEST(TextCaseTest, CharacterRules) {
  const Case cases[] = {
      {"LOWER", {txt("\xC4\xB0")}, txt("i")},                         // U+0130 gives a plain i
      {"LOWER", {txt("\xE1\xBA\x9E")}, txt("\xE1\xBA\x9E")},           // capital sharp s stays
      {"LOWER", {txt("\xCE\x9F\xCE\xA3")}, txt("\xCE\xBF\xCF\x83")},   // final capital sigma: medial sigma
      {"LOWER", {txt("\xCE\xA3\xCE\xA3 \xCE\xA3")}, txt("\xCF\x83\xCF\x83 \xCF\x83")},
      {"LOWER", {txt("ABC \xC3\x89")}, txt("abc \xC3\xA9")},
      {"UPPER", {txt("\xC3\x9F")}, txt("\xC3\x9F")},                   // sharp s stays
      {"UPPER", {txt("\xEF\xAC\x81")}, txt("\xEF\xAC\x81")},           // ligature fi stays
      {"UPPER", {txt("\xCF\x82")}, txt("\xCE\xA3")},                   // final sigma uppers to capital
      {"UPPER", {txt("\xC5\x89")}, txt("\xCA\xBCN")},                  // U+0149 expands to two characters
      {"UPPER", {txt("i")}, txt("I")},                                 // no Turkish rule
      {"UPPER", {num(1e21)}, txt("1E+21")},
      {"LOWER", {kNA}, kNA},
      {"PROPER", {txt("o'neil 2nd")}, txt("O'Neil 2Nd")},
      {"PROPER", {txt("\xC3\x89" "COLE")}, txt("\xC3\x89" "cole")},
      {"PROPER", {txt("hello-WORLD x")}, txt("Hello-World X")},
      {"PROPER", {txt("\xC3\x9F" "a")}, txt("\xC3\x9F" "a")},          // sharp s as first letter stays
      {"PROPER", {txt("a\xC4\xB0")}, txt("Ai")},
      {"PROPER", {txt("\xCE\xA3\xCE\xA3")}, txt("\xCE\xA3\xCF\x83")},
  };
  expect_cases(cases);
}

TEST(TextCaseTest, ExpansionPastTheLimit) {
  // U+0149 upper-cases to two characters: 20,000 of them make 40,000.
  EXPECT_EQ(call("UPPER", {txt(repeat("\xC5\x89", 20000))}), kValue);
  EXPECT_EQ(call("UPPER", {txt(repeat("\xC5\x89", 16000))}).text_value(), repeat("\xCA\xBCN", 16000));
}

TEST(TextCleanTest, TrimAndClean) {
  const Case cases[] = {
      {"TRIM", {txt("  a   b  ")}, txt("a b")},
      {"TRIM", {txt("a\tb")}, txt("a\tb")},
      {"TRIM", {txt(" \xC2\xA0" "a ")}, txt("\xC2\xA0" "a")},  // no-break space stays
      {"TRIM", {txt("    ")}, txt("")},
      {"TRIM", {kNA}, kNA},
      {"CLEAN", {txt("a\nb\xC2\x85" "c\x7F")}, txt("abc\x7F")},
      {"CLEAN", {txt("\x01\x1F x\xC2\x9F\xC2\xA0")}, txt(" x\xC2\xA0")},
      {"CLEAN", {kDiv0}, kDiv0},
  };
  expect_cases(cases);
}

TEST(TextCaseTest, LiftsOverArrays) {
  EXPECT_EQ(call("UPPER", {arr({{txt("a"), num(1)}, {kNA, txt("b")}})}),
            arr({{txt("A"), txt("1")}, {kNA, txt("B")}}));
  EXPECT_EQ(call("FIND", {arr({{txt("b"), txt("z")}}), txt("abc")}), arr({{num(2), kValue}}));
}

}  // namespace
}  // namespace text_case_test
}  // namespace tabloom::functions
