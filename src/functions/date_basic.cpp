// The functions that build, take apart, shift and read dates and times:
// DATE, TIME, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, NOW, TODAY, EDATE,
// EOMONTH, DATEVALUE, TIMEVALUE and DAYS.
#include <cmath>

#include "core/typed_input.h"
#include "functions/internal/date_common.h"

namespace tabloom::functions::date {

using core::CellError;
using core::Value;

namespace {

// The last step of the functions that compute in whole numbers: an error becomes an error value,
// and a result becomes a Number.
Value finish(ArgResult<std::int64_t> r) {
  return r.ok() ? Value::number(static_cast<double>(r.value())) : Value::error(r.error());
}

ArgResult<std::int64_t> truncated_arg(ArgList args, std::size_t i, const EvalContext& ctx) {
  ArgResult<double> x = date_number_arg(args, i, ctx);
  if (!x.ok()) return x.error();
  return number_to_integer(x.value());
}

enum class DateField { Year, Month, Day };

// Shared by YEAR, MONTH and DAY: argument 0 becomes a day serial, the serial is split under the
// workbook's date system, and one part is picked. Either step may fail, and its error is passed
// on.
ArgResult<std::int64_t> date_part(ArgList args, const EvalContext& ctx, DateField field) {
  ArgResult<std::int64_t> serial = day_serial_arg(args, 0, ctx);
  if (!serial.ok()) return serial.error();
  ArgResult<core::DateTimeParts> parts = date_parts(ctx.date_1904(), serial.value());
  if (!parts.ok()) return parts.error();
  switch (field) {
    case DateField::Year:
      return parts.value().year;
    case DateField::Month:
      return parts.value().month;
    case DateField::Day:
      return parts.value().day;
  }
  // Not reached for the three named fields; it gives the function a result on every path.
  return CellError::Value;
}

// The time of day of argument 0 in whole seconds, 0 .. 86,399: a time that
// rounds up to midnight reads as 00:00:00 of the same day.
ArgResult<std::int64_t> seconds_of_day(ArgList args, const EvalContext& ctx) {
  ArgResult<double> x = serial_arg(args, 0, ctx);
  if (!x.ok()) return x.error();
  // Subtracting the floor leaves a fraction from 0 up to 1, whatever the whole part is. 0.5 gives
  // 43,200 seconds, while 0.999999 gives 86,399.91, which rounds to 86,400 and is caught by the
  // next line.
  const double s = std::round((x.value() - std::floor(x.value())) * 86400.0);
  if (s >= 86400.0) return 0;
  return static_cast<std::int64_t>(s);
}

// Shared by EDATE and EOMONTH. The date becomes a running month count, the shift is added, and the
// count is split again into year and month; only the choice of day differs between the two.
ArgResult<std::int64_t> shifted_month(ArgList args, const EvalContext& ctx, bool end_of_month) {
  ArgResult<std::int64_t> start = day_serial_arg(args, 0, ctx);
  if (!start.ok()) return start.error();
  ArgResult<core::DateTimeParts> parts = date_parts(ctx.date_1904(), start.value());
  if (!parts.ok()) return parts.error();
  ArgResult<std::int64_t> months = months_arg(args, 1, ctx);
  if (!months.ok()) return months.error();
  // Months are counted from 0 so that division by 12 splits them cleanly. January 2024 plus 1
  // month is 2024 * 12 + 0 + 1 = 24,289, which splits into year 2024 and month 2.
  const std::int64_t t =
      static_cast<std::int64_t>(parts.value().year) * 12 + parts.value().month - 1 + months.value();
  // Integer division cuts toward zero, so a negative count needs its own formula to round down.
  // For t = -1 it gives year -1 and hence month 12; plain division would give year 0 and month 0.
  const std::int64_t year = t >= 0 ? t / 12 : -((-t + 11) / 12);
  const std::int64_t month = t - year * 12 + 1;
  // The year is checked before the month's length is asked for, so days_in_month only sees years
  // 1900 to 9999 here.
  if (year < 1900 || year > 9999) return CellError::Num;
  const auto length = static_cast<std::int64_t>(core::days_in_month(year, month));
  // EDATE keeps the day of the month but cuts it to the new month's length: 31 January 2024 plus
  // one month gives 29 February.
  const std::int64_t day = end_of_month ? length : std::min<std::int64_t>(parts.value().day, length);
  return serial_of_date(ctx.date_1904(), year, month, day);
}

// The common body of DATEVALUE and TIMEVALUE: the text parsed as typed
// input in the workbook's date system; a number whose implied format shows
// a date or a time.
struct ParsedDate {
  double number;
  std::string format;
};

// Accepts text only: an error value is handed on as it is, and any other kind of value, a Number
// included, gives #VALUE!. The format is returned with the number because the callers need it to
// tell a date from a time.
ArgResult<ParsedDate> parse_date_text(ArgList args, const EvalContext& ctx) {
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  const Value v = arg.value()->value.to_scalar();
  if (v.is_error()) return v.error_value();
  if (!v.is_text()) return CellError::Value;
  core::ParsedInput parsed = core::parse_typed_input_basic(v.text_value(), ctx.date_system());
  // A number parsed without an implied format is refused, since nothing then shows that the text
  // was a date or a time.
  if (!parsed.value.is_number() || !parsed.number_format) return CellError::Value;
  const std::string& format = *parsed.number_format;
  // The letter m is left out of the search because it can stand for months or minutes. A format
  // made only of m and s is therefore refused.
  if (format.find_first_of("dyh") == std::string::npos) return CellError::Value;
  return ParsedDate{parsed.value.number_value(), format};
}

}  // namespace

Value date_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> year = truncated_arg(args, 0, ctx);
  if (!year.ok()) return Value::error(year.error());
  ArgResult<std::int64_t> month = truncated_arg(args, 1, ctx);
  if (!month.ok()) return Value::error(month.error());
  ArgResult<std::int64_t> day = truncated_arg(args, 2, ctx);
  if (!day.ok()) return Value::error(day.error());
  // Month and day may lie outside the calendar's ranges, so month 14 or day 0 passes on to
  // serial_of_date. The wide limits only bound the size of the numbers it has to work with.
  if (year.value() < 0 || year.value() > 9999 || month.value() > 1000000 || month.value() < -1000000 ||
      day.value() > 100000000 || day.value() < -100000000) {
    return Value::error(CellError::Num);
  }
  return finish(serial_of_date(ctx.date_1904(), year.value(), month.value(), day.value()));
}

