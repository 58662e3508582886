// Parsing of number-format codes: splitting into sections, the calendar
// prefix, tokenizing and the bracket codes. Building a section from its tokens
// is in format_section_build.cpp. Codes are walked as Unicode code points.
#include "numfmt/format_code.h"

#include <charconv>
#include <cmath>

#include "core/typed_input.h"
#include "core/unicode.h"
#include "numfmt/internal/format_code_internal.h"

namespace tabloom::numfmt {

namespace {

using core::append_utf8;
using detail::TokenizedSection;

// Turns a format code into sections of tokens. parse_format_code decodes the UTF-8 text,
// split_sections cuts it at semicolons, tokenize_format_section takes off a calendar prefix and
// walks the rest once from left to right, and build_format_section receives the tokens and flags.
// Quotes, escapes and brackets are read by more than one of these steps, so a change to how one
// reads them must be matched in the others. No step here fails: text that is not recognised
// becomes a literal or is dropped.
bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_b(char32_t c) { return c == U'b' || c == U'B'; }
char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

// Relies on decode_utf8 moving pos forward, one code point a turn. The byte count is enough room,
// since a code point takes at least one byte.
std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(core::decode_utf8(s, pos));
  return out;
}

// Trimmed and ASCII lower-cased, as UTF-8.
std::string trimmed_lower(std::u32string_view s) {
  std::string text = to_utf8(s);
  return core::to_ascii_lower(core::trim_white_space(text));
}

// Whether `s` at `pos` starts with the ASCII `word`, ignoring ASCII case.
bool starts_with_word(std::u32string_view s, std::size_t pos, std::string_view word) {
  // pos must not exceed s.size(), or the unsigned subtraction wraps. `word` must be lower case,
  // because only the text is folded.
  if (s.size() - pos < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (lower(s[pos + k]) != static_cast<char32_t>(word[k])) return false;
  }
  return true;
}

void push_char(std::vector<FormatToken>& tokens, char32_t c) {
  std::string tmp;
  append_utf8(tmp, c);
  push_literal(tokens, tmp);
}

// Quoted and escaped text counts towards the currency flag too, so "€" in quotes sets it just as a
// bare € does.
void push_text_with_currency(TokenizedSection& ts, std::u32string_view text) {
  for (char32_t c : text) {
    if (is_currency_symbol(c)) ts.has_currency = true;
  }
  push_literal(ts.tokens, to_utf8(text));
}

// One bracket group's content, in the order colour, condition, locale,
// elapsed time; anything else is ignored.
void apply_bracket_code(std::u32string_view content, TokenizedSection& ts) {
  // The colour, condition and elapsed-time tests use the folded key. The currency symbol is cut
  // from the untouched content, so its letter case survives.
  const std::string key = trimmed_lower(content);
  if (auto colour = parse_colour_name(key)) {
    ts.colour = colour;
    return;
  }
  if (!key.empty() && (key[0] == '<' || key[0] == '>' || key[0] == '=')) {
    // A condition that does not parse is dropped, and one set by an earlier bracket stays in
    // force.
    if (auto condition = parse_condition(key)) ts.condition = condition;
    return;
  }
  if (!content.empty() && content[0] == U'$') {
    std::u32string_view symbol = content.substr(1);
    // Keeps what stands before the first hyphen: "$USD-409" gives "USD". Without a hyphen find
    // returns npos and the whole rest is the symbol.
    symbol = symbol.substr(0, symbol.find(U'-'));
    // "[$-409]" has an empty symbol, so it adds no literal and leaves the currency flag alone.
    if (!symbol.empty()) {
      push_literal(ts.tokens, to_utf8(symbol));
      ts.has_currency = true;
    }
    return;
  }
  // Only a run of one letter counts: "[hh]" gives ElapsedHours with count 2, while "[hm]" adds
  // nothing.
  if (!key.empty() && (key[0] == 'h' || key[0] == 'm' || key[0] == 's') &&
      key.find_first_not_of(key[0]) == std::string::npos) {
    const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(key.size(), 255));
    const DatePartKind kind = key[0] == 'h'   ? DatePartKind::ElapsedHours
                              : key[0] == 'm' ? DatePartKind::ElapsedMinutes
                                              : DatePartKind::ElapsedSeconds;
    ts.tokens.push_back(FormatToken::date_part(kind, count));
  }
}

