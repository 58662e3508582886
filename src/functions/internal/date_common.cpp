// The shared readers and calendar helpers of the date and time functions.
#include "functions/internal/date_common.h"

#include <cmath>

namespace tabloom::functions::date {

using core::CellError;
using core::DateSystem;

namespace {

// Reads date arguments and converts between serials and calendar dates in either date system. The
// readers build on each other: date_number_arg converts, serial_arg adds the range check and
// day_serial_arg rounds down, while months_arg branches off after the conversion. The calendar
// helpers take the system as a flag, and iso_week_number combines several of them.
DateSystem system_of(bool date_1904) { return date_1904 ? DateSystem::D1904 : DateSystem::D1900; }

// The % operator keeps the sign of the dividend, so -1 % 7 is -1 and becomes 6 here. Requires a
// positive b.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

}  // namespace

ArgResult<double> date_number_arg(ArgList args, std::size_t i, const EvalContext& ctx) {
  if (i >= args.size()) return CellError::Value;
  return args[i].value.to_number_in(ctx.date_system());
}

ArgResult<double> serial_arg(ArgList args, std::size_t i, const EvalContext& ctx) {
  ArgResult<double> x = date_number_arg(args, i, ctx);
  if (!x.ok()) return x.error();
  // Written as a negation so that NaN fails too and gives #NUM!.
  if (!(x.value() >= 0.0 && x.value() < kSerialBound)) return CellError::Num;
  return x.value();
}

ArgResult<std::int64_t> day_serial_arg(ArgList args, std::size_t i, const EvalContext& ctx) {
  ArgResult<double> x = serial_arg(args, i, ctx);
  if (!x.ok()) return x.error();
  return static_cast<std::int64_t>(std::floor(x.value()));
}

ArgResult<std::int64_t> months_arg(ArgList args, std::size_t i, const EvalContext& ctx) {
  ArgResult<double> x = date_number_arg(args, i, ctx);
  if (!x.ok()) return x.error();
  ArgResult<std::int64_t> n = number_to_integer(x.value());
  if (!n.ok()) return n.error();
  if (n.value() > 200000 || n.value() < -200000) return CellError::Num;
  return n.value();
}

ArgResult<core::DateTimeParts> date_parts(bool date_1904, std::int64_t serial) {
  std::optional<core::DateTimeParts> parts = core::serial_to_datetime(system_of(date_1904), static_cast<double>(serial));
  if (!parts) return CellError::Num;
  return *parts;
}

ArgResult<std::int64_t> serial_of_date(bool date_1904, std::int64_t year, std::int64_t month, std::int64_t day) {
  std::optional<double> serial = core::date_to_serial(system_of(date_1904), year, month, day);
  if (!serial) return CellError::Num;
  return static_cast<std::int64_t>(*serial);
}

int weekday_index(bool date_1904, std::int64_t serial) {
  // The offsets align the two systems: serial 1 in the 1900 system gives 7 mod 7 = 0, Sunday, and
  // serial 0 in the 1904 system gives 5, Friday.
  return static_cast<int>(floor_mod(serial + (date_1904 ? 5 : 6), 7));
}

ArgResult<std::int64_t> iso_week_number(bool date_1904, std::int64_t serial) {
  // Renumbers the days from Monday 1 to Sunday 7.
  const std::int64_t iso_day = (weekday_index(date_1904, serial) + 6) % 7 + 1;
  // An ISO week belongs to the year that contains its Thursday.
  const std::int64_t thursday = serial - iso_day + 4;
  const std::int64_t first_serial = date_1904 ? 0 : 1;
  std::int64_t jan1 = 0;
  if (thursday < first_serial) {
    // The Thursday falls before the first serial, where date_parts cannot help, so January 1 is
    // placed 365 days earlier. Serial 1 in the 1900 system has its Thursday at -2 and jan1 at
    // -364, which gives 362 / 7 + 1 = week 52.
    jan1 = first_serial - 365;
  } else {
    ArgResult<core::DateTimeParts> parts = date_parts(date_1904, thursday);
    if (!parts.ok()) return parts.error();
    ArgResult<std::int64_t> start = serial_of_date(date_1904, parts.value().year, 1, 1);
    if (!start.ok()) return start.error();
    jan1 = start.value();
  }
  return (thursday - jan1) / 7 + 1;
}

bool is_last_day_of_february(const core::DateTimeParts& parts) {
  return parts.month == 2 && static_cast<std::uint32_t>(parts.day) == core::days_in_month(parts.year, 2);
}

std::int64_t days360_between(const core::DateTimeParts& start, const core::DateTimeParts& end, bool european,
                             bool start_is_february_end) {
  std::int64_t sd = start.day;
  std::int64_t ed = end.day;
  if (european) {
    sd = std::min<std::int64_t>(sd, 30);
    ed = std::min<std::int64_t>(ed, 30);
  } else {
    if (sd == 31 || start_is_february_end) sd = 30;
    // Must follow the start adjustment: January 31 to March 31 counts 60 days, but January 15 to
    // March 31 keeps the 31 and counts 76.
    if (ed == 31 && sd >= 30) ed = 30;
  }
  return (static_cast<std::int64_t>(end.year) - start.year) * 360 +
         (static_cast<std::int64_t>(end.month) - start.month) * 30 + ed - sd;
}

}  // namespace tabloom::functions::date
