// The argument readers and calendar helpers shared by the date and time
// functions: date serials read and checked, serials taken apart and built
// in the workbook's date system, the day of the week, the 30/360 count and
// the ISO week number.
#pragma once

#include <cstdint>

#include "core/date.h"
#include "functions/args.h"
#include "functions/registry.h"

namespace tabloom::functions::date {

// A date argument is valid in 0 <= x < this bound in both date systems.
inline constexpr double kSerialBound = 2958466.0;
// Largest whole serial a WORKDAY result may take, in both date systems.
inline constexpr std::int64_t kLastSerial = 2958465;

// A number read in the workbook's date system, so that date text given to a
// date function means the same calendar day in a 1904 workbook.
ArgResult<double> date_number_arg(ArgList args, std::size_t i, const EvalContext& ctx);
// A date argument: a number in [0, 2958466), else #NUM!.
ArgResult<double> serial_arg(ArgList args, std::size_t i, const EvalContext& ctx);
// serial_arg rounded down to a whole day.
ArgResult<std::int64_t> day_serial_arg(ArgList args, std::size_t i, const EvalContext& ctx);
// A month count truncated toward zero; #NUM! beyond 200,000 in magnitude.
ArgResult<std::int64_t> months_arg(ArgList args, std::size_t i, const EvalContext& ctx);

// The calendar date of a whole serial; #NUM! outside the date system's range.
ArgResult<core::DateTimeParts> date_parts(bool date_1904, std::int64_t serial);
// The serial of a calendar date by the DATE rules; #NUM! when none.
ArgResult<std::int64_t> serial_of_date(bool date_1904, std::int64_t year, std::int64_t month, std::int64_t day);

// Sunday 0 .. Saturday 6, counted on the serial (the fictitious 1900-02-29
// keeps its own place in the 1900 system).
int weekday_index(bool date_1904, std::int64_t serial);
// ISO 8601 week number 1..53.
ArgResult<std::int64_t> iso_week_number(bool date_1904, std::int64_t serial);
// Month 2 and the day is the Gregorian last day of February (28 in 1900).
bool is_last_day_of_february(const core::DateTimeParts& parts);
// The 30/360 day count (US or European), negative when end precedes start.
std::int64_t days360_between(const core::DateTimeParts& start, const core::DateTimeParts& end, bool european,
                             bool start_is_february_end);

// The rows' implementations, by group.
core::Value date_fn(ArgList args, EvalContext& ctx);
core::Value time_fn(ArgList args, EvalContext& ctx);
core::Value year_fn(ArgList args, EvalContext& ctx);
core::Value month_fn(ArgList args, EvalContext& ctx);
core::Value day_fn(ArgList args, EvalContext& ctx);
core::Value hour_fn(ArgList args, EvalContext& ctx);
core::Value minute_fn(ArgList args, EvalContext& ctx);
core::Value second_fn(ArgList args, EvalContext& ctx);
core::Value now_fn(ArgList args, EvalContext& ctx);
core::Value today_fn(ArgList args, EvalContext& ctx);
core::Value edate_fn(ArgList args, EvalContext& ctx);
core::Value eomonth_fn(ArgList args, EvalContext& ctx);
core::Value datevalue_fn(ArgList args, EvalContext& ctx);
core::Value timevalue_fn(ArgList args, EvalContext& ctx);
core::Value days_fn(ArgList args, EvalContext& ctx);

core::Value weekday_fn(ArgList args, EvalContext& ctx);
core::Value weeknum_fn(ArgList args, EvalContext& ctx);
core::Value isoweeknum_fn(ArgList args, EvalContext& ctx);
core::Value datedif_fn(ArgList args, EvalContext& ctx);
core::Value days360_fn(ArgList args, EvalContext& ctx);

core::Value networkdays_fn(ArgList args, EvalContext& ctx);
core::Value networkdays_intl_fn(ArgList args, EvalContext& ctx);
core::Value workday_fn(ArgList args, EvalContext& ctx);
core::Value workday_intl_fn(ArgList args, EvalContext& ctx);
core::Value yearfrac_fn(ArgList args, EvalContext& ctx);

}  // namespace tabloom::functions::date
