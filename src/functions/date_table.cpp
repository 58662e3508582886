// The date and time family's table: its 25 rows in registry order, as data
// (name, argument kinds, counts, help texts) with each row's implementation.
// Every argument is lifted over arrays except the holidays of the working-
// day functions, which are taken whole.
#include <vector>

#include "functions/date_common.h"

namespace tabloom::functions {

namespace {

// Short names that keep the kind lists in the table readable; S marks a lifted argument, A one
// taken whole.
constexpr ArgKind S = ArgKind::Scalar;
constexpr ArgKind A = ArgKind::Array;

// The rows below fill these fields by position, so the order of the fields is part of the table's
// format. The two counts share a type, as do the three texts, and exchanging such a pair would
// still compile. The text views point at string literals, which live as long as the program.
struct Row {
  std::string_view name;
  // One entry can cover several arguments: DATE lists a single S for its three. A list is written
  // out in full only where an A has to stand at a certain position, as in NETWORKDAYS with S, S,
  // A.
  std::vector<ArgKind> kinds;
  // The gap between the two counts equals the number of bracketed arguments in the signature:
  // NETWORKDAYS.INTL takes 2 to 4 and shows two optional ones. A change to either count needs the
  // same change in the signature text.
  std::uint64_t min_args;
  std::uint64_t max_args;
  // kDateImpls pairs the same 25 names with the same implementations, so a function added, renamed
  // or bound differently here has a counterpart to change there.
  FunctionImpl implementation;
  std::string_view signature;
  std::string_view description;
};

// The table is built on the first call and kept for the rest of the program, so the returned
// reference stays valid and later calls cost nothing. Its rows hold vectors, which is why it is a
// static local and not a constexpr array. In the four working-day rows the position of A must
// match the holiday index the implementation passes on: 2 for NETWORKDAYS and WORKDAY, 3 for their
// INTL forms.
const std::vector<Row>& rows() {
  using namespace date;
  static const std::vector<Row> table = {
      {"DATE",
       {S},
       3,
       3,
       date_fn,
       "DATE(year, month, day)",
       "Builds a date serial number from a year, month and day."},
      {"TIME",
       {S},
       3,
       3,
       time_fn,
       "TIME(hour, minute, second)",
       "Builds a time (a fraction of a day) from hours, minutes and seconds."},
      {"YEAR", {S}, 1, 1, year_fn, "YEAR(serial_number)", "Returns the year of a date."},
      {"MONTH", {S}, 1, 1, month_fn, "MONTH(serial_number)", "Returns the month (1-12) of a date."},
      {"DAY", {S}, 1, 1, day_fn, "DAY(serial_number)", "Returns the day of the month of a date."},
      {"HOUR", {S}, 1, 1, hour_fn, "HOUR(serial_number)", "Returns the hour (0-23) of a time."},
      {"MINUTE", {S}, 1, 1, minute_fn, "MINUTE(serial_number)", "Returns the minute (0-59) of a time."},
      {"SECOND", {S}, 1, 1, second_fn, "SECOND(serial_number)", "Returns the second (0-59) of a time."},
      {"NOW", {S}, 0, 0, now_fn, "NOW()", "Returns the current date and time."},
      {"TODAY", {S}, 0, 0, today_fn, "TODAY()", "Returns the current date."},
      {"WEEKDAY",
       {S},
       1,
       2,
       weekday_fn,
       "WEEKDAY(serial_number, [return_type])",
       "Returns the day of the week of a date as a number."},
      {"WEEKNUM",
       {S},
       1,
       2,
       weeknum_fn,
       "WEEKNUM(serial_number, [return_type])",
       "Returns the week number of a date within its year."},
      {"ISOWEEKNUM",
       {S},
       1,
       1,
       isoweeknum_fn,
       "ISOWEEKNUM(date)",
       "Returns the ISO 8601 week number of a date."},
      {"EDATE",
       {S},
       2,
       2,
       edate_fn,
       "EDATE(start_date, months)",
       "Returns the date a number of months before or after a date."},
      {"EOMONTH",
       {S},
       2,
       2,
       eomonth_fn,
       "EOMONTH(start_date, months)",
       "Returns the last day of the month a number of months away."},
      {"DATEDIF",
       {S},
       3,
       3,
       datedif_fn,
       "DATEDIF(start_date, end_date, unit)",
       "Counts whole years, months or days between two dates. unit: Y, M, D, MD, YM or YD."},
      {"DATEVALUE",
       {S},
       1,
       1,
       datevalue_fn,
       "DATEVALUE(date_text)",
       "Converts a date written as text into a date serial number."},
      {"TIMEVALUE",
       {S},
       1,
       1,
       timevalue_fn,
       "TIMEVALUE(time_text)",
       "Converts a time written as text into a fraction of a day."},
      {"DAYS",
       {S},
       2,
       2,
       days_fn,
       "DAYS(end_date, start_date)",
       "Returns the number of days between two dates."},
      {"DAYS360",
       {S},
       2,
       3,
       days360_fn,
       "DAYS360(start_date, end_date, [method])",
       "Counts days between two dates on a 360-day year (US or European method)."},
      {"NETWORKDAYS",
       {S, S, A},
       2,
       3,
       networkdays_fn,
       "NETWORKDAYS(start_date, end_date, [holidays])",
       "Counts working days (Monday to Friday) between two dates, excluding holidays."},
      {"NETWORKDAYS.INTL",
       {S, S, S, A},
       2,
       4,
       networkdays_intl_fn,
       "NETWORKDAYS.INTL(start_date, end_date, [weekend], [holidays])",
       "Counts working days between two dates with a custom weekend, excluding holidays."},
      {"WORKDAY",
       {S, S, A},
       2,
       3,
       workday_fn,
       "WORKDAY(start_date, days, [holidays])",
       "Returns the date a number of working days before or after a date."},
      {"WORKDAY.INTL",
       {S, S, S, A},
       2,
       4,
       workday_intl_fn,
       "WORKDAY.INTL(start_date, days, [weekend], [holidays])",
       "Returns the date a number of working days away with a custom weekend."},
      {"YEARFRAC",
       {S},
       2,
       3,
       yearfrac_fn,
       "YEARFRAC(start_date, end_date, [basis])",
       "Returns the fraction of a year between two dates under a day-count basis."},
  };
  return table;
}

}  // namespace

// Turns each row into a specification through family_row, in table order, and returns a new vector
// on each call; the category is the same for the whole family.
std::vector<FunctionSpec> date_functions() {
  std::vector<FunctionSpec> specs;
  specs.reserve(rows().size());
  for (const Row& row : rows()) {
    // The last argument is true for NOW and TODAY alone, the two rows whose result comes from the
    // context's now_serial and not from arguments. They are recognised by name, so renaming either
    // row without changing this test would silently turn the flag off.
    specs.push_back(family_row(row.name, row.kinds, row.min_args, row.max_args, FunctionCategory::DateTime,
                               row.signature, row.description, row.implementation,
                               row.name == "NOW" || row.name == "TODAY"));
  }
  return specs;
}

}  // namespace tabloom::functions
