// Weekdays, week numbers and date differences: WEEKDAY, WEEKNUM,
// ISOWEEKNUM, DATEDIF and DAYS360.
#include <optional>
#include <string>

#include "core/unicode.h"
#include "functions/internal/date_common.h"

namespace tabloom::functions::date {

using core::CellError;
using core::Value;

namespace {

// The return type of WEEKDAY and WEEKNUM: the default only when the
// argument is absent, so an argument written empty reads 0.
ArgResult<std::int64_t> return_type_arg(ArgList args, const EvalContext& ctx) {
  // Only the number of arguments decides whether the default 1 applies. An argument that is
  // present is converted, even if it is blank.
  if (args.size() < 2) return 1;
  ArgResult<double> x = date_number_arg(args, 1, ctx);
  if (!x.ok()) return x.error();
  return number_to_integer(x.value());
}

// The first day of the week as a weekday index, or none for an unknown type.
std::optional<int> weekday_base(std::int64_t return_type) {
  // Indexes count from Sunday = 0. Types 12 to 16 are Tuesday to Saturday, so subtracting 10 gives
  // the index: 12 becomes 2 and 16 becomes 6. Types 3 and 21 are not known here; WEEKDAY and
  // WEEKNUM deal with them before asking.
  switch (return_type) {
    case 1:
    case 17:
      return 0;
    case 2:
    case 11:
      return 1;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      return static_cast<int>(return_type - 10);
    default:
      return std::nullopt;
  }
}

Value number(std::int64_t n) { return Value::number(static_cast<double>(n)); }

}  // namespace

Value weekday_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> serial = day_serial_arg(args, 0, ctx);
  if (!serial.ok()) return Value::error(serial.error());
  ArgResult<std::int64_t> type = return_type_arg(args, ctx);
  if (!type.ok()) return Value::error(type.error());
  const int c = weekday_index(ctx.date_1904(), serial.value());
  // Type 3 counts from 0 with Monday first: Monday, index 1, gives 7 % 7 = 0 and Sunday, index 0,
  // gives 6. It has to be tested before weekday_base, which would report it as unknown.
  if (type.value() == 3) return number((c + 6) % 7);
  std::optional<int> base = weekday_base(type.value());
  if (!base) return Value::error(CellError::Num);
  // Adding 7 keeps the left side of the remainder from going negative. With weeks that start on
  // Monday (base 1), Sunday gives (0 + 7 - 1) % 7 + 1 = 7.
  return number((c + 7 - *base) % 7 + 1);
}

Value weeknum_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> serial = day_serial_arg(args, 0, ctx);
  if (!serial.ok()) return Value::error(serial.error());
  ArgResult<std::int64_t> type = return_type_arg(args, ctx);
  if (!type.ok()) return Value::error(type.error());
  const bool d1904 = ctx.date_1904();
  // Type 21 asks for the ISO week and shares its computation with ISOWEEKNUM. Like type 3 in
  // WEEKDAY, it must be caught before weekday_base rejects it.
  if (type.value() == 21) {
    ArgResult<std::int64_t> iso = iso_week_number(d1904, serial.value());
    return iso.ok() ? number(iso.value()) : Value::error(iso.error());
  }
  std::optional<int> week_start = weekday_base(type.value());
  if (!week_start) return Value::error(CellError::Num);
  ArgResult<core::DateTimeParts> parts = date_parts(d1904, serial.value());
  if (!parts.ok()) return Value::error(parts.error());
  ArgResult<std::int64_t> jan1 = serial_of_date(d1904, parts.value().year, 1, 1);
  if (!jan1.ok()) return Value::error(jan1.error());
  // How many days 1 January lies past the start of its week. If it is a Wednesday, index 3, and
  // weeks start on Monday, the offset is (3 + 7 - 1) % 7 = 2.
  const std::int64_t offset = (weekday_index(d1904, jan1.value()) + 7 - *week_start) % 7;
  // Adding the offset measures the days from the start of the week that holds 1 January, which is
  // week 1 however short it is. With an offset of 2, 5 January gives 4 + 2 = 6 and stays in week
  // 1, and 6 January gives 7 and opens week 2.
  const std::int64_t days = serial.value() - jan1.value() + offset;
  // Serial 0 of the 1900 system lies one day before 1 January: week 0.
  const std::int64_t weeks = days >= 0 ? days / 7 : -((-days + 6) / 7);
  return number(weeks + 1);
}

Value isoweeknum_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> serial = day_serial_arg(args, 0, ctx);
  if (!serial.ok()) return Value::error(serial.error());
  ArgResult<std::int64_t> iso = iso_week_number(ctx.date_1904(), serial.value());
  return iso.ok() ? number(iso.value()) : Value::error(iso.error());
}

