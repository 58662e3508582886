// Joining, slicing and substitution through the registry rows: the
// 32,767-unit limits (with #CALC! for joins and #VALUE! for built texts),
// character counting outside the Basic Multilingual Plane, written-empty
// arguments and the order in which errors win.
#include "text_test_util.h"

namespace tabloom::functions {
namespace text_join_test {
namespace {

using namespace text_testing;

const Value kValue = err(CellError::Value);
// Joins report an overlong result as #CALC!, unlike REPT, REPLACE and SUBSTITUTE, which report
// #VALUE!.
const Value kCalc = err(CellError::Calc);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);

// This character tells the three measures apart: it is one character for LEN, two units for the
// length limit, and four bytes in size().
constexpr std::string_view kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

// Counts are cut to whole numbers and then limited to the text, so 1.9 takes one character and
// 1e300 takes the whole text without overflowing. Names ending in B give character counts as well,
// so LENB of an emoji is 1. Numbers and logicals are measured in their text form. Arguments are
// checked one at a time from the left: in MID, a start of 0 is refused before an error in the
// length is seen.
TEST(TextSliceTest, Slicing) {
  // Three characters in six bytes: RIGHT with 1 has to step back over all four bytes of the emoji.
  const std::string emoji_end = "ab" + std::string(kEmoji);
  const Case cases[] = {
      {"LEFT", {txt("abc")}, txt("a")},
      {"LEFT", {txt("abc"), num(5)}, txt("abc")},
      {"LEFT", {txt("abc"), num(0)}, txt("")},
      {"LEFT", {txt("abc"), num(1.9)}, txt("a")},
      {"LEFT", {txt("abc"), num(-1)}, kValue},
      {"LEFT", {txt("abc"), omitted()}, txt("")},  // written empty: 0, not the default 1
      {"LEFT", {txt("abc"), num(1e300)}, txt("abc")},
      {"LEFTB", {txt("h\xC3\xA9llo"), num(2)}, txt("h\xC3\xA9")},  // counts characters, not bytes
      {"RIGHT", {txt("abc")}, txt("c")},
      {"RIGHT", {txt(emoji_end), num(1)}, txt(kEmoji)},
      {"RIGHT", {txt("abc"), num(9)}, txt("abc")},
      {"RIGHTB", {txt("abc"), num(2)}, txt("bc")},
      {"MID", {txt("abcdef"), num(3), num(2)}, txt("cd")},
      {"MID", {txt("abcdef"), num(7), num(2)}, txt("")},
      {"MID", {txt("abcdef"), num(0), num(2)}, kValue},
      {"MID", {txt("abcdef"), num(0.5), num(2)}, kValue},  // refused before truncation
      {"MID", {txt("abcdef"), num(2), num(2e9)}, txt("bcdef")},
      {"MID", {txt("abcdef"), num(2e9), num(2)}, txt("")},
      {"MID", {txt("abcdef"), num(2), num(-1)}, kValue},
      {"MID", {txt("a\xF0\x9F\x98\x80" "bc"), num(2), num(2)}, txt("\xF0\x9F\x98\x80" "b")},
      {"MIDB", {txt("abcdef"), num(2), num(3)}, txt("bcd")},
      {"LEN", {txt("")}, num(0)},
      {"LEN", {txt(kEmoji)}, num(1)},
      {"LENB", {txt(kEmoji)}, num(1)},
      {"LEN", {num(0.30000000000000004)}, num(3)},  // General form "0.3"
      {"LEN", {boolean(true)}, num(4)},
      {"LEN", {kNA}, kNA},
      // The first failing argument decides.
      {"LEFT", {kDiv0, kNA}, kDiv0},
      {"MID", {txt("a"), kNA, kDiv0}, kNA},
      {"MID", {txt("a"), num(0), kDiv0}, kValue},
  };
  expect_cases(cases);
}

// REPLACE keeps what lies before the start, skips the count and adds the rest: from "abcdef",
// start 2 and count 3 keep "a" and "ef". A start past the end appends. REPT of an empty text is
// empty whatever the count, so 1e300 passes there but is refused for "ab". The largest count for
// two units is 16383, which makes 32,766; one more makes 32,768.
TEST(TextSliceTest, ReplaceAndRept) {
  const Case cases[] = {
      {"REPLACE", {txt("abcdef"), num(2), num(3), txt("X")}, txt("aXef")},
      {"REPLACE", {txt("abc"), num(10), num(1), txt("X")}, txt("abcX")},
      {"REPLACE", {txt("abc"), num(1), num(0), txt("X")}, txt("Xabc")},
      {"REPLACE", {txt("abc"), num(2), num(1e12), txt("")}, txt("a")},
      {"REPLACE", {txt("abc"), num(0), num(1), txt("X")}, kValue},
      {"REPLACE", {txt("abc"), num(1), num(-1), txt("X")}, kValue},
      {"REPLACE", {txt("abc"), num(1), num(1), kNA}, kNA},
      {"REPLACEB", {txt("a\xF0\x9F\x98\x80" "c"), num(2), num(1), txt("b")}, txt("abc")},
      {"REPT", {txt("ab"), num(2.9)}, txt("abab")},
      {"REPT", {txt("ab"), num(0)}, txt("")},
      {"REPT", {txt(""), num(1e300)}, txt("")},
      {"REPT", {txt("ab"), num(-1)}, kValue},
      {"REPT", {txt("ab"), num(16384)}, kValue},
      {"REPT", {txt("ab"), num(1e300)}, kValue},
      {"REPT", {txt(kEmoji), num(16384)}, kValue},  // 32,768 units
      {"REPT", {kNA, num(-1)}, kNA},
  };
  expect_cases(cases);
  const Value long_rept = call("REPT", {txt("ab"), num(16383)});
  ASSERT_TRUE(long_rept.is_text());
  EXPECT_EQ(long_rept.text_value().size(), 32766u);
  // size() counts bytes, so the 32,766 units show up as 65,532 bytes.
  EXPECT_EQ(call("REPT", {txt(kEmoji), num(16383)}).text_value().size(), 16383u * 4);
}

// Checks that the limit is counted in UTF-16 units of the result, neither in bytes nor in
// characters.
TEST(TextSliceTest, ResultLengthLimit) {
  const std::string bmp_max = repeat("\xE2\x82\xAC", 32767);  // 32,767 euro signs
  // 98,301 bytes but 32,767 units, so this is exactly at the limit and passes; a count of 40000
  // stops at the end of the text.
  EXPECT_EQ(call("LEFT", {txt(bmp_max), num(40000)}), txt(bmp_max));
  EXPECT_EQ(call("REPLACE", {txt(bmp_max), num(1), num(0), txt("x")}), kValue);
  // A three-byte euro sign gives way to a one-byte "x": two bytes fewer, with the unit count still
  // at 32,767.
  EXPECT_EQ(call("REPLACE", {txt(bmp_max), num(1), num(1), txt("x")}).text_value().size(), bmp_max.size() - 2);
  const std::string astral = repeat(kEmoji, 16384);  // 32,768 units
  // This replacement changes nothing, but the result is still measured, and 16,384 characters of
  // two units are one unit too many.
  EXPECT_EQ(call("REPLACE", {txt(astral), num(1), num(0), txt("")}), kValue);
  // Removing one emoji leaves 32,766 units, which fits, and takes four bytes away.
  EXPECT_EQ(call("REPLACE", {txt(astral), num(1), num(1), txt("")}).text_value().size(), astral.size() - 4);
}

// The scan goes left to right and resumes after a match, so "aaa" holds "aa" once. Matching is
// case-sensitive, and an empty search text leaves the input as it is. An omitted instance means
// all occurrences, while a written 0 is refused. Numbers are searched as text: taking "0" out of
// 1001 leaves "11", a text and not a number.
TEST(TextSubstituteTest, Occurrences) {
  const Case cases[] = {
      {"SUBSTITUTE", {txt("aaa"), txt("aa"), txt("x")}, txt("xa")},
      {"SUBSTITUTE", {txt("aaa"), txt("aa"), txt("x"), num(1)}, txt("xa")},
      {"SUBSTITUTE", {txt("aaa"), txt("aa"), txt("x"), num(2)}, txt("aaa")},  // overlap is no occurrence
      {"SUBSTITUTE", {txt("aaa"), txt("aa"), txt("x"), num(0)}, kValue},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+"), num(2.7)}, txt("a-b+c")},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+"), omitted()}, txt("a+b+c")},  // empty: every one
      {"SUBSTITUTE", {txt("abc"), txt(""), txt("x")}, txt("abc")},
      {"SUBSTITUTE", {txt("aA"), txt("A"), txt("b")}, txt("ab")},
      {"SUBSTITUTE", {txt("\xC3\xA9" "e\xC3\xA9"), txt("\xC3\xA9"), txt("E")}, txt("EeE")},
      {"SUBSTITUTE", {num(1001), num(0), txt("")}, txt("11")},
      {"SUBSTITUTE", {txt("a"), kNA, kDiv0}, kNA},
      {"SUBSTITUTE", {txt("a"), txt("a"), txt("b"), kDiv0}, kDiv0},
  };
  expect_cases(cases);
}

