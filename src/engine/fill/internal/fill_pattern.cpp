// Series detection and extension: the least-squares trend, month steps,
// list entries and numbered texts, and the calendar steps of filling.
#include "engine/fill/internal/fill_pattern.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "core/date.h"
#include "core/unicode.h"
#include "numfmt/number_format.h"

namespace tabloom::engine {

using core::Value;

namespace {

// The C++ remainder takes the sign of a, so a negative one is lifted by m: floor_mod(-1, 7) is 6.
// It needs m > 0; list_value returns early on an empty list before it gets here.
std::int64_t floor_mod(std::int64_t a, std::int64_t m) {
  const std::int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// Rounds toward minus infinity: subtracting floor_mod first makes the division exact. For a = -1
// and m = 12 that is (-1 - 11) / 12 = -1, where plain division would give 0.
std::int64_t floor_div(std::int64_t a, std::int64_t m) { return (a - floor_mod(a, m)) / m; }

std::string encode(char32_t cp) {
  std::string out;
  core::append_utf8(out, cp);
  return out;
}

// A letter with an upper-case form different from itself is lower case,
// and the other way round.
bool is_lower_letter(char32_t cp) {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z';
  if (!core::is_alphabetic(cp)) return false;
  std::string up;
  core::append_upper_full(up, cp);
  // Compared as text, because a full upper case can be more than one character: ß becomes "SS".
  return up != encode(cp);
}

bool is_upper_letter(char32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z';
  if (!core::is_alphabetic(cp)) return false;
  std::string low;
  core::append_lower_full(low, cp);
  return low != encode(cp);
}

// A letter without case sets any_letter alone, so a text can hold letters while both case flags
// stay false.
struct LetterCase {
  bool any_letter = false;
  bool any_lower = false;
  bool any_upper = false;
};

LetterCase letter_case(std::string_view text) {
  LetterCase out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = core::decode_utf8(text, pos);
    if (core::is_alphabetic(cp)) out.any_letter = true;
    if (is_lower_letter(cp)) out.any_lower = true;
    if (is_upper_letter(cp)) out.any_upper = true;
  }
  return out;
}

bool starts_with_upper_letter(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  return is_upper_letter(core::decode_utf8(text, pos));
}

// Returns the first matching entry, so a duplicate further down the list does not change the
// position.
std::optional<std::int64_t> list_position(const std::vector<std::string>& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (core::equals_ascii_ci(list[i], text)) return static_cast<std::int64_t>(i);
  }
  return std::nullopt;
}

// The list every text is found in, custom lists first.
SeriesPattern list_pattern(const std::vector<std::string_view>& texts, const FillLists& custom_lists) {
  // Gives up at the first text the list lacks, so a match needs the whole run inside one list. The
  // front() and back() calls below rely on at least one text, which detect_series_pattern ensures.
  auto try_list = [&](const std::vector<std::string>& list) -> std::optional<ListPattern> {
    std::vector<std::int64_t> positions;
    positions.reserve(texts.size());
    for (std::string_view t : texts) {
      const std::optional<std::int64_t> p = list_position(list, t);
      if (!p) return std::nullopt;
      positions.push_back(*p);
    }
    ListPattern out;
    out.items = std::span<const std::string>(list);
    out.last = positions.back();
    out.first = positions.front();
    // The first two texts set the step; later ones only have to be in the list. Mon, Wed, Thu sit
    // at 1, 3, 4, so the step is 2 and filling forward from 4 gives 6, Sat. A descending pair
    // gives a negative step, which list_value wraps.
    out.step = positions.size() >= 2 ? positions[1] - positions[0] : 1;
    const LetterCase lc = letter_case(texts.front());
    // "MON" makes the series upper case. A one-byte text such as "A" is excluded, as a single
    // capital does not tell capitalised from all upper case.
    out.upper = !lc.any_lower && lc.any_letter && texts.front().size() > 1;
    out.lower = !lc.any_upper;
    return out;
  };
  for (const std::vector<std::string>& list : custom_lists) {
    if (std::optional<ListPattern> p = try_list(list)) return *p;
  }
  for (const std::vector<std::string>& list : builtin_fill_lists()) {
    if (std::optional<ListPattern> p = try_list(list)) return *p;
  }
  return std::monostate{};
}

// The fallback for texts found in no list. The prefix and suffix must be byte for byte the same in
// the whole run, so "Item 1" and "Box 2" give no pattern; one text alone counts up by 1.
SeriesPattern numbered_pattern(const std::vector<std::string_view>& texts) {
  std::vector<NumberedText> parsed;
  parsed.reserve(texts.size());
  for (std::string_view t : texts) {
    std::optional<NumberedText> p = parse_numbered_text(t);
    if (!p) return std::monostate{};
    if (!parsed.empty() && (p->prefix != parsed.front().prefix || p->suffix != parsed.front().suffix)) {
      return std::monostate{};
    }
    parsed.push_back(std::move(*p));
  }
  NumberedPattern out;
  out.prefix = parsed.front().prefix;
  out.suffix = parsed.front().suffix;
  out.last = parsed.back().number;
  out.first = parsed.front().number;
  // Both numbers are non-negative, so the difference cannot overflow.
  out.step = parsed.size() >= 2 ? parsed[1].number - parsed[0].number : 1;
  // The zero padding of the first text holds for the series: "08", "09" give width 2 and continue
  // with "10".
  out.width = parsed.front().width;
  return out;
}

// Expects at least one value. A lone number is a series only under a date or time format; two or
// more try month steps first and otherwise get a fitted line.
SeriesPattern number_pattern(const std::vector<double>& v, core::DateSystem ds, std::string_view num_fmt) {
  const bool date = is_date_format_code(num_fmt);
  const std::size_t n = v.size();
  if (n == 1) {
    // Tested before the time category, so a format with both a date and a time steps by a whole
    // day. A serial counts days, hence 1.0 for a day and 1.0 / 24.0 for an hour.
    if (date) return LinearPattern{v[0], v[0], 1.0};
    if (numfmt::format_category(numfmt::NumberFormat::cached(num_fmt)) == numfmt::FormatCategory::Time) {
      return LinearPattern{v[0], v[0], 1.0 / 24.0};
    }
    return std::monostate{};
  }
  if (date) {
    const std::optional<core::DateTimeParts> a = core::serial_to_datetime(ds, v[0]);
    const std::optional<core::DateTimeParts> b = core::serial_to_datetime(ds, v[1]);
    // The first two dates decide: same day of the month, different month. 15 Nov 2024 and 15 Feb
    // 2025 give 1 * 12 + (2 - 11) = 3 months. A straight line could not follow this, since months
    // differ in length.
    if (a && b && a->day == b->day && (a->year != b->year || a->month != b->month)) {
      const std::int64_t months =
          (std::int64_t{b->year} - a->year) * 12 + (std::int64_t{b->month} - a->month);
      return MonthsPattern{v[n - 1], v[0], months};
    }
  }
  const double count = static_cast<double>(n);
  // Least squares with the cell index 0..n-1 as x, whose mean is (n - 1) / 2. Centring both
  // variables leaves the slope as sxy / sxx. For 1, 2, 4 the means are 1 and 7/3, sxy is 3 and sxx
  // is 2, so the slope is 1.5.
  const double x_mean = (count - 1.0) / 2.0;
  double sum = 0;
  for (double y : v) sum += y;
  const double y_mean = sum / count;
  double sxy = 0;
  double sxx = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = static_cast<double>(i) - x_mean;
    sxy += dx * (v[i] - y_mean);
    sxx += dx * dx;
  }
  const double slope = sxx == 0 ? 0.0 : sxy / sxx;
  // The anchors are the fitted line's values at the two ends, not the cells themselves. For 1, 2,
  // 4 the last anchor is 7/3 + 1.5 = 3.8333, so the next filled value is 5.3333 and not 5.5.
  return LinearPattern{y_mean + slope * (count - 1.0 - x_mean), y_mean - x_mean * slope, slope};
}

