// The number-format code language: the compiled form of one code (sections
// of tokens with their condition, colour and layout facts) and the parser that
// produces it. The parser never rejects a code: what it does not understand
// becomes literal text, is ignored, or marks a section as unsupported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::numfmt {

enum class ConditionOp : std::uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

struct Condition {
  double value = 0.0;  // always finite
  ConditionOp op = ConditionOp::Equal;
  bool matches(double x) const;
  bool operator==(const Condition&) const = default;
};

enum class ColourKind : std::uint8_t { Black, Blue, Cyan, Green, Magenta, Red, White, Yellow, Indexed };

struct SectionColour {
  ColourKind kind = ColourKind::Black;
  std::uint8_t index = 0;  // palette number 1..56 for Indexed, else 0
  bool operator==(const SectionColour&) const = default;
};

enum class DatePartKind : std::uint8_t {
  Year,
  Month,
  Minute,
  Day,
  Hour,
  Second,
  SubSecond,
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  AmPm,
  ShortAmPm,
};

struct DatePart {
  DatePartKind kind = DatePartKind::Year;
  std::uint8_t count = 0;  // letters (or zeros after the point); 0 for the AM/PM parts
  char a = 0;              // ShortAmPm: the two letters as typed
  char p = 0;
  bool operator==(const DatePart&) const = default;
};

enum class TokenKind : std::uint8_t {
  Literal,
  Digit,
  DecimalPoint,
  Comma,  // parser-internal: a built section never keeps one
  Percent,
  Exponent,
  Slash,
  Denominator,
  Fill,
  TextPlaceholder,
  General,
  DatePart,
};

struct FormatToken {
  TokenKind kind = TokenKind::Literal;
  char32_t ch = 0;     // Digit: '0', '#' or '?'; Fill: the fill character
  bool upper = false;  // Exponent: written with "E"
  bool plus = false;   // Exponent: written with "+"
  DatePart date{};     // DatePart
  std::string text;    // Literal: the text; Denominator: its digits

  static FormatToken literal(std::string text);
  static FormatToken digit(char32_t placeholder);
  static FormatToken simple(TokenKind kind);
  static FormatToken exponent(bool upper, bool plus);
  static FormatToken denominator(std::string digits);
  static FormatToken fill(char32_t c);
  static FormatToken date_part(DatePartKind kind, std::uint8_t count = 0);

  // The text the token stands for when it is shown as a literal.
  std::string literal_text() const;
  // Appends literal_text() without building a string.
  void append_literal_text(std::string& out) const;
  bool operator==(const FormatToken&) const = default;
};

enum class SectionKind : std::uint8_t { Numeric, DateTime, Text, General };

struct FormatSection {
  std::vector<FormatToken> tokens;
  std::optional<Condition> condition;
  std::int32_t scale_commas = 0;
  std::int32_t percent_count = 0;
  std::optional<SectionColour> colour;
  bool thousands = false;
  bool has_text_placeholder = false;
  bool has_digit_placeholder = false;
  bool has_exponent = false;
  bool is_fraction = false;
  bool has_currency = false;
  bool has_fill = false;
  bool hijri = false;
  bool unsupported = false;
  SectionKind kind = SectionKind::Numeric;
  bool operator==(const FormatSection&) const = default;
};

// Appends literal text: nothing when empty, merged into a trailing Literal.
void push_literal(std::vector<FormatToken>& tokens, std::string_view text);

bool is_currency_symbol(char32_t c);

// One to four section texts; a fifth `;` and all after it are dropped.
std::vector<std::string> split_format_sections(std::string_view code);
// The compiled sections of a code; an empty code gives one empty Numeric section.
std::vector<FormatSection> parse_format_code(std::string_view code);
// Takes the trimmed, ASCII lower-cased bracket content.
std::optional<SectionColour> parse_colour_name(std::string_view text);
std::optional<Condition> parse_condition(std::string_view text);

}  // namespace tabloom::numfmt