std::optional<DatePartKind> date_letter(char32_t c) {
  switch (lower(c)) {
    case U'y':
    case U'e':
      return DatePartKind::Year;
    // A run of m is tagged Month wherever it stands; nothing at this stage tells minutes from
    // months. Only the bracketed form is tagged as minutes.
    case U'm':
      return DatePartKind::Month;
    case U'd':
      return DatePartKind::Day;
    case U'h':
      return DatePartKind::Hour;
    case U's':
      return DatePartKind::Second;
    default:
      return std::nullopt;
  }
}

}  // namespace

// A NaN matches NotEqual alone, since its other comparisons are false.
bool Condition::matches(double x) const {
  switch (op) {
    case ConditionOp::Equal:
      return x == value;
    case ConditionOp::NotEqual:
      return x != value;
    case ConditionOp::Less:
      return x < value;
    case ConditionOp::LessOrEqual:
      return x <= value;
    case ConditionOp::Greater:
      return x > value;
    case ConditionOp::GreaterOrEqual:
      return x >= value;
  }
  return false;
}

FormatToken FormatToken::literal(std::string text) {
  FormatToken t;
  t.kind = TokenKind::Literal;
  t.text = std::move(text);
  return t;
}
FormatToken FormatToken::digit(char32_t placeholder) {
  FormatToken t;
  t.kind = TokenKind::Digit;
  t.ch = placeholder;
  return t;
}
FormatToken FormatToken::simple(TokenKind kind) {
  FormatToken t;
  t.kind = kind;
  return t;
}
FormatToken FormatToken::exponent(bool upper, bool plus) {
  FormatToken t;
  t.kind = TokenKind::Exponent;
  t.upper = upper;
  t.plus = plus;
  return t;
}
FormatToken FormatToken::denominator(std::string digits) {
  FormatToken t;
  t.kind = TokenKind::Denominator;
  t.text = std::move(digits);
  return t;
}
FormatToken FormatToken::fill(char32_t c) {
  FormatToken t;
  t.kind = TokenKind::Fill;
  t.ch = c;
  return t;
}
FormatToken FormatToken::date_part(DatePartKind kind, std::uint8_t count) {
  FormatToken t;
  t.kind = TokenKind::DatePart;
  t.date.kind = kind;
  t.date.count = count;
  return t;
}

// Gives back the token's spelling in the code: the tokens of "#,##0.0%" append exactly that text.
// Literals come out without their quotes or backslashes.
void FormatToken::append_literal_text(std::string& out) const {
  switch (kind) {
    case TokenKind::Literal:
    case TokenKind::Denominator:
      out += text;
      break;
    case TokenKind::Digit:
      append_utf8(out, ch);
      break;
    case TokenKind::DecimalPoint:
      out += '.';
      break;
    case TokenKind::Comma:
      out += ',';
      break;
    case TokenKind::Percent:
      out += '%';
      break;
    case TokenKind::Exponent:
      out += upper ? 'E' : 'e';
      out += plus ? '+' : '-';
      break;
    case TokenKind::Slash:
      out += '/';
      break;
    // These kinds have no literal spelling and append nothing.
    case TokenKind::Fill:
    case TokenKind::TextPlaceholder:
    case TokenKind::General:
    case TokenKind::DatePart:
      break;
  }
}

std::string FormatToken::literal_text() const {
  std::string out;
  append_literal_text(out);
  return out;
}

// Joins the text to a literal at the end of the list, so `\a\b` gives one token "ab". Literals
// added through here are never empty and never stand side by side.
void push_literal(std::vector<FormatToken>& tokens, std::string_view text) {
  if (text.empty()) return;
  if (!tokens.empty() && tokens.back().kind == TokenKind::Literal) {
    tokens.back().text += text;
    return;
  }
  tokens.push_back(FormatToken::literal(std::string(text)));
}

