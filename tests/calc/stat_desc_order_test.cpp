// Order statistics and ranks through formulas with the real registry:
// extremes, MEDIAN, LARGE and SMALL, the MODE family, percentiles and
// quartiles, PERCENTRANK and RANK.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace {

using namespace testing;

struct Case {
  std::string formula;
  Value expected;
};

void expect_cases(const model::Workbook& wb, std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Value got = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    EXPECT_EQ(got, c.expected) << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
  }
}

Value column(std::initializer_list<double> xs) {
  std::vector<Value> cells;
  for (double x : xs) cells.push_back(num(x));
  return Value::from_array(core::Array::from_column(std::move(cells)));
}

// A1:A8 = 9, 2, 7, 4, 5, 4, 4, 5 (sorted 2, 4, 4, 4, 5, 5, 7, 9);
// B1:B10 = 10 .. 1; C1:C3 = 2, TRUE, "x"; E1:E3 text only; G1:G3 = 1, #N/A,
// 3; H1:H4 = 1, 2, 2, 3; I1 = -5, I2 = "-9".
model::Workbook sample_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {9, 2, 7, 4, 5, 4, 4, 5};
  for (int i = 0; i < 8; ++i) put(wb, 0, "A" + std::to_string(i + 1), num(a[i]));
  for (int i = 0; i < 10; ++i) put(wb, 0, "B" + std::to_string(i + 1), num(10 - i));
  put(wb, 0, "C1", num(2));
  put(wb, 0, "C2", boolean(true));
  put(wb, 0, "C3", txt("x"));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  put(wb, 0, "E3", txt("c"));
  put(wb, 0, "G1", num(1));
  put(wb, 0, "G2", err(CellError::NA));
  put(wb, 0, "G3", num(3));
  const double h[] = {1, 2, 2, 3};
  for (int i = 0; i < 4; ++i) put(wb, 0, "H" + std::to_string(i + 1), num(h[i]));
  put(wb, 0, "I1", num(-5));
  put(wb, 0, "I2", txt("-9"));
  return wb;
}

