// The financial calendar: date, basis and frequency readers, civil dates of
// the 1900 count, month stepping, 30/360 and actual day counts, year
// fractions and the coupon schedule counted back from maturity.
#include "functions/internal/financial_dates.h"

#include <cmath>
#include <limits>

namespace tabloom::functions::financial {

using core::CellError;
using core::CivilDate;
using core::DateSystem;

namespace {

// The 1900-count serial of a 1904-system day 0 (1904-01-01).
constexpr double kOffset1904 = 1462.0;

// C++ division rounds toward zero, so the quotient is lowered by one when the signs differ and a
// remainder is left: -1 / 12 gives 0, then -1. add_months relies on this to keep its month within
// 1 to 12.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t saturating_floor(double x) {
  if (std::isnan(x)) return 0;
  const double f = std::floor(x);
  // As a double this literal rounds to 2^63, so every value that passes both limits can be cast to
  // 64 bits.
  if (f >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (f <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

ArgResult<double> date_arg(ArgList args, std::size_t i, const EvalContext& context) {
  if (i >= args.size()) return CellError::Value;
  const DateSystem ds = context.date_system();
  const core::CellResult<double> x = args[i].value.to_number_in(ds);
  if (!x.ok()) return x.error();
  const double t = std::trunc(x.value());
  // The range is tested in the workbook's own date system, before any offset is added. NaN fails
  // it too.
  if (!(t >= 0.0 && t <= static_cast<double>(core::max_serial(ds)))) return CellError::Num;
  // From here on serials are in the 1900 count, whichever system the workbook uses: day 0 of the
  // 1904 system becomes 1462. date_result takes the offset off again.
  return ds == DateSystem::D1904 ? t + kOffset1904 : t;
}

FunctionResult date_result(double serial, const EvalContext& context) {
  if (context.date_system() == DateSystem::D1904) {
    // A date before 1904-01-01 has no serial in the 1904 system and would come out negative.
    if (serial < kOffset1904) return CellError::Num;
    return number_result(serial - kOffset1904);
  }
  return number_result(serial);
}

ArgResult<std::uint32_t> basis_arg(ArgList args, std::size_t i) {
  const ArgResult<double> x = number_arg_or(args, i, 0.0);
  if (!x.ok()) return x.error();
  const double t = std::trunc(x.value());
  // The truncated value is what counts: 4.9 is basis 4, and -0.5 becomes -0, which passes as basis
  // 0.
  if (!(t >= 0.0 && t <= 4.0)) return CellError::Num;
  return static_cast<std::uint32_t>(t);
}

ArgResult<double> frequency_arg(ArgList args, std::size_t i) {
  const ArgResult<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  const double t = std::trunc(x.value());
  // 2.7 counts as 2, while 3 and NaN give #NUM!. The accepted values all divide 12, so
  // coupon_period gets a whole number of months per coupon.
  if (t != 1.0 && t != 2.0 && t != 4.0) return CellError::Num;
  return t;
}

ArgResult<CivilDate> civil_date(double serial) {
  const std::optional<core::DateTimeParts> parts = core::serial_to_datetime(DateSystem::D1900, std::trunc(serial));
  if (!parts) return CellError::Num;
  // A day below 1 is raised to 1, so that callers work with a day that exists in the month.
  return CivilDate{parts->year, static_cast<std::uint32_t>(parts->month),
                   static_cast<std::uint32_t>(parts->day < 1 ? 1 : parts->day)};
}

ArgResult<double> civil_to_serial(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::optional<double> serial = core::date_to_serial(DateSystem::D1900, year, month, day);
  if (!serial) return CellError::Num;
  return *serial;
}

bool is_month_end(const CivilDate& date) { return date.day == core::days_in_month(date.year, date.month); }

// Counts months from year 0 with January as 0, shifts, then splits the count again. 2024-01-31
// less 2 months: 24288 - 2 = 24286, which is year 2023 and month 11; the day is cut from 31 to 30.
// With end_of_month the result is the last day of the month even when date.day is smaller.
ArgResult<double> add_months(const CivilDate& date, std::int64_t months, bool end_of_month) {
  std::int64_t m = 0;
  if (__builtin_mul_overflow(date.year, std::int64_t{12}, &m) ||
      __builtin_add_overflow(m, static_cast<std::int64_t>(date.month) - 1, &m) ||
      __builtin_add_overflow(m, months, &m)) {
    return CellError::Num;
  }
  const std::int64_t year = floor_div(m, 12);
  const std::int64_t month = m - year * 12 + 1;
  if (year < 1900 || year > 9999) return CellError::Num;
  const std::uint32_t dim = core::days_in_month(year, month);
  const std::uint32_t day = end_of_month ? dim : (date.day < dim ? date.day : dim);
  return civil_to_serial(year, month, day);
}

ArgResult<double> days_360(double start, double end, bool us_method) {
  const ArgResult<CivilDate> sr = civil_date(start);
  if (!sr.ok()) return sr.error();
  const ArgResult<CivilDate> er = civil_date(end);
  if (!er.ok()) return er.error();
  CivilDate s = sr.value();
  CivilDate e = er.value();
  if (us_method) {
    // Both February tests are taken before any day is changed, since the steps below overwrite the
    // days they read.
    const bool s_last_feb = s.month == 2 && s.day >= core::days_in_month(s.year, 2);
    const bool e_last_feb = e.month == 2 && e.day >= core::days_in_month(e.year, 2);
    if (s_last_feb && e_last_feb) e.day = 30;
    // This has to come before the test of e.day == 31, which reads the adjusted start day. From
    // 2023-02-28 to 2023-03-31 the start becomes 30, then the end becomes 30, giving 30 days; in
    // the other order the end would stay 31.
    if (s_last_feb) s.day = 30;
    if (e.day == 31 && s.day >= 30) e.day = 30;
    if (s.day == 31) s.day = 30;
  } else {
    if (s.day > 30) s.day = 30;
    if (e.day > 30) e.day = 30;
  }
  return static_cast<double>(e.year - s.year) * 360.0 +
         (static_cast<double>(e.month) - static_cast<double>(s.month)) * 30.0 +
         (static_cast<double>(e.day) - static_cast<double>(s.day));
}

ArgResult<double> day_count(double start, double end, std::uint32_t basis) {
  if (basis == 0) return days_360(start, end, true);
  if (basis == 4) return days_360(start, end, false);
  return end - start;
}

// Gives 0 instead of a negative count when start is on or after end.
ArgResult<double> day_count_if_before(double start, double end, std::uint32_t basis) {
  if (start < end) return day_count(start, end, basis);
  return 0.0;
}

// Only basis 1 looks at `date`, taking the length of the calendar year it falls in; the other
// bases have a fixed year.
ArgResult<double> year_days(std::uint32_t basis, double date) {
  if (basis == 3) return 365.0;
  if (basis != 1) return 360.0;
  const ArgResult<CivilDate> c = civil_date(date);
  if (!c.ok()) return c.error();
  return core::is_leap_year(c.value().year) ? 366.0 : 365.0;
}

ArgResult<double> basis_year_fraction(double settlement, double maturity, std::uint32_t basis) {
  const ArgResult<double> days = day_count(settlement, maturity, basis);
  if (!days.ok()) return days.error();
  // The settlement year sets the divisor even when maturity lies in another year: under basis 1 a
  // settlement in 2024 divides by 366.
  const ArgResult<double> year = year_days(basis, settlement);
  if (!year.ok()) return year.error();
  return days.value() / year.value();
}

namespace {

// The actual/actual year fraction of start <= end.
ArgResult<double> actual_year_fraction(double start, double end) {
  const double diff = end - start;
  const ArgResult<CivilDate> sr = civil_date(start);
  if (!sr.ok()) return sr.error();
  const ArgResult<CivilDate> er = civil_date(end);
  if (!er.ok()) return er.error();
  const CivilDate& s = sr.value();
  const CivilDate& e = er.value();
  // Equal dates end here too, with a fraction of 0.
  if (s.year == e.year) return diff / (core::is_leap_year(s.year) ? 366.0 : 365.0);
  // True up to and including the anniversary: 2023-03-01 to 2024-03-01 qualifies, one day later
  // does not and takes the average year length below.
  const bool within_a_year =
      e.year == s.year + 1 && (e.month < s.month || (e.month == s.month && e.day <= s.day));
  if (within_a_year) {
    // The divisor is 366 only if a 29 February lies between the dates, ends included. 2023-03-01
    // to 2024-02-28 divides by 365, and to 2024-02-29 by 366.
    const bool holds_leap_day = (core::is_leap_year(s.year) && (s.month < 2 || (s.month == 2 && s.day <= 29))) ||
                                (core::is_leap_year(e.year) && (e.month > 2 || (e.month == 2 && e.day == 29)));
    return diff / (holds_leap_day ? 366.0 : 365.0);
  }
  // Longer spans divide by the mean length of all calendar years touched. 2023-01-01 to 2025-01-01
  // touches three years with 1096 days, so 731 days are divided by 365.33.
  const ArgResult<double> first = civil_to_serial(s.year, 1, 1);
  if (!first.ok()) return first.error();
  const ArgResult<double> next = civil_to_serial(e.year + 1, 1, 1);
  // When the first of January after the end year cannot be converted, the day after the last
  // serial stands in for it.
  const double after = next.ok() ? next.value() : kMaxSerial1900 + 1.0;
  const double years = static_cast<double>(e.year - s.year + 1);
  return diff / ((after - first.value()) / years);
}

}  // namespace

ArgResult<double> year_fraction(double a, double b, std::uint32_t basis) {
  // The dates are put in order first, so swapping the arguments gives the same fraction and
  // actual_year_fraction gets the start <= end it needs.
  const double start = a < b ? a : b;
  const double end = a < b ? b : a;
  switch (basis) {
    case 0: {
      const ArgResult<double> days = days_360(start, end, true);
      if (!days.ok()) return days.error();
      return days.value() / 360.0;
    }
    case 1:
      return actual_year_fraction(start, end);
    case 2:
      return (end - start) / 360.0;
    case 3:
      return (end - start) / 365.0;
    default: {
      const ArgResult<double> days = days_360(start, end, false);
      if (!days.ok()) return days.error();
      return days.value() / 360.0;
    }
  }
}

double period_days(double start, double end, double frequency, std::uint32_t basis) {
  if (basis == 1) return end - start;
  if (basis == 3) return 365.0 / frequency;
  return 360.0 / frequency;
}

// Finds the coupon dates around settlement, previous <= settlement < next, and the number n of
// coupons still to come, maturity included. n is estimated from the mean year length, then
// corrected down and up. Settlement 2024-01-15, maturity 2025-03-31, frequency 2: 441 days give n
// = 2, but that coupon, 2024-03-31, is after settlement, so n becomes 3 and the previous coupon is
// 2023-09-30.
ArgResult<CouponPeriod> coupon_period(double settlement, double maturity, double frequency) {
  if (settlement >= maturity) return CellError::Num;
  const ArgResult<CivilDate> mr = civil_date(maturity);
  if (!mr.ok()) return mr.error();
  const CivilDate m = mr.value();
  // A maturity on a month's last day puts all coupons on month ends: 30 April gives 31 October.
  const bool end_of_month = is_month_end(m);
  const auto step = static_cast<std::int64_t>(12.0 / frequency);
  // Each coupon is stepped from maturity, not from its neighbour, so a day cut short in February
  // does not carry over: 30 August goes back to 28 February, then to 30 August again.
  const auto coupon = [&](std::int64_t k) { return add_months(m, -k * step, end_of_month); };

  std::int64_t n = saturating_floor((maturity - settlement) / 365.25 * frequency);
  if (n < 1) n = 1;
  while (n > 1) {
    const ArgResult<double> earlier = coupon(n - 1);
    if (!earlier.ok()) return earlier.error();
    // Stops once coupon n - 1 is after settlement, which is what makes it the next coupon.
    if (settlement < earlier.value()) break;
    --n;
  }
  ArgResult<double> previous = coupon(n);
  for (int increases = 0;; ++increases) {
    if (!previous.ok()) return previous.error();
    // A settlement on a coupon date takes that date as the previous coupon. If the schedule would
    // have to go back before 1900, add_months fails and its #NUM! is returned above.
    if (previous.value() <= settlement) break;
    if (increases == 100'000) return CellError::Num;
    ++n;
    previous = coupon(n);
  }
  // n is at least 1, so the latest date this can ask for is coupon 0, maturity itself.
  const ArgResult<double> next = coupon(n - 1);
  if (!next.ok()) return next.error();
  return CouponPeriod{previous.value(), next.value(), static_cast<double>(n)};
}

double coupon_days(const CouponPeriod& period, double frequency, std::uint32_t basis) {
  return period_days(period.previous_coupon, period.next_coupon, frequency, basis);
}

ArgResult<double> days_to_next_coupon(const CouponPeriod& period, double settlement, double frequency,
                                      std::uint32_t basis) {
  if (basis == 1 || basis == 2 || basis == 3) return period.next_coupon - settlement;
  const ArgResult<double> since = day_count(period.previous_coupon, settlement, basis);
  if (!since.ok()) return since.error();
  // For 30/360 the remainder is the period's nominal length less the days elapsed, so the two
  // parts add up to coupon_days: with frequency 2 and 50 days elapsed, 180 - 50 = 130.
  return coupon_days(period, frequency, basis) - since.value();
}

}  // namespace tabloom::functions::financial
