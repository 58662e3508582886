// The web-style family in formulas with the real registry: SORTN over
// ranges with keys given as column numbers and as ranges, FLATTEN,
// ARRAY_CONSTRAIN, AVERAGE.WEIGHTED, COUNTUNIQUE, MARGINOFERROR, the
// operator rows, SPLIT, JOIN, ISBETWEEN, REGEXMATCH, EPOCHTODATE, the TO_
// rows, ISEMAIL and ISURL.
#include <gtest/gtest.h>

#include <cmath>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace web_formula_test {
namespace {

using namespace testing;

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kNum = err(CellError::Num);
const Value kDiv0 = err(CellError::Div0);
const Value kTrue = boolean(true);
const Value kFalse = boolean(false);
const Value kBlank;

// A1:B5 holds (2, b), (1, x), (2, B), (3, y), (2, blank); C1:C5 holds 5 .. 1;
// D1 holds 1; E1:E3 hold a, blank, c; F1:G2 a 2 x 2 block.
model::Workbook sortn_workbook() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {2, 1, 2, 3, 2};
  const char* b[] = {"b", "x", "B", "y", nullptr};
  for (int r = 0; r < 5; ++r) {
    const std::string row = std::to_string(r + 1);
    put(wb, 0, "A" + row, num(a[r]));
    if (b[r] != nullptr) put(wb, 0, "B" + row, txt(b[r]));
    put(wb, 0, "C" + row, num(5 - r));
  }
  put(wb, 0, "D1", num(1));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E3", txt("c"));
  put(wb, 0, "F1", num(1));
  put(wb, 0, "G1", num(2));
  put(wb, 0, "F2", num(3));
  put(wb, 0, "G2", num(4));
  return wb;
}

TEST(WebFormulaTest, SortnOrdersAndTies) {
  const Value r1x = arr({{num(1), txt("x")}});
  expect_formula_cases(sortn_workbook(), {
      {"=SORTN(A1:B5)", r1x},
      {"=SORTN(A1:B5,2,1,1,TRUE)", arr({{num(1), txt("x")}, {num(2), txt("b")}, {num(2), txt("B")}, {num(2), kBlank}})},
      {"=SORTN(A1:B5,2,0,1,TRUE)", arr({{num(1), txt("x")}, {num(2), txt("b")}})},
      {"=SORTN(A1:B5,3,2)", arr({{num(1), txt("x")}, {num(2), txt("b")}, {num(2), kBlank}})},
      {"=SORTN(A1:B5,3,3)", arr({{num(1), txt("x")}, {num(2), txt("b")}, {num(2), txt("B")}, {num(2), kBlank}})},
      {"=SORTN(A1:B5,9,2)",
       arr({{num(1), txt("x")}, {num(2), txt("b")}, {num(2), kBlank}, {num(3), txt("y")}})},
      // Descending: the blank first, then y, x, and b, B in range order.
      {"=SORTN(A1:B5,3,0,2,FALSE)", arr({{num(2), kBlank}, {num(3), txt("y")}, {num(1), txt("x")}})},
      {"=SORTN(A1:B5,5,0,1,TRUE,2,FALSE)",
       arr({{num(1), txt("x")}, {num(2), kBlank}, {num(2), txt("b")}, {num(2), txt("B")}, {num(3), txt("y")}})},
      {"=SORTN(A1:B5,2,0,C1:C5,TRUE)", arr({{num(2), kBlank}, {num(3), txt("y")}})},
      {"=SORTN(A1:B5,2,0,{5;4;3;2;1},\"TRUE\")", arr({{num(2), kBlank}, {num(3), txt("y")}})},
      {"=SORTN(A1:B5,1,0,1,FALSE)", arr({{num(3), txt("y")}})},
      {"=SORTN({3;1;2},2)", arr({{num(1)}, {num(2)}})},
      {"=SORTN(7)", arr({{num(7)}})},
  });
}

TEST(WebFormulaTest, SortnKeepsEqualRowsInOrder) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // Equal keys (tolerant numbers, case-only text differences, two errors)
  // keep their range order; B tells the rows apart.
  const Value keys[] = {num(0.3), txt("A"), err(CellError::NA), num(0.1 + 0.2), txt("a"), err(CellError::Div0)};
  for (int r = 0; r < 6; ++r) {
    put(wb, 0, "A" + std::to_string(r + 1), keys[r]);
    put(wb, 0, "B" + std::to_string(r + 1), num(r + 1));
  }
  expect_formula_cases(wb, {
      {"=SORTN(A1:B6,6,0,1,TRUE)", arr({{num(0.3), num(1)},
                                        {num(0.1 + 0.2), num(4)},
                                        {txt("A"), num(2)},
                                        {txt("a"), num(5)},
                                        {kNA, num(3)},
                                        {kDiv0, num(6)}})},
      {"=SORTN(A1:B6,2,1,1,TRUE)", arr({{num(0.3), num(1)}, {num(0.1 + 0.2), num(4)}})},
  });
}

