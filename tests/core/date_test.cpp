// Date serials of both systems, the calendar under them and the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/date.h"

namespace tabloom::core {
namespace date_test {
namespace {

// Checks the conversions between date serials and calendar dates in both date systems, the day
// counts beneath them and the wall clock. Tables of literal serials pin fixed points, and strided
// loops then check that the conversions agree with each other across the supported years. The
// tests share no state and can run in any order, but the clock test reads the machine's real time.
constexpr DateSystem D1900 = DateSystem::D1900;
constexpr DateSystem D1904 = DateSystem::D1904;

// Takes the weekday as given instead of deriving it, so a row can state what a date system reports
// even where the real calendar differs. Sunday is 0: Tuesday 5 March 2024 has 2.
DateTimeParts parts(int y, int mo, int d, int h, int mi, int s, int ms, int wd) {
  DateTimeParts p;
  p.year = y, p.month = mo, p.day = d, p.hour = h, p.minute = mi, p.second = s, p.millisecond = ms, p.weekday = wd;
  return p;
}

TEST(DateSerial, SerialToDateTime) {
  struct Case {
    DateSystem ds;
    double serial;
    DateTimeParts expected;
  };
  // Serial 60 is a 29 February 1900 that the real calendar lacks, so weekdays before it run one
  // behind: 1 January 1900 gets 0, Sunday, though it was a Monday. From 61 on they agree.
  // 0.9999999999 is under 9 microseconds short of midnight and rounds up into the next day.
  const Case cases[] = {
      {D1900, 0, parts(1900, 1, 0, 0, 0, 0, 0, 6)},
      {D1900, 1, parts(1900, 1, 1, 0, 0, 0, 0, 0)},
      {D1900, 59, parts(1900, 2, 28, 0, 0, 0, 0, 2)},
      {D1900, 60, parts(1900, 2, 29, 0, 0, 0, 0, 3)},
      {D1900, 61, parts(1900, 3, 1, 0, 0, 0, 0, 4)},
      {D1900, 45356, parts(2024, 3, 5, 0, 0, 0, 0, 2)},
      {D1900, 45356.75, parts(2024, 3, 5, 18, 0, 0, 0, 2)},
      {D1900, 45356 + (13 * 3600 + 14 * 60 + 15.678) / 86400.0, parts(2024, 3, 5, 13, 14, 15, 678, 2)},
      {D1900, 0.9999999999, parts(1900, 1, 1, 0, 0, 0, 0, 0)},
      {D1900, 2958465.5, parts(9999, 12, 31, 12, 0, 0, 0, 5)},
      {D1904, 0, parts(1904, 1, 1, 0, 0, 0, 0, 5)},
      {D1904, 2957003, parts(9999, 12, 31, 0, 0, 0, 0, 5)},
      {D1904, 43894, parts(2024, 3, 5, 0, 0, 0, 0, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    const auto got = serial_to_datetime(c.ds, c.serial);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(DateSerial, SerialOutsideRangeHasNoDate) {
  // The upper limit is exclusive at the next whole day: 2958465.5 still has a date, 2958466 has
  // none. -1e-300 must be refused by its sign, since rounding it to milliseconds would turn it
  // into a valid 0.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    DateSystem ds;
    double serial;
  } cases[] = {{D1900, 2958466}, {D1900, -0.5}, {D1900, -1e-300}, {D1900, inf}, {D1900, -inf},
               {D1900, std::nan("")}, {D1904, 2957004}, {D1904, -1}};
  for (const auto& c : cases) EXPECT_FALSE(serial_to_datetime(c.ds, c.serial).has_value()) << c.serial;
}

TEST(DateSerial, DateToSerialFollowsDateFunctionRules) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const std::int64_t small = std::numeric_limits<std::int64_t>::min();
  struct Case {
    DateSystem ds;
    std::int64_t y, m, d;
    std::optional<double> expected;
  };
  // Years 0 to 1899 have 1900 added in both systems, so 1899 means 3799 and 4 means 1904. Months
  // carry into years first, then the day is an offset from the first of that month: day 0 of March
  // 2024 is 29 February. Rows whose expected value calls date_to_serial prove that two spellings
  // agree; the literal serials anchor them.
  const Case cases[] = {
      {D1900, 1900, 1, 1, 1},
      {D1900, 1900, 2, 29, 60},
      {D1900, 1900, 2, 30, 61},
      {D1900, 1900, 3, 1, 61},
      {D1900, 1900, 1, 0, 0},
      {D1900, 1900, 1, -1, std::nullopt},
      {D1900, 0, 1, 1, 1},
      {D1900, 1899, 12, 31, *date_to_serial(D1900, 3799, 12, 31)},
      {D1900, 2024, 13, 1, *date_to_serial(D1900, 2025, 1, 1)},
      {D1900, 2024, 3, 0, *date_to_serial(D1900, 2024, 2, 29)},
      {D1900, 2024, 0, 1, *date_to_serial(D1900, 2023, 12, 1)},
      {D1900, 2024, -11, 1, *date_to_serial(D1900, 2023, 1, 1)},
      {D1900, 2024, 3, 5, 45356},
      {D1900, 9999, 12, 31, 2958465},
      {D1900, 9999, 12, 32, std::nullopt},
      {D1900, 10000, 1, 1, std::nullopt},
      // A month carried past December 9999 is refused, whatever the day.
      {D1900, 9999, 13, 0, std::nullopt},
      {D1900, 9999, 13, -30, std::nullopt},
      {D1900, 9999, 25, -366, std::nullopt},
      {D1900, 9999, 12, 0, 2958434},
      {D1904, 9999, 13, 0, std::nullopt},
      {D1904, 9999, 13, 1, std::nullopt},
      {D1900, -1, 1, 1, std::nullopt},
      {D1904, 1904, 1, 1, 0},
      {D1904, 4, 1, 1, 0},
      {D1904, 1903, 12, 31, std::nullopt},
      {D1904, 9999, 12, 31, 2957003},
      // Arithmetic that would overflow gives no result.
      {D1900, big, 1, 1, std::nullopt},
      {D1900, 2024, small, 1, std::nullopt},
      {D1900, 2024, big, 1, std::nullopt},
      {D1900, 2024, 1, big, std::nullopt},
      {D1900, 2024, 1, small, std::nullopt},
      {D1900, small, small, small, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(date_to_serial(c.ds, c.y, c.m, c.d), c.expected);
  }
}

// 1 January 1904 is serial 1462 in the 1900 system: 1460 real days after 1 January 1900, one for
// the extra 29 February, and one because that system counts its first day as 1.
TEST(DateSerial, SystemsDifferBy1462FromNineteenOFour) {
  // Earlier dates have no 1904 serial. The stride is not a multiple of 7, so the samples pass
  // through all weekdays.
  for (std::int64_t days = days_from_civil(1904, 1, 1); days <= days_from_civil(9999, 12, 31); days += 997) {
    const CivilDate c = civil_from_days(days);
    const auto s1900 = date_to_serial(D1900, c.year, c.month, c.day);
    const auto s1904 = date_to_serial(D1904, c.year, c.month, c.day);
    ASSERT_TRUE(s1900 && s1904);
    EXPECT_EQ(*s1904, from_1900_serial(D1904, *s1900));
    EXPECT_EQ(serial_to_datetime(D1900, *s1900)->day, static_cast<int>(c.day));
    EXPECT_EQ(serial_to_datetime(D1900, *s1900)->weekday, serial_to_datetime(D1904, *s1904)->weekday);
  }
  EXPECT_EQ(from_1900_serial(D1900, 100.5), 100.5);
  EXPECT_EQ(max_serial(D1900), 2958465);
  EXPECT_EQ(max_serial(D1904), 2957003);
}

TEST(DateSerial, SerialRoundTripsThroughParts) {
  for (double serial = 1; serial <= 2958465; serial += 1009) {
    const auto p = serial_to_datetime(D1900, serial);
    ASSERT_TRUE(p);
    // An empty optional compares unequal to a number, so a refused date fails here without being
    // dereferenced.
    EXPECT_EQ(date_to_serial(D1900, p->year, p->month, p->day), serial);
  }
}

TEST(DateSerial, MonthLengthsAndLeapYears) {
  EXPECT_EQ(days_in_month(2000, 2), 29u);
  EXPECT_EQ(days_in_month(1900, 2), 28u);
  EXPECT_EQ(days_in_month(2024, 2), 29u);
  EXPECT_EQ(days_in_month(2023, 2), 28u);
  EXPECT_EQ(days_in_month(2024, 4), 30u);
  EXPECT_EQ(days_in_month(2024, 12), 31u);
  EXPECT_EQ(days_in_month(2024, 13), 0u);
  EXPECT_EQ(days_in_month(2024, 0), 0u);
  // The extra day belongs to the 1900 system's February 1900 alone; 2100, also a century year that
  // is not a leap year, keeps 28.
  EXPECT_EQ(date_system_days_in_month(D1900, 1900, 2), 29u);
  EXPECT_EQ(date_system_days_in_month(D1904, 1900, 2), 28u);
  EXPECT_EQ(date_system_days_in_month(D1900, 2100, 2), 28u);
  EXPECT_TRUE(is_leap_year(1600));
  EXPECT_FALSE(is_leap_year(1700));
  EXPECT_TRUE(is_leap_year(-4));
}

TEST(DateSerial, CivilDayCounts) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
  // 2000 years are five 400-year cycles of 146097 days, 730485 in all, and 11017 - 730485 =
  // -719468.
  EXPECT_EQ(days_from_civil(0, 3, 1), -719468);
  EXPECT_EQ(civil_from_days(-719468), (CivilDate{0, 3, 1}));
  EXPECT_EQ(civil_from_days(19787), (CivilDate{2024, 3, 5}));
  // The range reaches negative years, where division that truncates toward zero would give wrong
  // dates.
  for (std::int64_t days = -1'000'000; days <= 1'000'000; days += 367) {
    const CivilDate c = civil_from_days(days);
    ASSERT_EQ(days_from_civil(c.year, c.month, c.day), days);
  }
}

TEST(DateSerial, Clock) {
  // 25569 is the 1900 serial of 1 January 1970, which links the two counts: day 19787 above plus
  // 25569 is 45356, 5 March 2024.
  EXPECT_EQ(serial_from_unix_millis(0), 25569.0);
  EXPECT_EQ(serial_from_unix_millis(1.5 * 86'400'000), 25570.5);
  const auto now = now_unix_millis();
  ASSERT_TRUE(now.has_value());
  EXPECT_GT(*now, 1.7e12);  // after late 2023
  const auto today = serial_to_datetime(D1900, serial_from_unix_millis(*now));
  ASSERT_TRUE(today);
  EXPECT_GE(today->year, 2024);
}

}  // namespace
}  // namespace date_test
}  // namespace tabloom::core
