// Rate conversions, fractional prices and euro conversion through formulas
// with the real registry: EFFECT, NOMINAL, PDURATION, RRI and FVSCHEDULE
// against long-double closed forms and products, DOLLARDE and DOLLARFR on
// hand-read notations, EUROCONVERT on the fixed rates with its roundings.
#include <cmath>
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace financial_rates_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kDiv0 = err(CellError::Div0);
const Value kValue = err(CellError::Value);

// A1:A3 0.09, blank, 0.11; B1 the text 0.05.
const model::Workbook& book() {
  // The workbook is filled inside the initializer because the static is const. A2 is never
  // written, and that is what makes it the blank cell in the FVSCHEDULE range below.
  static const model::Workbook wb = [] {
    model::Workbook w = workbook_with_sheets({"Sheet1"});
    put(w, 0, "A1", num(0.09));
    put(w, 0, "A3", num(0.11));
    put(w, 0, "B1", txt("0.05"));
    return w;
  }();
  return wb;
}

// The tolerance scales with the expected value, so an expected zero would demand an exact match;
// zero results are listed in the case tables instead. A failed ASSERT leaves only this helper, and
// the calling test goes on to its next formula.
void expect_close(const std::string& formula, long double expected, double tolerance = 1e-14) {
  const Value got = eval_at(book(), formula);
  ASSERT_TRUE(got.is_number()) << formula << " gave " << show(got);
  const long double diff = std::fabs(static_cast<long double>(got.number_value()) - expected);
  EXPECT_LE(diff, tolerance * std::fabs(expected)) << formula << " gave " << show(got) << ", expected "
                                                   << static_cast<double>(expected);
}

TEST(FinancialRatesTest, EffectiveAndNominalRates) {
  expect_close("=EFFECT(0.0525,4)", std::pow(1 + 0.0525L / 4, 4.0L) - 1);
  expect_close("=EFFECT(0.0525,4)", 0.05354266737075819L);
  // The period count is truncated, so 4.9 compounds like 4.
  expect_close("=EFFECT(0.0525,4.9)", std::pow(1 + 0.0525L / 4, 4.0L) - 1);
  // (1 + r / n)^n - 1 loses a few digits to cancellation for large n.
  expect_close("=EFFECT(0.1,365)", std::pow(1 + 0.1L / 365, 365.0L) - 1, 1e-12);
  // The inverse of the EFFECT formula: the fourth root of 1.053543, less 1, gives the rate per
  // quarter, and four of those make the nominal rate.
  expect_close("=NOMINAL(0.053543,4)", 4 * (std::pow(1.053543L, 0.25L) - 1));
  expect_close("=NOMINAL(0.053543,4)", 0.052500319868356016L);
  // NOMINAL undoes EFFECT.
  expect_close("=NOMINAL(EFFECT(0.07,12),12)", 0.07L, 1e-14);
  // Counts of 0.5 and 0.9 fall below one period and give #NUM!, as do zero and negative rates.
  expect_formula_cases({
      {"=EFFECT(0.05,0.5)", kNum},
      {"=EFFECT(0,4)", kNum},
      {"=EFFECT(-0.1,4)", kNum},
      {"=NOMINAL(0.05,0.9)", kNum},
      {"=NOMINAL(0,4)", kNum},
      {"=EFFECT(\"x\",4)", kValue},
  });
}

TEST(FinancialRatesTest, GrowthPeriodsAndRates) {
  expect_close("=PDURATION(0.025,2000,2200)", std::log(2200.0L / 2000) / std::log(1.025L), 1e-14);
  expect_close("=PDURATION(0.025,2000,2200)", 3.859866162622655L);
  // The 96th root is about 1.00099, so subtracting 1 cancels roughly three leading digits; hence
  // the wider tolerance.
  expect_close("=RRI(96,10000,11000)", std::pow(1.1L, 1.0L / 96) - 1, 1e-13);
  expect_close("=RRI(96,10000,11000)", 0.0009933073762913303L, 1e-13);
  // RRI depends on the ratio of the two values, not on their signs: -9 / -4 = 2.25, whose square
  // root less 1 is 0.5, while 9 / -4 has no real square root. A future value of 0 is a total loss,
  // -1.
  expect_formula_cases({
      {"=PDURATION(0,2000,2200)", kNum},
      {"=PDURATION(0.1,0,2200)", kNum},
      {"=PDURATION(0.1,2000,-1)", kNum},
      {"=RRI(2,-4,-9)", num(0.5)},
      {"=RRI(2,-4,9)", kNum},
      {"=RRI(0,1,2)", kNum},
      {"=RRI(2,0,2)", kNum},
      {"=RRI(2,4,0)", num(-1)},
  });
}

TEST(FinancialRatesTest, FutureValueThroughASchedule) {
  expect_close("=FVSCHEDULE(1,{0.09,0.11,0.1})", 1.09L * 1.11L * 1.1L);
  expect_close("=FVSCHEDULE(1,{0.09,0.11,0.1})", 1.3308900000000004L);
  // These cases need book() for A1:A3 and B1. Numeric text is refused both from a cell and as a
  // literal, and so is TRUE in an array, while an error in the schedule is returned as itself. A
  // single number acts as a schedule of one rate: 100 * 1.5 = 150.
  expect_formula_cases(book(), {
      // A blank cell leaves the principal unchanged.
      {"=FVSCHEDULE(100,A1:A3)=100*1.09*1.11", boolean(true)},
      {"=FVSCHEDULE(100,B1)", kValue},
      {"=FVSCHEDULE(100,\"0.05\")", kValue},
      {"=FVSCHEDULE(100,{0.1,TRUE})", kValue},
      {"=FVSCHEDULE(100,{0.1,#N/A})", err(CellError::NA)},
      {"=FVSCHEDULE(100,0.5)", num(150)},
      {"=FVSCHEDULE(\"x\",0.5)", kValue},
      {"=FVSCHEDULE(100,-1)", num(0)},
  });
}