// base + d * step * n, none on overflow.
std::optional<std::int64_t> stepped(std::int64_t base, std::int64_t step, std::uint64_t n, bool forward) {
  // Checked before the cast below, which would turn a larger n into a negative count.
  if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  std::int64_t offset = 0;
  if (__builtin_mul_overflow(step, static_cast<std::int64_t>(n), &offset)) return std::nullopt;
  // Negated by a checked subtraction, because the smallest 64-bit value has no positive
  // counterpart.
  if (!forward && __builtin_sub_overflow(std::int64_t{0}, offset, &offset)) return std::nullopt;
  std::int64_t out = 0;
  if (__builtin_add_overflow(base, offset, &out)) return std::nullopt;
  return out;
}

// Strips trailing white space one code point at a time, so "Qtr " compares as "Qtr". The inner
// loop steps back over UTF-8 continuation bytes to reach the start of the last character, which
// decode_utf8 needs.
bool is_quarter_prefix(std::string_view prefix) {
  while (!prefix.empty()) {
    std::size_t pos = prefix.size() - 1;
    while (pos > 0 && (static_cast<unsigned char>(prefix[pos]) & 0xC0) == 0x80) --pos;
    std::size_t probe = pos;
    if (!core::is_white_space(core::decode_utf8(prefix, probe))) break;
    prefix.remove_suffix(prefix.size() - pos);
  }
  return core::equals_ascii_ci(prefix, "q") || core::equals_ascii_ci(prefix, "qtr") ||
         core::equals_ascii_ci(prefix, "quarter");
}

