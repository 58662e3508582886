// Sums, products and series through formulas with the real registry: what
// ranges and typed arguments contribute, SUMPRODUCT's shape and text rules,
// the paired sums, SERIESSUM and PERCENTOF.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace math_sums_test {
namespace {

using namespace testing;

struct Case {
  const char* formula;
  Value expected;
};

void expect_cases(const model::Workbook& wb, std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Value v = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    EXPECT_EQ(v, c.expected) << c.formula << " gave " << show(v) << ", expected " << show(c.expected);
  }
}

TEST(MathSumsTest, SumSumsqProduct) {
  const Case cases[] = {
      {"=SUM(A1:A4)", num(10)},
      {"=SUM(C1:C4)", num(0)},           // texts and logicals in ranges are skipped
      {"=SUM(\"3\",TRUE,1)", num(5)},    // typed ones are converted
      {"=SUM(\"x\")", err(CellError::Value)},
      {"=SUM(A1:A4,F1)", err(CellError::NA)},
      {"=SUM({1,\"2\",TRUE})", num(1)},
      {"=SUM(1E308,1E308)", err(CellError::Num)},
      {"=SUM(0.1,0.2)", num(0.1 + 0.2)},  // plain addition, no rounding
      {"=SUMSQ(3,4)", num(25)},
      {"=SUMSQ(A1:A2,\"2\")", num(9)},
      {"=SUMSQ(C1:C4)", num(0)},
      {"=PRODUCT(2,3)", num(6)},
      {"=PRODUCT(C1:C4)", num(0)},       // no numbers: 0, not 1
      {"=PRODUCT(A1:A4,0.5)", num(12)},
      {"=PRODUCT(1E200,1E200)", err(CellError::Num)},
      {"=PRODUCT(2,#DIV/0!)", err(CellError::Div0)},
  };
  expect_cases(*case_workbook("math_sums"), cases);
}

TEST(MathSumsTest, SumProduct) {
  model::Workbook wb = *case_workbook("math_sums");
  const Case cases[] = {
      {"=SUMPRODUCT(A1:A3,B1:B3)", num(1 * 10 + 3 * 30)},  // B2's text counts as 0
      {"=SUMPRODUCT({1,2},{3,4})", num(11)},
      {"=SUMPRODUCT(D1:E2,D1:E2,D1:E2)", num(1 + 8 + 27 + 64)},
      {"=SUMPRODUCT(A1:A3,B1:C1)", err(CellError::Value)},
      {"=SUMPRODUCT(A1:A4)", num(10)},
      {"=SUMPRODUCT(C1:C4)", num(0)},
      {"=SUMPRODUCT(1,\"a\")", err(CellError::Value)},  // typed text
      {"=SUMPRODUCT(C1)", err(CellError::Value)},       // a single cell holding text
      {"=SUMPRODUCT(C3)", num(0)},                      // a single blank cell
      {"=SUMPRODUCT(3,4)", num(12)},
      {"=SUMPRODUCT({1,\"a\"},{2,3})", num(2)},
  };
  expect_cases(wb, cases);
  // An error value ends the call even where another array holds text.
  put(wb, 0, "B2", err(CellError::NA));
  put(wb, 0, "A2", txt("t"));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=SUMPRODUCT(A1:A3,B1:B3)"), err(CellError::NA));
}

TEST(MathSumsTest, PairedSums) {
  const Case cases[] = {
      {"=SUMX2MY2({1,2},{3,4})", num(1 - 9 + 4 - 16)},
      {"=SUMX2PY2({1,2},{3,4})", num(1 + 9 + 4 + 16)},
      {"=SUMXMY2({1,2},{3,5})", num(4 + 9)},
      // A 2 x 2 range against a 1 x 4 constant: paired in row-major order.
      {"=SUMXMY2(D1:E2,{1,2,3,5})", num(1)},
      {"=SUMXMY2(A1:A3,{1,2,3,4})", err(CellError::NA)},
      {"=SUMXMY2(C1:C2,C3:C4)", err(CellError::Div0)},  // no pair of numbers
      {"=SUMX2PY2(B1:B4,A1:A4)", num(100 + 1 + 900 + 9)},
      {"=SUMXMY2({1,#N/A},{#DIV/0!,1})", err(CellError::Div0)},
      {"=SUMXMY2({#N/A,1},{#DIV/0!,1})", err(CellError::NA)},  // x before y
  };
  expect_cases(*case_workbook("math_sums"), cases);
}

TEST(MathSumsTest, SeriesSum) {
  const Case cases[] = {
      {"=SERIESSUM(2,1,1,{1,2,3})", num(34)},
      {"=SERIESSUM(2,0,2,D1:E2)", num(1 + 2 * 4 + 3 * 16 + 4 * 64)},
      {"=SERIESSUM(2,1,1,A3:A5)", err(CellError::Value)},  // A5 is blank
      {"=SERIESSUM(2,1,1,{1,\"a\"})", err(CellError::Value)},
      {"=SERIESSUM(2,1,1,{1,#N/A})", err(CellError::NA)},
      {"=SERIESSUM(0,0,1,{1})", err(CellError::Num)},
      {"=SERIESSUM(0,-1,1,{1})", err(CellError::Div0)},
      {"=SERIESSUM(-8,0.5,1,{1})", err(CellError::Num)},
      {"=SERIESSUM(\"x\",1/0,1,{1})", err(CellError::Value)},
      {"=SERIESSUM({1,2},1,1,{1,1})", arr({{num(2), num(6)}})},  // x is lifted
  };
  expect_cases(*case_workbook("math_sums"), cases);
}

}  // namespace
}  // namespace math_sums_test
}  // namespace tabloom::calc