TEST(WebFormulaTest, SortnArgumentFaults) {
  expect_formula_cases(sortn_workbook(), {
      {"=SORTN(A1:B5,3,0,D1,TRUE)", kValue},  // a one-cell range is a key column
      {"=SORTN(A1,1,0,D1,TRUE)", arr({{num(2)}})},
      {"=SORTN(A1:B5,3,0,3,TRUE)", kValue},
      {"=SORTN(A1:B5,3,0,0,TRUE)", kValue},
      {"=SORTN(A1:B5,3,0,1.5,TRUE)", kValue},
      {"=SORTN(A1:B5,3,0,C1:C4,TRUE)", kValue},
      {"=SORTN(A1:B5,3,0,A1:B5,TRUE)", kValue},
      {"=SORTN(A1:B5,0)", kValue},
      {"=SORTN(A1:B5,2,4)", kValue},
      {"=SORTN(A1:B5,2,-1)", kValue},
      {"=SORTN(A1:B5,2,0,1)", kValue},
      {"=SORTN(A1:B5,1/0)", kDiv0},
      {"=SORTN(A1:B5,\"x\")", kValue},
      {"=SORTN(A1:B5,#N/A,1/0)", kNA},
      {"=SORTN(A1:B5,0,1/0)", kDiv0},
      {"=SORTN(A1:B5,1,0,#N/A,TRUE)", kNA},
      {"=SORTN(A1:B5,1,0,1,#N/A)", kNA},
      {"=SORTN(A1:B5,1,0,1,\"up\")", kValue},
      {"=SORTN(A1:B5,1E300)", kNum},
  });
}

TEST(WebFormulaTest, FlattenAndConstrain) {
  expect_formula_cases(sortn_workbook(), {
      {"=FLATTEN({1,2;3,4},5)", arr({{num(1)}, {num(2)}, {num(3)}, {num(4)}, {num(5)}})},
      {"=FLATTEN(F1:G2,E1:E3)", arr({{num(1)}, {num(2)}, {num(3)}, {num(4)}, {txt("a")}, {kBlank}, {txt("c")}})},
      {"=FLATTEN({1,#N/A})", arr({{num(1)}, {kNA}})},
      {"=ARRAY_CONSTRAIN(A1:C3,10,2)", arr({{num(2), txt("b")}, {num(1), txt("x")}, {num(2), txt("B")}})},
      {"=ARRAY_CONSTRAIN(A1:C3,1,1)", arr({{num(2)}})},
      {"=ARRAY_CONSTRAIN(A1:C3,2.9,1)", arr({{num(2)}, {num(1)}})},
      {"=ARRAY_CONSTRAIN(A1:C3,0.9,1)", kValue},
      {"=ARRAY_CONSTRAIN(A1:C3,1,0)", kValue},
      {"=ARRAY_CONSTRAIN(A1:C3,#N/A,1/0)", kNA},
      {"=ARRAY_CONSTRAIN(5,3,3)", arr({{num(5)}})},
  });
}

