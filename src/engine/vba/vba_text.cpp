// Reading the text of the limited VBA subset: the statement cursor with its
// keywords, string and scalar literals, and the source-line helpers
// (continuations, colon-separated statements, leading identifiers).
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "core/ascii.h"
#include "core/unicode.h"
#include "engine/extra/internal/service_checks.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {


// Signs and the point belong to the word so that `-1.5e+3` is taken in one piece. It also means
// `x-1` is one word, which is neither a number nor a plain identifier.
bool is_scalar_word_byte(char c) { return is_vba_word_byte(c) || c == '+' || c == '-' || c == '.'; }

// An optional sign, then digits with an optional fraction (or a fraction
// alone), then an optional exponent; or an optional sign and inf, infinity
// or nan in any case.
bool is_decimal_word(std::string_view w) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  const std::string_view rest = w.substr(i);
  if (core::equals_ascii_ci(rest, "inf") || core::equals_ascii_ci(rest, "infinity") ||
      core::equals_ascii_ci(rest, "nan")) {
    return true;
  }
  // Digits on both sides of the point share one count, so `5.` and `.5` pass while a lone `.` or a
  // lone sign fails.
  std::size_t digits = 0;
  while (i < w.size() && core::is_ascii_digit(w[i])) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && core::is_ascii_digit(w[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < w.size() && core::is_ascii_digit(w[i])) ++i, ++exp;
    // An exponent mark needs at least one digit, so `1e` and `1e+` are not numbers.
    if (exp == 0) return false;
  }
  // Leftover bytes refuse the word, as in `1.2.3` or `12abc`.
  return i == w.size();
}

// The nearest double of a decimal word; infinite when it overflows.
double decimal_word_value(std::string_view w) {
  // The sign is taken off by hand because std::from_chars does not accept a leading plus.
  bool negative = false;
  if (!w.empty() && (w.front() == '+' || w.front() == '-')) {
    negative = w.front() == '-';
    w.remove_prefix(1);
  }
  // The sign of an infinity is dropped here; parse_scalar_literal refuses any value that is not
  // finite, so it makes no difference there.
  if (core::equals_ascii_ci(w, "inf") || core::equals_ascii_ci(w, "infinity")) return HUGE_VAL;
  if (core::equals_ascii_ci(w, "nan")) return std::nan("");
  double value = 0.0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
  // from_chars reports overflow and underflow with the same code and leaves the value unset, so
  // the sign of the exponent decides: 1e-400 becomes zero and 1e400 becomes infinite.
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow stays infinite and is refused.
    bool tiny = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if ((w[i] == 'e' || w[i] == 'E') && i + 1 < w.size()) tiny = w[i + 1] == '-';
    }
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc() || end != w.data() + w.size()) {
    return std::nan("");
  }
  return negative ? -value : value;
}

}  // namespace

bool is_vba_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// ASCII only, so a byte of a multi-byte UTF-8 character ends a word.
bool is_vba_word_byte(char c) { return core::is_ascii_letter(c) || core::is_ascii_digit(c) || c == '_'; }

// The result is a view into the given text and lives no longer than that text does.
std::string_view vba_trim(std::string_view text) {
  while (!text.empty() && is_vba_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_vba_space(text.back())) text.remove_suffix(1);
  return text;
}

void skip_spaces(StatementCursor& cursor) {
  while (cursor.position < cursor.text.size() && is_vba_space(cursor.text[cursor.position])) ++cursor.position;
}

// Moves past the character only on a match and skips no blanks. Callers rely on the unmoved cursor
// when they go on to try something else.
core::Status expect_char(StatementCursor& cursor, char c) {
  if (cursor.position < cursor.text.size() && cursor.text[cursor.position] == c) {
    ++cursor.position;
    return {};
  }
  return core::make_error(std::string("expected `") + c + "`");
}

// Matches without regard to ASCII case and only as a whole word, so `Range` does not match the
// start of `RangeX`. On failure the cursor stays put, which lets callers test one keyword after
// another.
core::Status expect_keyword(StatementCursor& cursor, std::string_view keyword) {
  const std::size_t end = cursor.position + keyword.size();
  if (end <= cursor.text.size() && core::equals_ascii_ci(cursor.text.substr(cursor.position, keyword.size()), keyword) &&
      (end == cursor.text.size() || !is_vba_word_byte(cursor.text[end]))) {
    cursor.position = end;
    return {};
  }
  return core::make_error("expected `" + std::string(keyword) + "`");
}

