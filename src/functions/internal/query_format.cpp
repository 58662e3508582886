// The QUERY format patterns: choosing the kind of a pattern for a value,
// reading date and number patterns, and writing values with them.
#include "functions/internal/query_format.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/date.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// Turns one value into text by a format pattern. format_query_value picks the reading: "@" hands
// the value back, logicals take a pair of words, and other values are tried against a date pattern
// first and a number pattern after that. The parse functions check a pattern and reduce it to a
// small structure, and the render functions write a number from that structure alone. Failures
// travel back as cell errors, except that a failed date parse only moves on to the number reading.
constexpr std::size_t kMaxDatePatternBytes = 64;
// The render buffer of 400 characters depends on this staying small: 309 integer digits, a sign, a
// point and six decimals take 317.
constexpr int kMaxDecimals = 6;

constexpr std::array<std::string_view, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kLongMonths = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};

bool is_date_separator(char c) { return c == ' ' || c == ',' || c == '-' || c == '.' || c == '/'; }

// The width is a minimum: 5 at width 2 becomes "05", while 123 stays "123".
void append_padded(std::string& out, std::int64_t number, std::size_t width) {
  const std::string digits = std::to_string(number);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// Gives at least one section, and empty ones are kept: "0;" yields "0" and "". The sections are
// views into the pattern and must not outlive it.
std::vector<std::string_view> split_sections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = pattern.find(';', start);
    if (at == std::string_view::npos) {
      sections.push_back(pattern.substr(start));
      return sections;
    }
    sections.push_back(pattern.substr(start, at - start));
    start = at + 1;
  }
}

// Takes exactly one colon with a non-empty word on each side, such as "yes:no".
FunctionResult format_logical(std::string_view pattern, bool value) {
  if (pattern.find(';') != std::string_view::npos) return CellError::Value;
  const std::size_t colon = pattern.find(':');
  if (colon == std::string_view::npos) return CellError::Value;
  const std::string_view yes = pattern.substr(0, colon);
  const std::string_view no = pattern.substr(colon + 1);
  if (yes.empty() || no.empty() || no.find(':') != std::string_view::npos) return CellError::Value;
  return Value::text(value ? yes : no);
}

// The sections are for positive, negative and zero numbers. All of them are checked before the
// value is looked at, so a bad pattern is an error even for a null.
FunctionResult format_number(std::string_view pattern, const Value& value) {
  const std::vector<std::string_view> sections = split_sections(pattern);
  if (sections.size() > 3) return CellError::Value;
  bool parentheses = false;
  if (sections.size() >= 2) {
    const std::string_view first = sections[0];
    const std::string_view second = sections[1];
    // The length test comes first, so front() and back() are not reached on an empty section.
    // "0.0" of 3 characters needs "(0.0)" of 5.
    const bool wraps = second.size() == first.size() + 2 && second.front() == '(' && second.back() == ')' &&
                       second.substr(1, first.size()) == first;
    if (first.empty() || !wraps) return CellError::Value;
    parentheses = true;
  }
  // The second section needs no parse of its own, as it is the first one inside parentheses.
  ArgResult<QueryNumberPattern> main = parse_number_pattern(sections[0]);
  if (!main.ok()) return main.error();
  bool zero_dash = false;
  std::optional<QueryNumberPattern> zero;
  if (sections.size() == 3) {
    if (sections[2] == "-" || sections[2] == "\"-\"") {
      zero_dash = true;
    } else {
      ArgResult<QueryNumberPattern> read = parse_number_pattern(sections[2]);
      if (!read.ok()) return read.error();
      zero = read.value();
    }
  }
  if (value.is_empty()) return Value::text("");
  if (!value.is_number()) return CellError::Value;
  const double x = value.number_value();
  // The test is on the unrounded number: under "0;(0);-" a 0 gives "-", but 0.001 gives "0".
  if (zero_dash && x == 0.0) return Value::text("-");
  const QueryNumberPattern& section = (x == 0.0 && zero) ? *zero : main.value();
  // With "0;(0)" the number -5 becomes "(5)"; with "0" alone it becomes "-5".
  ArgResult<std::string> text = render_number_pattern(x, section, x < 0.0 && parentheses);
  if (!text.ok()) return text.error();
  return Value::text_from_string(std::move(text.value()));
}

}  // namespace

FunctionResult format_query_value(std::string_view pattern, const Value& value, bool date_1904) {
  // The value keeps its kind here and is not turned into text.
  if (pattern == "@") return value;
  if (value.is_bool()) return format_logical(pattern, value.bool_value());
  if (pattern.find(';') == std::string_view::npos) {
    ArgResult<QueryDatePattern> date = parse_date_pattern(pattern);
    // Once a pattern reads as a date the choice is final, and a text value is an error. No number
    // pattern is lost by this, since a date pattern needs the letters y, M and d.
    if (date.ok()) {
      if (value.is_empty()) return Value::text("");
      if (!value.is_number()) return CellError::Value;
      ArgResult<std::string> text = render_date_pattern(value.number_value(), date_1904, date.value());
      if (!text.ok()) return text.error();
      return Value::text_from_string(std::move(text.value()));
    }
  }
  return format_number(pattern, value);
}

