// Rendering of date/time sections: the serial rounded to the shown
// precision, calendar fields from the Gregorian or the tabular Hijri calendar,
// clock fields, fractional seconds and elapsed time.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/date.h"
#include "core/region.h"
#include "core/unicode.h"
#include "numfmt/internal/inline_buffer.h"
#include "numfmt/internal/section_render.h"

namespace tabloom::numfmt {

namespace {

constexpr std::int64_t kMillisPerDay = 86'400'000;

constexpr std::string_view kEnglishMonths[] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
// Starts at Sunday because the weekday number taken modulo 7 is the index; the Arabic list below
// must keep the same order.
constexpr std::string_view kEnglishDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
// Compound names are joined by U+00A0 NO-BREAK SPACE.
constexpr std::string_view kHijriMonths[] = {"محرم",
                                             "صفر",
                                             "ربيع\u00A0الأول",
                                             "ربيع\u00A0الثاني",
                                             "جمادى\u00A0الأولى",
                                             "جمادى\u00A0الآخرة",
                                             "رجب",
                                             "شعبان",
                                             "رمضان",
                                             "شوال",
                                             "ذو\u00A0القعدة",
                                             "ذو\u00A0الحجة"};
constexpr std::string_view kArabicDays[] = {"الأحد",  "الإثنين", "الثلاثاء", "الأربعاء",
                                            "الخميس", "الجمعة",  "السبت"};

// Pads but never cuts: 7 with count 2 gives "07", 123 with count 2 gives "123". Counts 0 and 1
// mean no padding, and the width stops at 20, the digit count of the largest 64-bit value.
void append_padded(std::string& out, std::uint64_t value, std::uint32_t count) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  const auto length = static_cast<std::size_t>(end - buf);
  const std::size_t width = count <= 1 ? 0 : std::min<std::uint32_t>(count, 20);
  if (width > length) out.append(width - length, '0');
  out.append(buf, length);
}

// Counts below 3 show two digits and higher counts at least four, so 1445 appears as "45" or
// "1445".
void append_year(std::string& out, std::int64_t year, std::uint32_t count) {
  if (count < 3) {
    // The second modulo brings a negative remainder back into 0 to 99; -1 gives 99.
    const std::int64_t two = ((year % 100) + 100) % 100;
    append_padded(out, static_cast<std::uint64_t>(two), 2);
    return;
  }
  if (year < 0) {
    out.push_back('-');
    append_padded(out, static_cast<std::uint64_t>(-year), 4);
    return;
  }
  append_padded(out, static_cast<std::uint64_t>(year), 4);
}

bool is_kind(const FormatToken& t, DatePartKind kind) {
  return t.kind == TokenKind::DatePart && t.date.kind == kind;
}

bool is_slash(const FormatToken& t) { return t.kind == TokenKind::Literal && t.text == "/"; }

// The plain numeric short date m/d/y. Month and day names are never
// reordered: only numeric fields (counts 1 and 2) take the region's order.
bool is_numeric_short_date(const std::vector<FormatToken>& t) {
  // The size test has to come first, as it makes the indexing of t[0] to t[4] valid. The year may
  // have any count.
  return t.size() == 5 && is_kind(t[0], DatePartKind::Month) && t[0].date.count <= 2 && is_slash(t[1]) &&
         is_kind(t[2], DatePartKind::Day) && t[2].date.count <= 2 && is_slash(t[3]) &&
         is_kind(t[4], DatePartKind::Year);
}

}  // namespace

std::string pad_number(std::uint64_t value, std::uint32_t count) {
  std::string out;
  append_padded(out, value, count);
  return out;
}

// Eleven years of each 30-year cycle are leap years. The double modulo also maps negative years
// into 0 to 29; 1445 leaves 5, so it is a leap year.
bool is_hijri_leap_year(std::int64_t year) {
  switch (((year % 30) + 30) % 30) {
    case 2:
    case 5:
    case 7:
    case 10:
    case 13:
    case 15:
    case 18:
    case 21:
    case 24:
    case 26:
    case 29:
      return true;
    default:
      return false;
  }
}

std::int32_t hijri_year_length(std::int64_t year) { return is_hijri_leap_year(year) ? 355 : 354; }

// Odd months have 30 days and even ones 29, which makes 354; a leap year adds its extra day to
// month 12.
std::int32_t hijri_month_length(std::int64_t year, std::uint32_t month) {
  if (month % 2 == 1 || (month == 12 && is_hijri_leap_year(year))) return 30;
  return 29;
}

