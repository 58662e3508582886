// The calendar under the financial functions: their date, basis and
// frequency argument readers, civil dates of the 1900 count, month stepping
// with the end-of-month rule, the five day-count bases, the year fractions
// and the coupon schedule counted back from maturity.
//
// Every serial here is a whole-day serial of the 1900 count; date_arg turns
// a date of the workbook's own system into one, and date_result turns one
// back, so the same calendar dates give the same results in both systems.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/date.h"
#include "functions/args.h"

namespace tabloom::functions::financial {

inline constexpr double kMaxSerial1900 = 2958465.0;  // 9999-12-31

// Argument i as a whole-day date of the workbook's system (text read in
// that system), as a 1900-count serial; #NUM! outside 1900-01-00 (1904-01-01
// in a 1904 workbook) to 9999-12-31.
ArgResult<double> date_arg(ArgList args, std::size_t i, const EvalContext& context);
// A 1900-count serial as a serial of the workbook's system; #NUM! for a date
// before the 1904 system's first day in a 1904 workbook.
FunctionResult date_result(double serial, const EvalContext& context);

// Optional argument i as a day-count basis 0..4 (default 0), truncated.
ArgResult<std::uint32_t> basis_arg(ArgList args, std::size_t i);
// Argument i as a coupon frequency 1, 2 or 4, truncated.
ArgResult<double> frequency_arg(ArgList args, std::size_t i);

// The serial (truncated) as a calendar date of the 1900 count; serial 0
// reads as 1900-01-01 and serial 60 as the fictitious 1900-02-29.
ArgResult<core::CivilDate> civil_date(double serial);
ArgResult<double> civil_to_serial(std::int64_t year, std::int64_t month, std::int64_t day);
bool is_month_end(const core::CivilDate& date);
// The date `months` months away: the month's last day when end_of_month is
// set, else the date's day cut to the month's length; #NUM! outside the
// years 1900 to 9999.
ArgResult<double> add_months(const core::CivilDate& date, std::int64_t months, bool end_of_month);
// The 30/360 count, US (us_method) or European; negative when end < start.
ArgResult<double> days_360(double start, double end, bool us_method);
ArgResult<double> day_count(double start, double end, std::uint32_t basis);
// day_count when start < end, else 0.
ArgResult<double> day_count_if_before(double start, double end, std::uint32_t basis);
ArgResult<double> year_days(std::uint32_t basis, double date);
// day_count over year_days of the settlement date.
ArgResult<double> basis_year_fraction(double settlement, double maturity, std::uint32_t basis);
// The year fraction between two dates in either order.
ArgResult<double> year_fraction(double a, double b, std::uint32_t basis);
double period_days(double start, double end, double frequency, std::uint32_t basis);

// The coupon period holding a settlement date and the number of coupon dates
// after settlement up to and including maturity.
struct CouponPeriod {
  double previous_coupon = 0.0;
  double next_coupon = 0.0;
  double coupon_count = 0.0;
  bool operator==(const CouponPeriod&) const = default;
};

// previous_coupon <= settlement < next_coupon <= maturity; #NUM! when
// settlement >= maturity or a schedule date falls before 1900.
ArgResult<CouponPeriod> coupon_period(double settlement, double maturity, double frequency);
double coupon_days(const CouponPeriod& period, double frequency, std::uint32_t basis);
ArgResult<double> days_to_next_coupon(const CouponPeriod& period, double settlement, double frequency,
                                      std::uint32_t basis);

// A floor of x as a signed 64-bit integer: NaN gives 0, values beyond the
// range saturate.
std::int64_t saturating_floor(double x);

}  // namespace tabloom::functions::financial