TEST(WebFormulaTest, WeightedAverageAndUniqueCount) {
  model::Workbook wb = sortn_workbook();
  expect_formula_cases(wb, {
      {"=AVERAGE.WEIGHTED({1,2,3},{1,1,2})", num(2.25)},
      {"=AVERAGE.WEIGHTED({1,2,3},{0,0,0})", kDiv0},
      {"=AVERAGE.WEIGHTED({1,\"a\",3},{1,1,2})", num(7.0 / 3.0)},
      {"=AVERAGE.WEIGHTED({1,2},{1,3},{5},{4})", num((1 + 6 + 20) / 8.0)},
      {"=AVERAGE.WEIGHTED(A1:A3,B1:B2)", kValue},
      {"=AVERAGE.WEIGHTED({1,2},{1,-1})", kNum},
      {"=AVERAGE.WEIGHTED({1},{1},{2})", kValue},
      {"=AVERAGE.WEIGHTED({1,#N/A},{1,#DIV/0!})", kNA},
      {"=AVERAGE.WEIGHTED({1,2},{#DIV/0!,1})", kDiv0},
      {"=AVERAGE.WEIGHTED({1},{1},{1,2},{1})", kValue},
      {"=AVERAGE.WEIGHTED({1,2},{-1,1},{1,2},{1})", kNum},  // the earlier pair's fault first
      {"=AVERAGE.WEIGHTED(1E308,1E308,1E308,1E308)", kNum},
      {"=COUNTUNIQUE({1,\"a\",\"A\",TRUE,\"\"})", num(3)},
      {"=COUNTUNIQUE(E2,H1:H3)", num(0)},
      {"=COUNTUNIQUE(1,\"1\")", num(2)},
      {"=COUNTUNIQUE(1,1+2^-52)", num(2)},
      {"=COUNTUNIQUE(0,-0,TRUE,1)", num(3)},
      {"=COUNTUNIQUE(A1:B5)", num(6)},
      {"=COUNTUNIQUE({1,#N/A})", kNA},
  });
}

TEST(WebFormulaTest, MarginOfErrorLimits) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(4));
  put(wb, 0, "A2", txt("x"));
  put(wb, 0, "A3", err(CellError::Ref));
  expect_formula_cases(wb, {
      {"=MARGINOFERROR(A1:A2,0.95)", kDiv0},
      {"=MARGINOFERROR(A1:A3,0.95)", err(CellError::Ref)},
      {"=MARGINOFERROR({1,2,3},1)", kNum},
      {"=MARGINOFERROR({1,2,3},0)", kNum},
      {"=MARGINOFERROR({1,2,3},\"x\")", kValue},
      {"=MARGINOFERROR({1,#N/A},2)", kNum},  // the confidence is read first
  });
}

TEST(WebFormulaTest, MarginOfErrorValue) {
  // Sample 1..5: s = sqrt(2.5), n = 5; the two-sided 95% Student t quantile
  // with 4 degrees of freedom is 2.7764451051977987.
  const double expected = 2.7764451051977987 * std::sqrt(2.5) / std::sqrt(5.0);
  const Value got = eval_at(workbook_with_sheets({"Sheet1"}), "=MARGINOFERROR({1,2,3,4,5},0.95)");
  ASSERT_TRUE(got.is_number()) << show(got);
  EXPECT_NEAR(got.number_value(), expected, expected * 1e-12);
}

TEST(WebFormulaTest, Operators) {
  expect_formula_cases(sortn_workbook(), {
      {"=ADD(\"2\",TRUE)", num(3)},
      {"=ADD(1,\"x\")", kValue},
      {"=ADD(#N/A,1/0)", kNA},
      {"=MINUS(5,7)", num(-2)},
      {"=MULTIPLY(3,\"4\")", num(12)},
      {"=DIVIDE(1,0)", kDiv0},
      {"=DIVIDE(0,5)", num(0)},
      {"=DIVIDE(1,H1)", kDiv0},
      {"=POW(0,0)", num(1)},
      {"=POW(2,10)", num(1024)},
      {"=POW(2,1024)", kNum},
      {"=POW(0,-1)", kNum},
      {"=POW(-8,1/3)", kNum},
      {"=ADD(1E308,1E308)", kNum},
      {"=UMINUS(0)", num(0)},
      {"=UMINUS(H1)", num(0)},
      {"=UMINUS(\"3\")", num(-3)},
      {"=UPLUS(\"7\")", num(7)},
      {"=UPLUS(\"x\")", kValue},
      {"=UNARY_PERCENT(50)", num(0.5)},
      {"=ADD({1,2;3,4},10)", arr({{num(11), num(12)}, {num(13), num(14)}})},
      {"=EQ(1,\"1\")", kFalse},
      {"=LT(1,\"1\")", kTrue},
      {"=EQ(\"abc\",\"ABC\")", kTrue},
      {"=NE(\"a\",\"A\")", kFalse},
      {"=LT(5,\"a\")", kTrue},
      {"=GT(TRUE,\"z\")", kTrue},
      {"=EQ(H1,0)", kTrue},
      {"=EQ(H1,\"\")", kTrue},
      {"=EQ(H1,FALSE)", kTrue},
      {"=EQ(#N/A,1/0)", kNA},
      {"=NE(1,#REF!)", err(CellError::Ref)},
      {"=EQ(0.1+0.2,0.3)", kTrue},
      {"=GTE(2,2)", kTrue},
      {"=GT(2,2)", kFalse},
      {"=LTE(3,2)", kFalse},
      {"=LTE(2,2)", kTrue},
      {"=LT(FALSE,TRUE)", kTrue},
      {"=EQ(A1:A2,2)", arr({{kTrue}, {kFalse}})},
  });
}