TEST(TextSubstituteTest, GrowthIsMeasuredBeforeBuilding) {
  // 40,000 occurrences growing by 3 bytes each pass the 131,068-byte guard.
  const std::string many = repeat("a", 40000);
  // The result would be 160,000 bytes. Counting the matches first lets the size be known and
  // refused without building it.
  EXPECT_EQ(call("SUBSTITUTE", {txt(many), txt("a"), txt("bbbb")}), kValue);
  // Within the guard but over 32,767 units at the end.
  EXPECT_EQ(call("SUBSTITUTE", {txt(repeat("a", 20000)), txt("a"), txt("bb")}), kValue);
  // 16,000 matches double to 32,000 units, just under the limit; 20,000 matches would make 40,000.
  EXPECT_EQ(call("SUBSTITUTE", {txt(repeat("a", 16000)), txt("a"), txt("bb")}).text_value().size(), 32000u);
  // Shrinking never refuses a long input.
  EXPECT_EQ(call("SUBSTITUTE", {txt(repeat("ab", 30000)), txt("b"), txt("")}), txt(repeat("a", 30000)));
}

// CONCAT walks an array row by row and skips over blanks, so the first error in that order wins:
// #DIV/0! in the top row comes before #N/A in the second. CONCATENATE treats an omitted argument
// as empty text.
TEST(TextJoinTest, ConcatenateAndConcat) {
  const Case cases[] = {
      {"CONCATENATE", {txt("a"), num(1.5), boolean(false), omitted()}, txt("a1.5FALSE")},
      {"CONCATENATE", {txt("a"), kNA, kDiv0}, kNA},
      {"CONCAT", {arr({{txt("a"), num(1)}, {Value(), txt("b")}}), txt("c")}, txt("a1bc")},
      {"CONCAT", {arr({{txt("a"), kDiv0}, {kNA, txt("b")}})}, kDiv0},
      {"CONCAT", {txt("x"), arr({{txt("a")}, {kNA}})}, kNA},
  };
  expect_cases(cases);
  // CONCATENATE lifts a range: one join per element.
  EXPECT_EQ(call("CONCATENATE", {arr({{txt("a"), txt("b")}}), txt("!")}), arr({{txt("a!"), txt("b!")}}));
}

