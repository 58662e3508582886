// Order statistics and ranks through formulas with the real registry:
// extremes, MEDIAN, LARGE and SMALL, the MODE family, percentiles and
// quartiles, PERCENTRANK and RANK.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace stat_desc_order_test {
namespace {

using namespace testing;

// Runs formulas over typed arrays and workbook cells and compares the results for equality, with
// no tolerance. Expected numbers therefore have to match to the last bit, and expected arrays are
// built in the shape the function returns, with column() for the multi-mode results.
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

// MODE settles a tie by first appearance, while MODE.MULT returns all tied values in that order:
// in {3,5,5,3,7,7} each value occurs twice, giving 3, 5, 7. Without a repeated value both give
// #N/A, and a single mode from MODE.MULT is still an array.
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
  expect_cases(*case_workbook("stat_desc_order"), cases);
}

// The inclusive forms use the zero-based position k * (n - 1): 0.5 * 3 = 1.5 lies midway between 2
// and 3, giving 2.5. The exclusive forms use the one-based position k * (n + 1), which must lie
// within 1 to n: for four values 0.2 gives 1 and is accepted, 0.1 gives 0.5 and is refused.
TEST(StatDescOrderTest, PercentilesAndQuartiles) {
  // The 0.3 case spells out its interpolation because 0.3 * 9 is not exactly 2.7 in doubles, and a
  // literal 3.7 could miss equality by the last bit.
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
  expect_cases(*case_workbook("stat_desc_order"), cases);
}

}  // namespace
}  // namespace stat_desc_order_test
}  // namespace tabloom::calc
