// The en-US reading of typed cell text: the entry points, number tokens,
// plain numbers (signs, dollar, percent, thousands, exponents), fractions and
// parentheses. Dates and times are in typed_input_date.cpp.
#include "core/typed_input.h"
#include "core/ascii.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/unicode.h"

namespace tabloom::core {

namespace {

constexpr std::string_view kFmtGrouped = "#,##0";
constexpr std::string_view kFmtGroupedDecimals = "#,##0.00";
constexpr std::string_view kFmtPercent = "0%";
constexpr std::string_view kFmtPercentDecimals = "0.00%";
constexpr std::string_view kFmtDollar = "\"$\"#,##0";
constexpr std::string_view kFmtDollarDecimals = "\"$\"#,##0.00";
constexpr std::string_view kFmtExponent = "0.00E+00";
constexpr std::string_view kFmtFraction = "# ?/?";

// True for an empty view, so callers check the length themselves.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_ascii_digit(c)) return false;
  return true;
}

std::string_view trim_left(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    // `next` is advanced by the decoder and copied to `pos` only once the character proves to be
    // white space, so the cut falls on a character boundary.
    if (!is_white_space(decode_utf8(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_right(std::string_view s) {
  const std::string_view t = trim_white_space(s);
  // An all-blank text returns here, so the pointer difference below is taken only for a non-empty
  // trimmed view, which must point into `s`.
  if (t.empty()) return {};
  return s.substr(0, static_cast<std::size_t>(t.data() - s.data()) + t.size());
}

// Reads the digits of an exponent, saturating far beyond any double's range.
std::int64_t saturating_exponent(std::string_view digits, bool negative) {
  std::int64_t e = 0;
  for (char c : digits) {
    // Once the value reaches a thousand million, further digits are dropped. The largest result is
    // 9,999,999,999, so neither this nor the sums in is_overflow can exceed 64 bits.
    if (e < 1'000'000'000) e = e * 10 + (c - '0');
  }
  return negative ? -e : e;
}

// An out-of-range decimal is an overflow when its leading significant digit
// stands at a non-negative power of ten, an underflow otherwise.
bool is_overflow(std::string_view mantissa, std::int64_t exponent) {
  std::size_t point = mantissa.find('.');
  if (point == std::string_view::npos) point = mantissa.size();
  std::int64_t index = 0;  // index among digits
  for (char c : mantissa) {
    if (c == '.') continue;
    if (c != '0') break;
    ++index;
  }
  const std::int64_t digits_before_point = static_cast<std::int64_t>(point);
  // For "0.001" with exponent 400, one digit stands before the point and three zeros lead, so 400
  // + 1 - 3 - 1 = 397 and it overflows. For "1" with exponent -400 the sum is -400, an underflow.
  return exponent + digits_before_point - index - 1 >= 0;
}

struct PlainNumber {
  double value;
  std::optional<std::string_view> format;
};

// Peels off sign, dollar and percent in that order, removes the grouping commas, and leaves the
// bare digits to parse_decimal_token. The format stays empty for a number typed plainly, such as
// "1.5".
std::optional<PlainNumber> parse_plain_number(std::string_view t) {
  std::string_view rest = t;
  bool negative = false;
  if (!rest.empty() && rest.front() == '-') {
    negative = true;
    rest = trim_left(rest.substr(1));
  } else if (!rest.empty() && rest.front() == '+') {
    rest = trim_left(rest.substr(1));
  }
  bool dollar = false;
  if (!rest.empty() && rest.front() == '$') {
    dollar = true;
    rest = trim_left(rest.substr(1));
    // A minus after the dollar counts only if none came before. "$-5" is -5, while "-$-5" keeps
    // its second minus and fails the first-character check below.
    if (!negative && !rest.empty() && rest.front() == '-') {
      negative = true;
      rest.remove_prefix(1);
    }
  }
  bool percent = false;
  if (!rest.empty() && rest.back() == '%') {
    percent = true;
    rest = trim_right(rest.substr(0, rest.size() - 1));
  }
  // The first-character check below reads s.front(), so inputs such as "-" or "$%" must stop here.
  if (rest.empty()) return std::nullopt;

  const bool grouped = rest.find(',') != std::string_view::npos;
  std::string joined;
  std::string_view s = rest;
  if (grouped) {
    const std::size_t point = rest.find('.');
    // Only the part before the point is grouped: "1,234.5" gives the groups "1" and "234", then
    // ".5" is appended to make "1234.5". A comma after the point is copied along and refused by
    // the character check.
    std::string_view integer = rest.substr(0, point);
    bool first = true;
    while (true) {
      const std::size_t comma = integer.find(',');
      const std::string_view group = integer.substr(0, comma);
      // The first group has one to three digits and each later one exactly three, so "12,34" and
      // ",123" are refused.
      const bool size_ok = first ? (group.size() >= 1 && group.size() <= 3) : group.size() == 3;
      // Groups hold digits only, so "1,2e3" is no number.
      if (!size_ok || !all_digits(group)) return std::nullopt;
      joined.append(group);
      first = false;
      if (comma == std::string_view::npos) break;
      integer.remove_prefix(comma + 1);
    }
    if (point != std::string_view::npos) joined.append(rest.substr(point));
    // `s` now views `joined`, which must outlive every later use of `s`.
    s = joined;
  }

  // parse_decimal_token also takes a sign, inf and nan. This check and the loop below keep out a
  // second sign and those words, so they are not read as typed numbers.
  if (!(is_ascii_digit(s.front()) || s.front() == '.')) return std::nullopt;
  for (char c : s) {
    if (!(is_ascii_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
  }
  const std::optional<double> read = parse_decimal_token(s);
  // A value too large for a double, such as "1e999", comes back as an infinity and is no plain
  // number.
  if (!read || !std::isfinite(*read)) return std::nullopt;

  double x = *read;
  if (percent) x /= 100.0;
  if (negative) x = -x;

  const bool has_point = s.find('.') != std::string_view::npos;
  std::optional<std::string_view> format;
  // The first matching case wins, so "$1,234.50" gets the dollar format rather than the grouped
  // one. Both "$5" and "$5.00" are dollars, but only the second shows decimals.
  if (dollar) {
    format = has_point ? kFmtDollarDecimals : kFmtDollar;
  } else if (percent) {
    format = has_point ? kFmtPercentDecimals : kFmtPercent;
  } else if (s.find_first_of("eE") != std::string_view::npos) {
    format = kFmtExponent;
  } else if (grouped) {
    format = has_point ? kFmtGroupedDecimals : kFmtGrouped;
  }
  return PlainNumber{x, format};
}

// Whole part, a space, numerator/denominator: "1 1/2", "-1 1/2".
std::optional<double> parse_fraction_input(std::string_view t) {
  const std::size_t space = t.find(' ');
  // The space is what marks a fraction. "1/2" stops here and goes on to the date reading, where it
  // is the second of January.
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view whole_text = t.substr(0, space);
  // The sign is set aside so that the fraction adds to the size of the whole part: "-1 1/2" is 1 +
  // 0.5, then negated to -1.5. Adding to -1 directly would give -0.5.
  const bool negative = !whole_text.empty() && whole_text.front() == '-';
  while (!whole_text.empty() && whole_text.front() == '-') whole_text.remove_prefix(1);
  const std::optional<double> whole = parse_decimal_token(whole_text);
  if (!whole) return std::nullopt;

  const std::string_view rest = trim_white_space(t.substr(space + 1));
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // The token reader takes no blanks, so "1 1 / 2" with spaces around the slash is refused.
  const std::optional<double> numerator = parse_decimal_token(rest.substr(0, slash));
  const std::optional<double> denominator = parse_decimal_token(rest.substr(slash + 1));
  if (!numerator || !denominator) return std::nullopt;
  if (*denominator == 0.0 || !std::isfinite(*whole)) return std::nullopt;
  const double value = *whole + *numerator / *denominator;
  return negative ? -value : value;
}

}  // namespace

// Checks the whole grammar by hand and uses from_chars only for the conversion, so the accepted
// forms are fixed here. The sign is held back and applied at the end, because from_chars refuses a
// leading '+'.
std::optional<double> parse_decimal_token(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (equals_ascii_ci(body, "inf") || equals_ascii_ci(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (equals_ascii_ci(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // digits [. digits] | . digits, then an optional exponent.
  std::size_t i = 0;
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone does
  // not.
  std::size_t digit_count = 0;
  while (i < body.size() && is_ascii_digit(body[i])) ++i, ++digit_count;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_ascii_digit(body[i])) ++i, ++digit_count;
  }
  if (digit_count == 0) return std::nullopt;
  const std::size_t mantissa_end = i;
  std::int64_t exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) exponent_negative = body[i++] == '-';
    const std::size_t exponent_start = i;
    while (i < body.size() && is_ascii_digit(body[i])) ++i;
    // An exponent mark needs digits, so "1e" and "1e+" are not read as 1.
    if (i == exponent_start) return std::nullopt;
    exponent = saturating_exponent(body.substr(exponent_start, i - exponent_start), exponent_negative);
  }
  if (i != body.size()) return std::nullopt;

  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // from_chars reports too large and too small with the same code and leaves `value` unchanged, so
  // the text decides: "1e400" becomes an infinity and "1e-400" becomes 0.
  if (ec == std::errc::result_out_of_range) {
    value = is_overflow(body.substr(0, mantissa_end), exponent) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::int64_t> parse_integer_token(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Checking the digits after the sign matters for "+-5": with its plus dropped, from_chars would
  // otherwise read it as -5.
  if (digits.empty() || !all_digits(digits)) return std::nullopt;
  // from_chars takes a leading '-' but not '+'.
  const std::string_view number = (!text.empty() && text.front() == '+') ? digits : text;
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // An integer beyond 64 bits yields nothing; it is not clamped.
  if (ec != std::errc() || ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<std::pair<double, std::optional<std::string>>> parse_number_with_format(std::string_view t,
                                                                                       DateSystem ds) {
  // Each pair of parentheses negates what it encloses; a loop over the pairs
  // keeps deep nesting off the stack.
  bool negate = false;
  // "(5)" is -5 and "((5))" is 5 again. A typed minus inside counts too, so "(-5)" is 5.
  while (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    negate = !negate;
    t = trim_white_space(t.substr(1, t.size() - 2));
  }
  // Reached for blank input and for "()", whose contents are empty.
  if (t.empty()) return std::nullopt;

  double value = 0.0;
  std::optional<std::string> format;
  if (const std::optional<PlainNumber> plain = parse_plain_number(t)) {
    value = plain->value;
    if (plain->format) format = std::string(*plain->format);
  } else if (const std::optional<double> fraction = parse_fraction_input(t)) {
    value = *fraction;
    format = std::string(kFmtFraction);
  } else if (auto date_time = parse_date_time_input(t, ds)) {
    value = date_time->first;
    format = std::move(date_time->second);
  } else {
    return std::nullopt;
  }
  return std::pair<double, std::optional<std::string>>{negate ? -value : value, std::move(format)};
}

std::optional<double> parse_numeric_text(std::string_view text, DateSystem ds) {
  auto read = parse_number_with_format(trim_white_space(text), ds);
  if (!read) return std::nullopt;
  return read->first;
}

std::optional<double> parse_numeric_text_default(std::string_view text) {
  return parse_numeric_text(text, DateSystem::D1900);
}

ParsedInput parse_typed_input_basic(std::string_view text, DateSystem ds) {
  if (text.empty()) return ParsedInput{Value(), std::nullopt};
  // Tested on the untrimmed text and before the other readings, so "'123" becomes the text 123 and
  // "'TRUE" stays text.
  if (text.front() == '\'') return ParsedInput{Value::text(text.substr(1)), std::nullopt};
  const std::string_view t = trim_white_space(text);
  if (equals_ascii_ci(t, "TRUE")) return ParsedInput{Value::boolean(true), std::nullopt};
  if (equals_ascii_ci(t, "FALSE")) return ParsedInput{Value::boolean(false), std::nullopt};
  if (const std::optional<CellError> error = parse_cell_error(t)) {
    return ParsedInput{Value::error(*error), std::nullopt};
  }
  if (auto read = parse_number_with_format(t, ds)) {
    return ParsedInput{Value::number(read->first), std::move(read->second)};
  }
  // Keeps the text as typed, with its outer blanks, not the trimmed `t`.
  return ParsedInput{Value::text(text), std::nullopt};
}

}  // namespace tabloom::core
