// Date serials of the 1900 and 1904 date systems and the calendar under them.
#pragma once

#include <cstdint>
#include <optional>

#include "core/date_system.h"

namespace tabloom::core {

// A serial broken down. day is 0 only for serial 0 of D1900 (1900-01-00).
struct DateTimeParts {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t millisecond = 0;
  std::int32_t weekday = 0;  // 0 Sunday .. 6 Saturday
  bool operator==(const DateTimeParts&) const = default;
};

std::int32_t max_serial(DateSystem ds);                   // 2958465 or 2957003
double from_1900_serial(DateSystem ds, double serial);     // D1904: minus 1462
std::optional<DateTimeParts> serial_to_datetime(DateSystem ds, double serial);
// DATE-function rules: years 0..1899 get 1900 added, months and days carry.
std::optional<double> date_to_serial(DateSystem ds, std::int64_t year, std::int64_t month, std::int64_t day);
std::uint32_t date_system_days_in_month(DateSystem ds, std::int64_t year, std::int64_t month);
std::uint32_t days_in_month(std::int64_t year, std::int64_t month);
bool is_leap_year(std::int64_t year);

struct CivilDate {
  std::int64_t year;
  std::uint32_t month;
  std::uint32_t day;
  bool operator==(const CivilDate&) const = default;
};
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day);
CivilDate civil_from_days(std::int64_t days);

// Milliseconds since 1970-01-01 UTC by the system clock; nothing before that instant.
std::optional<double> now_unix_millis();
// 25569 + ms / 86,400,000: the moment as a serial of the 1900 count.
double serial_from_unix_millis(double millis);

}  // namespace tabloom::core
