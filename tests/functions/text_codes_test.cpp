// Character codes and width conversion through the registry rows: the
// Windows-1252 upper table both ways, code points that are not characters,
// voiced katakana composed and decomposed, and PHONETIC.
#include "text_test_util.h"

namespace tabloom::functions {
namespace text_codes_test {
namespace {

using namespace text_testing;

// These errors serve both as arguments and as expected results, so a case such as CHAR of kDiv0
// checks that an error passes through unchanged.
const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);

// CHAR cuts the fraction, so 255.9 is read as 255, while 0.5 and 256 fall outside 1 to 255 and
// give #VALUE!. CODE looks at the first character of the argument's text form: the number 7 is
// read as "7" and gives 55. A character without a row in the table gives 63, the code of a
// question mark, and not an error.
TEST(TextCodesTest, CharAndCode) {
  const Case cases[] = {
      {"CHAR", {num(65)}, txt("A")},
      {"CHAR", {num(128)}, txt("\xE2\x82\xAC")},
      {"CHAR", {num(129)}, txt("\xC2\x81")},
      {"CHAR", {num(150)}, txt("\xE2\x80\x93")},
      {"CHAR", {num(159)}, txt("\xC5\xB8")},
      {"CHAR", {num(160)}, txt("\xC2\xA0")},
      {"CHAR", {num(255.9)}, txt("\xC3\xBF")},
      {"CHAR", {num(1)}, txt("\x01")},
      {"CHAR", {num(0.5)}, kValue},
      {"CHAR", {num(256)}, kValue},
      {"CHAR", {txt("x")}, kValue},
      {"CHAR", {kDiv0}, kDiv0},
      {"CODE", {txt("\xE2\x82\xAC")}, num(128)},
      {"CODE", {txt("\xC4\x80")}, num(63)},
      {"CODE", {txt("Abc")}, num(65)},
      {"CODE", {txt("\xC2\x80")}, num(63)},  // U+0080 is not in the table
      {"CODE", {txt("\xC2\x81")}, num(129)},
      {"CODE", {txt("\xC5\xB8")}, num(159)},
      {"CODE", {txt("\xC3\xBF")}, num(255)},
      {"CODE", {txt("\xF0\x9F\x98\x80")}, num(63)},
      {"CODE", {txt("")}, kValue},
      {"CODE", {num(7)}, num(55)},
      {"CODE", {kNA}, kNA},
  };
  expect_cases(cases);
  // Every code 1..255 comes back through CODE.
  for (int code = 1; code <= 255; ++code) {
    const Value ch = call("CHAR", {num(code)});
    // Code 63 legitimately comes back as 63. At any other code a gap in the reverse table would
    // also answer 63, so the comparison fails there and prints the code.
    EXPECT_EQ(call("CODE", {ch}), num(code)) << code;
  }
}

// The two errors mean different things. Numbers outside 1 to 1114111 (U+10FFFF) give #VALUE!,
// while numbers in that range that name no character give #N/A: the surrogates 55296 to 57343,
// U+FDD0 to U+FDEF, and the last two code points of a plane, such as 65534 and 131071. The
// neighbours 65008 and 1114109 pin the edges from the valid side.
TEST(TextCodesTest, UnicharAndUnicode) {
  const Case cases[] = {
      {"UNICHAR", {num(65.7)}, txt("A")},
      {"UNICHAR", {num(0)}, kValue},
      {"UNICHAR", {num(1114112)}, kValue},
      {"UNICHAR", {num(55296)}, kNA},
      {"UNICHAR", {num(57343)}, kNA},
      {"UNICHAR", {num(64976)}, kNA},  // U+FDD0
      {"UNICHAR", {num(65007)}, kNA},  // U+FDEF
      {"UNICHAR", {num(65008)}, txt("\xEF\xB7\xB0")},
      {"UNICHAR", {num(65534)}, kNA},
      {"UNICHAR", {num(131071)}, kNA},
      {"UNICHAR", {num(1114111)}, kNA},
      {"UNICHAR", {num(1114109)}, txt("\xF4\x8F\xBF\xBD")},
      {"UNICHAR", {num(128512)}, txt("\xF0\x9F\x98\x80")},
      {"UNICODE", {txt("\xF0\x9F\x98\x80" "a")}, num(128512)},
      {"UNICODE", {txt("A")}, num(65)},
      {"UNICODE", {txt("")}, kValue},
      {"UNICODE", {boolean(true)}, num(84)},
      {"UNICODE", {kDiv0}, kDiv0},
  };
  expect_cases(cases);
}

// A voiced katakana has no single half-width form, so one character becomes a base plus a mark,
// and the composed and decomposed spellings must end in the same two characters. When a base and
// its mark have no row together, the pair comes back whole, without narrowing the base alone.
TEST(TextWidthTest, AscToHalfWidth) {
  const Case cases[] = {
      {"ASC", {txt("\xE3\x82\xAC")}, txt("\xEF\xBD\xB6\xEF\xBE\x9E")},                 // ガ
      {"ASC", {txt("\xE3\x82\xAB\xE3\x82\x99")}, txt("\xEF\xBD\xB6\xEF\xBE\x9E")},     // カ + voiced mark
      {"ASC", {txt("\xE3\x83\x91")}, txt("\xEF\xBE\x8A\xEF\xBE\x9F")},                 // パ
      {"ASC", {txt("\xE3\x83\x8F\xE3\x82\x9A")}, txt("\xEF\xBE\x8A\xEF\xBE\x9F")},     // ハ + semi-voiced
      {"ASC", {txt("\xE3\x82\xA2\xE3\x82\x9A")}, txt("\xE3\x82\xA2\xE3\x82\x9A")},     // ア + mark: no row
      {"ASC", {txt("\xEF\xBC\xA1\xEF\xBC\x91")}, txt("A1")},                           // full-width A1
      {"ASC", {txt("\xE3\x80\x80")}, txt(" ")},
      {"ASC", {txt("\xE3\x81\x81")}, txt("\xE3\x81\x81")},                             // hiragana stays
      {"ASC", {txt("\xE3\x83\xB8")}, txt("\xEF\xBD\xB2\xEF\xBE\x9E")},                 // ヸ
      {"ASC", {txt("\xE3\x80\x82\xE3\x83\xB3")}, txt("\xEF\xBD\xA1\xEF\xBE\x9D")},     // 。ン
      {"ASC", {txt("\xE6\xBC\xA2")}, txt("\xE6\xBC\xA2")},                             // kanji stays
      {"ASC", {kNA}, kNA},
  };
  expect_cases(cases);
}

// Widening has to look one character ahead, because a half-width base followed by a mark folds
// into one full-width character. The space needs its own rule: "A" goes to U+FF21 by a fixed
// distance, but the space goes to U+3000. The closing check produces 98,301 bytes, so the length
// limit must not be measured in bytes.
TEST(TextWidthTest, DbcsAndJisToFullWidth) {
  const Case cases[] = {
      {"DBCS", {txt("\xEF\xBD\xB6\xEF\xBE\x9E")}, txt("\xE3\x82\xAC")},
      {"DBCS", {txt("A b")}, txt("\xEF\xBC\xA1\xE3\x80\x80\xEF\xBD\x82")},
      {"DBCS", {txt("\xEF\xBD\xB2\xEF\xBE\x9E")}, txt("\xE3\x83\xB8")},
      {"DBCS", {txt("\xEF\xBE\x8A\xEF\xBE\x9F")}, txt("\xE3\x83\x91")},
      {"DBCS", {txt("\xEF\xBE\x9E")}, txt("\xEF\xBE\x9E")},                            // a lone mark stays
      {"DBCS", {txt("\xEF\xBD\xB1\xEF\xBE\x9E")}, txt("\xEF\xBD\xB1\xEF\xBE\x9E")},    // ｱ + mark: no row
      {"DBCS", {txt("\xEF\xBD\xA1\xEF\xBE\x9D")}, txt("\xE3\x80\x82\xE3\x83\xB3")},
      {"DBCS", {txt("~\x7F")}, txt("\xEF\xBD\x9E\x7F")},
      {"JIS", {txt("A b")}, txt("\xEF\xBC\xA1\xE3\x80\x80\xEF\xBD\x82")},
      {"DBCS", {num(12)}, txt("\xEF\xBC\x91\xEF\xBC\x92")},
  };
  expect_cases(cases);
  // A full-width text of 32,767 characters is still a valid result.
  EXPECT_EQ(call("DBCS", {txt(repeat("a", 32767))}), txt(repeat("\xEF\xBD\x81", 32767)));
}

// Without stored readings to return, the expected answer is the argument's own text: kanji come
// back as kanji.
TEST(TextWidthTest, Phonetic) {
  EXPECT_EQ(call("PHONETIC", {num(1.5)}), txt("1.5"));
  EXPECT_EQ(call("PHONETIC", {txt("\xE6\xBC\xA2")}), txt("\xE6\xBC\xA2"));
  EXPECT_EQ(call("PHONETIC", {kNA}), kNA);
}

}  // namespace
}  // namespace text_codes_test
}  // namespace tabloom::functions
