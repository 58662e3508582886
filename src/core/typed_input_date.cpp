// The en-US reading of typed times and dates: times of day with optional
// AM/PM marks, numeric and month-name dates, a date followed by a time, and
// the year of today for dates typed without one.
#include <array>
#include <cmath>

#include "core/date.h"
#include "core/typed_input.h"
#include "core/unicode.h"

namespace tabloom::core {

namespace {

constexpr std::string_view kFmtTime = "h:mm";
constexpr std::string_view kFmtTimeAmPm = "h:mm AM/PM";
constexpr std::string_view kFmtTimeSeconds = "h:mm:ss";
constexpr std::string_view kFmtTimeSecondsAmPm = "h:mm:ss AM/PM";
constexpr std::string_view kFmtElapsed = "[h]:mm:ss";
constexpr std::string_view kFmtDateUs = "m/d/yyyy";
constexpr std::string_view kFmtDateIso = "yyyy-mm-dd";
constexpr std::string_view kFmtDayMonthYear = "d-mmm-yy";
constexpr std::string_view kFmtDayMonth = "d-mmm";
constexpr std::string_view kFmtMonthYear = "mmm-yy";
constexpr std::string_view kFmtDateTime = "m/d/yyyy h:mm";

// parse_month_name relies on calendar order, returning index + 1, and compares typed words as
// prefixes of these full names.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

using DateRead = std::optional<std::pair<double, std::string>>;

DateRead date_result(std::optional<double> serial, std::string_view format) {
  // A date that failed validation arrives as an empty serial and stays empty, so callers can pass
  // valid_date_serial's result straight in.
  if (!serial) return std::nullopt;
  return std::pair<double, std::string>{*serial, std::string(format)};
}

// A year typed with at most two characters is 2000-2029 or 1930-1999.
std::int64_t expand_year(std::int64_t year, std::string_view typed) {
  // The typed length decides, not the value: "05" becomes 2005, "29" 2029 and "30" 1930, while
  // "005" stays 5 and is later refused as before 1900.
  if (typed.size() > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

std::optional<std::int64_t> integer(std::string_view piece) { return parse_integer_token(piece); }

bool in_range(std::int64_t x, std::int64_t lo, std::int64_t hi) { return x >= lo && x <= hi; }

// Month name, day, year or day, month name, year, as words cut at spaces and commas.
DateRead parse_date_words(std::string_view s, DateSystem ds) {
  std::array<std::string_view, 3> words{};
  std::size_t count = 0;
  std::size_t start = 0;
  // Runs one step past the end so that the last word is stored as well. Empty stretches are
  // skipped, so the comma and space in "Mar 5, 2024" act as one cut.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != ' ' && s[i] != ',') continue;
    if (i > start) {
      if (count == words.size()) return std::nullopt;
      words[count++] = s.substr(start, i - start);
    }
    start = i + 1;
  }
  if (count != 3) return std::nullopt;
  const auto year = integer(words[2]);
  if (!year) return std::nullopt;
  const std::int64_t y = expand_year(*year, words[2]);
  // Month first is tried before day first. If the word after the month is no integer, control
  // drops to the second order.
  if (const auto month = parse_month_name(words[0])) {
    if (const auto day = integer(words[1])) return date_result(valid_date_serial(ds, y, *month, *day), kFmtDayMonthYear);
  }
  if (const auto day = integer(words[0])) {
    if (const auto month = parse_month_name(words[1])) {
      return date_result(valid_date_serial(ds, y, *month, *day), kFmtDayMonthYear);
    }
  }
  return std::nullopt;
}

// The result of three pieces, or nothing with `fall_through` set when words should be tried.
DateRead parse_three_pieces(const std::array<std::string_view, 3>& p, DateSystem ds, bool& fall_through) {
  const auto a = integer(p[0]);
  const auto b = integer(p[1]);
  const auto c = integer(p[2]);
  if (a && b && c) {
    // Four characters in the first piece mean year, month, day, as in "2024-3-5". Otherwise the
    // order is month, day, year, so "3/5/24" is 5 March 2024. Three integers settle the matter
    // either way: an impossible date returns nothing and words are not tried.
    if (p[0].size() == 4) return date_result(valid_date_serial(ds, *a, *b, *c), kFmtDateIso);
    return date_result(valid_date_serial(ds, expand_year(*c, p[2]), *a, *b), kFmtDateUs);
  }
  if (a && c) {
    if (const auto month = parse_month_name(p[1])) {
      return date_result(valid_date_serial(ds, expand_year(*c, p[2]), *month, *a), kFmtDayMonthYear);
    }
  }
  fall_through = true;
  return std::nullopt;
}

DateRead parse_two_pieces(const std::array<std::string_view, 3>& p, DateSystem ds, bool& fall_through) {
  const auto a = integer(p[0]);
  const auto b = integer(p[1]);
  if (a && b) {
    // Month and day are tried first, so "3/5" is 5 March of the current year. "2/30" passes these
    // ranges, fails in valid_date_serial, and ends as no date.
    if (in_range(*a, 1, 12) && in_range(*b, 1, 31)) {
      return date_result(valid_date_serial(ds, current_year(), *a, *b), kFmtDayMonth);
    }
    // "3/2024" has no possible day but a four-character year, so it is the first of March 2024.
    if (in_range(*a, 1, 12) && p[1].size() == 4) return date_result(valid_date_serial(ds, *b, *a, 1), kFmtMonthYear);
  }
  if (a) {
    if (const auto month = parse_month_name(p[1])) {
      return date_result(valid_date_serial(ds, current_year(), *month, *a), kFmtDayMonth);
    }
  }
  // A number after a month name is a year, not a day: "Mar-24" is 1 March 2024, whereas "24-Mar"
  // was taken above as a day in the current year.
  if (b) {
    if (const auto month = parse_month_name(p[0])) {
      return date_result(valid_date_serial(ds, expand_year(*b, p[1]), *month, 1), kFmtMonthYear);
    }
  }
  fall_through = true;
  return std::nullopt;
}

bool ends_with_ci(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equals_ascii_ci(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::optional<int> parse_month_name(std::string_view word) {
  // Three letters are the shortest prefix that tells all months apart; "ma" would fit both March
  // and May. Longer prefixes such as "sept" work too.
  if (word.size() < 3) return std::nullopt;
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (starts_with_ascii_ci(kMonthNames[i], word)) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

std::optional<double> valid_date_serial(DateSystem ds, std::int64_t year, std::int64_t month, std::int64_t day) {
  // The month is checked first so that the month-length lookup below is asked only about months 1
  // to 12.
  if (!in_range(month, 1, 12) || day < 1 || year < 1900) return std::nullopt;
  if (day > static_cast<std::int64_t>(date_system_days_in_month(ds, year, month))) return std::nullopt;
  return date_to_serial(ds, year, month, day);
}

std::int32_t current_year() {
  const std::optional<double> millis = now_unix_millis();
  // The year used when the clock gives no time.
  if (!millis) return 2026;
  // Milliseconds to whole days. Rounding down, not toward zero, keeps moments before 1970 on their
  // own day.
  const auto days = static_cast<std::int64_t>(std::floor(*millis / 86'400'000.0));
  return static_cast<std::int32_t>(civil_from_days(days).year);
}

std::optional<TimeOfDay> parse_time_of_day(std::string_view text) {
  std::string_view body = trim_white_space(text);
  enum class Mark { None, Morning, Afternoon } mark = Mark::None;
  if (ends_with_ci(body, "am")) {
    mark = Mark::Morning, body.remove_suffix(2);
  } else if (ends_with_ci(body, "a")) {
    mark = Mark::Morning, body.remove_suffix(1);
  } else if (ends_with_ci(body, "pm")) {
    mark = Mark::Afternoon, body.remove_suffix(2);
  } else if (ends_with_ci(body, "p")) {
    mark = Mark::Afternoon, body.remove_suffix(1);
  }
  body = trim_white_space(body);

  std::array<std::string_view, 3> parts{};
  std::size_t count = 0;
  while (true) {
    // A fourth colon-separated part makes the text no time, and stopping here keeps the index
    // inside `parts`.
    if (count == parts.size()) return std::nullopt;
    const std::size_t colon = body.find(':');
    parts[count++] = body.substr(0, colon);
    if (colon == std::string_view::npos) break;
    body.remove_prefix(colon + 1);
  }
  // A bare number is not a time, but one with a mark is: "5 pm" gives 17 hours, or about 0.708 of
  // a day.
  if (count == 1 && mark == Mark::None) return std::nullopt;

  // The case of exponent letters and of inf and nan does not matter to the token.
  std::array<double, 3> values{0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i].empty()) return std::nullopt;
    const std::optional<double> read = parse_decimal_token(parts[i]);
    if (!read) return std::nullopt;
    values[i] = *read;
  }
  double hours = values[0];
  const double minutes = values[1];
  const double seconds = values[2];
  if (minutes >= 60.0 || seconds >= 60.0 || hours < 0.0 || minutes < 0.0 || seconds < 0.0) return std::nullopt;
  if (mark != Mark::None) {
    if (!(hours >= 0.0 && hours <= 12.0)) return std::nullopt;
    // Twelve counts as zero before the afternoon's 12 hours are added, so "12:30 am" is half an
    // hour past midnight and "12:30 pm" is 12.5 hours.
    if (hours == 12.0) hours = 0.0;
    if (mark == Mark::Afternoon) hours += 12.0;
  } else if (hours >= 10'000.0) {
    return std::nullopt;
  }
  return TimeOfDay{(hours * 3600.0 + minutes * 60.0 + seconds) / 86'400.0, count == 3, mark != Mark::None};
}

std::optional<std::pair<double, std::string>> parse_date_input(std::string_view t, DateSystem ds) {
  std::string_view s = trim_white_space(t);
  while (!s.empty() && s.back() == ',') s.remove_suffix(1);

  std::array<std::string_view, 3> pieces{};
  std::size_t count = 0;
  std::size_t start = 0;
  // The count may reach 4, meaning too many pieces. The fourth is counted but not stored, and
  // neither branch below then applies.
  for (std::size_t i = 0; i <= s.size() && count <= pieces.size(); ++i) {
    if (i < s.size() && s[i] != '/' && s[i] != '-' && s[i] != '.') continue;
    if (count < pieces.size()) pieces[count] = trim_white_space(s.substr(start, i - start));
    ++count;
    start = i + 1;
  }

  bool fall_through = false;
  if (count == 3) {
    DateRead read = parse_three_pieces(pieces, ds, fall_through);
    // Without `fall_through` the result is final even when empty, so a recognised but impossible
    // date is not read again as words.
    if (!fall_through) return read;
  } else if (count == 2) {
    DateRead read = parse_two_pieces(pieces, ds, fall_through);
    if (!fall_through) return read;
  }
  return parse_date_words(s, ds);
}

std::optional<std::pair<double, std::string>> parse_date_time_input(std::string_view t, DateSystem ds) {
  if (const std::optional<TimeOfDay> time = parse_time_of_day(t)) {
    std::string_view format;
    if (time->fraction >= 1.0) {
      format = kFmtElapsed;
    } else if (time->has_seconds) {
      format = time->has_ampm ? kFmtTimeSecondsAmPm : kFmtTimeSeconds;
    } else {
      format = time->has_ampm ? kFmtTimeAmPm : kFmtTime;
    }
    return std::pair<double, std::string>{time->fraction, std::string(format)};
  }
  // The whole text is tried as a date before any split, since "Mar 5, 2024" has spaces of its own.
  if (auto date = parse_date_input(t, ds)) return date;

  // A date, a space and a time. Every space of one run of white space splits
  // the text into the same trimmed halves, so one split per run is enough; and
  // a time holds at most one run inside it, so only the last two runs can
  // leave a time after them.
  struct Gap {
    std::size_t first_space;  // npos when the run holds no U+0020
  };
  // Slot 1 holds the latest run and slot 0 the one before it; each new run shifts them along.
  std::array<Gap, 2> last_gaps{Gap{std::string_view::npos}, Gap{std::string_view::npos}};
  std::size_t gap_count = 0;
  const std::string_view core = trim_white_space(t);
  // The scan runs over the trimmed text but the splits below index `t`, so positions are moved by
  // the length of the leading blanks.
  const std::size_t core_offset = static_cast<std::size_t>(core.data() - t.data());
  bool in_gap = false;
  for (std::size_t pos = 0; pos < core.size();) {
    const std::size_t at = pos;
    const bool white = is_white_space(decode_utf8(core, pos));
    if (white && !in_gap) {
      last_gaps[0] = last_gaps[1];
      last_gaps[1] = Gap{std::string_view::npos};
      ++gap_count;
    }
    // Only the first U+0020 of a run is recorded. A run made wholly of other white space still
    // counts as a run but offers no split.
    if (white && core[at] == ' ' && last_gaps[1].first_space == std::string_view::npos) {
      last_gaps[1].first_space = core_offset + at;
    }
    in_gap = white;
  }
  // With a single run only slot 1 is filled, so slot 0 is skipped. For "Mar 5, 2024 1:30" the
  // earlier slot offers "2024 1:30", which is no time; the later one leaves "1:30" after the date.
  for (std::size_t g = gap_count >= 2 ? 0 : 1; g < 2; ++g) {
    const std::size_t space = last_gaps[g].first_space;
    if (space == std::string_view::npos) continue;
    const std::optional<TimeOfDay> time = parse_time_of_day(t.substr(space + 1));
    if (!time) continue;
    if (const auto date = parse_date_input(t.substr(0, space), ds)) {
      // The serial counts days and the time is a fraction of one, so they add: 1:30 PM puts 0.5625
      // on top of the date.
      return std::pair<double, std::string>{date->first + time->fraction, std::string(kFmtDateTime)};
    }
  }
  return std::nullopt;
}

}  // namespace tabloom::core
