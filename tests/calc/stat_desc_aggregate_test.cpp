// SUBTOTAL and AGGREGATE through formulas with the real registry: every
// function number computes what its worksheet function computes over the
// same cells. The count rules, errors, k forms and results over no numbers
// are cases in cases/stat_desc_aggregate.txt.
#include <gtest/gtest.h>

#include <string>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace stat_desc_aggregate_test {
namespace {

using namespace testing;

Value eval(const model::Workbook& wb, const std::string& formula) {
  return evaluate_formula_text(wb, 0, 0, 25, formula);
}

const char* const kNames[] = {"AVERAGE", "COUNT",  "COUNTA", "MAX",    "MIN",       "PRODUCT",
                              "STDEV.S", "STDEV.P", "SUM",   "VAR.S",  "VAR.P",     "MEDIAN",
                              "MODE.SNGL", "LARGE", "SMALL", "PERCENTILE.INC", "QUARTILE.INC",
                              "PERCENTILE.EXC", "QUARTILE.EXC"};

TEST(StatDescAggregateTest, EachNumberIsItsWorksheetFunction) {
  const model::Workbook wb = *case_workbook("stat_desc_aggregate");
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

}  // namespace
}  // namespace stat_desc_aggregate_test
}  // namespace tabloom::calc
