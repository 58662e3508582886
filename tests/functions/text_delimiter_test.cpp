// TEXTBEFORE, TEXTAFTER and TEXTSPLIT through the registry rows: instances
// from either end, match_end, case folding, the longest delimiter winning,
// if_not_found and pad values, empty cells and rows, and the error order.
#include "text_test_util.h"

namespace tabloom::functions {
namespace text_delimiter_test {
namespace {

using namespace text_testing;

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
// #CALC! is expected when dropping empty cells leaves TEXTSPLIT with no cell at all.
const Value kCalc = err(CellError::Calc);
const Value kDiv0 = err(CellError::Div0);

// An instance beyond the matches gives #N/A, but one larger than the text length gives #VALUE!:
// for the five characters of "a-b-c", 3 is not found and 6 is refused. With match_end the far edge
// of the text counts as one more delimiter, unless a delimiter already ends there, as in "a-". An
// empty delimiter matches at once at the end where the search starts. An error in if_not_found
// matters only when nothing is found, whereas errors in the earlier arguments win over an instance
// of 0.
TEST(TextBeforeAfterTest, Instances) {
  const Case cases[] = {
      {"TEXTBEFORE", {txt("a-b-c"), txt("-")}, txt("a")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(2)}, txt("a-b")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(-1)}, txt("a-b")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(-2)}, txt("a")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(3)}, kNA},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(6)}, kValue},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(0)}, kValue},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), omitted()}, txt("a")},  // empty instance: 1
      {"TEXTAFTER", {txt("a-b-c"), txt("-")}, txt("b-c")},
      {"TEXTAFTER", {txt("a-b-c"), txt("-"), num(-1)}, txt("c")},
      {"TEXTAFTER", {txt("a-b-c"), txt("-"), num(-3)}, kNA},
      {"TEXTBEFORE", {txt("abc"), txt("-"), num(1), num(0), boolean(true)}, txt("abc")},
      {"TEXTAFTER", {txt("abc"), txt("-"), num(1), num(0), boolean(true)}, txt("")},
      {"TEXTAFTER", {txt("abc"), txt("-"), num(-1), num(0), boolean(true)}, txt("abc")},
      {"TEXTBEFORE", {txt("abc"), txt("-"), num(-1), num(0), boolean(true)}, txt("")},
      {"TEXTAFTER", {txt("a-"), txt("-"), num(2), num(0), boolean(true)}, kNA},
      {"TEXTBEFORE", {txt("a-b"), txt("-"), num(2), num(0), boolean(true)}, txt("a-b")},
      {"TEXTBEFORE", {txt("aXb"), txt("x")}, kNA},
      {"TEXTBEFORE", {txt("aXb"), txt("x"), num(1), num(1)}, txt("a")},
      {"TEXTBEFORE", {txt("\xC3\xA9tat \xC3\x89T\xC3\x89"), txt("\xC3\xA9t\xC3\xA9"), num(1), num(1)},
       txt("\xC3\xA9tat ")},
      {"TEXTBEFORE", {txt("a"), txt("-"), num(1), num(2)}, kValue},
      {"TEXTAFTER", {txt("a, b"), arr({{txt(",")}, {txt(", ")}})}, txt("b")},  // the longer one wins
      {"TEXTAFTER", {txt("abc"), txt("")}, txt("abc")},
      {"TEXTBEFORE", {txt("abc"), txt("")}, txt("")},
      {"TEXTBEFORE", {txt("abc"), txt(""), num(-1)}, txt("abc")},
      {"TEXTAFTER", {txt("abc"), txt(""), num(-1)}, txt("")},
      {"TEXTAFTER", {txt("abc"), arr({{txt("")}, {txt("b")}})}, txt("c")},
      {"TEXTBEFORE", {txt("a-b"), txt("+"), num(1), num(0), boolean(false), num(0)}, num(0)},
      {"TEXTBEFORE", {txt("a-b"), txt("+"), num(1), num(0), boolean(false), omitted()}, Value()},
      {"TEXTBEFORE", {txt("a-b"), txt("+"), num(1), num(0), boolean(false), arr({{txt("x"), txt("y")}})},
       txt("x")},
      {"TEXTBEFORE", {txt("a-b"), txt("-"), num(1), num(0), boolean(false), kDiv0}, txt("a")},
      // Overlapping delimiters: the scan direction decides the occurrences.
      {"TEXTBEFORE", {txt("aaa"), txt("aa")}, txt("")},
      {"TEXTBEFORE", {txt("aaa"), txt("aa"), num(-1)}, txt("a")},
      // Astral characters count once and come back whole.
      {"TEXTAFTER", {txt("\xF0\x9F\x98\x80-\xF0\x9F\x98\x81"), txt("-")}, txt("\xF0\x9F\x98\x81")},
      {"TEXTBEFORE", {txt("\xC3\xA9x\xC3\xA9-\xC3\xA9"), txt("\xC3\xA9"), num(-2)}, txt("\xC3\xA9x")},
      {"TEXTAFTER", {txt("\xE2\x82\xAC\xC3\x82"), txt("\xC3\x82"), num(-1)}, txt("")},
      // Folding may change a character's UTF-8 length; results keep the original text.
      {"TEXTAFTER", {txt("x\xC4\xB0y\xC4\xB0z"), txt("i"), num(-1), num(1)}, txt("z")},
      {"TEXTBEFORE", {txt("x\xC4\xB0y\xC4\xB0z"), txt("I"), num(2), num(1)}, txt("x\xC4\xB0y")},
      // Errors in reading order.
      {"TEXTBEFORE", {kNA, kDiv0}, kNA},
      {"TEXTBEFORE", {txt("a"), arr({{txt("-"), kDiv0}})}, kDiv0},
      {"TEXTBEFORE", {txt("a"), txt("-"), kNA, kDiv0}, kNA},
      {"TEXTBEFORE", {txt("a"), txt("-"), num(0), kDiv0}, kDiv0},
  };
  expect_cases(cases);
}