TEST(StatDescOrderTest, ExtremesAndMedian) {
  const Case cases[] = {
      {"=MIN(A1:A8)", num(2)},
      {"=MAX(A1:A8)", num(9)},
      {"=MIN(E1:E3)", num(0)},  // no numbers: 0, not an error
      {"=MAX(E1:E3)", num(0)},
      {"=MIN()", num(0)},
      {"=MAX()", err(CellError::Value)},  // the count check
      {"=MAX(I1:I2)", num(-5)},           // referenced text skipped
      {"=MAXA(I1:I2)", num(0)},           // referenced text counts 0
      {"=MIN(I1,\"-9\")", num(-9)},       // typed text converted
      {"=MINA(C1:C3)", num(0)},
      {"=MAXA(C1:C3)", num(2)},
      {"=MAXA(-1,C2)", num(1)},           // referenced logical counts 1
      {"=MAX(-1,C2)", num(-1)},
      {"=MAX(A1:A8,G1:G3)", err(CellError::NA)},
      {"=MEDIAN(1,2,3,4)", num(2.5)},
      {"=MEDIAN(3,1,2)", num(2)},
      {"=MEDIAN(A1:A8)", num(4.5)},
      {"=MEDIAN(B1:B10)", num(5.5)},
      {"=MEDIAN(E1:E3)", err(CellError::Num)},
      {"=MEDIAN(G1:G3)", err(CellError::NA)},
      {"=MEDIAN(1E308,1.5E308)", num(1.25e308)},   // no overflow of the midpoint
      {"=MEDIAN(-1E308,-1.5E308)", num(-1.25e308)},
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescOrderTest, LargeAndSmall) {
  const Case cases[] = {
      {"=LARGE({3,1,2},1.2)", num(2)},  // k rounded up
      {"=LARGE(A1:A8,1)", num(9)},
      {"=LARGE(A1:A8,3)", num(5)},
      {"=LARGE(A1:A8,8)", num(2)},
      {"=LARGE(A1:A8,9)", err(CellError::Num)},
      {"=SMALL(A1:A8,1)", num(2)},
      {"=SMALL(A1:A8,4)", num(4)},
      {"=SMALL(A1:A8,0)", err(CellError::Num)},
      {"=SMALL(A1:A8,-1)", err(CellError::Num)},
      {"=LARGE(E1:E3,1)", err(CellError::Num)},
      {"=LARGE(G1:G3,1)", err(CellError::NA)},
      {"=LARGE(G1:G3,\"x\")", err(CellError::NA)},  // data before k
      {"=LARGE(A1:A8,\"x\")", err(CellError::Value)},
      {"=LARGE(A1:A8,{1,2;3,8})", arr({{num(9), num(7)}, {num(5), num(2)}})},  // k lifted
      {"=SMALL(\"5\",1)", num(5)},  // one typed value converted
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescOrderTest, Modes) {
  const Case cases[] = {
      {"=MODE(1,2,3)", err(CellError::NA)},
      {"=MODE(1,2,2,1)", num(1)},  // first to appear among the tied
      {"=MODE.SNGL(A1:A8)", num(4)},
      {"=MODE(\"1\",\"1\",2,2,3)", num(2)},   // typed text skipped
      {"=MODE(C1:C3,2)", num(2)},            // referenced logical and text skipped
      {"=MODE(1,,1)", err(CellError::Value)},  // an omitted argument
      {"=MODE(G1:G3,1,1)", err(CellError::NA)},
      {"=MODE.MULT(1,2,2,1,3)", column({1, 2})},
      {"=MODE.MULT(A1:A8)", column({4})},
      {"=MODE.MULT({3,5,5,3,7,7})", column({3, 5, 7})},
      {"=MODE.MULT(1,2)", err(CellError::NA)},
      {"=MODE(-0.5,0.5,0.5,-0.5,-0.5)", num(-0.5)},
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescOrderTest, PercentilesAndQuartiles) {
  const Case cases[] = {
      {"=PERCENTILE.INC({1,2,3,4},0.5)", num(2.5)},
      {"=PERCENTILE({1,2,3,4},0)", num(1)},
      {"=PERCENTILE.INC({4,3,2,1},1)", num(4)},
      {"=PERCENTILE.INC({1,2,3,4},1.01)", err(CellError::Num)},
      {"=PERCENTILE.INC({1,2,3,4},-0.01)", err(CellError::Num)},
      {"=PERCENTILE.INC(E1:E3,0.5)", err(CellError::Num)},
      {"=PERCENTILE.INC(B1:B10,0.3)", num(3 + (0.3 * 9 - 2) * (4 - 3))},  // position 0.3 * 9, in doubles
      {"=PERCENTILE.EXC({1,2,3,4},0.2)", num(1)},
      {"=PERCENTILE.EXC({1,2,3,4},0.1)", err(CellError::Num)},
      {"=PERCENTILE.EXC({1,2,3,4},0.8)", num(4)},
      {"=PERCENTILE.EXC({1,2,3,4},0.81)", err(CellError::Num)},
      {"=PERCENTILE.EXC({1,2,3,4},0)", err(CellError::Num)},
      {"=PERCENTILE.EXC({1,2,3,4},0.5)", num(2.5)},
      {"=QUARTILE(A1:A8,4.7)", num(9)},  // 4.7 counts as 4: the maximum
      {"=QUARTILE(A1:A8,0)", num(2)},
      {"=QUARTILE.INC(B1:B10,1)", num(3.25)},
      {"=QUARTILE.INC(B1:B10,3)", num(7.75)},
      {"=QUARTILE.INC(B1:B10,5)", err(CellError::Num)},
      {"=QUARTILE.INC(B1:B10,-0.5)", num(1)},  // truncated toward zero to 0
      {"=QUARTILE.EXC(B1:B10,1)", num(2.75)},
      {"=QUARTILE.EXC(B1:B10,3)", num(8.25)},
      {"=QUARTILE.EXC(B1:B10,0)", err(CellError::Num)},
      {"=QUARTILE.EXC(B1:B10,4)", err(CellError::Num)},
      {"=QUARTILE.EXC({1,2},1)", err(CellError::Num)},  // 0.25 * 3 is below 1
      {"=PERCENTILE(A1:A8,{0,1})", arr({{num(2), num(9)}})},
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescOrderTest, PercentRank) {
  const Case cases[] = {
      {"=PERCENTRANK.INC({1,2,3,4},2)", num(0.333)},
      {"=PERCENTRANK.INC({1,2,3,4},3)", num(0.666)},  // cut, not rounded
      {"=PERCENTRANK.INC({1,2,3,4},2.5)", num(0.5)},
      {"=PERCENTRANK({1,2,3,4},4)", num(1)},
      {"=PERCENTRANK({1,2,3,4},1)", num(0)},
      {"=PERCENTRANK.EXC({1,2,3,4},2)", num(0.4)},
      {"=PERCENTRANK.EXC({1,2,3,4},1)", num(0.2)},
      {"=PERCENTRANK.EXC({1,2,3,4},3.5)", num(0.7)},
      {"=PERCENTRANK.INC({1,2,3,4},3,2.9)", num(0.66)},  // significance 2.9 counts as 2
      {"=PERCENTRANK.INC({1,2,3,4},3,1)", num(0.6)},
      {"=PERCENTRANK.INC({1,2,3,4},3,15)", num(0.666666666666667)},
      {"=PERCENTRANK.INC({1,2,3,4},3,20)", num(0.666666666666667)},
      {"=PERCENTRANK.INC(H1:H4,2)", num(0.333)},         // ties: count strictly below
      {"=PERCENTRANK.INC(H1:H4,2.5)", num(0.666)},       // 1/3 + 0.5 * (1 - 1/3)
      {"=PERCENTRANK.INC({1,2,3,4},3,0)", err(CellError::Num)},
      {"=PERCENTRANK.INC({1,2,3,4},3,)", err(CellError::Num)},  // omitted: significance 0
      {"=PERCENTRANK.INC({1,2,3,4},3,309)", err(CellError::Div0)},
      {"=PERCENTRANK.INC({1,2,3,4},3,308)", num(0.666666666666667)},
      {"=PERCENTRANK.INC({1,2,3,4},5)", err(CellError::NA)},
      {"=PERCENTRANK.INC({1,2,3,4},0.5)", err(CellError::NA)},
      {"=PERCENTRANK.INC(E1:E3,1)", err(CellError::Num)},
      {"=PERCENTRANK.INC(E1:E3,1,0)", err(CellError::Num)},
      // 29 / 100 times 100 is a hair below 29 in doubles: the cut keeps 0.29.
      {"=PERCENTRANK.INC(SEQUENCE(101),30,2)", num(0.29)},
      {"=PERCENTRANK.EXC(SEQUENCE(99),29,2)", num(0.29)},
      {"=PERCENTRANK.INC({5},5)", num(1)},
      {"=PERCENTRANK.EXC({5},5)", num(0.5)},
      {"=PERCENTRANK.INC(G1:G3,1)", err(CellError::NA)},
      {"=PERCENTRANK.INC({1,2,3,4},{2,3})", arr({{num(0.333), num(0.666)}})},
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescOrderTest, Ranks) {
  const Case cases[] = {
      {"=RANK(2,H1:H4)", num(2)},  // descending: 3 comes before
      {"=RANK.EQ(2,H1:H4)", num(2)},
      {"=RANK.AVG(2,H1:H4)", num(2.5)},
      {"=RANK(2,H1:H4,1)", num(2)},  // ascending: 1 comes before
      {"=RANK.AVG(2,H1:H4,1)", num(2.5)},
      {"=RANK(3,H1:H4)", num(1)},
      {"=RANK(3,H1:H4,-1)", num(4)},  // any order but 0 is ascending
      {"=RANK.AVG(1,H1:H4,1)", num(1)},
      {"=RANK(5,H1:H4)", err(CellError::NA)},
      {"=RANK(2,{1,2,3})", err(CellError::Value)},  // a typed array is no reference
      {"=RANK(\"x\",{1,2,3})", err(CellError::Value)},
      {"=RANK(#N/A,H1:H4)", err(CellError::NA)},
      {"=RANK(1,G1:G3)", err(CellError::NA)},
      {"=RANK(5,A1:A8)", num(3)},
      {"=RANK.AVG(4,A1:A8)", num(6)},  // positions 5, 6, 7 descending
      {"=RANK({1,3},H1:H4)", arr({{num(4), num(1)}})},
  };
  expect_cases(sample_book(), cases);
}

}  // namespace
}  // namespace tabloom::calc
