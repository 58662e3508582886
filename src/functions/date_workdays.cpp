// Working days and year fractions: NETWORKDAYS, NETWORKDAYS.INTL, WORKDAY,
// WORKDAY.INTL and YEARFRAC. Counting never walks the whole interval day by
// day: whole weeks are multiplied out and at most a week is walked, and the
// holidays, sorted once per call, are counted by binary search.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "functions/internal/date_common.h"

namespace tabloom::functions::date {

using core::CellError;
using core::Value;

namespace {

// Weekend flags by weekday index (Sunday 0 .. Saturday 6).
using WeekendMask = std::array<bool, 7>;

constexpr WeekendMask kSaturdaySunday = {true, false, false, false, false, false, true};

// Can be 0, since a weekend text of seven "1" characters marks every day. Code that divides by
// this count has to rule that out first.
int working_days_per_week(const WeekendMask& mask) {
  return static_cast<int>(std::count(mask.begin(), mask.end(), false));
}

// The weekend argument at `index`, when given: a weekend code or a text of
// seven "0"/"1" characters, Monday first.
ArgResult<WeekendMask> parse_weekend(ArgList args, std::size_t index) {
  if (args.size() <= index) return kSaturdaySunday;
  const FunctionArg& arg = args[index];
  const Value v = arg.value.to_scalar();
  // An argument left blank in the call means the default weekend. A reference to an empty cell
  // does not: it goes on and is converted to a number like any other value.
  if (v.is_empty() && !arg.from_reference) return kSaturdaySunday;
  if (v.is_text()) {
    const std::string_view text = v.text_value();
    // Text is always read as day flags and never as a code, so the text "1" fails here although
    // the number 1 is a valid code.
    if (text.size() != 7) return CellError::Value;
    WeekendMask mask{};
    for (std::size_t i = 0; i < 7; ++i) {
      if (text[i] != '0' && text[i] != '1') return CellError::Value;
      // The text starts on Monday and the mask on Sunday, hence the shift by one. In "0000011" the
      // flags at positions 5 and 6 land on indexes 6 and 0, which are Saturday and Sunday.
      mask[(i + 1) % 7] = text[i] == '1';
    }
    return mask;
  }
  if (v.is_error()) return v.error_value();
  ArgResult<double> x = v.to_number();
  if (!x.ok()) return x.error();
  ArgResult<std::int64_t> code = number_to_integer(x.value());
  if (!code.ok()) return code.error();
  const std::int64_t k = code.value();
  WeekendMask mask{};
  // Codes 1 to 7 name two neighbouring days and move on by one day each: 1 sets indexes 6 and 0
  // (Saturday and Sunday), 2 sets 0 and 1, and 7 sets 5 and 6 (Friday and Saturday).
  if (k >= 1 && k <= 7) {
    mask[(k + 5) % 7] = true;
    mask[(k + 6) % 7] = true;
    return mask;
  }
  // Codes 11 to 17 name a single day, from Sunday for 11 to Saturday for 17.
  if (k >= 11 && k <= 17) {
    mask[k - 11] = true;
    return mask;
  }
  return CellError::Num;
}

// The holidays as whole serials, ascending and each once.
ArgResult<std::vector<std::int64_t>> collect_holidays(ArgList args, std::size_t index,
                                                      const EvalContext& ctx) {
  std::vector<std::int64_t> days;
  // Without the argument the list is empty, and the counting functions then find no holidays.
  if (args.size() <= index) return days;
  const ArrayArg array = value_as_array(args[index]);
  days.reserve(array->values().size());
  for (const Value& element : array->values()) {
    // Blank cells are ignored, so a holiday range may be larger than its list. The first error in
    // the array's order ends the call.
    if (element.is_empty()) continue;
    if (element.is_error()) return element.error_value();
    ArgResult<double> x = element.to_number_in(ctx.date_system());
    if (!x.ok()) return x.error();
    // The condition is written as a negated range so that a NaN, which fails every comparison, is
    // refused as well. Only numbers within the bounds reach the cast to an integer.
    if (!(x.value() >= 0.0 && x.value() < kSerialBound)) return CellError::Num;
    days.push_back(static_cast<std::int64_t>(std::floor(x.value())));
  }
  // The order of these two steps matters: unique removes only neighbouring duplicates, so it needs
  // sorted input. The binary searches in holidays_on_workdays rely on the sorting too, and a
  // holiday left in twice would be subtracted twice.
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

bool is_weekend(bool d1904, std::int64_t serial, const WeekendMask& mask) {
  return mask[static_cast<std::size_t>(weekday_index(d1904, serial))];
}

// Days from lo to hi inclusive that are not weekend days.
std::int64_t count_workdays(bool d1904, std::int64_t lo, std::int64_t hi, const WeekendMask& mask) {
  // Any seven days in a row hold each weekday once, so whole weeks need no look at the calendar.
  // From a Monday to the Wednesday of the next week there are 10 days: one week gives 5 working
  // days and the three days left over give 3 more, 8 in all.
  const std::int64_t weeks = (hi - lo + 1) / 7;
  std::int64_t count = working_days_per_week(mask) * weeks;
  // At most six days are left, so the cost does not grow with the length of the interval.
  for (std::int64_t d = lo + 7 * weeks; d <= hi; ++d) {
    if (!is_weekend(d1904, d, mask)) ++count;
  }
  return count;
}

// Listed holidays in [lo, hi] that fall on working days.
std::int64_t holidays_on_workdays(bool d1904, const std::vector<std::int64_t>& holidays, std::int64_t lo,
                                  std::int64_t hi, const WeekendMask& mask) {
  // The two searches bound the holidays from lo to hi, both ends included; starting the second one
  // at first spares it the part already ruled out.
  auto first = std::lower_bound(holidays.begin(), holidays.end(), lo);
  auto last = std::upper_bound(first, holidays.end(), hi);
  std::int64_t count = 0;
  for (auto it = first; it != last; ++it) {
    // A holiday on a weekend day is left out because count_workdays has not counted that day;
    // subtracting it would remove it twice.
    if (!is_weekend(d1904, *it, mask)) ++count;
  }
  return count;
}

// The day reached after `count` (>= 1) working days from `from`, holidays
// not considered.
std::int64_t step_workdays(bool d1904, std::int64_t from, std::int64_t count, std::int64_t direction,
                           const WeekendMask& mask, std::int64_t per_week) {
  // Using count - 1 leaves between 1 and per_week days for the walk, so the result is always a
  // working day. With count / per_week, 5 days from a Saturday would jump one week and stop on a
  // Saturday. per_week must be at least 1, both for this division and for the loop below to end.
  const std::int64_t full = (count - 1) / per_week;
  std::int64_t r = from + direction * 7 * full;
  std::int64_t left = count - per_week * full;
  while (left > 0) {
    r += direction;
    if (!is_weekend(d1904, r, mask)) --left;
  }
  return r;
}

// Counts the working days between two dates with both ends included, so equal dates give 1 on a
// working day and 0 on a weekend day or listed holiday. holidays_at tells where the holiday
// argument stands, which differs between the plain and the INTL form.
Value networkdays_common(ArgList args, const EvalContext& ctx, const WeekendMask& mask,
                         std::size_t holidays_at) {
  ArgResult<std::int64_t> start = day_serial_arg(args, 0, ctx);
  if (!start.ok()) return Value::error(start.error());
  ArgResult<std::int64_t> end = day_serial_arg(args, 1, ctx);
  if (!end.ok()) return Value::error(end.error());
  ArgResult<std::vector<std::int64_t>> holidays = collect_holidays(args, holidays_at, ctx);
  if (!holidays.ok()) return Value::error(holidays.error());
  const bool d1904 = ctx.date_1904();
  // The count needs lo <= hi. Dates in the wrong order are exchanged for the counting, and only
  // the sign of the result shows it.
  const bool reversed = end.value() < start.value();
  const std::int64_t lo = reversed ? end.value() : start.value();
  const std::int64_t hi = reversed ? start.value() : end.value();
  const std::int64_t n =
      count_workdays(d1904, lo, hi, mask) - holidays_on_workdays(d1904, holidays.value(), lo, hi, mask);
  return Value::number(static_cast<double>(reversed ? -n : n));
}

// Moves from the start date by a number of working days, backward for a negative number. The start
// day itself is never counted.
Value workday_common(ArgList args, const EvalContext& ctx, const WeekendMask& mask, std::size_t holidays_at) {
  ArgResult<std::int64_t> start = day_serial_arg(args, 0, ctx);
  if (!start.ok()) return Value::error(start.error());
  ArgResult<double> days_arg = date_number_arg(args, 1, ctx);
  if (!days_arg.ok()) return Value::error(days_arg.error());
  ArgResult<std::int64_t> days = number_to_integer(days_arg.value());
  if (!days.ok()) return Value::error(days.error());
  // The limit keeps the stepping within 64-bit range and is checked before the number is negated
  // or multiplied.
  if (days.value() > 10000000 || days.value() < -10000000) return Value::error(CellError::Num);
  ArgResult<std::vector<std::int64_t>> holidays_r = collect_holidays(args, holidays_at, ctx);
  if (!holidays_r.ok()) return Value::error(holidays_r.error());
  const std::vector<std::int64_t>& holidays = holidays_r.value();
  const std::int64_t per_week = working_days_per_week(mask);
  // Must come before step_workdays, which divides by this number. It also comes before the
  // shortcut for zero days, so a week without working days is an error even when no step is asked
  // for.
  if (per_week == 0) return Value::error(CellError::Value);
  // Zero days return the start date as it is, even if it is a weekend day or a holiday.
  if (days.value() == 0) return Value::number(static_cast<double>(start.value()));

  const bool d1904 = ctx.date_1904();
  const std::int64_t direction = days.value() > 0 ? 1 : -1;
  std::int64_t remaining = days.value() > 0 ? days.value() : -days.value();
  std::int64_t current = start.value();
  // Each round steps over the working days still owed, then owes one more
  // for every holiday it crossed; it repeats at most once per holiday.
  while (remaining >= 1) {
    const std::int64_t next = step_workdays(d1904, current, remaining, direction, mask, per_week);
    // The interval leaves out current, which an earlier round has dealt with, and includes next.
    // Three days from a Monday with a holiday on Wednesday first reach Thursday and owe one day
    // for the holiday; the second round reaches Friday, crosses no holiday and ends the loop.
    remaining = direction > 0 ? holidays_on_workdays(d1904, holidays, current + 1, next, mask)
                              : holidays_on_workdays(d1904, holidays, next, current - 1, mask);
    current = next;
    // Checked in every round, so a walk that leaves the range of serials stops at once.
    if (current < 0 || current > kLastSerial) return Value::error(CellError::Num);
  }
  return Value::number(static_cast<double>(current));
}

// Tells whether a 29 February lies from start to end, both included. Only leap years are tried,
// and one whose leap day has no serial in the date system is passed over.
bool feb29_between(bool d1904, std::int64_t start, std::int64_t end, std::int64_t first_year,
                   std::int64_t last_year) {
  for (std::int64_t y = first_year; y <= last_year; ++y) {
    if (!core::is_leap_year(y)) continue;
    ArgResult<std::int64_t> leap_day = serial_of_date(d1904, y, 2, 29);
    if (leap_day.ok() && leap_day.value() >= start && leap_day.value() <= end) return true;
  }
  return false;
}

ArgResult<double> yearfrac_between(bool d1904, std::int64_t start, std::int64_t end, std::int64_t basis) {
  // The dates are put in order first, so the fraction is never negative and does not depend on the
  // order of the arguments.
  if (end < start) std::swap(start, end);
  ArgResult<core::DateTimeParts> sp_r = date_parts(d1904, start);
  if (!sp_r.ok()) return sp_r.error();
  ArgResult<core::DateTimeParts> ep_r = date_parts(d1904, end);
  if (!ep_r.ok()) return ep_r.error();
  const core::DateTimeParts& sp = sp_r.value();
  const core::DateTimeParts& ep = ep_r.value();
  const auto diff = static_cast<double>(end - start);
  switch (basis) {
    // Every month counts as 30 days and the year as 360. The order of the tests matters, since
    // each pair of days takes only the first rule that fits.
    case 0: {
      std::int64_t sd = sp.day;
      std::int64_t ed = ep.day;
      const bool start_feb_end = is_last_day_of_february(sp);
      if (sd == 31 && ed == 31) {
        sd = ed = 30;
      } else if (sd == 31) {
        sd = 30;
      } else if (sd == 30 && ed == 31) {
        ed = 30;
      } else if (start_feb_end && is_last_day_of_february(ep)) {
        sd = ed = 30;
      } else if (start_feb_end) {
        sd = 30;
      }
      const std::int64_t days = (static_cast<std::int64_t>(ep.year) - sp.year) * 360 +
                                (static_cast<std::int64_t>(ep.month) - sp.month) * 30 + ed - sd;
      return static_cast<double>(days) / 360.0;
    }
    // Uses the real number of days over a year length that depends on the dates: 365 or 366 for a
    // span of up to one year, an average for a longer one.
    case 1: {
      // With an end in the following year, this says that the span reaches the anniversary of the
      // start at most.
      const bool start_not_before_end_in_year =
          sp.month > ep.month || (sp.month == ep.month && sp.day >= ep.day);
      const bool within_one_year =
          sp.year == ep.year || (ep.year == sp.year + 1 && start_not_before_end_in_year);
      if (within_one_year) {
        const bool leap = (sp.year == ep.year && core::is_leap_year(sp.year)) ||
                          feb29_between(d1904, start, end, sp.year, ep.year) ||
                          (ep.month == 2 && ep.day == 29);
        // From 1 January to 1 July 2024 there are 182 days in a leap year, so the result is
        // 182/366.
        return diff / (leap ? 366.0 : 365.0);
      }
      // A longer span is divided by the mean length of all calendar years it touches. For 2020 to
      // 2022 that is 1,096 / 3, about 365.33 days.
      const auto years = static_cast<double>(ep.year - sp.year + 1);
      ArgResult<std::int64_t> first = serial_of_date(d1904, sp.year, 1, 1);
      if (!first.ok()) return first.error();
      // The day after the end year's last day, which exists as a count even
      // past 9999-12-31.
      ArgResult<std::int64_t> last = serial_of_date(d1904, ep.year, 12, 31);
      if (!last.ok()) return last.error();
      return diff / (static_cast<double>(last.value() + 1 - first.value()) / years);
    }
    case 2:
      return diff / 360.0;
    case 3:
      return diff / 365.0;
    case 4:
      // The 30-day count by the European method, the same one DAYS360 uses; the February rule is
      // off, as it is there.
      return static_cast<double>(days360_between(sp, ep, true, false)) / 360.0;
    default:
      return CellError::Num;
  }
}

}  // namespace

Value networkdays_fn(ArgList args, EvalContext& ctx) {
  // The plain forms have no weekend argument, so their holidays stand at index 2; the INTL forms
  // have the weekend there and the holidays at 3.
  return networkdays_common(args, ctx, kSaturdaySunday, 2);
}

Value networkdays_intl_fn(ArgList args, EvalContext& ctx) {
  // The weekend is read before the dates, so its error wins over an error in the first two
  // arguments.
  ArgResult<WeekendMask> mask = parse_weekend(args, 2);
  if (!mask.ok()) return Value::error(mask.error());
  return networkdays_common(args, ctx, mask.value(), 3);
}

Value workday_fn(ArgList args, EvalContext& ctx) { return workday_common(args, ctx, kSaturdaySunday, 2); }

Value workday_intl_fn(ArgList args, EvalContext& ctx) {
  ArgResult<WeekendMask> mask = parse_weekend(args, 2);
  if (!mask.ok()) return Value::error(mask.error());
  return workday_common(args, ctx, mask.value(), 3);
}

Value yearfrac_fn(ArgList args, EvalContext& ctx) {
  ArgResult<std::int64_t> start = day_serial_arg(args, 0, ctx);
  if (!start.ok()) return Value::error(start.error());
  ArgResult<std::int64_t> end = day_serial_arg(args, 1, ctx);
  if (!end.ok()) return Value::error(end.error());
  std::int64_t basis = 0;
  // Basis 0 applies when provided_arg finds no third argument. Other numbers are not checked here:
  // yearfrac_between answers an unknown basis with #NUM!.
  if (provided_arg(args, 2) != nullptr) {
    ArgResult<double> x = date_number_arg(args, 2, ctx);
    if (!x.ok()) return Value::error(x.error());
    ArgResult<std::int64_t> b = number_to_integer(x.value());
    if (!b.ok()) return Value::error(b.error());
    basis = b.value();
  }
  ArgResult<double> fraction = yearfrac_between(ctx.date_1904(), start.value(), end.value(), basis);
  return fraction.ok() ? Value::number(fraction.value()) : Value::error(fraction.error());
}

}  // namespace tabloom::functions::date