// The widest row sets the number of columns, and shorter rows are filled with the pad value, #N/A
// by default. An error given as pad therefore shows up only if a cell needs filling. Ignoring
// empties removes empty cells and then rows with nothing left: ",a;,;b," gives two rows of one
// cell.
TEST(TextSplitTest, Grid) {
  // In the case-blind example the row delimiter sharp s matches the capital sharp s, and both
  // dotted capitals match "i". The first row is empty, "a", empty, so the second row needs two
  // pads after "b".
  const Case cases[] = {
      {"TEXTSPLIT", {txt("a,b;c"), txt(","), txt(";")}, arr({{txt("a"), txt("b")}, {txt("c"), kNA}})},
      {"TEXTSPLIT", {txt("a,b;c"), txt(","), txt(";"), boolean(false), num(0), txt("-")},
       arr({{txt("a"), txt("b")}, {txt("c"), txt("-")}})},
      {"TEXTSPLIT", {txt("a,,b"), txt(",")}, arr({{txt("a"), txt(""), txt("b")}})},
      {"TEXTSPLIT", {txt("a,,b"), txt(","), omitted(), boolean(true)}, arr({{txt("a"), txt("b")}})},
      {"TEXTSPLIT", {txt("a;;b"), omitted(), txt(";")}, arr({{txt("a")}, {txt("")}, {txt("b")}})},
      {"TEXTSPLIT", {txt("a;;b"), omitted(), txt(";"), boolean(true)}, arr({{txt("a")}, {txt("b")}})},
      {"TEXTSPLIT", {txt(",a;,;b,"), txt(","), txt(";"), boolean(true)}, arr({{txt("a")}, {txt("b")}})},
      {"TEXTSPLIT", {txt("a"), txt(",")}, arr({{txt("a")}})},
      {"TEXTSPLIT", {txt(""), txt(",")}, kValue},
      {"TEXTSPLIT", {txt("a"), txt("")}, kValue},
      {"TEXTSPLIT", {txt("a"), omitted(), omitted()}, kValue},
      {"TEXTSPLIT", {txt(";"), txt(""), txt(";"), boolean(true)}, kCalc},
      {"TEXTSPLIT", {txt("aXbxc"), txt("x")}, arr({{txt("aXb"), txt("c")}})},
      {"TEXTSPLIT", {txt("aXbxc"), txt("x"), omitted(), boolean(false), num(1)},
       arr({{txt("a"), txt("b"), txt("c")}})},
      {"TEXTSPLIT", {txt("a"), txt(","), omitted(), boolean(false), num(2)}, kValue},
      {"TEXTSPLIT", {txt("\xC4\xB0" "a\xC4\xB0\xE1\xBA\x9E" "b"), txt("i"), txt("\xC3\x9F"), boolean(false), num(1)},
       arr({{txt(""), txt("a"), txt("")}, {txt("b"), kNA, kNA}})},
      {"TEXTSPLIT", {txt("\xC3\xA9,\xF0\x9F\x98\x80;x"), txt(","), txt(";")},
       arr({{txt("\xC3\xA9"), txt("\xF0\x9F\x98\x80")}, {txt("x"), kNA}})},
      // A column delimiter is tried before a row delimiter; the longest wins.
      {"TEXTSPLIT", {txt("a;b"), txt(";"), txt(";")}, arr({{txt("a"), txt("b")}})},
      {"TEXTSPLIT", {txt("a--b-c"), arr({{txt("-"), txt("--")}})}, arr({{txt("a"), txt("b"), txt("c")}})},
      {"TEXTSPLIT", {txt("a-b"), txt("-"), omitted(), boolean(false), num(0), kDiv0}, arr({{txt("a"), txt("b")}})},
      {"TEXTSPLIT", {txt("a-b;c"), txt("-"), txt(";"), boolean(false), num(0), kDiv0},
       arr({{txt("a"), txt("b")}, {txt("c"), kDiv0}})},
      {"TEXTSPLIT", {num(1.5), txt(".")}, arr({{txt("1"), txt("5")}})},
      {"TEXTSPLIT", {txt("a"), kNA, kDiv0}, kNA},
      {"TEXTSPLIT", {txt("a"), txt(","), arr({{kDiv0}})}, kDiv0},
  };
  expect_cases(cases);
}

