// Regional typed input: localized TRUE/FALSE words, the region's currency,
// its date order and separators, decimal mark and digit grouping, falling
// back to the en-US reading for whatever is not regional.
#include <array>
#include <vector>

#include "core/region.h"
#include "core/ascii.h"
#include "core/typed_input.h"
#include "core/unicode.h"

namespace tabloom::core {

namespace {

// Longer texts are not examined at all.
constexpr std::size_t kMaxExaminedBytes = 32767;

struct CurrencyCodes {
  std::string_view whole;
  std::string_view decimals;
};

// Implied formats of currency amounts, by region number.
constexpr std::array<CurrencyCodes, kRegionCount> kCurrencyCodes = {{
    {"\"$\"#,##0", "\"$\"#,##0.00"},            // en-US (read by the en-US rules instead)
    {"\"£\" #,##0", "\"£\" #,##0.00"},          // en-GB
    {"\"₹\" #,##,##0", "\"₹\" #,##,##0.00"},    // en-IN
    {"\"CHF\" #,##0", "\"CHF\" #,##0.00"},      // en-CH
    {"#,##0 \"€\"", "#,##0.00 \"€\""},          // es-ES
    {"#,##0 \"€\"", "#,##0.00 \"€\""},          // de-DE
    {"\"CHF\" #,##0", "\"CHF\" #,##0.00"},      // de-CH
    {"#,##0 \"€\"", "#,##0.00 \"€\""},          // fr-FR
    {"#,##0 \"CHF\"", "#,##0.00 \"CHF\""},      // fr-CH
    {"#,##0 \"€\"", "#,##0.00 \"€\""},          // it-IT
    {"\"CHF\" #,##0", "\"CHF\" #,##0.00"},      // it-CH
    {"\"€\" #,##0", "\"€\" #,##0.00"},          // nl-NL
    {"\"R$\" #,##0", "\"R$\" #,##0.00"},        // pt-BR
    {"#,##0 \"€\"", "#,##0.00 \"€\""},          // pt-PT
    {"#,##0 \"₽\"", "#,##0.00 \"₽\""},          // ru-RU
    {"#,##0 \"Kč\"", "#,##0.00 \"Kč\""},        // cs-CZ
    {"\"¥\" #,##0", "\"¥\" #,##0.00"},          // ja-JP
    {"\"₩\" #,##0", "\"₩\" #,##0.00"},          // ko-KR
    {"\"¥\" #,##0", "\"¥\" #,##0.00"},          // zh-CN
    {"\"NT$\" #,##0", "\"NT$\" #,##0.00"},      // zh-TW
    {"#,##0 \"грн\"", "#,##0.00 \"грн\""},      // uk-UA
}};

// Symbols typed after a Ukrainian amount, tried in this order.
constexpr std::array<std::string_view, 3> kHryvniaSymbols = {"грн.", "грн", "₴"};


bool all_ascii_digits(std::string_view s) {
  for (char c : s) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

ParsedInput text_result(std::string_view text) { return ParsedInput{Value::text(text), std::nullopt}; }

// A Number that carries an implied format: the only reading of a date part
// that a following time can join.
bool is_dated(const ParsedInput& r) { return r.value.is_number() && r.number_format.has_value(); }

// Localized TRUE and FALSE.
std::optional<ParsedInput> parse_bool_word(std::string_view t, Region region) {
  if (region != Region::EsES && region != Region::UkUA) return std::nullopt;
  // Upper-casing keeps at least one byte of a character of at most four, so a
  // longer text cannot become one of the words (none over 16 bytes).
  if (t.size() > 64) return std::nullopt;
  const std::string upper = to_upper_full(t);
  const std::string_view yes = region == Region::EsES ? "VERDADERO" : "ІСТИНА";
  const std::string_view no = region == Region::EsES ? "FALSO" : "ХИБНІСТЬ";
  if (upper == yes) return ParsedInput{Value::boolean(true), std::nullopt};
  if (upper == no) return ParsedInput{Value::boolean(false), std::nullopt};
  return std::nullopt;
}

std::optional<ParsedInput> parse_currency_input(std::string_view t, DateSystem ds, Region region) {
  std::optional<std::string_view> amount;
  if (region == Region::UkUA) {
    for (std::string_view symbol : kHryvniaSymbols) {
      if (t.ends_with(symbol)) {
        amount = trim_white_space(t.substr(0, t.size() - symbol.size()));
        break;
      }
    }
  } else {
    const RegionCurrency cur = currency(region);
    if (cur.symbol_after && t.ends_with(cur.symbol)) {
      amount = trim_white_space(t.substr(0, t.size() - cur.symbol.size()));
    } else if (!cur.symbol_after && t.starts_with(cur.symbol)) {
      amount = trim_white_space(t.substr(cur.symbol.size()));
    }
  }
  if (!amount) return std::nullopt;
  const std::optional<std::string> c = canonicalize_number_text(*amount, region, currency_decimal_separator(region));
  if (!c) return std::nullopt;
  ParsedInput read = parse_typed_input_basic(*c, ds);
  if (!read.value.is_number()) return std::nullopt;
  const std::size_t dot = c->find('.');
  const bool decimals = dot != std::string::npos && dot + 1 < c->size();
  const CurrencyCodes& codes = kCurrencyCodes[static_cast<std::size_t>(region)];
  return ParsedInput{std::move(read.value), std::string(decimals ? codes.decimals : codes.whole)};
}

// The format of a date followed by a time: the date code by the region (or,
// month first, by the date part's own format), then the time code.
std::string date_time_code(Region region, std::string_view date_format, const TimeOfDay& time) {
  std::string code;
  if (day_first(region)) {
    code = date_separator(region) == U'.' ? "dd.mm.yyyy" : "dd/mm/yyyy";
  } else if (date_format.starts_with("yyyy-")) {
    code = "yyyy-mm-dd";
  } else if (date_format.starts_with("yyyy/")) {
    code = "yyyy/m/d";
  } else {
    code = "m/d/yyyy";
  }
  code += time.has_seconds ? " h:mm:ss" : " h:mm";
  if (time.has_ampm) code += " AM/PM";
  return code;
}

ParsedInput join_time(const ParsedInput& date, const TimeOfDay& time, Region region) {
  return ParsedInput{Value::number(date.value.number_value() + time.fraction),
                     date_time_code(region, *date.number_format, time)};
}

bool is_bare_mark(std::string_view word) {
  const std::string_view w = trim_white_space(word);
  return equals_ascii_ci(w, "am") || equals_ascii_ci(w, "pm") || equals_ascii_ci(w, "a") || equals_ascii_ci(w, "p");
}

// The space (U+0020) that begins the time part of the trimmed text t, or npos:
// the last space, except that a last word that is only an AM/PM mark stays
// with the word before it ("10:00 PM"), which it needs to be read as a time.
std::size_t time_split(std::string_view t) {
  const std::size_t last = t.rfind(' ');
  if (last == std::string_view::npos || !is_bare_mark(t.substr(last + 1))) return last;
  const std::string_view before = trim_white_space(t.substr(0, last));
  return before.rfind(' ');
}

// Up to three pieces of t cut at the region's date separators; `count` is the
// true number of pieces when there are more.
struct DatePieces {
  std::array<std::string_view, 3> piece{};
  std::size_t count = 0;
};

// `dots`: '.' separates pieces too.
DatePieces cut_date_pieces(std::string_view t, Region region, bool dots) {
  DatePieces p;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    // Every date separator is ASCII, so bytes of longer characters never match.
    if (i < t.size() && !(dots && t[i] == '.') &&
        !accepts_date_separator(region, static_cast<unsigned char>(t[i])))
      continue;
    if (p.count < p.piece.size()) p.piece[p.count] = t.substr(start, i - start);
    if (++p.count > p.piece.size()) break;
    start = i + 1;
  }
  return p;
}

// Steps after the date-and-time reading: regional dates, then regional
// numbers, then the en-US reading of the text as typed.
ParsedInput read_dates_and_numbers(std::string_view typed, std::string_view t, DateSystem ds, Region region) {
  const std::optional<std::string> canonical = canonicalize_region_number(t, region);
  // German users write dates with dots (31.12.2024) whatever the region's
  // separator; a text that is a number by the three-digit groups
  // (1.234.567) stays a number.
  const DatePieces p = cut_date_pieces(t, region, region == Region::DeDE && !canonical);
  if (p.count == 3) {
    const auto a = parse_integer_token(p.piece[0]);
    const auto b = parse_integer_token(p.piece[1]);
    const auto c = parse_integer_token(p.piece[2]);
    const bool integers = a && b && c;
    const std::string_view pattern = short_date_pattern(region);
    if (integers && pattern.starts_with("yyyy") && p.piece[0].size() == 4) {
      if (const auto serial = valid_date_serial(ds, *a, *b, *c)) {
        return ParsedInput{Value::number(*serial), std::string(pattern)};
      }
    }
    if (day_first(region) && p.piece[2].size() >= 2) {
      // The year is taken as typed: a two-digit year is no date here.
      if (integers) {
        if (const auto serial = valid_date_serial(ds, *c, *b, *a)) {
          return ParsedInput{Value::number(*serial), std::string(pattern)};
        }
      }
      // An impossible day-first date stays text rather than being read month first.
      const bool digit_pieces = !p.piece[0].empty() && !p.piece[1].empty() && all_ascii_digits(p.piece[0]) &&
                                all_ascii_digits(p.piece[1]) && all_ascii_digits(p.piece[2]);
      if (digit_pieces) return text_result(typed);
    }
  }
  if (canonical) {
    ParsedInput read = parse_typed_input_basic(*canonical, ds);
    if (!read.value.is_empty() && !read.value.is_text()) return read;
  }
  return parse_typed_input_basic(typed, ds);
}

// The reading of one level of text whose own time part does not apply.
ParsedInput read_level(std::string_view typed, std::string_view t, DateSystem ds, Region region) {
  if (auto word = parse_bool_word(t, region)) return std::move(*word);
  if (auto amount = parse_currency_input(t, ds, region)) return std::move(*amount);
  return read_dates_and_numbers(typed, t, ds, region);
}

}  // namespace

// A text whose last word (or last two, "10:00 PM") reads as a time is read by
// reading the rest as its date part, at any depth ("d t1 t2 ..."). This walks
// down the date parts iteratively and then joins the times on the way back up.
//
// Two facts keep that linear. A text ending in a time is never a localized
// TRUE/FALSE or a currency amount (both are refused at its last word), so on
// such a level only the time needs reading on the way down. And the en-US
// date reader never reads a text ending in a time as a date, so a level whose
// date part is not dated can be dated itself only when its date part is the
// deepest one; above any other break nothing is dated, and the top level's
// own reading is the result.
ParsedInput parse_typed_input(std::string_view text, DateSystem ds, Region region) {
  if (region == Region::EnUS || text.empty() || text.front() == '\'') return parse_typed_input_basic(text, ds);
  if (text.size() > kMaxExaminedBytes) return text_result(text);

  struct Level {
    std::string_view typed;  // the text of the level as given
    std::string_view t;      // trimmed
  };
  const Level top{text, trim_white_space(text)};
  std::vector<TimeOfDay> times;  // times[i]: the time part of level i
  Level above_bottom = top;      // the level just above the deepest one
  Level level = top;
  ParsedInput bottom;
  while (true) {
    if (level.typed.front() == '\'') {  // a date part that is explicitly text
      bottom = parse_typed_input_basic(level.typed, ds);
      break;
    }
    const std::size_t split = time_split(level.t);
    std::optional<TimeOfDay> time;
    if (split != std::string_view::npos) time = parse_time_of_day(level.t.substr(split + 1));
    if (!time) {
      bottom = read_level(level.typed, level.t, ds, region);
      break;
    }
    times.push_back(*time);
    above_bottom = level;
    const std::string_view date_part = level.t.substr(0, split);
    level = Level{date_part, trim_white_space(date_part)};
  }

  const std::size_t depth = times.size();
  ParsedInput r = std::move(bottom);
  for (std::size_t i = depth; i-- > 0;) {
    if (is_dated(r)) {
      r = join_time(r, times[i], region);
    } else if (i + 1 == depth) {
      r = read_dates_and_numbers(above_bottom.typed, above_bottom.t, ds, region);
    } else {
      return read_dates_and_numbers(top.typed, top.t, ds, region);
    }
  }
  return r;
}

std::optional<std::string> canonicalize_region_number(std::string_view text, Region region) {
  return canonicalize_number_text(text, region, decimal_separator(region));
}

std::optional<std::string> canonicalize_number_text(std::string_view text, Region region, char32_t decimal_mark) {
  std::string_view rest = text;
  std::string_view sign;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    sign = rest.substr(0, 1);
    rest.remove_prefix(1);
  }
  const bool percent = !rest.empty() && rest.back() == '%';
  if (percent) rest.remove_suffix(1);
  rest = trim_white_space(rest);