// Computes the number from the anchor in one go, then rebuilds the text as prefix, zero padding,
// digits and suffix.
std::optional<Value> numbered_value(const NumberedPattern& p, std::uint64_t n, bool forward) {
  const std::int64_t base = forward ? p.last : p.first;
  const std::optional<std::int64_t> h = stepped(base, p.step, n, forward);
  if (!h) return std::nullopt;
  std::uint64_t k = 0;
  // Quarters wrap within 1..4 when nothing follows the number and the anchor is itself a quarter.
  // The wrap applies to the final number alone: "Qtr 3" two steps on is 5, and floor_mod(4, 4) + 1
  // gives "Qtr 1"; one step before "Qtr 1" is 0, which gives 4.
  if (p.suffix.empty() && base >= 1 && base <= 4 && is_quarter_prefix(p.prefix)) {
    k = static_cast<std::uint64_t>(floor_mod(*h - 1, 4) + 1);
  } else {
    // A number below zero is written by its magnitude, so filling backward from "Item 1" gives 0,
    // then 1, then 2. Negating in unsigned arithmetic keeps the smallest 64-bit value from
    // overflowing.
    k = *h < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(*h) : static_cast<std::uint64_t>(*h);
  }
  std::string digits = std::to_string(k);
  std::string text = p.prefix;
  // Padding only widens: with width 3, 8 becomes "008" while 1000 keeps its four digits.
  if (digits.size() < p.width) text.append(p.width - digits.size(), '0');
  text += digits;
  text += fix_ordinal_suffix(k, p.suffix);
  return Value::text_from_string(std::move(text));
}

// Positions run past either end and are wrapped back by the list length: after Sat at 6 comes 7,
// which wraps to 0, Sun; before Sun comes -1, which wraps to 6, Sat.
std::optional<Value> list_value(const ListPattern& p, std::uint64_t n, bool forward) {
  const auto m = static_cast<std::int64_t>(p.items.size());
  // The modulo below would divide by zero for an empty list.
  if (m == 0) return std::nullopt;
  const std::optional<std::int64_t> at = stepped(forward ? p.last : p.first, p.step, n, forward);
  if (!at) return std::nullopt;
  const std::string& entry = p.items[static_cast<std::size_t>(floor_mod(*at, m))];
  if (p.upper) return Value::text_from_string(core::to_upper_full(entry));
  // Entries that begin with a capital keep their own spelling even when the source was lower case,
  // so "mon" is followed by "Tue" from the built-in list.
  if (p.lower && !starts_with_upper_letter(entry)) return Value::text_from_string(core::to_lower_full(entry));
  return Value::text(entry);
}

// Moves from the anchor by months * n at once rather than month by month, so a clamped day does
// not carry over: from 31 January with a step of 1, the first value is the end of February and the
// second is 31 March again.
std::optional<Value> months_value(const MonthsPattern& p, core::DateSystem ds, std::uint64_t n,
                                  bool forward) {
  if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  std::int64_t k = 0;
  if (__builtin_mul_overflow(p.months, static_cast<std::int64_t>(n), &k)) return std::nullopt;
  if (!forward && __builtin_sub_overflow(std::int64_t{0}, k, &k)) return std::nullopt;
  const std::optional<double> serial = add_months(ds, forward ? p.last : p.first, k);
  if (!serial) return std::nullopt;
  return Value::number(*serial);
}

}  // namespace