TEST(WebFormulaTest, SplitAndJoin) {
  expect_formula_cases(sortn_workbook(), {
      {"=SPLIT(\"a,b;c\",\",;\")", arr({{txt("a"), txt("b"), txt("c")}})},
      {"=SPLIT(\"a,,b\",\",\")", arr({{txt("a"), txt("b")}})},
      {"=SPLIT(\"a,,b\",\",\",TRUE,FALSE)", arr({{txt("a"), txt(""), txt("b")}})},
      {"=SPLIT(\",a,\",\",\",TRUE,FALSE)", arr({{txt(""), txt("a"), txt("")}})},
      {"=SPLIT(\"a,,b\",\",\",,)", arr({{txt("a"), txt(""), txt("b")}})},
      {"=SPLIT(\"a<>b<c\",\"<>\",FALSE)", arr({{txt("a"), txt("b<c")}})},
      {"=SPLIT(\"a<>b<c\",\"<>\")", arr({{txt("a"), txt("b"), txt("c")}})},
      {"=SPLIT(\"aaa\",\"aa\",FALSE,FALSE)", arr({{txt(""), txt("a")}})},
      {"=SPLIT(\"1,2\",\",\")", arr({{txt("1"), txt("2")}})},
      {"=SPLIT(\",,,\",\",\")", err(CellError::Calc)},
      {"=SPLIT(\"abc\",\",\")", arr({{txt("abc")}})},
      {"=SPLIT(\"\",\",\")", kValue},
      {"=SPLIT(\"a,b\",\"\")", kValue},
      {"=SPLIT(\"x\u00e9y\u00e9z\",\"\u00e9\")", arr({{txt("x"), txt("y"), txt("z")}})},
      {"=SPLIT(1.5,\".\")", arr({{txt("1"), txt("5")}})},
      {"=SPLIT(1/0,\",\")", kDiv0},
      {"=SPLIT(\"a,b\",\",\",#N/A)", kNA},
      {"=JOIN(\"-\",{1,2,3})", txt("1-2-3")},
      {"=JOIN(\"-\",E1:E3)", txt("a--c")},
      {"=JOIN(\"-\",F1:G2)", kValue},
      {"=JOIN(\", \",1,TRUE)", txt("1, TRUE")},
      {"=JOIN(\"-\",{1,#N/A})", kNA},
      {"=JOIN(\"\",{\"a\";\"b\"},\"c\")", txt("abc")},
      {"=JOIN(1/0,\"a\")", kDiv0},
  });
}

TEST(WebFormulaTest, JoinLimits) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt(std::string(20000, 'x')));
  put(wb, 0, "A2", txt(std::string(12767, 'y')));
  put(wb, 0, "A3", txt(std::string(32767, '\x41')));
  // Each element of B1:B5 is 26,214 bytes of two-byte characters: five
  // elements pass the 131,068-byte assembly guard.
  std::string two_byte;
  for (int i = 0; i < 13107; ++i) two_byte += "\u00e9";
  for (int r = 1; r <= 6; ++r) put(wb, 0, "B" + std::to_string(r), txt(two_byte));
  expect_formula_cases(wb, {
      {"=LEN(JOIN(\"\",A1:A2))", num(32767)},
      {"=JOIN(\"-\",A1:A2)", kValue},
      {"=JOIN(\"\",A3,\"z\")", kValue},
      {"=JOIN(\"\",B1:B6)", kValue},
  });
}

