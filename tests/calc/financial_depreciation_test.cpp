// The depreciation checks beyond the cases of cases/financial_depreciation.txt:
// DB against its published schedule and a schedule run in long double, and
// VDB without a switch against DDB period by period.
#include <cmath>
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace financial_depreciation_test {
namespace {

using namespace testing;

const model::Workbook& book() {
  static const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  return wb;
}

void expect_close(const std::string& formula, long double expected, double tolerance = 1e-14) {
  const Value got = eval_at(book(), formula);
  ASSERT_TRUE(got.is_number()) << formula << " gave " << show(got);
  const long double diff = std::fabs(static_cast<long double>(got.number_value()) - expected);
  EXPECT_LE(diff, tolerance * std::fabs(expected)) << formula << " gave " << show(got) << ", expected "
                                                   << static_cast<double>(expected);
}

// DB's schedule in long double with the rate rounded to three places.
long double db_ref(long double cost, long double salvage, long double life, int period, int month) {
  const long double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
  long double total = 0;
  long double amount = 0;
  for (int p = 1; p <= period; ++p) {
    if (p == 1) {
      amount = cost * rate * month / 12;
    } else if (p == static_cast<int>(life) + 1) {
      amount = (cost - total) * rate * (12 - month) / 12;
    } else {
      amount = (cost - total) * rate;
    }
    total += amount;
  }
  return amount;
}

TEST(FinancialDepreciationTest, FixedDecliningBalance) {
  const long double published[] = {186083.33333333334L, 259639.41666666666L, 176814.44275000002L,
                                   120410.63551274998L, 81999.64278418274L,  55841.75673602846L,
                                   15845.098473848071L};
  for (int p = 1; p <= 7; ++p) {
    const std::string formula = "=DB(1000000,100000,6," + std::to_string(p) + ",7)";
    expect_close(formula, published[p - 1], 1e-14);
    expect_close(formula, db_ref(1000000, 100000, 6, p, 7), 1e-14);
  }
  // A rate rounded on its decimal digits: 1 - 0.5^(1/3) = 0.2062994... gives 0.206.
  expect_close("=DB(8000,4000,3,2)", db_ref(8000, 4000, 3, 2, 12));
  expect_close("=DB(5000,200,4.5,5,3)", db_ref(5000, 200, 4.5, 5, 3));
}

TEST(FinancialDepreciationTest, VariableDecliningBalanceFollowsDdbWithoutASwitch) {
  // Without a switch, whole periods follow DDB while the salvage is not reached.
  for (int p = 1; p <= 8; ++p) {
    const Value vdb = eval_at(book(), "=VDB(2400,300,10," + std::to_string(p - 1) + "," + std::to_string(p) + ",2,TRUE)");
    const Value ddb = eval_at(book(), "=DDB(2400,300,10," + std::to_string(p) + ")");
    ASSERT_TRUE(vdb.is_number() && ddb.is_number());
    EXPECT_NEAR(vdb.number_value(), ddb.number_value(), 1e-12 * ddb.number_value()) << p;
  }
}

}  // namespace
}  // namespace financial_depreciation_test
}  // namespace tabloom::calc