std::optional<HijriDate> calendar_date_of_serial(core::DateSystem ds, double day) {
  // Written as a negation so that NaN, for which both comparisons are false, is rejected too.
  if (!(day >= 0.0 && day <= 2958465.0)) return std::nullopt;
  if (ds == core::DateSystem::D1900) {
    if (day == 60.0) return std::nullopt;
    // Serial 0 of the 1900 system is given the Hijri date of serial 1.
    if (day == 0.0) day = 1.0;
  }
  const std::optional<core::DateTimeParts> g = core::serial_to_datetime(ds, day);
  if (!g) return std::nullopt;
  // Days since 18 July 622, which this calendar counts as day 1 of month 1 of year 1; a negative n
  // lies before it.
  const std::int64_t n = core::days_from_civil(g->year, static_cast<std::uint32_t>(g->month),
                                               static_cast<std::uint32_t>(g->day)) -
                         core::days_from_civil(622, 7, 18);
  if (n < 0) return std::nullopt;
  // A 30-year cycle has 30 x 354 + 11 = 10631 days. Whole cycles are skipped by division and the
  // loop walks the years of the last one. With n = 400, year 1 takes 354 days and leaves 46, which
  // falls in year 2.
  std::int64_t year = 30 * (n / 10631) + 1;
  std::int64_t r = n % 10631;
  for (int i = 0; i < 30; ++i) {
    const std::int64_t length = hijri_year_length(year);
    if (r < length) break;
    r -= length;
    ++year;
  }
  std::uint32_t month = 1;
  // Stops at month 12 without subtracting it, so r stays a zero-based day within the month.
  // Continuing with r = 46 in year 2, month 1 takes 30 and leaves 16, giving day 17 of month 2.
  while (month < 12) {
    const std::int64_t length = hijri_month_length(year, month);
    if (r < length) break;
    r -= length;
    ++month;
  }
  return HijriDate{static_cast<std::int32_t>(year), month, static_cast<std::uint32_t>(r + 1)};
}