TEST(WebFormulaTest, IsBetweenAndRegexMatch) {
  expect_formula_cases(sortn_workbook(), {
      {"=ISBETWEEN(5,1,5)", kTrue},
      {"=ISBETWEEN(5,1,5,TRUE,FALSE)", kFalse},
      {"=ISBETWEEN(1,1,5,FALSE)", kFalse},
      {"=ISBETWEEN(1,1,5)", kTrue},
      {"=ISBETWEEN(3,5,1)", kFalse},
      {"=ISBETWEEN(0,1,5,TRUE,#N/A)", kFalse},  // the upper flag is not read
      {"=ISBETWEEN(3,1,5,TRUE,#N/A)", kNA},
      {"=ISBETWEEN(\"x\",1,2)", kValue},
      {"=ISBETWEEN(\"3\",1,5)", kTrue},
      {"=ISBETWEEN(3,#N/A,1/0)", kNA},
      {"=REGEXMATCH(\"abc\",\"b\")", kTrue},
      {"=REGEXMATCH(\"abc\",\"^b\")", kFalse},
      {"=REGEXMATCH(\"ABC\",\"b\")", kFalse},
      {"=REGEXMATCH(\"a.c\",\"\\Q.\\E\")", kTrue},
      {"=REGEXMATCH(\"abc\",\"(?:b|z)c$\")", kTrue},
      {"=REGEXMATCH(123,\"1\")", kValue},
      {"=REGEXMATCH(H1,\"\")", kValue},
      {"=REGEXMATCH(TRUE,\"T\")", kValue},
      {"=REGEXMATCH(#N/A,\"a\")", kNA},
      {"=REGEXMATCH(\"abc\",\"(\")", kValue},
      {"=REGEXMATCH(\"abc\",1/0)", kDiv0},
      {"=REGEXMATCH({\"ab\",\"cd\"},\"b\")", arr({{kTrue, kFalse}})},
      {"=REGEXMATCH(\"a\",REPT(\"(\",101)&\"a\"&REPT(\")\",101))", kValue},
      {"=REGEXMATCH(\"a\",REPT(\"(\",100)&\"a\"&REPT(\")\",100))", kTrue},
  });
}

TEST(WebFormulaTest, EpochAndRetainedValues) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double epoch = 25569.0;
  // 9999-12-31 23:59:59 UTC is 253,402,300,799 seconds after the epoch.
  expect_formula_cases(wb, {
      {"=EPOCHTODATE(0)", num(epoch)},
      {"=EPOCHTODATE(1500,2)", num(epoch + 1500.0 / 86400000.0)},
      {"=EPOCHTODATE(86400)", num(epoch + 1)},
      {"=EPOCHTODATE(86400,)", num(epoch + 1)},  // an omitted unit is seconds
      {"=EPOCHTODATE(1.9999,3)", num(epoch)},
      {"=EPOCHTODATE(2.5)", num(epoch + 2500.0 / 86400000.0)},
      {"=EPOCHTODATE(1,4)", kNum},
      {"=EPOCHTODATE(1,1.5)", kNum},
      {"=EPOCHTODATE(-1)", kNum},
      {"=EPOCHTODATE(253402300799)", num(epoch + 253402300799000.0 / 86400000.0)},
      {"=EPOCHTODATE(253402300800)", kNum},
      {"=EPOCHTODATE(\"x\")", kValue},
      {"=EPOCHTODATE(1,#N/A)", kNA},
      {"=TO_PERCENT(\"abc\")", txt("abc")},
      {"=TO_DOLLARS(NA())", kNA},
      {"=TO_DATE(5)", num(5)},
      {"=TO_PURE_NUMBER(TRUE)", kTrue},
      {"=TO_PERCENT({1,2})", arr({{num(1), num(2)}})},
  });
  wb.date_system = core::DateSystem::D1904;
  expect_formula_cases(wb, {
      {"=EPOCHTODATE(0)", num(epoch - 1462)},
      {"=EPOCHTODATE(86400)", num(epoch - 1461)},
  });
}

TEST(WebFormulaTest, ImpliedFormats) {
  const std::pair<const char*, const char*> cases[] = {
      {"=EPOCHTODATE(0)", "m/d/yyyy h:mm:ss"},
      {"=TO_DATE(5)", "m/d/yyyy"},
      {"=TO_PERCENT(5)", "0%"},
      {"=TO_PURE_NUMBER(5)", "General"},
  };
  for (const auto& [text, format] : cases) {
    auto parsed = formula::parse_formula(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(implied_number_format(parsed.value()), std::optional<std::string>(format)) << text;
  }
}

TEST(WebFormulaTest, EmailAndUrlInFormulas) {
  expect_formula_cases(sortn_workbook(), {
      {"=ISEMAIL(\"first.last@example.org\")", kTrue},
      {"=ISEMAIL(123)", kFalse},
      {"=ISEMAIL(NA())", kFalse},
      {"=ISEMAIL(H1)", kFalse},
      {"=ISURL(\"example.com/path\")", kTrue},
      {"=ISURL(1/0)", kFalse},
      {"=ISURL({\"a.com\",\"a b.com\"})", arr({{kTrue, kFalse}})},
  });
}

}  // namespace
}  // namespace web_formula_test
}  // namespace tabloom::calc
