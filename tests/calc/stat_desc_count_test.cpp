// Counting, frequency and probability through formulas with the real
// registry: COUNT, COUNTA and COUNTBLANK on typed and referenced values,
// FREQUENCY's bins and PROB's checks.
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

// A1:A4 = 1, "2", TRUE, "x"; B1:B5 = 1, #N/A, <empty>, "", 3;
// C1:C5 = 1 .. 5; D1:D3 = 0.2, 0.3, 0.5; E1:E2 text only; F1 blank.
model::Workbook sample_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A2", txt("2"));
  put(wb, 0, "A3", boolean(true));
  put(wb, 0, "A4", txt("x"));
  put(wb, 0, "B1", num(1));
  put(wb, 0, "B2", err(CellError::NA));
  put(wb, 0, "B4", txt(""));
  put(wb, 0, "B5", num(3));
  for (int i = 1; i <= 5; ++i) put(wb, 0, "C" + std::to_string(i), num(i));
  put(wb, 0, "D1", num(0.2));
  put(wb, 0, "D2", num(0.3));
  put(wb, 0, "D3", num(0.5));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  return wb;
}

TEST(StatDescCountTest, CountAndCounta) {
  const Case cases[] = {
      {"=COUNT(1,\"2\",TRUE,\"x\")", num(3)},  // typed: number text and logicals count
      {"=COUNT(A1:A4)", num(1)},               // referenced: numbers only
      {"=COUNT(A1,A2,A3,A4)", num(1)},
      {"=COUNT(B1:B5)", num(2)},               // an error in a range is not returned
      {"=COUNT(#N/A,1)", num(1)},
      {"=COUNT(1,)", num(1)},                  // an omitted argument adds nothing
      {"=COUNT(\" 3 \",\"1/2/2024\")", num(2)},  // text read as a number or date
      {"=COUNT({1,\"2\",TRUE})", num(1)},
      {"=COUNT(E1:E2,F1)", num(0)},
      {"=COUNTA(1,,2)", num(3)},               // the omitted argument counts
      {"=COUNTA(B1:B5)", num(4)},              // the empty text and #N/A count, the empty cell not
      {"=COUNTA(F1)", num(0)},
      {"=COUNTA(B2)", num(1)},
      {"=COUNTA(#N/A,\"\")", num(2)},
      {"=COUNTA({1,\"a\",#N/A})", num(3)},
      {"=COUNTA(A1:A4,B3,C1:C5)", num(9)},
      {"=COUNTA(IF({1,0},1,))", num(2)},        // a computed array counts every element
  };
  expect_cases(sample_book(), cases);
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
  expect_cases(sample_book(), cases);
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
  expect_cases(sample_book(), cases);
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
  expect_cases(sample_book(), cases);
}

}  // namespace
}  // namespace tabloom::calc
