// Number and text conversions through the registry rows: VALUE in both date
// systems, NUMBERVALUE's separators, euro signs and parentheses, FIXED and
// DOLLAR on decimal digits, VALUETOTEXT and ARRAYTOTEXT, and BAHTTEXT's
// Thai number words.
#include "functions/text_common.h"
#include "text_test_util.h"

namespace tabloom::functions {
namespace text_convert_test {
namespace {

using namespace text_testing;

const Value kValue = err(CellError::Value);
// #NUM! is expected where the amount reaches 1e300 in FIXED or DOLLAR; too many decimals or an
// overlong result give #VALUE! instead.
const Value kNum = err(CellError::Num);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);

// Dates are read month first, so "1/2/2020" is 2 January, serial 43832, and a time is a fraction
// of a day. A logical is refused even though it has a text form, while an omitted argument counts
// as 0.
TEST(TextValueTest, Value) {
  const Case cases[] = {
      {"VALUE", {txt("12.5")}, num(12.5)},
      {"VALUE", {txt(" 1,234 ")}, num(1234)},
      {"VALUE", {txt("50%")}, num(0.5)},
      {"VALUE", {txt("$1,000")}, num(1000)},
      {"VALUE", {txt("(12)")}, num(-12)},
      {"VALUE", {txt("1/2/2020")}, num(43832)},
      {"VALUE", {txt("12:00")}, num(0.5)},
      {"VALUE", {txt("abc")}, kValue},
      {"VALUE", {boolean(true)}, kValue},
      {"VALUE", {omitted()}, num(0)},
      {"VALUE", {num(7)}, num(7)},
      {"VALUE", {kDiv0}, kDiv0},
  };
  expect_cases(cases);
  // The workbook's date system is asked for.
  EXPECT_EQ(call_args("VALUE", {FunctionArg::from_value(txt("1/2/2020"))}, true), num(43832 - 1462));
  // The trailing true selects the 1904 date system, whose serials run 1,462 days lower: 43832
  // becomes 42370. NUMBERVALUE needs the setting as well, because it accepts date text too.
  EXPECT_EQ(call_args("NUMBERVALUE", {FunctionArg::from_value(txt("1/2/2020"))}, true), num(43832 - 1462));
}

// White space goes before parsing, and a text left empty is 0. A separator argument counts by its
// first character, and equal decimal and group marks are refused, which is why giving "," alone
// fails. Percent signs stack: "50%%" is 50 / 100 / 100 = 0.005. One euro sign may stand at either
// end of the number, also inside parentheses, but not between digits or twice. Parentheses negate,
// so a minus sign inside them is refused.
TEST(TextValueTest, NumberValue) {
  const Case cases[] = {
      {"NUMBERVALUE", {txt("1.234,5"), txt(","), txt(".")}, num(1234.5)},
      {"NUMBERVALUE", {txt("1,5"), txt(",")}, kValue},  // the default group mark is "," too
      {"NUMBERVALUE", {txt("1 000")}, num(1000)},
      {"NUMBERVALUE", {txt("1\xC2\xA0" "000\t")}, num(1000)},  // any white space goes
      {"NUMBERVALUE", {txt("50%%")}, num(0.005)},
      {"NUMBERVALUE", {txt("")}, num(0)},
      {"NUMBERVALUE", {txt("   ")}, num(0)},
      {"NUMBERVALUE", {txt("\xE2\x82\xAC" "12")}, num(12)},
      {"NUMBERVALUE", {txt("12\xE2\x82\xAC")}, num(12)},
      {"NUMBERVALUE", {txt("(\xE2\x82\xAC" "12)")}, num(-12)},
      {"NUMBERVALUE", {txt("(12\xE2\x82\xAC)")}, num(-12)},
      {"NUMBERVALUE", {txt("1\xE2\x82\xAC" "2")}, kValue},
      {"NUMBERVALUE", {txt("\xE2\x82\xAC" "1\xE2\x82\xAC")}, kValue},
      {"NUMBERVALUE", {txt("1.5"), omitted()}, kValue},  // written empty separator
      {"NUMBERVALUE", {txt("1,234.5")}, num(1234.5)},
      {"NUMBERVALUE", {txt("1.2,3")}, kValue},  // group mark after the decimal mark
      {"NUMBERVALUE", {txt("1.2.3")}, kValue},
      {"NUMBERVALUE", {txt("1.2,3"), txt(","), txt(" ")}, kValue},  // a stray "." meets the mark
      {"NUMBERVALUE", {txt("1.2"), txt(","), txt(" ")}, num(1.2)},
      {"NUMBERVALUE", {txt("1'234.5"), txt("."), txt("'")}, num(1234.5)},
      {"NUMBERVALUE", {txt("1,5"), txt(","), txt(".")}, num(1.5)},
      {"NUMBERVALUE", {txt("1;5"), txt(";;"), txt(".")}, num(1.5)},  // first character only
      {"NUMBERVALUE", {txt("1.5"), txt("."), txt(".")}, kValue},
      {"NUMBERVALUE", {txt("$(12)")}, num(-12)},
      {"NUMBERVALUE", {txt("(12)")}, num(-12)},
      {"NUMBERVALUE", {txt("(12")}, kValue},
      {"NUMBERVALUE", {txt("((12))")}, kValue},
      {"NUMBERVALUE", {txt("(-12)")}, kValue},
      {"NUMBERVALUE", {txt("($-12)")}, kValue},
      {"NUMBERVALUE", {txt("12abc")}, kValue},
      {"NUMBERVALUE", {txt("-1.5e2")}, num(-150)},
      {"NUMBERVALUE", {kNA, kDiv0}, kNA},
      {"NUMBERVALUE", {txt("1"), kDiv0}, kDiv0},
  };
  expect_cases(cases);
}

// Rounding works on the decimal digits and not on the binary value: 2.675 is stored slightly below
// itself, yet gives 2.68. DOLLAR shows 123456789012345.678 with 346.00 at the end because 15
// significant digits are kept. Negative decimals round left of the point, so 1234.567 at -2 is
// 1,200. The 1e300 bound applies after rounding. FIXED drops the sign of a result that shows as
// zero, while DOLLAR keeps the parentheses for -0.001 at two decimals.
TEST(TextFixedTest, FixedAndDollar) {
  const Case cases[] = {
      {"FIXED", {num(1234.567)}, txt("1,234.57")},
      {"FIXED", {num(1234.567), num(1), boolean(true)}, txt("1234.6")},
      {"FIXED", {num(1234.567), num(-2)}, txt("1,200")},
      {"FIXED", {num(-0.001)}, txt("0.00")},
      {"FIXED", {num(-1234.5), num(0)}, txt("-1,235")},
      {"FIXED", {num(2.675), num(2)}, txt("2.68")},
      {"FIXED", {num(1e21), num(0)}, txt("1,000,000,000,000,000,000,000")},
      {"FIXED", {num(1e-7), num(9)}, txt("0.000000100")},
      {"FIXED", {num(0.1), num(20)}, txt("0.10000000000000000000")},
      {"FIXED", {num(123), num(-400)}, txt("0")},
      {"FIXED", {num(1), num(128)}, kValue},
      {"FIXED", {num(1), num(127)}, txt("1." + std::string(127, '0'))},
      {"FIXED", {num(1e300)}, kNum},
      {"FIXED", {num(9.99e299), num(-299)}, kNum},  // rounds up to 1e300
      {"FIXED", {num(1e299), num(127), boolean(true)}, kValue},  // 428 characters
      {"FIXED", {num(1), kNA, kDiv0}, kNA},
      {"FIXED", {num(1e300), num(2), kDiv0}, kNum},  // the rounding is checked before no_commas
      {"DOLLAR", {num(-1234.567)}, txt("($1,234.57)")},
      {"DOLLAR", {num(1234.567), num(0)}, txt("$1,235")},
      {"DOLLAR", {num(-0.001)}, txt("($0.00)")},
      {"DOLLAR", {num(123456789012345.678)}, txt("$123,456,789,012,346.00")},
      {"DOLLAR", {num(0.1), num(20)}, txt("$0.10000000000000000000")},
      {"DOLLAR", {num(-1234), num(-2)}, txt("($1,200)")},
      {"DOLLAR", {num(-4), num(-1)}, txt("$0")},  // rounded to zero: no parentheses
      {"DOLLAR", {num(1), num(128)}, kValue},
      {"DOLLAR", {num(1e300)}, kNum},
      {"DOLLAR", {kDiv0}, kDiv0},
      {"USDOLLAR", {num(-1234.567)}, txt("($1,234.57)")},
  };
  expect_cases(cases);
}

// Calls the helper directly, with the value, the number of decimals and a flag for group commas.
// Grouping counts from the point leftwards, so 123456 gets one comma and none in front. Missing
// decimals are filled with zeros, as in 0.500.
TEST(TextFixedTest, FixedDigitsText) {
  EXPECT_EQ(fixed_digits_text(1234567.891, 2, true), "1,234,567.89");
  EXPECT_EQ(fixed_digits_text(123456, 0, true), "123,456");
  EXPECT_EQ(fixed_digits_text(12345, 0, false), "12345");
  EXPECT_EQ(fixed_digits_text(0.5, 3, true), "0.500");
  EXPECT_EQ(fixed_digits_text(0.125, 1, false), "0.1");  // digits are cut, not rounded
}

// Format 0 is the plain form and 1 the strict one; 2 and -1 are refused. Strict text is quoted
// with inner quotes doubled, so a reader can tell the text "1" from the number 1. An error in the
// value is spelled out as text and does not spread, but an error in the format argument does.
// Strict arrays use commas between columns and semicolons between rows, and a blank cell leaves
// nothing between its commas.
TEST(TextValueToTextTest, ValueAndArrayToText) {
  const Value grid = arr({{num(1), num(2)}, {num(3), num(4)}});
  const Case cases[] = {
      {"VALUETOTEXT", {kNA}, txt("#N/A")},
      {"VALUETOTEXT", {txt("say \"hi\""), num(1)}, txt("\"say \"\"hi\"\"\"")},
      {"VALUETOTEXT", {txt("abc"), num(0)}, txt("abc")},
      {"VALUETOTEXT", {num(0.1), num(1)}, txt("0.1")},
      {"VALUETOTEXT", {boolean(false)}, txt("FALSE")},
      {"VALUETOTEXT", {omitted()}, txt("")},
      {"VALUETOTEXT", {txt("a"), num(2)}, kValue},
      {"VALUETOTEXT", {kNA, kDiv0}, kDiv0},  // the format is read first
      {"ARRAYTOTEXT", {grid}, txt("1, 2, 3, 4")},
      {"ARRAYTOTEXT", {grid, num(1)}, txt("{1,2;3,4}")},
      {"ARRAYTOTEXT", {arr({{txt("a"), kNA, Value(), boolean(true)}}), num(1)}, txt("{\"a\",#N/A,,TRUE}")},
      {"ARRAYTOTEXT", {arr({{txt("a")}, {kNA}})}, txt("a, #N/A")},
      {"ARRAYTOTEXT", {num(5), num(1)}, txt("{5}")},
      {"ARRAYTOTEXT", {grid, num(-1)}, kValue},
  };
  expect_cases(cases);
  // VALUETOTEXT lifts its value; ARRAYTOTEXT takes it whole.
  EXPECT_EQ(call("VALUETOTEXT", {arr({{num(1), txt("b")}}), num(1)}), arr({{txt("1"), txt("\"b\"")}}));
}

TEST(TextValueToTextTest, AssemblyGuard) {
  // 20 texts of 7,000 bytes pass 131,068 bytes while assembling.
  auto row_of = [](std::size_t n) {
    // The shape is 1 by n and the vector holds n cells, so the count matches. The array is then
    // moved out of the optional into the returned value.
    std::optional<core::Array> a = core::Array::create(1, n, std::vector<Value>(n, txt(repeat("x", 7000))));
    return Value::from_array(std::move(*a));
  };
  // 20 texts and 19 two-byte separators make 140,038 bytes. The guard is 4 times 32,767, which
  // leaves room for any text within the unit limit, so it stops the work early without refusing a
  // valid result.
  EXPECT_EQ(call("ARRAYTOTEXT", {row_of(20)}), kValue);
  // Under the guard but over 32,767 units at the end.
  EXPECT_EQ(call("ARRAYTOTEXT", {row_of(5)}), kValue);
  // Four texts of 7,000 and three separators make 28,006 characters, under the limit; the five
  // above make 35,008.
  EXPECT_EQ(call("ARRAYTOTEXT", {row_of(4)}).text_value().size(), 4u * 7000 + 3 * 2);
}

// Amounts are rounded to whole satang first: 0.005 becomes one satang, and -0.001 becomes zero and
// loses its minus word. The baht part is left out when it is zero but satang remain. A final one
// after tens or hundreds takes a special word (11, 21, 101), but standing alone after a million it
// keeps the ordinary word (1000001). Millions nest, so 2000000000000 repeats the word for million.
TEST(TextBahtTest, ThaiWords) {
  const Case cases[] = {
      {"BAHTTEXT", {num(0)}, txt("ศูนย์บาทถ้วน")},
      {"BAHTTEXT", {num(1)}, txt("หนึ่งบาทถ้วน")},
      {"BAHTTEXT", {num(11)}, txt("สิบเอ็ดบาทถ้วน")},
      {"BAHTTEXT", {num(21)}, txt("ยี่สิบเอ็ดบาทถ้วน")},
      {"BAHTTEXT", {num(101)}, txt("หนึ่งร้อยเอ็ดบาทถ้วน")},
      {"BAHTTEXT", {num(0.5)}, txt("ห้าสิบสตางค์")},
      {"BAHTTEXT", {num(1.25)}, txt("หนึ่งบาทยี่สิบห้าสตางค์")},
      {"BAHTTEXT", {num(0.005)}, txt("หนึ่งสตางค์")},
      {"BAHTTEXT", {num(-1)}, txt("ลบหนึ่งบาทถ้วน")},
      {"BAHTTEXT", {num(-0.001)}, txt("ศูนย์บาทถ้วน")},
      {"BAHTTEXT", {num(-0.25)}, txt("ลบยี่สิบห้าสตางค์")},
      {"BAHTTEXT", {num(1000000)}, txt("หนึ่งล้านบาทถ้วน")},
      {"BAHTTEXT", {num(1000001)}, txt("หนึ่งล้านหนึ่งบาทถ้วน")},
      {"BAHTTEXT", {num(1000011)}, txt("หนึ่งล้านสิบเอ็ดบาทถ้วน")},
      {"BAHTTEXT", {num(2000000000000)}, txt("สองล้านล้านบาทถ้วน")},
      {"BAHTTEXT", {num(123456)}, txt("หนึ่งแสนสองหมื่นสามพันสี่ร้อยห้าสิบหกบาทถ้วน")},
      {"BAHTTEXT", {txt("x")}, kValue},
      {"BAHTTEXT", {kNA}, kNA},
  };
  expect_cases(cases);
  // The largest numbers are spelled out in full.
  const Value huge = call("BAHTTEXT", {num(1.7e308)});
  ASSERT_TRUE(huge.is_text());
  // The word for one is five Thai code points of three bytes each, hence 15 bytes. The number has
  // 309 digits, so its leading group of six holds three digits and begins with a one.
  EXPECT_EQ(huge.text_value().substr(0, 15), "หนึ่ง");
}

// The helper takes a string of digits, so length is not bound by an integer type. Zeros alone give
// one word for zero, and ten is written without a word for one in front, while twenty uses its own
// form of two.
TEST(TextBahtTest, NumberWords) {
  EXPECT_EQ(thai_number_words("000"), "ศูนย์");
  EXPECT_EQ(thai_number_words("10"), "สิบ");
  EXPECT_EQ(thai_number_words("20"), "ยี่สิบ");
  EXPECT_EQ(thai_number_words("1000000000000"), "หนึ่งล้านล้าน");
}

}  // namespace
}  // namespace text_convert_test
}  // namespace tabloom::functions