TEST(TextJoinTest, JoinLimitGivesCalc) {
  const std::string half = repeat("x", 20000);
  EXPECT_EQ(call("CONCATENATE", {txt(half), txt(half)}), kCalc);
  EXPECT_EQ(call("CONCAT", {txt(half), txt(half)}), kCalc);
  // Exactly at the limit is still a text; an astral character that would
  // straddle it is not split.
  const std::string exact = repeat("x", 32766);
  // 32,766 units plus one make 32,767, the largest join that is still a text.
  EXPECT_EQ(call("CONCATENATE", {txt(exact), txt("y")}).text_value().size(), 32767u);
  // The emoji needs two units where one is free, so the whole join fails instead of ending in half
  // a character.
  EXPECT_EQ(call("CONCATENATE", {txt(exact), txt(kEmoji)}), kCalc);
  // An error after the cut still wins over #CALC!.
  EXPECT_EQ(call("CONCAT", {arr({{txt(repeat("x", 40000)), kNA}})}), kNA);
  // Reading must go on after the limit is passed, otherwise the later error would be hidden behind
  // #CALC!.
  EXPECT_EQ(call("CONCATENATE", {txt(repeat("x", 40000)), kDiv0}), kDiv0);
}

// Delimiters are used in turn, moving on with the items that are kept. Skipping the empty item
// gives a-b+c; keeping it uses up one more delimiter and gives a-+b-c. Blank cells count as empty
// items. Errors are looked for in argument order: the whole delimiter array, then the flag, then
// the texts. A flag text that is not a logical gives #VALUE!.
TEST(TextJoinTest, Textjoin) {
  const Value delims = arr({{txt("-"), txt("+")}});
  const Value items = arr({{txt("a")}, {txt("")}, {txt("b")}, {txt("c")}});
  const Case cases[] = {
      {"TEXTJOIN", {delims, boolean(true), items}, txt("a-b+c")},
      {"TEXTJOIN", {delims, boolean(false), items}, txt("a-+b-c")},
      {"TEXTJOIN", {txt(", "), boolean(true), arr({{Value(), txt("x")}}), num(2)}, txt("x, 2")},
      {"TEXTJOIN", {txt(", "), boolean(false), arr({{Value(), txt("x")}}), num(2)}, txt(", x, 2")},
      {"TEXTJOIN", {omitted(), boolean(true), txt("a"), txt("b")}, txt("ab")},
      {"TEXTJOIN", {txt("-"), txt("maybe"), txt("a")}, kValue},
      {"TEXTJOIN", {arr({{txt("-"), kNA}}), kDiv0, txt("a")}, kNA},
      {"TEXTJOIN", {txt("-"), kDiv0, txt("a")}, kDiv0},
      {"TEXTJOIN", {txt("-"), boolean(true), txt("a"), arr({{txt("b"), kNA}})}, kNA},
      {"TEXTJOIN", {txt("-"), boolean(true), txt("")}, txt("")},
  };
  expect_cases(cases);
  // Delimiters count toward the limit too.
  const std::string half = repeat("x", 16384);
  // 16,384 + 1 + 16,384 makes 32,769 units, over the limit.
  EXPECT_EQ(call("TEXTJOIN", {txt("-"), boolean(true), txt(half), txt(half)}), kCalc);
  // 16,383 + 1 + 16,383 makes exactly 32,767, so the delimiter takes the last free unit.
  EXPECT_EQ(call("TEXTJOIN", {txt("-"), boolean(true), txt(repeat("x", 16383)), txt(repeat("x", 16383))})
                .text_value()
                .size(),
            32767u);
}

}  // namespace
}  // namespace text_join_test
}  // namespace tabloom::functions
