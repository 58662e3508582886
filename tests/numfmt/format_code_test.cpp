// Parsing of number-format codes: sections, token kinds, flags, brackets and calendar codes.
#include "numfmt/format_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tabloom::numfmt {
namespace format_code_test {
namespace {

// Reduces a section to its token kinds in order, so a test can check its shape without spelling
// out texts and counts.
std::vector<TokenKind> kinds(const FormatSection& s) {
  std::vector<TokenKind> out;
  for (const FormatToken& t : s.tokens) out.push_back(t.kind);
  return out;
}

// The cast turns the signed result of std::count_if into std::size_t, so comparing it with 1u does
// not mix signedness.
std::size_t count_kind(const FormatSection& s, TokenKind kind) {
  return static_cast<std::size_t>(std::count_if(s.tokens.begin(), s.tokens.end(),
                                                [kind](const FormatToken& t) { return t.kind == kind; }));
}

// Returns a copy because the parsed vector is a temporary. An empty code still splits into one
// section, so at(0) is expected to hold for it; a parse that gave no section would throw and fail
// the test.
FormatSection first_section(std::string_view code) { return parse_format_code(code).at(0); }

TEST(FormatCodeSplit, SectionsRespectQuotesEscapesFillsAndBrackets) {
  struct Case {
    std::string code;
    std::vector<std::string> sections;
  };
  // A semicolon is plain content inside quotes, after a backslash, after "*" or "_", and inside a
  // closed bracket. A quote inside brackets does not open a quoted run, so [\"]0;0 still splits. A
  // "[" that is never closed protects nothing, so "[0;0" splits as well. Empty pieces are kept:
  // ";" gives two empty sections.
  const Case cases[] = {
      {"0;0;0;@;0", {"0", "0", "0", "@"}},
      {"\"a;b\";0", {"\"a;b\"", "0"}},
      {"0*;0", {"0*;0"}},
      {"0\\;0", {"0\\;0"}},
      {"0_;0", {"0_;0"}},
      {"[<0;x]0", {"[<0;x]0"}},
      {"[\"]0;0", {"[\"]0", "0"}},
      {"[0;0", {"[0", "0"}},
      {"", {""}},
      {";", {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_format_sections(c.code), c.sections) << c.code;
}

// The surplus section must vanish rather than be joined to the fourth, which would change how
// texts are shown.
TEST(FormatCodeParse, FifthSectionIsDropped) { EXPECT_EQ(parse_format_code("0;0;0;@;0").size(), 4u); }

TEST(FormatCodeParse, SectionKinds) {
  struct Case {
    const char* code;
    SectionKind kind;
  };
  // A digit outranks "@", so "0@" is Numeric. In "0E0" the E has no sign after it, so it is a year
  // code instead of an exponent and makes the section DateTime. Literals alone, or nothing at all,
  // fall back to Numeric.
  const Case cases[] = {
      {"0.00", SectionKind::Numeric},
      {"\"Total: \"General", SectionKind::General},
      {"@", SectionKind::Text},
      {"0@", SectionKind::Numeric},
      {"0E0", SectionKind::DateTime},
      {"yyyy-mm-dd", SectionKind::DateTime},
      {"\"x\"", SectionKind::Numeric},
      {"", SectionKind::Numeric},
      {"General 0", SectionKind::General},
  };
  for (const Case& c : cases) EXPECT_EQ(first_section(c.code).kind, c.kind) << c.code;
}

TEST(FormatCodeParse, CommasBecomeThousandsScalingOrLiterals) {
  struct Case {
    const char* code;
    bool thousands;
    int scale;
    bool literal_comma;
  };
  // A comma between integer digits groups thousands, and each comma after the last digit adds one
  // to the scale, so "#,##0," does both. A comma before the first digit or between decimals stays
  // as text. After an exponent it has no effect at all. Literal text after the comma, as in the \"
  // k\" row, does not stop the scaling.
  const Case cases[] = {
      {"#,##0", true, 0, false},     {"0,,", false, 2, false},  {"#,##0,", true, 1, false},
      {",0", false, 0, true},        {"0.0,0", false, 0, true}, {"0.00E+00,", false, 0, false},
      {"0,\" k\"", false, 1, false},
  };
  for (const Case& c : cases) {
    const FormatSection s = first_section(c.code);
    EXPECT_EQ(s.thousands, c.thousands) << c.code;
    EXPECT_EQ(s.scale_commas, c.scale) << c.code;
    bool literal_comma = false;
    for (const FormatToken& t : s.tokens) {
      // The Comma kind exists during parsing alone: by the time a section is returned, each comma
      // has become a flag, a scale step or literal text, or has been dropped.
      EXPECT_NE(t.kind, TokenKind::Comma) << c.code;
      if (t.kind == TokenKind::Literal && t.text.find(',') != std::string::npos) literal_comma = true;
    }
    EXPECT_EQ(literal_comma, c.literal_comma) << c.code;
  }
}

TEST(FormatCodeParse, ExponentPlacement) {
  const FormatSection sci = first_section("0.00E+00");
  EXPECT_TRUE(sci.has_exponent);
  EXPECT_EQ(count_kind(sci, TokenKind::Exponent), 1u);

  // With no digit before it there is no mantissa to scale, so the exponent mark is demoted to
  // literal text, sign included.
  const FormatSection no_digit = first_section("E+0");
  EXPECT_FALSE(no_digit.has_exponent);
  // Stops the test here on an empty list, since indexing tokens[0] would then be undefined
  // behaviour.
  ASSERT_FALSE(no_digit.tokens.empty());
  EXPECT_EQ(no_digit.tokens[0], FormatToken::literal("E+"));
}

TEST(FormatCodeParse, FractionBars) {
  const FormatSection fixed = first_section("# ?/8");
  EXPECT_TRUE(fixed.is_fraction);
  EXPECT_EQ(fixed.tokens.back(), FormatToken::denominator("8"));

  // A bar after a decimal point is no fraction. It turns into a literal, and the 4 joins it,
  // giving the single token "/4".
  const FormatSection after_point = first_section("0.0/4");
  EXPECT_FALSE(after_point.is_fraction);
  EXPECT_EQ(after_point.tokens.back(), FormatToken::literal("/4"));

  EXPECT_TRUE(first_section("# ?/?").is_fraction);

  // Two bars still make one fraction: just one may stay a Slash token, so code that looks for the
  // bar finds a single split point.
  const FormatSection many = first_section("#/#/#");
  EXPECT_TRUE(many.is_fraction);
  EXPECT_EQ(count_kind(many, TokenKind::Slash), 1u);

  // The bar needs a digit before it and a digit (or fixed denominator) after it.
  EXPECT_FALSE(first_section("/#").is_fraction);
  EXPECT_FALSE(first_section("#/\"x\"").is_fraction);
}

TEST(FormatCodeParse, MinuteRuleAndSubSeconds) {
  struct Case {
    const char* code;
    std::vector<DatePartKind> parts;
  };
  // The letter m is ambiguous. It means minutes right after an hour, elapsed hours included, or
  // right before seconds, and months elsewhere. Three letters are a month name even after an hour,
  // as "h mmm" shows.
  const Case cases[] = {
      {"h:mm", {DatePartKind::Hour, DatePartKind::Minute}},
      {"mm:ss", {DatePartKind::Minute, DatePartKind::Second}},
      {"[h]:mm", {DatePartKind::ElapsedHours, DatePartKind::Minute}},
      {"m/d/yy", {DatePartKind::Month, DatePartKind::Day, DatePartKind::Year}},
      {"yyyy-mm-dd", {DatePartKind::Year, DatePartKind::Month, DatePartKind::Day}},
      {"h mmm", {DatePartKind::Hour, DatePartKind::Month}},
      {"ss.000", {DatePartKind::Second, DatePartKind::SubSecond}},
      {"h:mm AM/PM", {DatePartKind::Hour, DatePartKind::Minute, DatePartKind::AmPm}},
  };
  for (const Case& c : cases) {
    std::vector<DatePartKind> parts;
    for (const FormatToken& t : first_section(c.code).tokens) {
      if (t.kind == TokenKind::DatePart) parts.push_back(t.date.kind);
    }
    EXPECT_EQ(parts, c.parts) << c.code;
  }
  // The count holds the number of zeros after the point, so ".000" gives 3. Zeros are required:
  // ".##" is left as literal text.
  const FormatSection sub = first_section("ss.000");
  EXPECT_EQ(sub.tokens.back().date.count, 3);
  const FormatSection hashes = first_section("ss.##");
  EXPECT_EQ(hashes.tokens.back(), FormatToken::literal(".##"));
  // A lone E is stored exactly like a four-digit year. The token at index 1 is the E, between the
  // two zeros.
  const FormatSection e = first_section("0E0");
  EXPECT_EQ(e.tokens[1].date, (DatePart{DatePartKind::Year, 4, 0, 0}));
  // The short marker remembers each letter as typed, so mixed case such as "a/P" survives to the
  // output.
  const FormatSection ap = first_section("h:mm a/P");
  EXPECT_EQ(ap.tokens.back().date, (DatePart{DatePartKind::ShortAmPm, 0, 'a', 'P'}));
}

TEST(FormatCodeParse, ColoursAndConditions) {
  const FormatSection s = first_section("[Red][<=100]0");
  EXPECT_EQ(s.colour, (SectionColour{ColourKind::Red, 0}));
  EXPECT_EQ(s.condition, (Condition{100, ConditionOp::LessOrEqual}));
  // Colour numbers run from 1 to 56, with or without a space after the word. 0 and 57 leave the
  // colour unset instead of being clamped.
  EXPECT_EQ(first_section("[color56]0").colour, (SectionColour{ColourKind::Indexed, 56}));
  EXPECT_EQ(first_section("[Color 7]0").colour, (SectionColour{ColourKind::Indexed, 7}));
  EXPECT_FALSE(first_section("[color57]0").colour);
  EXPECT_FALSE(first_section("[color0]0").colour);
  // An operand that is not a plain number leaves the condition unset. Signs and exponents are
  // accepted, so -1.5e2 becomes -150, but a thousands separator, as in 1,000, is not.
  EXPECT_FALSE(first_section("[=abc]0").condition);
  // When several colours are given, the last one wins.
  EXPECT_EQ(first_section("[Blue][Green]0").colour, (SectionColour{ColourKind::Green, 0}));
  EXPECT_EQ(first_section("[<>-1.5e2]0").condition, (Condition{-150, ConditionOp::NotEqual}));
  EXPECT_EQ(first_section("[>=0]0").condition, (Condition{0, ConditionOp::GreaterOrEqual}));
  EXPECT_FALSE(first_section("[<1,000]0").condition);
}

TEST(FormatCodeParse, LocaleBracketsAndCurrency) {
  // The text between "$" and "-" is the currency symbol and becomes a literal; the locale number
  // after the hyphen yields no token.
  const FormatSection euro = first_section("[$€-407]#,##0");
  EXPECT_TRUE(euro.has_currency);
  EXPECT_EQ(euro.tokens.front(), FormatToken::literal("€"));

  // With nothing between "$" and "-" the bracket sets a locale alone, so no literal appears and
  // the currency flag stays off.
  const FormatSection locale_only = first_section("[$-409]0");
  EXPECT_FALSE(locale_only.has_currency);
  EXPECT_EQ(kinds(locale_only), std::vector<TokenKind>{TokenKind::Digit});

  EXPECT_EQ(kinds(first_section("[DBNum1]0")), std::vector<TokenKind>{TokenKind::Digit});
  // Currency is recognised by the symbol itself, whether it is escaped, quoted or bare. Other
  // literal text such as \"kg\" does not set the flag.
  EXPECT_TRUE(first_section("\\€0").has_currency);
  EXPECT_TRUE(first_section("\"£\"0").has_currency);
  EXPECT_TRUE(first_section("$0").has_currency);
  EXPECT_FALSE(first_section("\"kg\"0").has_currency);
}

TEST(FormatCodeParse, CalendarCodes) {
  struct Case {
    const char* code;
    bool hijri;
    bool unsupported;
  };
  // A calendar code counts at the start of a section, where a colour may come before it. A locale
  // bracket before B2 switches the Hijri calendar off. B2 on a digit format, or a code later in
  // the section, marks the section unsupported, while "B2@" and "B2General" are accepted.
  // Repeating B2 changes nothing, and a quoted b1 is mere text.
  const Case cases[] = {
      {"B2yyyy", true, false},      {"[$-409]B2yyyy", false, false},
      {"B1yyyy", false, false},     {"B2#,##0", true, true},
      {"yyyy B1", false, true},     {"\\b1 yyyy", false, true},
      {"\"b1\"yyyy", false, false}, {"[Red]B2yyyy", true, false},
      {"B2B2yyyy", true, false},    {"B21yyyy", true, true},
      {"B2@", true, false},         {"B2General", true, false},
  };
  for (const Case& c : cases) {
    const FormatSection s = first_section(c.code);
    EXPECT_EQ(s.hijri, c.hijri) << c.code;
    EXPECT_EQ(s.unsupported, c.unsupported) << c.code;
  }
  // The removed code leaves the rest of the section intact.
  const FormatSection s = first_section("B2B2yyyy");
  EXPECT_EQ(kinds(s), std::vector<TokenKind>{TokenKind::DatePart});
}

TEST(FormatCodeParse, LiteralsAreMergedAndEscapesKept) {
  // Four pieces fuse into one literal: the space, the quoted kg, the escaped "!" and the space
  // that "_)" stands for. That leaves three tokens: digit, literal, fill.
  const FormatSection s = first_section("0 \"kg\"\\!_)*-");
  ASSERT_EQ(s.tokens.size(), 3u);
  EXPECT_EQ(s.tokens[1], FormatToken::literal(" kg! "));
  EXPECT_EQ(s.tokens[2], FormatToken::fill(U'-'));
  EXPECT_TRUE(s.has_fill);

  // An unclosed quote runs to the end; a lone "[" is literal.
  EXPECT_EQ(first_section("0\"abc").tokens.back(), FormatToken::literal("abc"));
  EXPECT_EQ(first_section("[0").tokens.front(), FormatToken::literal("["));
}

TEST(FormatCodeParse, TextAndGeneralSectionsTurnOtherTokensIntoLiterals) {
  const FormatSection text = first_section("\"Name: \"@");
  EXPECT_EQ(text.kind, SectionKind::Text);
  EXPECT_FALSE(text.has_digit_placeholder);
  EXPECT_EQ(kinds(text), (std::vector<TokenKind>{TokenKind::Literal, TokenKind::TextPlaceholder}));

  // In a General section "%" loses its special meaning and is kept as text after the General
  // token.
  const FormatSection general = first_section("General%");
  EXPECT_EQ(kinds(general), (std::vector<TokenKind>{TokenKind::General, TokenKind::Literal}));
  EXPECT_EQ(general.tokens.back().text, "%");
}

}  // namespace
}  // namespace format_code_test
}  // namespace tabloom::numfmt
