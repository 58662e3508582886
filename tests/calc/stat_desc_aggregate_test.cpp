// SUBTOTAL and AGGREGATE through formulas with the real registry: every
// function number computes what its worksheet function computes over the
// same cells, the count rules, the first error, the k forms and the
// results over no numbers.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace stat_desc_aggregate_test {
namespace {

using namespace testing;

Value eval(const model::Workbook& wb, const std::string& formula) {
  return evaluate_formula_text(wb, 0, 0, 25, formula);
}

void expect_cases(const model::Workbook& wb, std::span<const FormulaCase> cases) {
  for (const FormulaCase& c : cases) {
    const Value got = eval(wb, c.formula);
    EXPECT_EQ(got, c.expected) << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
  }
}

// A1:A8 = 9, 2, 7, 4, 5, 4, 4, 5; B1:B7 an irregular sample; E1:E3 text
// only; G1:G3 = 1, #N/A, 3; H1:H5 = 1, "a", TRUE, <empty>, 2.
model::Workbook sample_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {9, 2, 7, 4, 5, 4, 4, 5};
  for (int i = 0; i < 8; ++i) put(wb, 0, "A" + std::to_string(i + 1), num(a[i]));
  const double b[] = {1.5, 2.25, -3.125, 10, 4.75, 0.3, 8.8};
  for (int i = 0; i < 7; ++i) put(wb, 0, "B" + std::to_string(i + 1), num(b[i]));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  put(wb, 0, "E3", txt("c"));
  put(wb, 0, "G1", num(1));
  put(wb, 0, "G2", err(CellError::NA));
  put(wb, 0, "G3", num(3));
  put(wb, 0, "H1", num(1));
  put(wb, 0, "H2", txt("a"));
  put(wb, 0, "H3", boolean(true));
  put(wb, 0, "H5", num(2));
  return wb;
}

const char* const kNames[] = {"AVERAGE", "COUNT",  "COUNTA", "MAX",    "MIN",       "PRODUCT",
                              "STDEV.S", "STDEV.P", "SUM",   "VAR.S",  "VAR.P",     "MEDIAN",
                              "MODE.SNGL", "LARGE", "SMALL", "PERCENTILE.INC", "QUARTILE.INC",
                              "PERCENTILE.EXC", "QUARTILE.EXC"};

TEST(StatDescAggregateTest, EachNumberIsItsWorksheetFunction) {
  const model::Workbook wb = sample_book();
  for (const char* range : {"A1:A8", "B1:B7", "H1:H5", "E1:E3"}) {
    for (int n = 1; n <= 19; ++n) {
      const std::string name = kNames[n - 1];
      const std::string k = n <= 13 ? "" : n == 14 || n == 15 ? ",3" : n == 17 || n == 19 ? ",1" : ",0.3";
      const Value direct = eval(wb, "=" + name + "(" + range + k + ")");
      const Value aggregate = eval(wb, "=AGGREGATE(" + std::to_string(n) + ",4," + range + k + ")");
      EXPECT_EQ(aggregate, direct) << "AGGREGATE " << n << " over " << range << ": " << show(aggregate) << " vs "
                                   << name << " " << show(direct);
      if (n <= 11) {
        EXPECT_EQ(eval(wb, "=SUBTOTAL(" + std::to_string(n) + "," + range + ")"), direct) << n << " " << range;
        EXPECT_EQ(eval(wb, "=SUBTOTAL(" + std::to_string(n + 100) + "," + range + ")"), direct) << n << " " << range;
      }
    }
  }
}

