// The security functions through formulas with the real registry: Treasury
// bills beyond half a year against their defining equation, and the
// periodic-coupon prices, yields and durations against cash flows discounted
// in long double, with the odd-period forms checked by hand-derived
// quasi-coupon terms and against the regular forms. The coupon functions on
// a hand-counted schedule, discounted, at-maturity and short Treasury-bill
// closed forms, argument rules and domain errors are cases in
// cases/financial_securities.txt.
#include <cmath>
#include <string>

#include "calc_test_util.h"
#include "core/date.h"

namespace tabloom::calc {
namespace financial_securities_test {
namespace {

using namespace testing;

const model::Workbook& book() {
  static const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  return wb;
}

// A calendar date as the text of its 1900 serial (the core date service).
std::string s(int y, int m, int d) {
  return std::to_string(static_cast<long>(*core::date_to_serial(core::DateSystem::D1900, y, m, d)));
}

double eval_number(const std::string& formula) {
  const Value got = eval_at(book(), formula);
  EXPECT_TRUE(got.is_number()) << formula << " gave " << show(got);
  return got.is_number() ? got.number_value() : std::nan("");
}

void expect_close(const std::string& formula, long double expected, double tolerance = 1e-14) {
  const Value got = eval_at(book(), formula);
  ASSERT_TRUE(got.is_number()) << formula << " gave " << show(got);
  const long double diff = std::fabs(static_cast<long double>(got.number_value()) - expected);
  EXPECT_LE(diff, tolerance * std::fabs(expected)) << formula << " gave " << show(got) << ", expected "
                                                   << static_cast<double>(expected);
}

TEST(FinancialSecuritiesTest, TreasuryBillsBeyondHalfAYear) {
  // Beyond half a year the bond-equivalent yield y solves
  // price x (1 + y / 2) x (1 + (t - 1/2) y) = 100 with t = days / 365.
  for (int days : {183, 244, 366}) {
    const double settlement = std::stod(s(2024, 1, 1));
    const std::string formula =
        "=TBILLEQ(" + s(2024, 1, 1) + "," + std::to_string(static_cast<long>(settlement) + days) + ",0.08)";
    const double y = eval_number(formula);
    const long double t = days / 365.0L;
    const long double price = 100 * (1 - days * 0.08L / 360);
    EXPECT_NEAR(static_cast<double>(price * (1 + y / 2.0L) * (1 + (t - 0.5L) * y)), 100.0, 1e-11) << days;
  }
}

// ---- periodic-coupon securities ----

// The price of a regular bond from its hand-counted schedule: N coupons of
// 100 x rate / f left, the next one DSC of E days away, A days accrued.
long double price_ref(long double rate, long double yld, long double red, int f, int n, long double a, long double dsc,
                      long double e) {
  const long double c = 100 * rate / f;
  const long double v = 1 + yld / f;
  const long double d = dsc / e;
  long double price = red / std::pow(v, n - 1 + d);
  for (int k = 1; k <= n; ++k) price += c / std::pow(v, k - 1 + d);
  return price - c * a / e;
}

template <class F>
long double bisect_ref(const F& f, long double lo, long double hi) {
  const bool lo_negative = f(lo) < 0;
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    if ((f(mid) < 0) == lo_negative) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2;
}

TEST(FinancialSecuritiesTest, PriceAndYieldOfARegularBond) {
  // Settlement 2008-02-15, maturity 2017-11-15, half-yearly: previous
  // coupon 2007-11-15, 20 coupons left. 30/360: 90 days accrued of 180.
  // Actual: 92 days accrued (15 + 31 + 31 + 15) of 182 (to 2008-05-15).
  const std::string dates = s(2008, 2, 15) + "," + s(2017, 11, 15);
  const long double p0 = price_ref(0.0575L, 0.065L, 100, 2, 20, 90, 90, 180);
  const long double p1 = price_ref(0.0575L, 0.065L, 100, 2, 20, 92, 90, 182);
  expect_close("=PRICE(" + dates + ",0.0575,0.065,100,2,0)", p0);
  expect_close("=PRICE(" + dates + ",0.0575,0.065,100,2)", p0);
  expect_close("=PRICE(" + dates + ",0.0575,0.065,100,2,1)", p1);
  // The yield that gives a price, found by long-double bisection.
  const long double y0 = bisect_ref([](long double y) { return price_ref(0.0575L, y, 100, 2, 20, 90, 90, 180) - 95.04287L; },
                                    0.0L, 0.2L);
  expect_close("=YIELD(" + dates + ",0.0575,95.04287,100,2,0)", y0, 1e-13);
  expect_close("=YIELD(" + dates + ",0.0575,PRICE(" + dates + ",0.0575,0.08,100,2,1),100,2,1)", 0.08L, 1e-13);
  // A yield above 1 per year is found by widening the bracket.
  expect_close("=YIELD(" + dates + ",0.0575,PRICE(" + dates + ",0.0575,3.5,100,2,0),100,2,0)", 3.5L, 1e-13);
  // Zero rate and zero yield are accepted by PRICE.
  expect_close("=PRICE(" + dates + ",0,0,100,2,0)", 100);
  expect_close("=PRICE(" + dates + ",0.0575,0,100,2,0)", 100 + 20 * 2.875L - 2.875L * 90 / 180, 1e-14);

  // One coupon left: 2024-01-25 to 2024-05-15, previous coupon 2023-11-15;
  // 30/360: 70 days accrued of 180, 110 to go.
  const std::string last = s(2024, 1, 25) + "," + s(2024, 5, 15);
  const long double one = (100 + 2.5L) / (1 + 110.0L / 180 * 0.06L / 2) - 2.5L * 70 / 180;
  expect_close("=PRICE(" + last + ",0.05,0.06,100,2,0)", one);
  const long double fy = 99.0L / 100 + 70.0L / 180 * 0.05L / 2;
  expect_close("=YIELD(" + last + ",0.05,99,100,2,0)", ((1 + 0.025L) - fy) / fy * 2 * 180 / 110, 1e-14);
  expect_close("=YIELD(" + last + ",0.05,PRICE(" + last + ",0.05,0.06,100,2,0),100,2,0)", 0.06L, 1e-13);

}

TEST(FinancialSecuritiesTest, YieldRecoversThePriceOfLongZeroAndLowCouponBonds) {
  // The long zero-coupon bond that once gave #NUM!: its yield per 25.
  expect_close("=YIELD(" + s(2024, 1, 15) + "," + s(2054, 1, 15) + ",0,25,100,2,0)", 0.0467477839935497L, 1e-12);
  // Whatever the term and the frequency, YIELD finds the yield its PRICE was
  // given, also where the lowest yields make v^n underflow to 0.
  for (int years : {1, 2, 5, 10, 30, 50, 75, 100}) {
    const std::string dates = s(2024, 1, 15) + "," + s(2024 + years, 1, 15);
    for (const char* rate : {"0", "0.0001", "0.005"}) {
      for (const char* yield : {"0.001", "0.0467", "0.12"}) {
        for (const char* frequency : {"1", "2", "4"}) {
          const std::string price =
              "PRICE(" + dates + "," + rate + "," + yield + ",100," + frequency + ",0)";
          SCOPED_TRACE(price);
          expect_close("=YIELD(" + dates + "," + rate + "," + price + ",100," + frequency + ",0)",
                       std::stold(yield), 1e-9);
        }
      }
    }
  }
}

TEST(FinancialSecuritiesTest, Durations) {
  // Settlement on the coupon date 2008-01-01, maturity 2016-01-01,
  // half-yearly: 16 cash flows at 1, 2, ... 16 half-years.
  const auto macaulay = [](long double coupon, long double yld, int n, long double d) {
    long double weighted = 0, total = 0;
    for (int k = 1; k <= n; ++k) {
      const long double t = k - 1 + d;
      const long double cash = 100 * coupon / 2 + (k == n ? 100 : 0);
      const long double pv = cash / std::pow(1 + yld / 2, t);
      weighted += t * pv;
      total += pv;
    }
    return weighted / total / 2;
  };
  const std::string dates = s(2008, 1, 1) + "," + s(2016, 1, 1);
  expect_close("=DURATION(" + dates + ",0.08,0.09,2,1)", macaulay(0.08L, 0.09L, 16, 1), 1e-14);
  expect_close("=MDURATION(" + dates + ",0.08,0.09,2,1)", macaulay(0.08L, 0.09L, 16, 1) / 1.045L, 1e-14);
  // Without coupons the duration is the time to the single payment:
  // settlement 2008-02-15, 90 of 180 days to the next of 20 dates.
  expect_close("=DURATION(" + s(2008, 2, 15) + "," + s(2017, 11, 15) + ",0,0.07,2,0)", (20 - 1 + 0.5L) / 2);
}

TEST(FinancialSecuritiesTest, OddFirstPeriod) {
  // Issue 2023-06-01, first coupon 2024-03-01, settlement 2023-07-01,
  // maturity 2025-03-01, half-yearly, actual/360 (quasi periods of 180
  // days): quasi-coupon dates 2023-03-01, 2023-09-01, 2024-03-01. The odd
  // period holds 92 + 182 days, 30 accrued; settlement lies in quasi period
  // 1 with 62 days to its end; 2 coupons follow the first.
  const long double c = 2.5L, v = 1.03L;
  const long double x = 1 + 62.0L / 180;
  const long double price = 100 / std::pow(v, x + 2) + c * (274.0L / 180) / std::pow(v, x) + c / std::pow(v, x + 1) +
                            c / std::pow(v, x + 2) - c * 30.0L / 180;
  const std::string a = s(2023, 7, 1) + "," + s(2025, 3, 1) + "," + s(2023, 6, 1) + "," + s(2024, 3, 1) + ",0.05,";
  expect_close("=ODDFPRICE(" + a + "0.06,100,2,2)", price);
  expect_close("=ODDFYIELD(" + a + "ODDFPRICE(" + a + "0.06,100,2,2),100,2,2)", 0.06L, 1e-13);

  // A first period that is a whole regular period (2023-09-01 to
  // 2024-03-01: 180 days in 30/360, the actual period length in basis 1)
  // prices as PRICE does. (In bases 2 and 3 its 182 actual days make it
  // longer than the nominal period, so the two differ there.)
  for (int basis : {0, 1, 4}) {
    const std::string b = std::to_string(basis);
    const std::string regular_odd =
        s(2023, 11, 11) + "," + s(2030, 3, 1) + "," + s(2023, 9, 1) + "," + s(2024, 3, 1) + ",0.0785,";
    const std::string regular = s(2023, 11, 11) + "," + s(2030, 3, 1) + ",0.0785,";
    const double expected = eval_number("=PRICE(" + regular + "0.0625,100,2," + b + ")");
    expect_close("=ODDFPRICE(" + regular_odd + "0.0625,100,2," + b + ")", expected, 1e-13);
    const double yield = eval_number("=YIELD(" + regular + "98,100,2," + b + ")");
    expect_close("=ODDFYIELD(" + regular_odd + "98,100,2," + b + ")", yield, 1e-12);
  }
}

TEST(FinancialSecuritiesTest, OddLastPeriod) {
  // Last interest 2007-10-15, settlement 2008-02-07, maturity 2008-06-15,
  // half-yearly, 30/360: quasi coupons 2008-04-15 and 2008-10-15; the odd
  // period is 180 + 60 days, 112 accrued, 68 + 60 remaining.
  const std::string a = s(2008, 2, 7) + "," + s(2008, 6, 15) + "," + s(2007, 10, 15) + ",0.0375,";
  const long double c = 1.875L;
  const long double odd = 240.0L / 180, accrued = 112.0L / 180, remaining = 128.0L / 180;
  const long double price = (100 + odd * c) / (1 + remaining * 0.0405L / 2) - accrued * c;
  expect_close("=ODDLPRICE(" + a + "0.0405,100,2,0)", price);
  expect_close("=ODDLPRICE(" + a + "0.0405,100,2,0)", 99.87828601L, 1e-10);
  const long double f = 99.878286L + accrued * c;
  expect_close("=ODDLYIELD(" + a + "99.878286,100,2,0)", (100 + odd * c - f) / f * 2 / remaining, 1e-14);
  expect_close("=ODDLYIELD(" + a + "ODDLPRICE(" + a + "0.05,100,2,1),100,2,1)", 0.05L, 1e-13);
}

}  // namespace
}  // namespace financial_securities_test
}  // namespace tabloom::calc