Value time_fn(ArgList args, EvalContext& ctx) {
  double parts[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    ArgResult<double> x = date_number_arg(args, i, ctx);
    if (!x.ok()) return Value::error(x.error());
    // Rounding goes down, not toward zero: an hour of -0.5 counts as -1.
    parts[i] = std::floor(x.value());
  }
  // Checked only after all three arguments are read, so an error in a later argument wins over the
  // #NUM! of an earlier one that is too large.
  for (double p : parts) {
    if (p > 32767.0) return Value::error(CellError::Num);
  }
  const double total = parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
  // Only the total must not be negative. TIME(1, -30, 0) is 3,600 - 1,800 = 1,800 seconds and
  // passes, giving 1800/86400 of a day.
  if (total < 0.0) return Value::error(CellError::Num);
  // Whole days are dropped: 25 hours are 90,000 seconds, of which 3,600 remain, so the result is
  // 1/24.
  return Value::number(std::fmod(total, 86400.0) / 86400.0);
}

Value year_fn(ArgList args, EvalContext& ctx) { return finish(date_part(args, ctx, DateField::Year)); }
Value month_fn(ArgList args, EvalContext& ctx) { return finish(date_part(args, ctx, DateField::Month)); }
Value day_fn(ArgList args, EvalContext& ctx) { return finish(date_part(args, ctx, DateField::Day)); }

// HOUR, MINUTE and SECOND all split the same rounded count, so they agree with one another: 3,725
// seconds read as 1, 2 and 5. Rounding in each function separately could give a second of 60 or a
// minute that lags behind.
Value hour_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> s = seconds_of_day(args, ctx);
  return s.ok() ? Value::number(static_cast<double>(s.value() / 3600)) : Value::error(s.error());
}

Value minute_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> s = seconds_of_day(args, ctx);
  return s.ok() ? Value::number(static_cast<double>(s.value() / 60 % 60)) : Value::error(s.error());
}

Value second_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> s = seconds_of_day(args, ctx);
  return s.ok() ? Value::number(static_cast<double>(s.value() % 60)) : Value::error(s.error());
}

Value now_fn(ArgList, EvalContext& ctx) {
  return Value::number(core::from_1900_serial(ctx.date_system(), ctx.now_serial()));
}

Value today_fn(ArgList, EvalContext& ctx) {
  // The same moment as NOW with the time of day cut off. The floor is taken after the change of
  // date system, on the serial that is returned.
  return Value::number(std::floor(core::from_1900_serial(ctx.date_system(), ctx.now_serial())));
}

Value edate_fn(ArgList args, EvalContext& ctx) { return finish(shifted_month(args, ctx, false)); }
Value eomonth_fn(ArgList args, EvalContext& ctx) { return finish(shifted_month(args, ctx, true)); }

Value datevalue_fn(ArgList args, EvalContext& ctx) {
  ArgResult<ParsedDate> parsed = parse_date_text(args, ctx);
  if (!parsed.ok()) return Value::error(parsed.error());
  // parse_date_text also lets pure times through, for the sake of TIMEVALUE; a format with h but
  // neither d nor y is turned away here.
  if (parsed.value().format.find_first_of("dy") == std::string::npos) return Value::error(CellError::Value);
  // Text that holds both a date and a time keeps only its date.
  return Value::number(std::floor(parsed.value().number));
}

Value timevalue_fn(ArgList args, EvalContext& ctx) {
  ArgResult<ParsedDate> parsed = parse_date_text(args, ctx);
  if (!parsed.ok()) return Value::error(parsed.error());
  // Typed times carry at most milliseconds: the fraction is rebuilt from
  // the millisecond count so that "25:00" gives exactly 1/24, not the
  // rounding residue of 25/24 - 1.
  const double x = parsed.value().number;
  // The whole part is dropped first, so a date in the text does not affect the result, and a whole
  // number gives 0. For 0.25 the count is 21,600,000 milliseconds, which divides back to 0.25.
  const double millis = std::round((x - std::floor(x)) * 86400000.0);
  return Value::number(millis / 86400000.0);
}

// The end date is the first argument. The result is negative when the end lies before the start,
// unlike DATEDIF, which refuses that order.
Value days_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> end = day_serial_arg(args, 0, ctx);
  if (!end.ok()) return Value::error(end.error());
  ArgResult<std::int64_t> start = day_serial_arg(args, 1, ctx);
  if (!start.ok()) return Value::error(start.error());
  return Value::number(static_cast<double>(end.value() - start.value()));
}

}  // namespace tabloom::functions::date