Value datedif_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> start = day_serial_arg(args, 0, ctx);
  if (!start.ok()) return Value::error(start.error());
  ArgResult<std::int64_t> end = day_serial_arg(args, 1, ctx);
  if (!end.ok()) return Value::error(end.error());
  ArgResult<std::string> unit_text = text_arg(args, 2);
  if (!unit_text.ok()) return Value::error(unit_text.error());
  // The unit is compared in capitals, so "ym" and "YM" mean the same.
  const std::string unit = core::to_ascii_upper(unit_text.value());
  // Dates in the wrong order give #NUM! before the unit is looked at. The later code relies on
  // this: with start <= end the month count cannot be negative, so neither can its quotient and
  // remainder by 12.
  if (start.value() > end.value()) return Value::error(CellError::Num);
  const bool d1904 = ctx.date_1904();
  ArgResult<core::DateTimeParts> sp_r = date_parts(d1904, start.value());
  if (!sp_r.ok()) return Value::error(sp_r.error());
  ArgResult<core::DateTimeParts> ep_r = date_parts(d1904, end.value());
  if (!ep_r.ok()) return Value::error(ep_r.error());
  const core::DateTimeParts& sp = sp_r.value();
  const core::DateTimeParts& ep = ep_r.value();
  std::int64_t months = (static_cast<std::int64_t>(ep.year) - sp.year) * 12 + ep.month - sp.month;
  // A month counts only once its day is reached. From 15 January 2023 to 10 March 2024 the
  // difference of 14 drops to 13, so "M" gives 13, "Y" gives 1 and "YM" gives 1.
  if (ep.day < sp.day) --months;

  if (unit == "D") return number(end.value() - start.value());
  if (unit == "M") return number(months);
  if (unit == "Y") return number(months / 12);
  if (unit == "YM") return number(months % 12);
  if (unit == "MD") {
    if (ep.day >= sp.day) return number(ep.day - sp.day);
    // The end day comes before the start day in its month, so the days are counted across the
    // month before the end month. From 20 January to 5 March 2023 that is February: 28 - 20 + 5 =
    // 13.
    std::int64_t year = ep.year;
    std::int64_t month = ep.month - 1;
    // An end date in January borrows from December of the year before.
    if (month == 0) {
      month = 12;
      --year;
    }
    // The 1900 system counts a 29 February 1900.
    const std::int64_t length = (!d1904 && year == 1900 && month == 2)
                                    ? 29
                                    : static_cast<std::int64_t>(core::days_in_month(year, month));
    return number(length - sp.day + ep.day);
  }
  if (unit == "YD") {
    // True when the start's month and day come later in the calendar than the end's; the latest
    // anniversary then falls in the year before the end year.
    const bool after = sp.month > ep.month || (sp.month == ep.month && sp.day > ep.day);
    const std::int64_t year = after ? ep.year - 1 : ep.year;
    ArgResult<std::int64_t> anniversary = serial_of_date(d1904, year, sp.month, sp.day);
    if (!anniversary.ok()) return Value::error(anniversary.error());
    // From 15 November 2022 to 10 March 2024 the anniversary is 15 November 2023, which leaves 116
    // days.
    return number(end.value() - anniversary.value());
  }
  // A unit that matches none of the six names ends here.
  return Value::error(CellError::Num);
}

Value days360_fn(ArgList args, EvalContext& ctx) {
  const bool d1904 = ctx.date_1904();
  ArgResult<std::int64_t> start = day_serial_arg(args, 0, ctx);
  if (!start.ok()) return Value::error(start.error());
  ArgResult<core::DateTimeParts> sp = date_parts(d1904, start.value());
  if (!sp.ok()) return Value::error(sp.error());
  ArgResult<std::int64_t> end = day_serial_arg(args, 1, ctx);
  if (!end.ok()) return Value::error(end.error());
  ArgResult<core::DateTimeParts> ep = date_parts(d1904, end.value());
  if (!ep.ok()) return Value::error(ep.error());
  // Without a third argument the US method applies.
  ArgResult<bool> european = bool_arg_or(args, 2, false);
  if (!european.ok()) return Value::error(european.error());
  // No date of February 1900 ends February in the 1900 system: its 28th is
  // followed by the fictitious 29th.
  const bool february_end =
      !european.value() && is_last_day_of_february(sp.value()) && !(!d1904 && sp.value().year == 1900);
  // days360_between receives only date parts and cannot tell the date systems apart, so the
  // February rule is decided here and passed in. It is always false for the European method.
  return number(days360_between(sp.value(), ep.value(), european.value(), february_end));
}

}  // namespace tabloom::functions::date