TEST(FinancialRatesTest, FractionalPriceNotations) {
  // The digits after the point are a numerator as wide as the denominator needs: 1.02 in
  // sixteenths is 1 + 2/16 = 1.125, and 1.125 in thirty-seconds is 1 + 4/32, written 1.04.
  // Denominators are truncated before they are checked, so 0.5 and -0.5 both become 0 and give
  // #DIV/0!, while -1 stays negative and gives #NUM!.
  expect_formula_cases({
      {"=DOLLARDE(1.02,16)", num(1.125)},
      {"=DOLLARDE(-1.02,16)", num(-1.125)},
      {"=DOLLARDE(1.1,10)", num(1.1)},
      {"=DOLLARDE(1.5,1)", num(1.5)},
      {"=DOLLARDE(1.02,16.9)", num(1.125)},
      {"=DOLLARFR(1.125,16)", num(1.02)},
      {"=DOLLARFR(1.125,32)", num(1.04)},
      {"=DOLLARFR(-1.125,16)", num(-1.02)},
      {"=DOLLARFR(1.5,1)", num(1.5)},
      {"=DOLLARDE(1.02,0.5)", kDiv0},
      {"=DOLLARDE(1.02,-0.5)", kDiv0},
      {"=DOLLARDE(1.02,-1)", kNum},
      {"=DOLLARFR(1.02,0)", kDiv0},
      {"=DOLLARFR(1.02,-2)", kNum},
      {"=DOLLARDE(\"x\",16)", kValue},
  });
  // .1 in thirty-seconds is 10/32; .123 in 101ths (scale 1000) is 123/101.
  expect_close("=DOLLARDE(1.1,32)", 1 + 10.0L / 32, 1e-15);
  expect_close("=DOLLARDE(3.123,101)", 3 + 123.0L / 101, 1e-15);
  // The way back: 0.3125 * 32 = 10, written as .10.
  expect_close("=DOLLARFR(1.3125,32)", 1.1L, 1e-15);
}

TEST(FinancialRatesTest, EuroConversion) {
  // The fourth argument TRUE keeps full precision; FALSE or nothing rounds to the target
  // currency's decimals. The fifth rounds the euro amount in between: 1000 / 6.55957 = 152.449
  // becomes 152, and 152 * 1.95583 = 297.286 is shown as 297.29. It is truncated, so 3.9 acts as
  // 3, and 2 is refused.
  expect_formula_cases({
      {"=EUROCONVERT(100,\"dem\",\"EUR\")", num(51.13)},
      // The same currency comes back unrounded; codes are trimmed and read in any case.
      {"=EUROCONVERT(1.234567,\"FRF\",\" frf \")", num(1.234567)},
      // Through the euro rounded to three significant digits: 152 euros.
      {"=EUROCONVERT(1000,\"FRF\",\"DEM\",TRUE,3)", num(152 * 1.95583)},
      {"=EUROCONVERT(1000,\"FRF\",\"DEM\",FALSE,3)", num(297.29)},
      {"=EUROCONVERT(1000,\"FRF\",\"DEM\",FALSE)", num(298.16)},
      {"=EUROCONVERT(1,\"EUR\",\"DEM\",FALSE,3)", num(1.96)},
      {"=EUROCONVERT(1000,\"FRF\",\"DEM\",TRUE,3.9)", num(152 * 1.95583)},
      {"=EUROCONVERT(1000,\"FRF\",\"DEM\",TRUE,20)=EUROCONVERT(1000,\"FRF\",\"DEM\",TRUE,17)", boolean(true)},
      {"=EUROCONVERT(1000,\"FRF\",\"DEM\",TRUE,2)", kValue},
      {"=EUROCONVERT(100,\"USD\",\"EUR\")", kValue},
      {"=EUROCONVERT(100,5,\"EUR\")", kValue},
      {"=EUROCONVERT(100,\"EUR\",NA())", err(CellError::NA)},
      {"=EUROCONVERT(\"x\",\"USD\",\"EUR\")", kValue},
      // Currencies without decimals round to whole units.
      {"=EUROCONVERT(1,\"EUR\",\"ITL\")", num(1936)},
      {"=EUROCONVERT(1,\"EUR\",\"BEF\")", num(40)},
      {"=EUROCONVERT(1,\"EUR\",\"SIT\")", num(239.64)},
  });
  // Without a fifth argument the euro amount is not rounded, so the result stays at 298.1643...
  // instead of the 297.286 reached through 152 euros.
  expect_close("=EUROCONVERT(1000,\"FRF\",\"DEM\",TRUE)", 1000 / 6.55957L * 1.95583L, 1e-15);
  expect_close("=EUROCONVERT(1000,\"FRF\",\"DEM\",TRUE)", 298.1643613834443L, 1e-15);
}

}  // namespace
}  // namespace financial_rates_test
}  // namespace tabloom::calc
