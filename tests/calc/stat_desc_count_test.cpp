// Counting, frequency and probability through formulas with the real
// registry: COUNT, COUNTA and COUNTBLANK on typed and referenced values,
// FREQUENCY's bins and PROB's checks.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace stat_desc_count_test {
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

TEST(StatDescCountTest, CountBlank) {
  const Case cases[] = {
      {"=COUNTBLANK(B1:B5)", num(2)},  // the empty cell and the empty text
      {"=COUNTBLANK(F1)", num(1)},
      {"=COUNTBLANK(B4)", num(1)},
      {"=COUNTBLANK(B1)", num(0)},
      {"=COUNTBLANK(A1:F5)", num(1 + 2 + 0 + 2 + 3 + 5)},  // per column A to F
      {"=COUNTBLANK(5)", err(CellError::Value)},  // a typed value is refused
      {"=COUNTBLANK(\"\")", err(CellError::Value)},
      {"=COUNTBLANK({1,2})", err(CellError::Value)},
      {"=COUNTBLANK(B1:B5,C1)", err(CellError::Value)},  // exactly one argument
  };
  expect_cases(*case_workbook("stat_desc_count"), cases);
}

TEST(StatDescCountTest, Frequency) {
  const Case cases[] = {
      {"=FREQUENCY(C1:C5,{3,1})", column({2, 1, 2})},  // in the order the bins were given
      {"=FREQUENCY(C1:C5,{2,2})", column({2, 0, 3})},  // the first of equal bins receives
      {"=FREQUENCY(C1:C5,E1:E2)", Value::from_array(core::Array::from_column({num(5)}))},
      {"=FREQUENCY(C1:C5,{0})", column({0, 5})},
      {"=FREQUENCY(C1:C5,{5,10})", column({5, 0, 0})},
      {"=FREQUENCY({1.5,2,2.5,-1},{2,0})", column({2, 1, 1})},
      {"=FREQUENCY(A1:A4,{1,5})", column({1, 0, 0})},  // text and logicals left out
      {"=FREQUENCY(E1:E2,{1,5})", column({0, 0, 0})},
      {"=FREQUENCY(B1:B5,{1})", err(CellError::NA)},
      {"=FREQUENCY(C1:C5,{1,#DIV/0!})", err(CellError::Div0)},
  };
  expect_cases(*case_workbook("stat_desc_count"), cases);
}

TEST(StatDescCountTest, Prob) {
  const Case cases[] = {
      {"=PROB({1,2,3},D1:D3,2,2)", num(0.3)},
      {"=PROB({1,2,3},D1:D3,2)", num(0.3)},   // upper limit = lower limit
      {"=PROB({1,2,3},D1:D3,2,)", num(0.3)},  // an omitted upper limit as well
      {"=PROB({1,2,3},D1:D3,2,3)", num(0.3 + 0.5)},
      {"=PROB({1,2,3},D1:D3,1,3)", num((0.2 + 0.3) + 0.5)},
      {"=PROB({1,2,3},D1:D3,3,2)", num(0)},
      {"=PROB({1,2,3},D1:D3,4)", num(0)},
      {"=PROB({1,2,3},{0.2,0.3,0.4},1,3)", err(CellError::Num)},  // sums to 0.9
      {"=PROB({1,2,3},{0,0.5,0.5},1,3)", err(CellError::Num)},    // a probability of 0
      {"=PROB({1,2,3},{-0.5,0.5,1},1,3)", err(CellError::Num)},
      {"=PROB({1,2},D1:D3,1)", err(CellError::NA)},               // sizes differ
      {"=PROB({1,2,3},D1:D3,\"x\")", err(CellError::Value)},
      {"=PROB({1,#N/A,3},D1:D3,\"x\")", err(CellError::NA)},     // the ranges first
      {"=PROB({1,\"a\",3},{0.5,0.5,0.5},1,3)", num(1)},          // the text position is dropped
  };
  expect_cases(*case_workbook("stat_desc_count"), cases);
}

}  // namespace
}  // namespace stat_desc_count_test
}  // namespace tabloom::calc