// Strips the section from the outside in, so the order of marks is fixed: "$#,##0.00%" sets all
// three flags and two decimals, while "%0" fails.
ArgResult<QueryNumberPattern> parse_number_pattern(std::string_view section) {
  QueryNumberPattern pattern;
  if (section.ends_with('%')) {
    pattern.percent = true;
    section.remove_suffix(1);
  }
  if (section.starts_with('$')) {
    pattern.currency = true;
    section.remove_prefix(1);
  }
  if (section.starts_with("#,##0")) {
    pattern.grouping = true;
    section.remove_prefix(5);
  } else if (section.starts_with('0')) {
    section.remove_prefix(1);
  } else {
    return CellError::Value;
  }
  if (section.empty()) return pattern;
  // After the integer part only a decimal point may follow, which rejects "00".
  if (section.front() != '.') return CellError::Value;
  section.remove_prefix(1);
  // A point needs one to six zeros after it, so "0." is rejected.
  if (section.empty() || section.size() > static_cast<std::size_t>(kMaxDecimals) ||
      section.find_first_not_of('0') != std::string_view::npos) {
    return CellError::Value;
  }
  pattern.decimals = static_cast<int>(section.size());
  return pattern;
}

ArgResult<std::string> render_number_pattern(double x, const QueryNumberPattern& section, bool in_parentheses) {
  double v = in_parentheses ? -x : x;
  if (section.percent) v *= 100.0;
  // Checked after scaling, because the percent step can overflow: 1e307 is finite, but times 100
  // it is not.
  if (!std::isfinite(v)) return CellError::Num;
  // The largest finite double has 309 integer digits.
  std::array<char, 400> buffer{};
  // to_chars ignores the locale, so the decimal mark is a '.', as the search below expects. It
  // also rounds to the section's decimals.
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed, section.decimals);
  std::string_view digits(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  std::string_view sign;
  // The minus is taken off so that it can go before the "$" and is not counted as a digit in
  // grouping: -1234.5 with "$#,##0.00" gives "-$1,234.50".
  if (x < 0.0 && !in_parentheses && digits.starts_with('-')) {
    sign = "-";
    digits.remove_prefix(1);
  }
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);

  std::string out;
  if (in_parentheses) out += '(';
  out += sign;
  if (section.currency) out += '$';
  if (section.grouping) {
    // The first group takes the digits left over from threes: 1234567 gives "1", then ",234" and
    // ",567". For 123456 the lead is 0, and the i > 0 test prevents a leading comma.
    const std::size_t lead = whole.size() % 3;
    out += whole.substr(0, lead);
    for (std::size_t i = lead; i < whole.size(); i += 3) {
      if (i > 0) out += ',';
      out += whole.substr(i, 3);
    }
  } else {
    out += whole;
  }
  if (point != std::string_view::npos) {
    out += '.';
    out += fraction;
  }
  if (section.percent) out += '%';
  if (in_parentheses) out += ')';
  return out;
}

// Year, month and day must each appear once, in any order, and separators are optional: "yyyyMMdd"
// gives three parts. A run of mixed separators such as ", " becomes one part.
ArgResult<QueryDatePattern> parse_date_pattern(std::string_view text) {
  if (text.empty() || text.size() > kMaxDatePatternBytes) return CellError::Value;
  QueryDatePattern pattern;
  bool seen_year = false;
  bool seen_month = false;
  bool seen_day = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    std::size_t end = i;
    if (c == 'y' || c == 'M' || c == 'd') {
      while (end < text.size() && text[end] == c) ++end;
      const std::size_t run = end - i;
      QueryDatePart part;
      part.letters = run;
      if (c == 'y') {
        if (seen_year || (run != 2 && run != 4)) return CellError::Value;
        seen_year = true;
        part.kind = QueryDatePart::Kind::Year;
      } else if (c == 'M') {
        if (seen_month || run > 4) return CellError::Value;
        seen_month = true;
        part.kind = QueryDatePart::Kind::Month;
      } else {
        if (seen_day || run > 2) return CellError::Value;
        seen_day = true;
        part.kind = QueryDatePart::Kind::Day;
      }
      pattern.push_back(std::move(part));
    } else if (is_date_separator(c)) {
      while (end < text.size() && is_date_separator(text[end])) ++end;
      QueryDatePart part;
      part.kind = QueryDatePart::Kind::Separator;
      part.text = std::string(text.substr(i, end - i));
      pattern.push_back(std::move(part));
    } else {
      return CellError::Value;
    }
    // Each branch that gets here has consumed at least the character at i, so the loop always
    // advances.
    i = end;
  }
  if (!seen_year || !seen_month || !seen_day) return CellError::Value;
  return pattern;
}

// The floor drops the time of day, so 45000.75 is written as day 45000. Below zero it goes down,
// not toward zero: -0.5 becomes -1.
ArgResult<std::string> render_date_pattern(double serial, bool date_1904, const QueryDatePattern& pattern) {
  const std::optional<core::DateTimeParts> date =
      core::serial_to_datetime(date_1904 ? core::DateSystem::D1904 : core::DateSystem::D1900, std::floor(serial));
  if (!date) return CellError::Num;
  std::string out;
  for (const QueryDatePart& part : pattern) {
    switch (part.kind) {
      case QueryDatePart::Kind::Year:
        if (part.letters == 2) {
          // Keeps the last two digits with their zero: 2005 gives "05".
          append_padded(out, date->year % 100, 2);
        } else {
          append_padded(out, date->year, 4);
        }
        break;
      case QueryDatePart::Kind::Month: {
        const auto index = static_cast<std::size_t>(date->month - 1);
        // One or two letters double as the padding width, so March is "3" for M and "03" for MM.
        // Three letters take the short name and four the long one.
        if (part.letters <= 2) {
          append_padded(out, date->month, part.letters);
        } else if (index < kShortMonths.size()) {
          out += part.letters == 3 ? kShortMonths[index] : kLongMonths[index];
        }
        break;
      }
      case QueryDatePart::Kind::Day:
        append_padded(out, date->day, part.letters);
        break;
      case QueryDatePart::Kind::Separator:
        out += part.text;
        break;
    }
  }
  return out;
}

}  // namespace tabloom::functions