TEST(TextSplitTest, BlankCellDelimiterCountsAsEmpty) {
  // A blank cell given by reference is a provided, empty delimiter.
  const Value v = call_args("TEXTSPLIT", {FunctionArg::from_value(txt("a;b")), FunctionArg{Value(), true},
                                          FunctionArg::from_value(txt(";"))});
  // The empty column delimiter cuts nowhere, so the semicolon alone decides and the result is one
  // column of two rows.
  EXPECT_EQ(v, arr({{txt("a")}, {txt("b")}}));
  // With no usable row delimiter beside it, an empty column delimiter is refused, the same as an
  // empty text.
  EXPECT_EQ(call_args("TEXTSPLIT", {FunctionArg::from_value(txt("a;b")), FunctionArg{Value(), true}}), kValue);
}

// A cell of the lifted result cannot hold an array, so "a,b" contributes "a" and its second part
// is dropped.
TEST(TextSplitTest, LiftsTheText) {
  // Each element of a lifted text gives its own split; only the first cell
  // of each result stays.
  EXPECT_EQ(call("TEXTSPLIT", {arr({{txt("a,b")}, {txt("c")}}), txt(",")}), arr({{txt("a")}, {txt("c")}}));
}

// The input has 150,000 characters, well past the 32,767-unit limit on a text result. The limit
// must not be applied to the source text here, since the cells themselves are tiny.
TEST(TextSplitTest, LargeSplit) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "ab,";
  const Value v = call("TEXTSPLIT", {txt(text), txt(",")});
  // Stops the test if the call returned an error, because the lines below read the value as an
  // array.
  ASSERT_TRUE(v.is_array());
  EXPECT_EQ(v.array_value().rows(), 1u);
  // 50,000 commas separate 50,001 cells. Indexes start at 0, so 49999 is the last "ab" and 50000
  // is the empty cell after the trailing comma.
  EXPECT_EQ(v.array_value().cols(), 50001u);
  EXPECT_EQ(*v.array_value().get(0, 49999), txt("ab"));
  EXPECT_EQ(*v.array_value().get(0, 50000), txt(""));
}

}  // namespace
}  // namespace text_delimiter_test
}  // namespace tabloom::functions
