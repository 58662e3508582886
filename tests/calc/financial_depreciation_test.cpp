// The depreciation functions through formulas with the real registry: SLN
// and SYD against their closed forms, DB against a schedule run in long
// double, DDB and VDB against hand-run declining-balance schedules, and the
// French AMORLINC and AMORDEGRC schedules counted by hand.
#include <cmath>
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace financial_depreciation_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kDiv0 = err(CellError::Div0);
const Value kValue = err(CellError::Value);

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

TEST(FinancialDepreciationTest, StraightLineAndSumOfYearsDigits) {
  expect_formula_cases({
      {"=SLN(30000,7500,10)", num(2250)},
      {"=SLN(30000,7500,0)", kDiv0},
      {"=SLN(-100,50,-3)", num(50)},
      {"=SYD(30000,7500,10,1)", num(22500.0 * 10 * 2 / 110)},
      {"=SYD(30000,7500,10,11)", kNum},
      {"=SYD(30000,7500,10,0)", kNum},
      {"=SYD(30000,-1,10,1)", kNum},
      {"=SYD(30000,7500,0,1)", kNum},
      {"=SLN(\"x\",1,1)", kValue},
  });
  expect_close("=SYD(30000,7500,10,1)", 4090.909090909091L);
  expect_close("=SYD(30000,7500,10,10)", 409.09090909090907L);
  // per is not truncated.
  expect_close("=SYD(30000,7500,10,2.5)", 22500.0L * 8.5L * 2 / 110);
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
  expect_formula_cases({
      {"=DB(1000000,100000,6,8,7)", kNum},
      {"=DB(1000000,100000,6,7)", kNum},
      {"=DB(1000000,100000,6,1)", num(319000)},
      {"=DB(0,100000,6,1)", num(0)},
      {"=DB(1000,100,6,1,0)", kNum},
      {"=DB(1000,100,6,1,13)", kNum},
      {"=DB(1000,100,6,1,6.9)=DB(1000,100,6,1,6)", boolean(true)},
      {"=DB(1000,100,6,2.9)=DB(1000,100,6,2)", boolean(true)},
      {"=DB(1000,100,6,0.5)", kNum},
      {"=DB(-1,100,6,1)", kNum},
      {"=DB(1000,-1,6,1)", kNum},
      {"=DB(1000,100,0,1)", kNum},
      // A life below one still allows period 1.
      {"=DB(1000,100,0.5,1)", num(1000 * 0.99)},
      {"=DB(1000,100,0.5,2)", kNum},
  });
}

TEST(FinancialDepreciationTest, DoubleDecliningBalance) {
  expect_formula_cases({
      {"=DDB(2400,300,10,1)", num(480)},
      {"=DDB(2400,300,10,10,10)", num(0)},
      {"=DDB(2400,300,10,1,10)", num(2100)},
      {"=DDB(2400,300,10,2,10)", num(0)},
      {"=DDB(2400,300,10,11)", kNum},
      {"=DDB(2400,300,10,0)", kNum},
      {"=DDB(2400,300,10,1,0)", kNum},
      {"=DDB(2400,-1,10,1)", kNum},
      {"=DDB(2400,300,0,1)", kNum},
  });
  // 2400 x 0.8^9 - 300: the salvage caps the last period.
  expect_close("=DDB(2400,300,10,10)", 22.122547200000156L, 1e-13);
  expect_close("=DDB(2400,300,10,10)", 2400 * std::pow(0.8L, 9) - 300, 1e-12);
  expect_close("=DDB(2400,300,10,3)", 2400 * 0.64L * 0.2L);
  // A fractional period enters the powers unchanged.
  expect_close("=DDB(2400,300,10,2.5)", 2400 * (std::pow(0.8L, 1.5L) - std::pow(0.8L, 2.5L)));
}

