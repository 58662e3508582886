// Date serials of both date systems, the proleptic Gregorian calendar under
// them, and the system clock as milliseconds and serials.
#include "core/date.h"

#include <chrono>
#include <cmath>

namespace tabloom::core {

namespace {

// The two epoch serials must stay 1462 apart, the same shift that from_1900_serial subtracts.
constexpr std::int64_t kUnixEpochSerial1900 = 25569;  // 1970-01-01 in D1900
constexpr std::int64_t kUnixEpochSerial1904 = 24107;  // 1970-01-01 in D1904
constexpr double kMillisPerDay = 86'400'000.0;

// Built-in division truncates toward zero, which would put negative values in the wrong year or
// era: -1 / 12 is 0, while this returns -1. The divisor must not be 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// For a positive b the result lies in 0 to b - 1, also for negative a: floor_mod(-1, 12) is 11.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

}  // namespace

// Both limits stand for 9999-12-31, since 2958465 - 1462 = 2957003.
std::int32_t max_serial(DateSystem ds) { return ds == DateSystem::D1904 ? 2957003 : 2958465; }

double from_1900_serial(DateSystem ds, double serial) {
  return ds == DateSystem::D1904 ? serial - 1462.0 : serial;
}

bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month outside 1 to 12 gives 0 rather than an error, so callers must be ready for that.
std::uint32_t days_in_month(std::int64_t year, std::int64_t month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return is_leap_year(year) ? 29 : 28;
    default:
      return 0;
  }
}

std::uint32_t date_system_days_in_month(DateSystem ds, std::int64_t year, std::int64_t month) {
  if (ds == DateSystem::D1900 && year == 1900 && month == 2) return 29;
  return days_in_month(year, month);
}

// Years are counted from March, which puts the leap day last and lets one formula give the day of
// the year. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080
// - 719468 = 0. The month must be 1 to 12.
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  const std::int64_t m = month;
  const std::int64_t y = m <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<std::int64_t>(day) - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Inverse of the doe formula in days_from_civil. The correction terms take out the leap days, so
  // that the last day of a leap year does not spill into the next year. Day 0 gives doe 135080 and
  // yoe 134991 / 365 = 369.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day)};
}

std::optional<DateTimeParts> serial_to_datetime(DateSystem ds, double serial) {
  // The upper bound is one past the last serial, so times during the last day are accepted. NaN
  // and infinities must be turned away before the casts to integer below.
  if (!std::isfinite(serial) || serial < 0.0 || serial >= static_cast<double>(max_serial(ds)) + 1.0) {
    return std::nullopt;
  }
  const double whole = std::floor(serial);
  auto day = static_cast<std::int64_t>(whole);
  auto ms = static_cast<std::int64_t>(std::round((serial - whole) * kMillisPerDay));
  if (ms == static_cast<std::int64_t>(kMillisPerDay)) {
    // A time that rounds to midnight belongs to the next day.
    ms = 0;
    ++day;
  }

  DateTimeParts parts;
  if (ds == DateSystem::D1904) {
    const CivilDate c = civil_from_days(day - kUnixEpochSerial1904);
    parts.year = static_cast<std::int32_t>(c.year);
    parts.month = static_cast<std::int32_t>(c.month);
    parts.day = static_cast<std::int32_t>(c.day);
    // Day 0 of the Unix count, 1970-01-01, was a Thursday, hence the 4.
    parts.weekday = static_cast<std::int32_t>(floor_mod(day - kUnixEpochSerial1904 + 4, 7));
  } else {
    // The weekday comes from the serial itself, so the week runs unbroken through serial 60:
    // serials 59, 60 and 61 give 2, 3 and 4.
    parts.weekday = static_cast<std::int32_t>(floor_mod(day + 6, 7));
    // Serials 60 and 0 have no counterpart in the civil calendar, so their parts are set by hand.
    if (day == 60) {
      parts.year = 1900, parts.month = 2, parts.day = 29;
    } else if (day == 0) {
      parts.year = 1900, parts.month = 1, parts.day = 0;
    } else {
      // Serials before the fictitious 29 February are one day ahead of the true count.
      const CivilDate c = civil_from_days(day < 60 ? day + 1 - kUnixEpochSerial1900 : day - kUnixEpochSerial1900);
      parts.year = static_cast<std::int32_t>(c.year);
      parts.month = static_cast<std::int32_t>(c.month);
      parts.day = static_cast<std::int32_t>(c.day);
    }
  }
  parts.hour = static_cast<std::int32_t>(ms / 3'600'000);
  parts.minute = static_cast<std::int32_t>((ms / 60'000) % 60);
  parts.second = static_cast<std::int32_t>((ms / 1000) % 60);
  parts.millisecond = static_cast<std::int32_t>(ms % 1000);
  return parts;
}

std::optional<double> date_to_serial(DateSystem ds, std::int64_t year, std::int64_t month, std::int64_t day) {
  // This runs before the month carry: year 1899 with month 13 becomes 3799 and then January 3800.
  if (year >= 0 && year <= 1899) year += 1900;
  std::int64_t m0 = 0;
  if (__builtin_sub_overflow(month, 1, &m0)) return std::nullopt;
  // Months carry in both directions: month 0 is December of the year before, month 14 is February
  // of the year after.
  if (__builtin_add_overflow(year, floor_div(m0, 12), &year)) return std::nullopt;
  const std::int64_t m = floor_mod(m0, 12) + 1;
  const std::int64_t min_year = ds == DateSystem::D1904 ? 1904 : 1900;
  // The year after the month carry must be a calendar year: a month past
  // December 9999 is refused even when the day would count back into it.
  if (year < min_year || year > 9999) return std::nullopt;

  // Only the first of the month goes through the calendar. The day is added to the serial
  // afterwards, so day 0 or day 45 simply counts into a neighbouring month.
  const std::int64_t first = days_from_civil(year, static_cast<std::uint32_t>(m), 1);
  std::int64_t base = 0;
  if (ds == DateSystem::D1904) {
    base = first + kUnixEpochSerial1904;
  } else {
    base = first + kUnixEpochSerial1900;
    // January and February 1900 lie before the extra leap day. The civil count gives 2 for
    // 1900-01-01, so one is taken off to get serial 1; February 29 then lands on 60 and March 1 on
    // 61.
    if (year == 1900 && m <= 2) --base;
  }
  std::int64_t serial = 0;
  // The day may be any 64-bit value, so both steps are checked for overflow before the range test.
  if (__builtin_add_overflow(base, day, &serial) || __builtin_sub_overflow(serial, 1, &serial)) {
    return std::nullopt;
  }
  if (serial < 0 || serial > max_serial(ds)) return std::nullopt;
  return static_cast<double>(serial);
}

std::optional<double> now_unix_millis() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const double millis = std::chrono::duration<double, std::milli>(since_epoch).count();
  if (!(millis >= 0.0)) return std::nullopt;
  return millis;
}

// The result always follows the 1900 count; from_1900_serial converts it for a D1904 workbook. No
// time zone is applied: 43,200,000 ms gives 25569.5, noon UTC.
double serial_from_unix_millis(double millis) {
  return static_cast<double>(kUnixEpochSerial1900) + millis / kMillisPerDay;
}

}  // namespace tabloom::core