// A first pass over the tokens finds the precision and the calendars needed, then the serial is
// split into fields, then the tokens are written out. Each false return comes before any text is
// appended, so out is left empty on failure.
bool render_date_time(const FormatSection& section, double x, core::DateSystem ds, core::Region region,
                      SectionText& out) {
  out.reset();
  // The upper bound is exclusive at max_serial + 1, so times during the last day are accepted. It
  // also keeps the cast to an integer below in range.
  if (!std::isfinite(x) || x < 0.0 || x >= static_cast<double>(core::max_serial(ds)) + 1.0) return false;

  std::uint32_t precision = 0;
  bool needs_date = false;
  bool needs_hijri = false;
  bool twelve_hour = false;
  for (const FormatToken& t : section.tokens) {
    if (t.kind != TokenKind::DatePart) continue;
    switch (t.date.kind) {
      case DatePartKind::SubSecond:
        precision = std::max<std::uint32_t>(precision, t.date.count);
        break;
      case DatePartKind::Year:
      case DatePartKind::Month:
      case DatePartKind::Day:
        needs_date = true;
        // Clock parts set this as well, so a Hijri section showing just a time still fails on a
        // day without a Hijri date. Elapsed and sub-second parts alone do not.
        needs_hijri = true;
        break;
      case DatePartKind::AmPm:
      case DatePartKind::ShortAmPm:
        // Found in advance because an AM/PM marker affects hours written before it too.
        twelve_hour = true;
        needs_hijri = true;
        break;
      case DatePartKind::Minute:
      case DatePartKind::Hour:
      case DatePartKind::Second:
        needs_hijri = true;
        break;
      default:
        break;
    }
  }
  precision = std::min<std::uint32_t>(precision, 3);
  // The rounding step in milliseconds: whole seconds without sub-second digits, then 100, 10 and 1
  // for one to three digits.
  const std::int64_t unit = precision == 0 ? 1000 : precision == 1 ? 100 : precision == 2 ? 10 : 1;

  const double whole = std::floor(x);
  std::int64_t day = static_cast<std::int64_t>(whole);
  // Rounds once, to the finest precision shown, and all clock fields derive from this value, so a
  // second rounding up also carries into minutes and hours.
  std::int64_t ms = static_cast<std::int64_t>(std::round((x - whole) * static_cast<double>(kMillisPerDay) /
                                                         static_cast<double>(unit))) *
                    unit;
  // Rounding can reach a full day. For 5.999999 shown to the second, the time rounds to 86,400,000
  // ms and becomes 00:00:00 of day 6.
  if (ms > kMillisPerDay - 1) {
    ms -= kMillisPerDay;
    day += 1;
  }
  std::int64_t elapsed = 0;
  // Elapsed time includes the whole days: 1.5 gives 129,600,000 ms, shown as 36 hours. An overflow
  // is pinned to the largest value.
  if (__builtin_mul_overflow(day, kMillisPerDay, &elapsed) || __builtin_add_overflow(elapsed, ms, &elapsed)) {
    elapsed = std::numeric_limits<std::int64_t>::max();
  }

  std::optional<core::DateTimeParts> greg;
  if (needs_date) {
    // Uses the day after the carry, which can be one more than the whole part of x.
    greg = core::serial_to_datetime(ds, static_cast<double>(day));
    if (!greg) return false;
  }
  std::optional<HijriDate> hijri;
  if (section.hijri && needs_hijri) {
    hijri = calendar_date_of_serial(ds, static_cast<double>(day));
    if (!hijri) return false;
  }
  std::int64_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t mday = 0;
  if (hijri) {
    year = hijri->year;
    month = hijri->month;
    mday = hijri->day;
  } else if (greg) {
    year = greg->year;
    month = static_cast<std::uint32_t>(greg->month);
    mday = static_cast<std::uint32_t>(greg->day);
  }
  // Hijri sections take their weekday from the Gregorian parts too. Without them it is 0, which is
  // never shown, since a day token would have set needs_date.
  const std::uint32_t weekday = greg ? static_cast<std::uint32_t>(greg->weekday) % 7 : 0;
  // The month is 0 when no date was needed; the check then yields an empty name instead of
  // indexing before the array.
  const std::string_view month_name = month >= 1 && month <= 12
                                          ? (hijri ? kHijriMonths[month - 1] : kEnglishMonths[month - 1])
                                          : std::string_view();
  const std::string_view day_name = hijri ? kArabicDays[weekday] : kEnglishDays[weekday];

  const std::int64_t hour = ms / 3'600'000;
  const std::int64_t minute = (ms / 60'000) % 60;
  const std::int64_t second = (ms / 1000) % 60;
  const std::int64_t milli = ms % 1000;

  const auto& tokens = section.tokens;
  // Day and month swap places but each keeps the count of its own token: m/d/yyyy for 5 March 2024
  // gives "5/3/2024". The month and year also come from the Hijri date when one is in use.
  if (core::day_first(region) && is_numeric_short_date(tokens)) {
    append_padded(out.text, mday, tokens[2].date.count);
    out.text.push_back('/');
    append_padded(out.text, month, tokens[0].date.count);
    out.text.push_back('/');
    append_year(out.text, year, tokens[4].date.count);
    return true;
  }

  for (const FormatToken& t : tokens) {
    if (t.kind == TokenKind::Fill) {
      out.record_fill(t.ch);
      continue;
    }
    if (t.kind != TokenKind::DatePart) {
      t.append_literal_text(out.text);
      continue;
    }
    const std::uint32_t count = t.date.count;
    switch (t.date.kind) {
      case DatePartKind::Year:
        append_year(out.text, year, count);
        break;
      case DatePartKind::Month:
        // March appears as 3, 03, Mar, March and M for counts 1 to 5, and in full again from 6.
        // Hijri names are never shortened.
        if (count <= 2) {
          append_padded(out.text, month, count);
        } else if (hijri || count == 4 || count >= 6) {
          out.text.append(month_name);
        } else {
          out.text.append(core::utf8_prefix(month_name, count == 3 ? 3 : 1));
        }
        break;
      case DatePartKind::Day:
        // Counts 1 and 2 give the day of the month, higher counts the weekday name, cut to three
        // letters just for count 3 outside Hijri sections.
        if (count <= 2) {
          append_padded(out.text, mday, count);
        } else if (count == 3 && !hijri) {
          out.text.append(core::utf8_prefix(day_name, 3));
        } else {
          out.text.append(day_name);
        }
        break;
      case DatePartKind::Hour: {
        std::int64_t h = hour;
        if (twelve_hour) {
          // Hours 0 and 12 both show as 12, and 13 as 1.
          h %= 12;
          if (h == 0) h = 12;
        }
        append_padded(out.text, static_cast<std::uint64_t>(h), count);
        break;
      }
      case DatePartKind::Minute:
        append_padded(out.text, static_cast<std::uint64_t>(minute), count);
        break;
      case DatePartKind::Second:
        append_padded(out.text, static_cast<std::uint64_t>(second), count);
        break;
      case DatePartKind::SubSecond: {
        out.text.append(encode_utf8(core::decimal_separator(region)).view());
        // Digits are taken from the left of the three-digit millisecond value: 230 with count 2
        // gives "23". Counts above 3 are filled with zeros, since nothing finer than a millisecond
        // is kept.
        const char digits[3] = {static_cast<char>('0' + milli / 100),
                                static_cast<char>('0' + milli / 10 % 10),
                                static_cast<char>('0' + milli % 10)};
        out.text.append(digits, std::min<std::uint32_t>(count, 3));
        if (count > 3) out.text.append(count - 3, '0');
        break;
      }
      case DatePartKind::ElapsedHours:
        // Each elapsed part is the whole total in its own unit, rounded down and not reduced by
        // the others: 90 minutes gives 1 as hours and 90 as minutes.
        append_padded(out.text, static_cast<std::uint64_t>(elapsed / 3'600'000), count);
        break;
      case DatePartKind::ElapsedMinutes:
        append_padded(out.text, static_cast<std::uint64_t>(elapsed / 60'000), count);
        break;
      case DatePartKind::ElapsedSeconds:
        append_padded(out.text, static_cast<std::uint64_t>(elapsed / 1000), count);
        break;
      case DatePartKind::AmPm:
        // Tests the 24-hour value, not the reduced h, so midnight is AM and noon is PM.
        out.text.append(hour < 12 ? "AM" : "PM");
        break;
      case DatePartKind::ShortAmPm:
        out.text.push_back(hour < 12 ? t.date.a : t.date.p);
        break;
    }
  }
  return true;
}

}  // namespace tabloom::numfmt