  std::string mark;
  append_utf8(mark, decimal_mark);
  std::string_view integer = rest;
  std::optional<std::string_view> fraction;
  if (const std::size_t at = rest.find(mark); at != std::string_view::npos) {
    integer = rest.substr(0, at);
    fraction = rest.substr(at + mark.size());
    if (fraction->find(mark) != std::string_view::npos) return std::nullopt;
    if (fraction->empty() || !all_ascii_digits(*fraction)) return std::nullopt;
  }

  std::vector<std::string_view> groups;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < integer.size();) {
    const std::size_t at = pos;
    if (accepts_group_separator(region, decode_utf8(integer, pos))) {
      groups.push_back(integer.substr(start, at - start));
      start = pos;
    }
  }
  groups.push_back(integer.substr(start));

  const auto [first, later] = digit_grouping(region);
  if (groups.size() >= 2) {
    const auto size = [](std::string_view g) { return static_cast<int>(g.size()); };
    if (size(groups.front()) < 1 || size(groups.front()) > later) return std::nullopt;
    if (size(groups.back()) != first) return std::nullopt;
    for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
      if (size(groups[i]) != later) return std::nullopt;
    }
  }
  for (std::string_view g : groups) {
    if (!all_ascii_digits(g)) return std::nullopt;
  }

  std::string out(sign);
  if (groups.size() == 1 || first == later) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (i > 0) out += ',';
      out += groups[i];
    }
  } else {
    // Regroup by threes, which is what the en-US reading takes.
    std::string digits;
    for (std::string_view g : groups) digits += g;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
  }
  if (fraction) {
    out += '.';
    out += *fraction;
  }
  if (percent) out += '%';
  return out;
}

std::optional<double> parse_day_first_date(std::string_view text, DateSystem ds, char32_t separator) {
  if (separator != U'-' && separator != U'.' && separator != U'/') return std::nullopt;
  const char sep = static_cast<char>(separator);
  const std::string_view t = trim_white_space(text);
  std::array<std::string_view, 3> pieces{};
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && t[i] != sep) continue;
    if (count == pieces.size()) return std::nullopt;
    pieces[count++] = t.substr(start, i - start);
    start = i + 1;
  }
  if (count != 3) return std::nullopt;
  for (std::string_view piece : pieces) {
    if (piece.empty() || !all_ascii_digits(piece)) return std::nullopt;
  }
  const auto day = parse_integer_token(pieces[0]);
  const auto month = parse_integer_token(pieces[1]);
  auto year = parse_integer_token(pieces[2]);
  if (!day || !month || !year) return std::nullopt;
  if (pieces[2].size() <= 2) *year = *year < 30 ? 2000 + *year : 1900 + *year;
  return valid_date_serial(ds, *year, *month, *day);
}

}  // namespace tabloom::core