bool is_currency_symbol(char32_t c) {
  switch (c) {
    case U'$':
    case U'\u00A2':
    case U'\u00A3':
    case U'\u00A5':
    case U'\u0E3F':
    case U'\u20A9':
    case U'\u20AA':
    case U'\u20AB':
    case U'\u20AC':
    case U'\u20B9':
    case U'\u20BD':
      return true;
    default:
      return false;
  }
}

// Expects trimmed, lower-case text, as trimmed_lower returns it; "Red" would not match.
std::optional<SectionColour> parse_colour_name(std::string_view text) {
  // The position in this list is cast to ColourKind, so the order must stay that of the enum's
  // values.
  static constexpr std::string_view kNames[] = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"};
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (text == kNames[i]) return SectionColour{static_cast<ColourKind>(i), 0};
  }
  if (!text.starts_with("color")) return std::nullopt;
  std::string_view number = core::trim_white_space(text.substr(5));
  // from_chars takes no plus sign, so one is removed here: "color+5" and "color 5" both give index
  // 5.
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole rest must be a number from 1 to 56; "color57" and "color5x" give no colour.
  if (ec != std::errc() || end != number.data() + number.size() || value < 1 || value > 56) return std::nullopt;
  return SectionColour{ColourKind::Indexed, static_cast<std::uint8_t>(value)};
}

std::optional<Condition> parse_condition(std::string_view text) {
  text = core::trim_white_space(text);
  struct OpText {
    std::string_view text;
    ConditionOp op;
  };
  // The two-character operators must come first. With "<" ahead of "<=", the text "<=100" would
  // match "<" and leave "=100" to be read as the number.
  static constexpr OpText kOps[] = {
      {"<=", ConditionOp::LessOrEqual}, {">=", ConditionOp::GreaterOrEqual}, {"<>", ConditionOp::NotEqual},
      {"<", ConditionOp::Less},         {">", ConditionOp::Greater},         {"=", ConditionOp::Equal},
  };
  for (const OpText& op : kOps) {
    if (!text.starts_with(op.text)) continue;
    const std::string_view rest = core::trim_white_space(text.substr(op.text.size()));
    const std::optional<double> value = core::parse_decimal_token(rest);
    // Once an operator has matched, a bad or infinite number ends the search; no other operator is
    // tried.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return Condition{*value, op.op};
  }
  return std::nullopt;
}