core::Result<std::string> parse_string_literal(StatementCursor& cursor) {
  YXO_TRY(expect_char(cursor, '"'));
  std::string out;
  const std::string_view t = cursor.text;
  while (true) {
    // Running out of text leaves the cursor at the end, so unlike expect_char a failure here does
    // not restore the position.
    if (cursor.position >= t.size()) return core::make_error("unterminated string literal");
    const char c = t[cursor.position];
    if (c != '"') {
      out.push_back(c);
      ++cursor.position;
      continue;
    }
    // A doubled quote stands for one quote and does not end the string: the source `"a""b"` reads
    // as a"b. This test must come before the closing quote is accepted.
    if (cursor.position + 1 < t.size() && t[cursor.position + 1] == '"') {
      out.push_back('"');
      cursor.position += 2;
      continue;
    }
    ++cursor.position;
    return out;
  }
}

// Tries a string, then True or False, then a number, then a local. A local named like a Boolean or
// like `inf` is therefore never reached. Leading blanks are not skipped, so the cursor must stand
// on the first byte.
core::Result<JsonValue> parse_scalar_literal(StatementCursor& cursor) {
  if (cursor.position < cursor.text.size() && cursor.text[cursor.position] == '"') {
    YXO_ASSIGN_OR_RETURN(std::string s, parse_string_literal(cursor));
    return JsonValue(std::move(s));
  }
  const std::size_t start = cursor.position;
  std::size_t end = start;
  while (end < cursor.text.size() && is_scalar_word_byte(cursor.text[end])) ++end;
  const std::string_view word = cursor.text.substr(start, end - start);
  if (core::equals_ascii_ci(word, "True") || core::equals_ascii_ci(word, "False")) {
    cursor.position = end;
    return JsonValue(core::equals_ascii_ci(word, "True"));
  }
  if (is_decimal_word(word)) {
    const double value = decimal_word_value(word);
    // Refuses overflowed literals as well as the words `inf` and `nan`, which is_decimal_word lets
    // through.
    if (!std::isfinite(value)) return core::make_error("number literal must be finite");
    cursor.position = end;
    return JsonValue(value);
  }
  if (!word.empty() && cursor.locals != nullptr) {
    // The name is lowercased for the lookup, so the map has to hold its names in lower case for
    // them to be found.
    const auto found = cursor.locals->find(core::to_ascii_lower(word));
    if (found != cursor.locals->end()) {
      cursor.position = end;
      return found->second;
    }
  }
  return core::make_error("right side must be a string, finite number, True, False, or a declared local variable");
}

// The lines are views into the source, which must outlive them. An empty source gives no lines and
// a final newline adds no empty one, while blank lines inside are kept: "a\n\nb" gives three.
std::vector<std::string_view> split_vba_lines(std::string_view source) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = source.size();
    std::string_view line = source.substr(start, end - start);
    // A carriage return is dropped only in front of a newline; one at the very end of the source
    // stays.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = last ? source.size() : end + 1;
  }
  return lines;
}

std::string_view strip_vba_comment(std::string_view line) { return vba_code_part(line); }

std::optional<std::size_t> ends_with_line_continuation(std::string_view text) {
  if (for_each_byte_outside_strings(text, [](std::size_t) {})) return std::nullopt;
  std::size_t end = text.size();
  while (end > 0 && is_vba_space(text[end - 1])) --end;
  // The underscore needs a blank before it, since `a_` is just an identifier.
  if (end < 2 || text[end - 1] != '_' || !is_vba_space(text[end - 2])) return std::nullopt;
  // The index of the underscore itself, so a caller can cut the text there: `x = 1 _` gives 6.
  return end - 1;
}

std::vector<std::string_view> split_vba_statements(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Colons inside string literals are not visited, so `a = "x:y"` stays one statement.
  for_each_byte_outside_strings(text, [&](std::size_t i) {
    if (text[i] != ':') return;
    pieces.push_back(text.substr(start, i - start));
    start = i + 1;
  });
  // The rest after the last colon is always added, so there is at least one piece. Pieces are not
  // trimmed and may be empty, as in the middle of `a::b`.
  pieces.push_back(text.substr(start));
  return pieces;
}

std::optional<std::pair<std::string_view, std::string_view>> split_leading_identifier(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_vba_space(text[i])) ++i;
  // A digit cannot start an identifier, though later bytes may be digits.
  if (i >= text.size() || !(core::is_ascii_letter(text[i]) || text[i] == '_')) return std::nullopt;
  const std::size_t start = i;
  while (i < text.size() && is_vba_word_byte(text[i])) ++i;
  // The second part starts right behind the word with its blanks kept: ` Dim x` gives `Dim` and `
  // x`.
  return std::make_pair(text.substr(start, i - start), text.substr(i));
}

}  // namespace tabloom::engine
