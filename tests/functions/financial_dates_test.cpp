// The financial calendar: the date, basis and frequency readers in both date
// systems, month stepping, the 30/360 counts, the year fractions of the five
// bases and the coupon schedule counted back from maturity, against
// hand-counted days.
#include "functions/internal/financial_dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date.h"

namespace tabloom::functions::financial {
namespace financial_dates_test {
namespace {

using core::CellError;
using core::Value;

// A calendar date as a serial of the 1900 count (the core date service, not
// the code under test).
double d(int y, int m, int day) { return *core::date_to_serial(core::DateSystem::D1900, y, m, day); }

std::vector<FunctionArg> args_of(std::initializer_list<Value> values) {
  std::vector<FunctionArg> out;
  for (const Value& v : values) out.push_back(FunctionArg::from_value(v));
  return out;
}

TEST(FinancialDatesTest, DateArgumentsFollowTheWorkbookDateSystem) {
  BasicEvalContext d1900(0.0, false);
  BasicEvalContext d1904(0.0, true);
  struct Case {
    Value arg;
    bool in_1904;
    ArgResult<double> expected;
  };
  const Case cases[] = {
      {Value::number(45000.75), false, 45000.0},
      {Value::number(0), false, 0.0},
      {Value::number(-0.5), false, 0.0},  // truncated toward zero first
      {Value::number(-1), false, CellError::Num},
      {Value::number(2958465.9), false, 2958465.0},
      {Value::number(2958466), false, CellError::Num},
      {Value::text("2024-01-01"), false, 45292.0},
      {Value::text("no date"), false, CellError::Value},
      {Value::error(CellError::NA), false, CellError::NA},
      // 1904 serial 0 is 1904-01-01, serial 1462 of the 1900 count.
      {Value::number(0), true, 1462.0},
      {Value::number(43830), true, 45292.0},
      {Value::number(2957003), true, 2958465.0},
      {Value::number(2957004), true, CellError::Num},
      {Value::number(-1), true, CellError::Num},
      // Date text means the same calendar day in either system.
      {Value::text("2024-01-01"), true, 45292.0},
  };
  for (const Case& c : cases) {
    const std::vector<FunctionArg> args = args_of({c.arg});
    const ArgResult<double> got = date_arg(args, 0, c.in_1904 ? static_cast<EvalContext&>(d1904) : d1900);
    EXPECT_EQ(got, c.expected) << c.arg.to_text() << (c.in_1904 ? " (1904)" : " (1900)");
  }
  const std::vector<FunctionArg> none;
  EXPECT_EQ(date_arg(none, 0, d1900), ArgResult<double>(CellError::Value));

  EXPECT_EQ(finish_function_result(date_result(45292.0, d1900)), Value::number(45292));
  EXPECT_EQ(finish_function_result(date_result(45292.0, d1904)), Value::number(43830));
  EXPECT_EQ(finish_function_result(date_result(1462.0, d1904)), Value::number(0));
  EXPECT_EQ(finish_function_result(date_result(1461.0, d1904)), Value::error(CellError::Num));
}

TEST(FinancialDatesTest, BasisAndFrequencyReaders) {
  struct Case {
    Value arg;
    ArgResult<std::uint32_t> basis;
    ArgResult<double> frequency;
  };
  const Case cases[] = {
      {Value::number(-0.5), 0u, CellError::Num},
      {Value::number(0), 0u, CellError::Num},
      {Value::number(1), 1u, 1.0},
      {Value::number(2.9), 2u, 2.0},
      {Value::number(3), 3u, CellError::Num},
      {Value::number(4.9), 4u, 4.0},
      {Value::number(5), CellError::Num, CellError::Num},
      {Value::number(-1), CellError::Num, CellError::Num},
      {Value::text("1"), 1u, 1.0},
      {Value::text("x"), CellError::Value, CellError::Value},
      {Value(), 0u, CellError::Num},  // an argument left out reads as 0
  };
  for (const Case& c : cases) {
    const std::vector<FunctionArg> args = args_of({c.arg});
    EXPECT_EQ(basis_arg(args, 0), c.basis) << c.arg.to_text();
    EXPECT_EQ(frequency_arg(args, 0), c.frequency) << c.arg.to_text();
  }
  const std::vector<FunctionArg> none;
  EXPECT_EQ(basis_arg(none, 0), ArgResult<std::uint32_t>(0u));
  EXPECT_EQ(frequency_arg(none, 0), ArgResult<double>(CellError::Value));
}

TEST(FinancialDatesTest, CivilDatesOfThe1900Count) {
  EXPECT_EQ(civil_date(0).value(), (core::CivilDate{1900, 1, 1}));
  EXPECT_EQ(civil_date(60).value(), (core::CivilDate{1900, 2, 29}));
  EXPECT_EQ(civil_date(61).value(), (core::CivilDate{1900, 3, 1}));
  EXPECT_EQ(civil_date(45351.9).value(), (core::CivilDate{2024, 2, 29}));
  EXPECT_EQ(civil_date(2958465).value(), (core::CivilDate{9999, 12, 31}));
  EXPECT_FALSE(civil_date(2958466).ok());
  EXPECT_FALSE(civil_date(-1).ok());
}

TEST(FinancialDatesTest, AddMonthsCutsOrMovesToTheMonthEnd) {
  struct Case {
    core::CivilDate from;
    std::int64_t months;
    bool end_of_month;
    ArgResult<double> expected;
  };
  const Case cases[] = {
      {{2024, 1, 31}, 1, false, d(2024, 2, 29)},
      {{2023, 1, 31}, 1, false, d(2023, 2, 28)},
      {{2024, 2, 29}, 12, false, d(2025, 2, 28)},
      {{2024, 2, 29}, -48, false, d(2020, 2, 29)},
      {{2024, 4, 30}, 1, true, d(2024, 5, 31)},
      {{2024, 4, 15}, 1, true, d(2024, 5, 31)},
      {{2024, 5, 31}, -3, false, d(2024, 2, 29)},
      {{2024, 3, 15}, -15, false, d(2022, 12, 15)},
      {{2024, 3, 15}, 0, false, d(2024, 3, 15)},
      {{1900, 1, 15}, -1, false, CellError::Num},
      {{9999, 12, 1}, 1, false, CellError::Num},
      {{9999, 11, 30}, 1, true, d(9999, 12, 31)},
      {{2024, 1, 1}, std::numeric_limits<std::int64_t>::max(), false, CellError::Num},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(add_months(c.from, c.months, c.end_of_month), c.expected)
        << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.months;
  }
}

TEST(FinancialDatesTest, Days360UsAndEuropean) {
  struct Case {
    double start;
    double end;
    double us;
    double european;
  };
  // Counted by hand: (years x 360) + (months x 30) + days after the day
  // adjustments of each method.
  const Case cases[] = {
      {d(2024, 2, 29), d(2024, 3, 31), 30, 31},
      {d(2023, 2, 28), d(2024, 2, 29), 360, 361},
      {d(2023, 2, 28), d(2023, 3, 31), 30, 32},
      {d(2024, 2, 28), d(2024, 3, 31), 33, 32},  // 28 Feb of a leap year is no month end
      {d(2024, 1, 31), d(2024, 3, 31), 60, 60},
      {d(2024, 1, 30), d(2024, 2, 29), 29, 29},
      {d(2024, 1, 15), d(2024, 3, 31), 76, 75},
      {d(2024, 3, 31), d(2024, 1, 1), -89, -89},
      {d(2024, 1, 30), d(2024, 1, 31), 0, 0},
      {d(2020, 7, 31), d(2024, 7, 15), 1425, 1425},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_360(c.start, c.end, true).value(), c.us) << c.start << " " << c.end;
    EXPECT_EQ(days_360(c.start, c.end, false).value(), c.european) << c.start << " " << c.end;
    EXPECT_EQ(day_count(c.start, c.end, 0).value(), c.us);
    EXPECT_EQ(day_count(c.start, c.end, 4).value(), c.european);
    for (std::uint32_t basis : {1u, 2u, 3u})
      EXPECT_EQ(day_count(c.start, c.end, basis).value(), c.end - c.start);
  }
  EXPECT_EQ(day_count_if_before(d(2024, 3, 31), d(2024, 1, 1), 0).value(), 0.0);
  EXPECT_EQ(day_count_if_before(d(2024, 1, 1), d(2024, 1, 1), 1).value(), 0.0);
}

TEST(FinancialDatesTest, YearFractionsOfTheFiveBases) {
  struct Case {
    double a;
    double b;
    std::uint32_t basis;
    double expected;
  };
  const double long_span_year = (365.0 + 366.0 + 365.0) / 3.0;  // 2023 to 2025
  const Case cases[] = {
      {d(2023, 3, 1), d(2024, 3, 1), 1, 1.0},  // the span holds 29 Feb 2024
      {d(2024, 1, 1), d(2024, 12, 31), 1, 365.0 / 366.0},
      {d(2023, 1, 1), d(2023, 7, 1), 1, 181.0 / 365.0},
      {d(2024, 3, 1), d(2025, 2, 28), 1, 364.0 / 365.0},
      {d(2023, 3, 1), d(2024, 2, 29), 1, 365.0 / 366.0},
      {d(2023, 3, 1), d(2024, 2, 28), 1, 364.0 / 365.0},
      {d(2024, 2, 29), d(2025, 2, 28), 1, 365.0 / 366.0},
      {d(2023, 6, 15), d(2025, 6, 16), 1, 732.0 / long_span_year},
      {d(2024, 1, 31), d(2024, 3, 31), 0, 60.0 / 360.0},
      {d(2024, 1, 15), d(2024, 3, 31), 4, 75.0 / 360.0},
      {d(2024, 1, 1), d(2024, 7, 1), 2, 182.0 / 360.0},
      {d(2024, 1, 1), d(2024, 7, 1), 3, 182.0 / 365.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(year_fraction(c.a, c.b, c.basis).value(), c.expected)
        << c.a << " " << c.b << " " << c.basis;
    // The order of the two dates does not matter.
    EXPECT_EQ(year_fraction(c.b, c.a, c.basis).value(), year_fraction(c.a, c.b, c.basis).value());
  }
  // The span up to 9999 averages over years whose next 1 January is beyond
  // the last serial.
  EXPECT_DOUBLE_EQ(year_fraction(d(9998, 1, 1), d(9999, 12, 31), 1).value(), 729.0 / (730.0 / 2.0));

  // basis_year_fraction takes the year length of the settlement year.
  EXPECT_DOUBLE_EQ(basis_year_fraction(d(2024, 1, 1), d(2025, 1, 1), 1).value(), 366.0 / 366.0);
  EXPECT_DOUBLE_EQ(basis_year_fraction(d(2023, 12, 1), d(2024, 12, 1), 1).value(), 366.0 / 365.0);
  EXPECT_DOUBLE_EQ(basis_year_fraction(d(2024, 1, 31), d(2024, 3, 31), 0).value(), 60.0 / 360.0);
  EXPECT_DOUBLE_EQ(basis_year_fraction(d(2024, 1, 1), d(2024, 7, 1), 3).value(), 182.0 / 365.0);
}

TEST(FinancialDatesTest, CouponScheduleCountedBackFromMaturity) {
  struct Case {
    double settlement;
    double maturity;
    double frequency;
    CouponPeriod expected;
  };
  const Case cases[] = {
      // A settlement on a coupon date is its own previous coupon date.
      {d(2024, 11, 15), d(2025, 5, 15), 2, {d(2024, 11, 15), d(2025, 5, 15), 1}},
      // Maturity at a month end: every coupon date is a month end.
      {d(2024, 4, 1), d(2025, 3, 31), 4, {d(2024, 3, 31), d(2024, 6, 30), 4}},
      {d(2024, 7, 1), d(2025, 3, 31), 4, {d(2024, 6, 30), d(2024, 9, 30), 3}},
      {d(2024, 12, 31), d(2025, 3, 31), 4, {d(2024, 12, 31), d(2025, 3, 31), 1}},
      // Maturity on the 30th: the cut to 28 February does not carry over.
      {d(2025, 1, 1), d(2025, 5, 30), 4, {d(2024, 11, 30), d(2025, 2, 28), 2}},
      {d(2024, 6, 1), d(2025, 5, 30), 4, {d(2024, 5, 30), d(2024, 8, 30), 4}},
      {d(2025, 3, 1), d(2025, 5, 30), 4, {d(2025, 2, 28), d(2025, 5, 30), 1}},
      // Leap years: a month-end maturity in February lands on the 29th in
      // leap years and on the 28th otherwise.
      {d(2024, 3, 1), d(2027, 2, 28), 2, {d(2024, 2, 29), d(2024, 8, 31), 6}},
      {d(2025, 3, 1), d(2028, 2, 29), 1, {d(2025, 2, 28), d(2026, 2, 28), 3}},
      {d(2024, 2, 29), d(2028, 2, 29), 1, {d(2024, 2, 29), d(2025, 2, 28), 4}},
      // A long schedule: 199 half-yearly coupons from 1950-06-15 to 2049-06-15.
      {d(1950, 1, 1), d(2049, 6, 15), 2, {d(1949, 12, 15), d(1950, 6, 15), 199}},
      {d(2024, 1, 15), d(2024, 1, 16), 1, {d(2023, 1, 16), d(2024, 1, 16), 1}},
  };
  for (const Case& c : cases) {
    const ArgResult<CouponPeriod> got = coupon_period(c.settlement, c.maturity, c.frequency);
    ASSERT_TRUE(got.ok()) << c.settlement << " " << c.maturity;
    EXPECT_EQ(got.value(), c.expected) << c.settlement << " " << c.maturity << " " << c.frequency;
  }
  EXPECT_EQ(coupon_period(d(2025, 5, 15), d(2025, 5, 15), 2), ArgResult<CouponPeriod>(CellError::Num));
  EXPECT_EQ(coupon_period(d(2025, 6, 15), d(2025, 5, 15), 2), ArgResult<CouponPeriod>(CellError::Num));
  // The previous coupon date would fall in 1899.
  EXPECT_EQ(coupon_period(d(1900, 1, 2), d(1900, 6, 15), 2), ArgResult<CouponPeriod>(CellError::Num));
}

TEST(FinancialDatesTest, CouponPeriodLengthsAndDaysToNextCoupon) {
  // Settlement 2024-04-10 in the coupon period 2024-03-31 .. 2024-06-30.
  const CouponPeriod p{d(2024, 3, 31), d(2024, 6, 30), 4};
  const double settlement = d(2024, 4, 10);
  struct Case {
    std::uint32_t basis;
    double period_length;
    double to_next;
  };
  const Case cases[] = {
      {0, 90, 90 - 10},  // 30/360: 31 Mar counts as the 30th
      {1, 91, 81},       // actual days of the period
      {2, 90, 81},      {3, 91.25, 81}, {4, 90, 90 - 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coupon_days(p, 4, c.basis), c.period_length) << c.basis;
    EXPECT_EQ(days_to_next_coupon(p, settlement, 4, c.basis).value(), c.to_next) << c.basis;
  }
}

}  // namespace
}  // namespace financial_dates_test
}  // namespace tabloom::functions::financial