TEST(StatDescAggregateTest, Values) {
  const FormulaCase cases[] = {
      {"=SUBTOTAL(9,A1:A8)", num(40)},
      {"=SUBTOTAL(1,A1:A8)", num(5)},
      {"=SUBTOTAL(11,A1:A8)", num(4)},  // mean 5: squares 16+9+4+1+0+1+1+0 = 32, over 8
      {"=SUBTOTAL(6,A1:A3)", num(126)},
      {"=AGGREGATE(12,4,A1:A8)", num(4.5)},
      {"=AGGREGATE(13,4,A1:A8)", num(4)},
      {"=AGGREGATE(14,4,A1:A8,2)", num(7)},
      {"=AGGREGATE(15,4,A1:A8,2)", num(4)},
      {"=AGGREGATE(16,4,A1:A8,0.5)", num(4.5)},
      {"=AGGREGATE(17,4,A1:A8,4)", num(9)},
      {"=AGGREGATE(18,4,A1:A8,0.5)", num(4.5)},
      {"=AGGREGATE(19,4,A1:A8,2)", num(4.5)},
      // 1, "a", TRUE, <empty>, 2: numbers 1 and 2, four values that are not empty.
      {"=SUBTOTAL(2,H1:H5)", num(2)},
      {"=SUBTOTAL(3,H1:H5)", num(4)},
      {"=SUBTOTAL(9,H1:H5)", num(3)},
      // No numbers.
      {"=SUBTOTAL(6,E1:E3)", num(0)},
      {"=SUBTOTAL(9,E1:E3)", num(0)},
      {"=SUBTOTAL(4,E1:E3)", num(0)},
      {"=SUBTOTAL(1,E1:E3)", err(CellError::Div0)},
      {"=SUBTOTAL(7,E1:E3)", err(CellError::Div0)},
      {"=SUBTOTAL(7,A1)", err(CellError::Div0)},
      {"=SUBTOTAL(8,A1)", num(0)},
      {"=AGGREGATE(12,4,E1:E3)", err(CellError::Num)},
      {"=AGGREGATE(13,4,E1:E3)", err(CellError::NA)},
      {"=AGGREGATE(14,4,E1:E3,1)", err(CellError::Num)},
      // The first error, whatever the number; unless the options skip errors.
      {"=SUBTOTAL(3,G1:G3)", err(CellError::NA)},
      {"=SUBTOTAL(2,A1:A8,G1:G3)", err(CellError::NA)},
      {"=AGGREGATE(3,4,G1:G3)", err(CellError::NA)},
      {"=AGGREGATE(14,4,G1:G3,1)", err(CellError::NA)},
      {"=AGGREGATE(9,6,G1:G3)", num(4)},
      {"=AGGREGATE(14,6,{3,#N/A,5},1)", num(5)},
      // k: required, converted, a one-cell array's first element.
      {"=AGGREGATE(14,4,A1:A8)", err(CellError::Value)},
      {"=AGGREGATE(14,4,A1:A8,\"x\")", err(CellError::Value)},
      {"=AGGREGATE(14,4,A1:A8,#DIV/0!)", err(CellError::Div0)},
      {"=AGGREGATE(14,4,A1:A8,{2,5})", num(7)},
      {"=AGGREGATE(14,4,A1:A8,1.2)", num(7)},  // k rounded up as LARGE does
      {"=AGGREGATE(16,4,{1,2,3,4},0.5)", num(2.5)},
      {"=AGGREGATE(17,4,A1:A8,5)", err(CellError::Num)},
      {"=AGGREGATE(19,4,A1:A8,4)", err(CellError::Num)},
      // Function numbers.
      {"=SUBTOTAL(109,A1:A8)", num(40)},
      {"=SUBTOTAL(109.9,A1:A8)", num(40)},
      {"=SUBTOTAL(112,A1:A8)", err(CellError::Value)},
      {"=SUBTOTAL(12,A1:A8)", err(CellError::Value)},
      {"=SUBTOTAL(0,A1:A8)", err(CellError::Value)},
      {"=AGGREGATE(20,4,A1:A8)", err(CellError::Value)},
      {"=AGGREGATE(109,4,A1:A8)", err(CellError::Value)},
      {"=SUBTOTAL(9,{1,2})", err(CellError::Value)},
      {"=SUBTOTAL(9,1E308,A1)", err(CellError::Value)},
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescAggregateTest, NonFiniteResultsAreNum) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1e308));
  put(wb, 0, "A2", num(1e308));
  const FormulaCase cases[] = {
      {"=SUBTOTAL(9,A1:A2)", err(CellError::Num)},
      {"=SUBTOTAL(6,A1:A2)", err(CellError::Num)},
      {"=SUBTOTAL(1,A1:A2)", err(CellError::Num)},
      {"=SUBTOTAL(4,A1:A2)", num(1e308)},
      {"=AGGREGATE(12,4,A1:A2)", num(1e308)},  // the midpoint without overflow
  };
  expect_cases(wb, cases);
}

}  // namespace
}  // namespace stat_desc_aggregate_test
}  // namespace tabloom::calc