TEST(FinancialDepreciationTest, VariableDecliningBalance) {
  // The 1.5-factor schedule of 2400 over 10 periods to 300, run by hand:
  // 360, 306, 260.1, 221.085, 187.92225, 159.7339125, then straight line
  // 151.289709375 (it beats the declining 135.773825625) to the end.
  struct Case {
    std::string formula;
    long double expected;
  };
  const Case cases[] = {
      {"=VDB(2400,300,10,0,1)", 480},
      {"=VDB(2400,300,10,0,10)", 2100},
      {"=VDB(2400,300,10,0,10,2,TRUE)", 2100},
      {"=VDB(2400,300,10,0,10,1.5)", 2100},
      {"=VDB(2400,300,10,0,0.875,1.5)", 315},
      {"=VDB(2400,300,10,5,6,1.5)", 159.7339125L},
      {"=VDB(2400,300,10,6,7,1.5)", 151.289709375L},
      {"=VDB(2400,300,10,9,10,1.5)", 151.289709375L},
      {"=VDB(2400,300,10,6,7,1.5,TRUE)", 135.773825625L},
      {"=VDB(2400,300,10,5.5,6.5,1.5)", 0.5L * 159.7339125L + 0.5L * 151.289709375L},
      {"=VDB(2400,300,10,0,3,1.5)", 360 + 306 + 260.1L},
      {"=VDB(2400,300,120,6,18)", 396.3060532647509L},
      {"=VDB(2400,300,120,6,18,1.5)", 311.8089366582341L},
  };
  for (const Case& c : cases) expect_close(c.formula, c.expected, 1e-13);
  // Without a switch, whole periods follow DDB while the salvage is not reached.
  for (int p = 1; p <= 8; ++p) {
    const Value vdb = eval_at(book(), "=VDB(2400,300,10," + std::to_string(p - 1) + "," + std::to_string(p) + ",2,TRUE)");
    const Value ddb = eval_at(book(), "=DDB(2400,300,10," + std::to_string(p) + ")");
    ASSERT_TRUE(vdb.is_number() && ddb.is_number());
    EXPECT_NEAR(vdb.number_value(), ddb.number_value(), 1e-12 * ddb.number_value()) << p;
  }
  expect_formula_cases({
      {"=VDB(2400,300,10,0,0)", num(0)},
      {"=VDB(2400,300,10,2,1)", kNum},
      {"=VDB(2400,300,10,-1,1)", kNum},
      {"=VDB(2400,300,10,0,11)", kNum},
      {"=VDB(2400,300,10,0,1,0)", kNum},
      {"=VDB(-1,300,10,0,1)", kNum},
      {"=VDB(2400,300,0,0,0)", kNum},
      {"=VDB(2400,300,20000000,0,10000001)", kNum},
      {"=VDB(2400,300,10,0,1,2,\"x\")", kValue},
  });
}

TEST(FinancialDepreciationTest, FrenchProratedSchedules) {
  // Purchase 2008-08-19 (39679), first period end 2008-12-31 (39813): 134
  // days of the leap year 2008.
  const long double first_amount = 2400 * 0.15L * 134 / 366;
  expect_close("=AMORLINC(2400,39679,39813,300,0,0.15,1)", first_amount);
  expect_close("=AMORLINC(2400,39679,39813,300,0,0.15,1)", 131.80327868852459L);
  for (int p = 1; p <= 5; ++p) {
    expect_close("=AMORLINC(2400,39679,39813,300," + std::to_string(p) + ",0.15,1)", 360);
  }
  expect_close("=AMORLINC(2400,39679,39813,300,6,0.15,1)", 2100 - first_amount - 5 * 360, 1e-13);
  expect_close("=AMORLINC(2400,39679,39813,300,6.9,0.15,1)", 168.19672131147536L, 1e-13);
  // US 30/360: 2008-08-19 to 2008-12-31 is 4 months and 12 days (the 31st
  // stays when the start day is below 30).
  expect_close("=AMORLINC(2400,39679,39813,300,0,0.15)", 2400 * 0.15L * 132 / 360);

  // Degressive: life 1 / 0.15 = 6.67 gives the coefficient 2.5; amounts
  // rounded to whole units; the last book value split over two periods.
  const double degressive[] = {330, 776, 485, 303, 190, 158, 158, 0, 0};
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(eval_at(book(), "=AMORDEGRC(2400,39679,39813,300," + std::to_string(p) + ",0.15,1)"),
              num(degressive[p]))
        << p;
  }
  expect_formula_cases({
      {"=AMORLINC(2400,39813,39813,300,0,0.15,1)", num(0)},
      {"=AMORLINC(2400,39813,39813,300,1,0.15,1)", num(360)},
      {"=AMORLINC(2400,39814,39813,300,0,0.15,1)", kNum},
      {"=AMORLINC(2400,39679,39813,2500,0,0.15,1)", kNum},
      {"=AMORLINC(2400,39679,39813,300,-1,0.15,1)", kNum},
      {"=AMORLINC(2400,39679,39813,300,0,0,1)", kNum},
      {"=AMORLINC(2400,39679,39813,300,0,0.15,5)", kNum},
      {"=AMORLINC(2400,-1,39813,300,0,0.15,1)", kNum},
      {"=AMORLINC(2400,\"x\",39813,300,0,0.15,5)", kValue},
      {"=AMORDEGRC(2400,39813,39813,300,0,0.15,1)", kNum},
      {"=AMORDEGRC(2400,39679,39813,300,0,0.5,1)", kNum},
      {"=AMORDEGRC(2400,39679,39813,300,0,0.4,1)", kNum},
      {"=AMORDEGRC(2400,39679,39813,300,0,2/9,1)", kNum},
      {"=AMORDEGRC(2400,39679,39813,300,1000001,0.15,1)", kNum},
      // Life 4 (coefficient 1.5) and life 5 (coefficient 2) are accepted;
      // 2008-01-01 to 2009-01-01 is one whole year.
      {"=AMORDEGRC(1000,39448,39814,0,0,0.25,1)", num(375)},
      {"=AMORDEGRC(1000,39448,39814,0,0,0.2,1)", num(400)},
      {"=AMORDEGRC(1000,39448,39814,0,0,0.1,1)", num(250)},
  });
}

}  // namespace
}  // namespace financial_depreciation_test
}  // namespace tabloom::calc