namespace detail {

// Returns one to four sections, with quotes, escapes and brackets still in place for the
// tokenizer. An empty code gives one empty section, and "0;" gives "0" and an empty one.
std::vector<std::u32string> split_sections(std::u32string_view code) {
  std::vector<std::u32string> out(1);
  bool in_quote = false;
  bool escaped = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char32_t c = code[i];
    // Tested first, so the character after a backslash, star or underscore is plain text: `\;`
    // does not split and `\"` opens no quote.
    if (escaped) {
      out.back() += c;
      escaped = false;
    } else if (c == U'"') {
      in_quote = !in_quote;
      out.back() += c;
    } else if (c == U'\\' || c == U'*' || c == U'_') {
      out.back() += c;
      // Inside quotes these characters escape nothing: in `"a\";0` the second quote closes the
      // text and the semicolon splits.
      escaped = !in_quote;
    } else if (c == U';' && !in_quote) {
      // A fourth semicolon ends the walk, and everything after it is dropped.
      if (out.size() == 4) break;
      out.emplace_back();
    } else if (c == U'[' && !in_quote && code.find(U']', i + 1) != std::u32string_view::npos) {
      // A closed bracket group is copied whole, so a semicolon or quote inside it has no effect.
      // An unclosed "[" is ordinary text.
      const std::size_t close = code.find(U']', i + 1);
      out.back().append(code.substr(i, close - i + 1));
      i = close;
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Looks for B1 or B2 at the start, behind any colour and condition brackets, and removes it:
// "[Red]B2yyyy" becomes "[Red]yyyy" with hijri set. Without such a code the text is returned
// unchanged.
CalendarPrefix strip_calendar_prefix(std::u32string_view text) {
  CalendarPrefix result;
  std::size_t pos = 0;
  bool after_locale = false;
  while (pos < text.size() && text[pos] == U'[') {
    const std::size_t close = text.find(U']', pos + 1);
    if (close == std::u32string_view::npos) break;
    const std::u32string_view inner = text.substr(pos + 1, close - pos - 1);
    if (!inner.empty() && inner[0] == U'$') {
      // A locale bracket ends the scan, and a B2 behind it no longer sets hijri.
      after_locale = true;
      pos = close + 1;
      break;
    }
    const bool condition = !inner.empty() && (inner[0] == U'<' || inner[0] == U'>' || inner[0] == U'=');
    // Another bracket, such as "[h]", stops the scan with pos still on "[", so no calendar code is
    // found.
    if (!condition && !parse_colour_name(trimmed_lower(inner))) break;
    pos = close + 1;
  }
  if (pos + 1 < text.size() && is_b(text[pos]) && (text[pos + 1] == U'1' || text[pos + 1] == U'2')) {
    const char32_t which = text[pos + 1];
    result.has_calendar_code = true;
    result.hijri = which == U'2' && !after_locale;
    std::size_t end = pos + 2;
    // Swallows repeats of the same code, as in "B1B1yyyy". A repeat followed by a digit stays:
    // "B2B20" leaves "B20" for has_b_digit_code to find.
    while (end + 1 < text.size() && is_b(text[end]) && text[end + 1] == which &&
           !(end + 2 < text.size() && is_ascii_digit(text[end + 2]))) {
      end += 2;
    }
    result.digit_after_code = end < text.size() && is_ascii_digit(text[end]);
    result.text = std::u32string(text.substr(0, pos));
    result.text.append(text.substr(end));
    return result;
  }
  result.text = std::u32string(text);
  return result;
}

// Finds a b followed by a digit outside quotes and closed brackets. An escaped b counts as well.
bool has_b_digit_code(std::u32string_view text) {
  bool in_quote = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'"') {
      in_quote = !in_quote;
      continue;
    }
    if (in_quote) continue;
    if (c == U'[') {
      const std::size_t close = text.find(U']', i + 1);
      if (close != std::u32string_view::npos) i = close;
      continue;
    }
    if (c == U'\\') {
      if (i + 2 < text.size() && is_b(text[i + 1]) && is_ascii_digit(text[i + 2])) return true;
      ++i;
      continue;
    }
    if (is_b(c) && i + 1 < text.size() && is_ascii_digit(text[i + 1])) return true;
  }
  return false;
}

// Flags and brackets gather in ts while tokens are added in text order. Each branch moves i
// forward, which is what ends the loop.
TokenizedSection tokenize_format_section(std::u32string_view section) {
  CalendarPrefix prefix = strip_calendar_prefix(section);
  TokenizedSection ts;
  ts.hijri = prefix.hijri;
  ts.has_calendar_code = prefix.has_calendar_code;
  // The digit must be remembered by the prefix step: "B10" is cut to "0", where the scan for b and
  // a digit finds nothing.
  ts.unsupported_hint = prefix.digit_after_code || has_b_digit_code(prefix.text);

  const std::u32string_view s = prefix.text;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = s[i];
    switch (c) {
      case U'"': {
        const std::size_t close = s.find(U'"', i + 1);
        // An unclosed quote runs to the end of the section.
        const std::size_t end = close == std::u32string_view::npos ? n : close;
        push_text_with_currency(ts, s.substr(i + 1, end - i - 1));
        i = close == std::u32string_view::npos ? n : close + 1;
        continue;
      }
      case U'\\':
        if (i + 1 < n) push_text_with_currency(ts, s.substr(i + 1, 1));
        // May step past n after a trailing backslash; the loop test ends the walk, and i is not
        // used afterwards.
        i += 2;
        continue;
      case U'_':
        // The character after the underscore is dropped and one space stands for it, whatever its
        // width: "_)" gives " ".
        if (i + 1 < n) push_literal(ts.tokens, " ");
        i += 2;
        continue;
      case U'*':
        if (i + 1 < n) ts.tokens.push_back(FormatToken::fill(s[i + 1]));
        i += 2;
        continue;
      case U'[': {
        const std::size_t close = s.find(U']', i + 1);
        if (close == std::u32string_view::npos) {
          push_literal(ts.tokens, "[");
          ++i;
        } else {
          apply_bracket_code(s.substr(i + 1, close - i - 1), ts);
          i = close + 1;
        }
        continue;
      }
      case U'0':
      case U'#':
      case U'?':
        ts.tokens.push_back(FormatToken::digit(c));
        ++i;
        continue;
      case U'.':
        ts.tokens.push_back(FormatToken::simple(TokenKind::DecimalPoint));
        ++i;
        continue;
      case U',':
        ts.tokens.push_back(FormatToken::simple(TokenKind::Comma));
        ++i;
        continue;
      case U'%':
        ts.tokens.push_back(FormatToken::simple(TokenKind::Percent));
        ++i;
        continue;
      case U'@':
        ts.tokens.push_back(FormatToken::simple(TokenKind::TextPlaceholder));
        ++i;
        continue;
      case U'/': {
        ts.tokens.push_back(FormatToken::simple(TokenKind::Slash));
        ++i;
        // Digits right after the slash form a fixed denominator if the first is not zero: "?/16"
        // gives "16". In "?/00" the zeros stay digit placeholders.
        if (i < n && s[i] >= U'1' && s[i] <= U'9') {
          std::size_t j = i;
          while (j < n && is_ascii_digit(s[j])) ++j;
          ts.tokens.push_back(FormatToken::denominator(to_utf8(s.substr(i, j - i))));
          i = j;
        }
        continue;
      }
      default:
        break;
    }
    // Must come before the date letters, because e is also a year letter: "0E+00" holds an
    // exponent, a lone "e" a year.
    if ((c == U'E' || c == U'e') && i + 1 < n && (s[i + 1] == U'+' || s[i + 1] == U'-')) {
      ts.tokens.push_back(FormatToken::exponent(c == U'E', s[i + 1] == U'+'));
      i += 2;
      continue;
    }
    if (lower(c) == U'g' && starts_with_word(s, i, "general")) {
      ts.tokens.push_back(FormatToken::simple(TokenKind::General));
      i += 7;
      continue;
    }
    if (lower(c) == U'a') {
      if (starts_with_word(s, i, "am/pm")) {
        ts.tokens.push_back(FormatToken::date_part(DatePartKind::AmPm));
        i += 5;
        continue;
      }
      if (starts_with_word(s, i, "a/p")) {
        FormatToken t = FormatToken::date_part(DatePartKind::ShortAmPm);
        // Keeps the letters as spelled, so "a/P" stores 'a' and 'P'. The match has shown both to
        // be ASCII, so the casts lose nothing.
        t.date.a = static_cast<char>(s[i]);
        t.date.p = static_cast<char>(s[i + 2]);
        ts.tokens.push_back(std::move(t));
        i += 3;
        continue;
      }
    }
    if (auto kind = date_letter(c)) {
      std::size_t j = i + 1;
      while (j < n && lower(s[j]) == lower(c)) ++j;
      const std::size_t run = j - i;
      // A run is one token whatever its letter case: "Mmm" gives Month with count 3. A run of e
      // has count 4 at any length, and longer runs are capped at 255 to fit the byte.
      const auto count = lower(c) == U'e' ? std::uint8_t{4} : static_cast<std::uint8_t>(std::min<std::size_t>(run, 255));
      ts.tokens.push_back(FormatToken::date_part(*kind, count));
      i = j;
      continue;
    }
    // The symbol sets the flag and is still added as literal text below.
    if (is_currency_symbol(c)) ts.has_currency = true;
    push_char(ts.tokens, c);
    ++i;
  }
  return ts;
}

}  // namespace detail

// Returns the raw section texts, not yet tokenized, with the same splitting as parse_format_code.
std::vector<std::string> split_format_sections(std::string_view code) {
  std::vector<std::string> out;
  for (const std::u32string& section : detail::split_sections(to_u32(code))) out.push_back(to_utf8(section));
  return out;
}

// Returns at least one section, even for an empty code, because split_sections does.
std::vector<FormatSection> parse_format_code(std::string_view code) {
  std::vector<FormatSection> sections;
  for (const std::u32string& text : detail::split_sections(to_u32(code))) {
    sections.push_back(detail::build_format_section(detail::tokenize_format_section(text)));
  }
  return sections;
}

}  // namespace tabloom::numfmt