// The order matters where lists share an entry. "May" alone is found in the short month names and
// continues with "Jun"; "May", "June" fails there and falls through to the full names. The static
// lifetime keeps the spans held by ListPattern valid after the call.
const FillLists& builtin_fill_lists() {
  static const FillLists lists = {
      {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
      {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
       "November", "December"},
      {"Q1", "Q2", "Q3", "Q4"},
  };
  return lists;
}

namespace {

// [h], [mm], [ss]: elapsed-time units, whose letters count.
bool is_elapsed_bracket(std::string_view inside) {
  if (inside.empty()) return false;
  // Setting bit 0x20 lowers an ASCII letter, so "[HH]" counts like "[hh]". The whole bracket must
  // repeat one unit, which rules out "[Red]".
  const char unit = static_cast<char>(inside.front() | 0x20);
  if (unit != 'h' && unit != 'm' && unit != 's') return false;
  return std::all_of(inside.begin(), inside.end(), [unit](char c) { return static_cast<char>(c | 0x20) == unit; });
}

// The code without its literal text, escaped characters and bracketed
// colours, conditions and locale tags: "[Red]0.00" keeps only "0.00".
std::string date_test_letters(std::string_view code) {
  // Scans once, moving i past each skipped part. A quote or bracket without its end drops the rest
  // of the code, since where the literal stops is then unknown.
  std::string out;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // These three characters take the one after them as an argument: an escaped character, a
      // space as wide as it, or a fill character. A letter there is not a date unit.
      ++i;
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      // Kept so that "[h]:mm" still shows its h, which marks the m as minutes in
      // is_date_format_code.
      if (is_elapsed_bracket(inside)) out += inside;
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool is_date_format_code(std::string_view code) {
  const std::string letters = date_test_letters(code);
  auto contains = [&](char c) { return letters.find(c) != std::string::npos; };
  // m is ambiguous, months or minutes, and a present h settles it as minutes: "h:mm" is no date,
  // "mmm" is. A d or y decides regardless, so "d h:mm" is a date.
  return contains('d') || contains('y') || (contains('m') && !contains('h'));
}

// The type of the first cell picks the branch, and a cell of another type later in the run, an
// empty one included, ends in no pattern. Formulas are ruled out up front, as even one prevents a
// series.
SeriesPattern detect_series_pattern(std::span<const FillSourceCell> cells, const FillLists& custom_lists,
                                    core::DateSystem ds, std::string_view num_fmt) {
  if (cells.empty()) return std::monostate{};
  for (const FillSourceCell& c : cells) {
    if (c.cell && c.cell->formula) return std::monostate{};
  }
  // Static because value_of returns a reference, which must stay valid for a position without a
  // stored cell.
  static const Value kEmpty;
  auto value_of = [](const FillSourceCell& c) -> const Value& { return c.cell ? c.cell->value : kEmpty; };

  if (value_of(cells.front()).is_number()) {
    std::vector<double> numbers;
    numbers.reserve(cells.size());
    for (const FillSourceCell& c : cells) {
      const Value& v = value_of(c);
      if (!v.is_number()) return std::monostate{};
      numbers.push_back(v.number_value());
    }
    return number_pattern(numbers, ds, num_fmt);
  }
  if (value_of(cells.front()).is_text()) {
    std::vector<std::string_view> texts;
    texts.reserve(cells.size());
    for (const FillSourceCell& c : cells) {
      const Value& v = value_of(c);
      if (!v.is_text()) return std::monostate{};
      texts.push_back(v.text_value());
    }
    // Lists go before running numbers because some texts fit both: "Q1" would also parse as prefix
    // "Q" and number 1.
    SeriesPattern listed = list_pattern(texts, custom_lists);
    if (!is_none(listed)) return listed;
    return numbered_pattern(texts);
  }
  return std::monostate{};
}

std::optional<Value> series_value(const SeriesPattern& pattern, core::DateSystem ds, std::uint64_t n,
                                  bool forward) {
  if (const auto* p = std::get_if<LinearPattern>(&pattern)) {
    const double d = forward ? 1.0 : -1.0;
    const double base = forward ? p->last : p->first;
    // Multiplies out from the anchor instead of adding step by step, so errors do not build up.
    // The rounding removes what is left: 0.1 + 0.1 * 2 is 0.30000000000000004 in binary and comes
    // out as 0.3.
    return Value::number(to_15_significant_digits(base + p->step * static_cast<double>(n) * d));
  }
  if (const auto* p = std::get_if<NumberedPattern>(&pattern)) return numbered_value(*p, n, forward);
  if (const auto* p = std::get_if<ListPattern>(&pattern)) return list_value(*p, n, forward);
  if (const auto* p = std::get_if<MonthsPattern>(&pattern)) return months_value(*p, ds, n, forward);
  return std::nullopt;
}

// Takes the pattern detect_series_pattern found for the same cells. A lone number with a date
// format already has a pattern there, so it falls to the last return and repeats, while a plain 5
// goes on to 6 and 7.
SeriesPattern alternate_pattern(const SeriesPattern& pattern, std::span<const FillSourceCell> cells) {
  if (is_none(pattern) && cells.size() == 1 && cells[0].cell && !cells[0].cell->formula &&
      cells[0].cell->value.is_number()) {
    const double v = cells[0].cell->value.number_value();
    return LinearPattern{v, v, 1.0};
  }
  return std::monostate{};
}

std::optional<NumberedText> parse_numbered_text(std::string_view text) {
  // ASCII digits never occur inside a multi-byte UTF-8 sequence, so bytes do.
  const std::size_t last = text.find_last_of("0123456789");
  if (last == std::string_view::npos) return std::nullopt;
  std::size_t first = last;
  while (first > 0 && text[first - 1] >= '0' && text[first - 1] <= '9') --first;
  const std::string_view digits = text.substr(first, last - first + 1);
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Digits too many for 64 bits make the text unnumbered instead of wrapping or saturating.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  NumberedText out;
  out.prefix = std::string(text.substr(0, first));
  out.suffix = std::string(text.substr(last + 1));
  out.number = number;
  // "007" gives width 3, while "0" and "10" give 1, meaning no padding.
  out.width = digits.size() >= 2 && digits[0] == '0' ? static_cast<std::uint32_t>(digits.size()) : 1;
  return out;
}

std::string fix_ordinal_suffix(std::uint64_t k, std::string_view suffix) {
  // Too short for an ordinal ending; the code below reads two bytes.
  if (suffix.size() < 2) return std::string(suffix);
  const char a = core::ascii_lower(suffix[0]);
  const char b = core::ascii_lower(suffix[1]);
  const bool ordinal =
      (a == 's' && b == 't') || (a == 'n' && b == 'd') || (a == 'r' && b == 'd') || (a == 't' && b == 'h');
  if (!ordinal) return std::string(suffix);
  if (suffix.size() > 2) {
    std::size_t pos = 2;
    const char32_t next = core::decode_utf8(suffix, pos);
    // A letter or digit right after the pair means it only starts a longer word: "street" is left
    // alone, while "st place" still has its ending adjusted.
    if (core::is_alphabetic(next) || core::is_numeric(next)) return std::string(suffix);
  }
  const char* replaced = "th";
  const std::uint64_t last_two = k % 100;
  // 11, 12 and 13 take "th" in each hundred, so 111 gives "th" although it ends in 1, while 121
  // gives "st".
  if (last_two < 11 || last_two > 13) {
    switch (k % 10) {
      case 1:
        replaced = "st";
        break;
      case 2:
        replaced = "nd";
        break;
      case 3:
        replaced = "rd";
        break;
      default:
        break;
    }
  }
  const auto is_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  std::string out(replaced);
  // Capitals are kept when both letters had them: "ST" becomes "ND" for 2, but "St" becomes "nd".
  if (is_upper(suffix[0]) && is_upper(suffix[1])) out = core::to_ascii_upper(out);
  out += suffix.substr(2);
  return out;
}

double to_15_significant_digits(double x) {
  // log10 below has no finite result for 0, and infinities and NaN have no digits to round.
  if (x == 0 || !std::isfinite(x)) return x;
  const double e = std::floor(std::log10(std::fabs(x)));
  // Scales x so that 15 digits stand before the point: for 123.456 e is 2 and s is 1e12. Integers
  // of that size are exact in a double, so round works on the intended digit.
  const double s = std::pow(10.0, 14.0 - e);
  // For a very small x the scale overflows, as 1e-300 would need 1e314; x is then returned as it
  // is.
  if (!std::isfinite(s) || s == 0) return x;
  return std::round(x * s) / s;
}

std::optional<double> add_months(core::DateSystem ds, double serial, std::int64_t k) {
  const std::optional<core::DateTimeParts> d = core::serial_to_datetime(ds, serial);
  if (!d) return std::nullopt;
  std::int64_t t = 0;
  // Counts months from year 0 so that one addition carries across years. January 2024 is 2024 * 12
  // + 0 = 24288; with k = -1, 24287 splits into year 2023 and month 11 + 1 = 12.
  if (__builtin_mul_overflow(std::int64_t{d->year}, std::int64_t{12}, &t) ||
      __builtin_add_overflow(t, std::int64_t{d->month} - 1, &t) || __builtin_add_overflow(t, k, &t)) {
    return std::nullopt;
  }
  const std::int64_t year = floor_div(t, 12);
  const std::int64_t month = floor_mod(t, 12) + 1;
  if (year < std::numeric_limits<std::int32_t>::min() || year > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  // The date rules would read years 0 to 1899 as 1900 and later.
  if (year < 1900) return std::nullopt;
  // 31 January plus one month becomes 28 or 29 February rather than running into March.
  const std::int64_t day = std::min<std::int64_t>(d->day, core::days_in_month(year, month));
  return core::date_to_serial(ds, year, month, day);
}

// Works in three moves: off a weekend, then whole weeks, then the remaining days one by one. This
// keeps the day loop to fewer than five counted days however large the step is.
std::optional<double> add_weekdays(core::DateSystem ds, double serial, double step) {
  const double magnitude = std::trunc(std::fabs(step));
  std::int64_t c = 0;
  // A NaN step becomes 0 here, since converting it to an integer is undefined. The limit below is
  // 2^63 as a double, one past the largest 64-bit integer, so it must be caught before the cast
  // too.
  if (!(magnitude == magnitude)) {
    c = 0;
  } else if (magnitude >= 9223372036854775807.0) {
    c = std::numeric_limits<std::int64_t>::max();
  } else {
    c = static_cast<std::int64_t>(magnitude);
  }
  const int s = step > 0 ? 1 : (step < 0 ? -1 : 0);
  // A step that truncates to zero returns the serial untouched, without checking that it is on the
  // calendar.
  if (c == 0 || s == 0) return serial;
  std::optional<core::DateTimeParts> d = core::serial_to_datetime(ds, serial);
  if (!d) return std::nullopt;
  double cur = serial;
  // Weekday 0 is Sunday and 6 is Saturday. Leaving the weekend uses up one step: Saturday plus 1
  // lands on Monday, Sunday minus 1 on Friday. The later moves then start from a working day.
  if (d->weekday == 6 || d->weekday == 0) {
    if (s > 0) {
      cur += d->weekday == 6 ? 2 : 1;
    } else {
      cur -= d->weekday == 6 ? 1 : 2;
    }
    --c;
    if (!core::serial_to_datetime(ds, cur)) return std::nullopt;
  }
  std::int64_t weeks_days = 0;
  // Five working days span seven calendar days and keep the weekday. Friday plus 6 is one week to
  // the next Friday with a remainder of 1, which the loop turns into Monday.
  if (__builtin_mul_overflow(c / 5, std::int64_t{7} * s, &weeks_days)) return std::nullopt;
  cur += static_cast<double>(weeks_days);
  if (!core::serial_to_datetime(ds, cur)) return std::nullopt;
  std::int64_t r = c % 5;
  while (r > 0) {
    cur += s;
    d = core::serial_to_datetime(ds, cur);
    if (!d) return std::nullopt;
    // Weekend days are crossed without being counted.
    if (d->weekday >= 1 && d->weekday <= 5) --r;
  }
  return cur;
}

}  // namespace tabloom::engine
