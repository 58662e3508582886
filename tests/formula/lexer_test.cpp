// The formula lexer: token boundaries, separators per language, trim
// operators, numbers read to the nearest double, and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/general_number.h"
#include "formula/lexer.h"

namespace tabloom::formula {
namespace lexer_test {
namespace {

// One token as text: kind letter(s) and payload, e.g. W:A1, N:1.5, P:S1|S3.
std::string show(const Token& t) {
  switch (t.kind) {
    // The number goes through the general format, so these tables compare its displayed text.
    // Exact double values are checked through number_of instead.
    case TokenKind::Number: return "N:" + core::format_general_number(t.number);
    case TokenKind::Text: return "T:" + t.text;
    case TokenKind::Bool: return t.boolean ? "B:TRUE" : "B:FALSE";
    // The error prints under its canonical name whatever the input language, so German #WERT!
    // shows as E:#VALUE!.
    case TokenKind::Error: return "E:" + std::string(core::as_str(t.error));
    case TokenKind::Word: return "W:" + t.text;
    // The bar appears when has_last is set, even if the last name is empty, which keeps a span
    // distinct from a single sheet.
    case TokenKind::SheetPrefix: return "P:" + t.text + (t.has_last ? "|" + t.last : "");
    case TokenKind::FunctionName: return "F:" + t.text;
    case TokenKind::StructuredRef: return "S:" + t.text;
    case TokenKind::Operator: return "O:" + std::string(t.op);
    // A function name token already includes its opening parenthesis, so "TRUE()" shows as "F:TRUE
    // )" and no "(" appears for it.
    case TokenKind::LParen: return "(";
    case TokenKind::RParen: return ")";
    case TokenKind::LBrace: return "{";
    case TokenKind::RBrace: return "}";
    // Comma and Semicolon stand for roles, not characters: a German ';' between arguments and a
    // '\' between array columns both arrive as Comma, while ';' inside braces stays Semicolon.
    case TokenKind::Comma: return ",";
    case TokenKind::Semicolon: return ";";
    case TokenKind::Colon: return ":";
    case TokenKind::TrimRange: return "TR" + std::string(trim_op_text(t.trim));
    // A whole run of blanks, tabs and line breaks gives one Space token.
    case TokenKind::Space: return "_";
    case TokenKind::End: return "$";
  }
  // The switch has no default, so this is reached just for a kind value without a case.
  return "?";
}

std::string lex(std::string_view text, FormulaLanguage lang = FormulaLanguage::English) {
  auto tokens = lex_formula(text, lang);
  // A failure becomes text too, with its byte offset, so Failures can use the same table form as
  // the successful cases.
  if (!tokens) return "error: " + tokens.error().message + " @" + std::to_string(tokens.error().position);
  std::string out;
  for (const auto& t : *tokens) out += (out.empty() ? "" : " ") + show(t.token);
  return out;
}

struct Case {
  const char* text;
  const char* tokens;
};

// Many rows turn on what follows a word. TRUE is a boolean alone, a plain word before '[' and a
// function name before '('; a blank before the parenthesis leaves SUM a word. In "A1:.5" the point
// belongs to the trim operator, so the number is 5, not 0.5. Operators take the longest match from
// the left: "<<=>" splits into <, <= and >.
TEST(FormulaLexer, TokensInEnglish) {
  const Case cases[] = {
      {"SUM(A1:B2, 'My Sheet'!C3)*2", "F:SUM W:A1 : W:B2 , _ P:My Sheet W:C3 ) O:* N:2 $"},
      {"1,5", "N:1 , N:5 $"},
      {"{1,2;3,4}", "{ N:1 , N:2 ; N:3 , N:4 } $"},
      {"1:3", "W:1 : N:3 $"},
      {"1:$3", "W:1 : W:$3 $"},
      {"A:C", "W:A : W:C $"},
      {"A1.:.B5", "W:A1 TR.:. W:B5 $"},
      {"A1:.B5", "W:A1 TR:. W:B5 $"},
      {"A1:.5", "W:A1 TR:. N:5 $"},
      {"A1.:B5", "W:A1 TR.: W:B5 $"},
      {"1.:.3", "W:1 TR.:. N:3 $"},
      {"A1.:(B5)", "W:A1 TR.: ( W:B5 ) $"},
      {"A1:.(B5)", "W:A1 : F:. W:B5 ) $"},
      {"A1#", "W:A1 O:# $"},
      {"#ref!", "E:#REF! $"},
      {"#N/Ax", "E:#N/A W:x $"},
      {"#div/0!", "E:#DIV/0! $"},
      {"\"a\"\"b\"", "T:a\"b $"},
      {"'It''s'!A1", "P:It's W:A1 $"},
      {"'Jan:Mar'!A1", "P:Jan|Mar W:A1 $"},
      {"Jan:Mar!A1", "P:Jan|Mar W:A1 $"},
      {"''!A1", "P: W:A1 $"},
      {"true+True", "B:TRUE O:+ B:TRUE $"},
      {"TRUE[Col]", "W:TRUE S:Col $"},
      {"TRUE()", "F:TRUE ) $"},
      {"1e", "N:1 W:e $"},
      {"1.", "N:1 $"},
      {"1A", "N:1 W:A $"},
      {"R1C1+A1B+XFD1048576", "W:R1C1 O:+ W:A1B O:+ W:XFD1048576 $"},
      {"_xlfn.XLOOKUP(", "F:_xlfn.XLOOKUP $"},
      {"SUM (1)", "W:SUM _ ( N:1 ) $"},
      {"A1 ,B1", "W:A1 _ , W:B1 $"},
      {"Table1[[#Headers],[Col]]", "W:Table1 S:[#Headers],[Col] $"},
      {"[Book1]Sheet1!A1", "S:Book1 P:Sheet1 W:A1 $"},
      {"T['[x']]", "W:T S:'[x'] $"},
      {"<=<>>=<>", "O:<= O:<> O:>= O:<> $"},
      {"<<=>", "O:< O:<= O:> $"},
      {"-%&*/=@^", "O:- O:% O:& O:* O:/ O:= O:@ O:^ $"},
      {"\t\r\n ", "_ $"},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

TEST(FormulaLexer, LocalSeparators) {
  EXPECT_EQ(lex("SUMME(1,5;2)", FormulaLanguage::German), "F:SUMME N:1.5 , N:2 ) $");
  EXPECT_EQ(lex("{1\\2;3\\4}", FormulaLanguage::German), "{ N:1 , N:2 ; N:3 , N:4 } $");
  EXPECT_EQ(lex("{a\\b}", FormulaLanguage::German), "{ W:a , W:b } $");
  // Outside braces the backslash is an ordinary name character; in the line above, the braces make
  // it the column separator.
  EXPECT_EQ(lex("a\\b", FormulaLanguage::German), "W:a\\b $");
  EXPECT_EQ(lex(",5", FormulaLanguage::Spanish), "N:0.5 $");
  // Between two references the German comma has no meaning, as it serves as a decimal mark in
  // numbers.
  EXPECT_EQ(lex("A1,B1", FormulaLanguage::German), "error: unexpected character `,` @2");
  // German input accepts both the local and the English spelling, while English does not know the
  // German one.
  EXPECT_EQ(lex("#WERT!+#VALUE!", FormulaLanguage::German), "E:#VALUE! O:+ E:#VALUE! $");
  EXPECT_EQ(lex("#WERT!", FormulaLanguage::English), "error: unknown error literal @0");
}

TEST(FormulaLexer, Spans) {
  // Offsets are bytes: "é" is two of them.
  auto tokens = tokenize_formula("\"\xC3\xA9\"&A1");
  ASSERT_TRUE(tokens.ok());
  ASSERT_EQ(tokens->size(), 4u);
  EXPECT_EQ((*tokens)[0].start, 0u);
  // End is exclusive: two quotes and the two-byte é make four, which is also where '&' starts.
  EXPECT_EQ((*tokens)[0].end, 4u);
  EXPECT_EQ((*tokens)[1].start, 4u);
  EXPECT_EQ((*tokens)[2].start, 5u);
  EXPECT_EQ((*tokens)[3].start, 7u);
  // The End token is empty and sits at the length of the text.
  EXPECT_EQ((*tokens)[3].end, 7u);
  // A German error literal with a non-ASCII letter ends right after it.
  auto spill = lex_formula("#\xC3\x9C" "BERLAUF!x", FormulaLanguage::German);
  ASSERT_TRUE(spill.ok());
  EXPECT_EQ((*spill)[0].token, Token::make_error(core::CellError::Spill));
  EXPECT_EQ((*spill)[0].end, 11u);
  EXPECT_EQ((*spill)[1].token, Token::make_text(TokenKind::Word, "x"));
  // "A1.:B5": the "." before ":" is read again by the trim operator.
  auto trim = tokenize_formula("A1.:B5");
  ASSERT_TRUE(trim.ok());
  EXPECT_EQ((*trim)[0].end, 2u);
  EXPECT_EQ((*trim)[1].start, 2u);
  EXPECT_EQ((*trim)[1].end, 4u);
}

// Unterminated text and brackets are reported at their opening character, but a missing '!' at the
// offset where it should stand, 8 after 'Sheet1'. '#' is an operator directly after a reference;
// after a blank or ')' it starts an error literal. Numbers too large for a double, or non-zero
// ones too small, are refused rather than turned into infinity or zero.
TEST(FormulaLexer, Failures) {
  const Case cases[] = {
      {"\"abc", "error: unterminated text @0"},
      {"1+'abc", "error: unterminated sheet name @2"},
      {"'Sheet1'A1", "error: expected ! after sheet name @8"},
      {"'Sheet1'", "error: expected ! after sheet name @8"},
      {"A1 #", "error: unknown error literal @3"},
      {"(A1)#", "error: unknown error literal @4"},
      {"#CIRC!", "error: unknown error literal @0"},
      {"T[[a]", "error: unbalanced [ @1"},
      {"1+\xC2\xA0" "2", "error: unexpected character `\xC2\xA0` @2"},
      {"a~b", "error: unexpected character `~` @1"},
      {"1e400", "error: bad number `1e400` @0"},
      {"2+1E-400", "error: bad number `1E-400` @2"},
      {"1e99999999999999999999", "error: bad number `1e99999999999999999999` @0"},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

double number_of(std::string_view text) {
  auto tokens = tokenize_formula(text);
  EXPECT_TRUE(tokens.ok()) << text;
  // NaN equals nothing, so the caller's comparison fails as well. ASSERT macros cannot be used
  // here because they need a function returning void.
  if (!tokens) return std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ((*tokens)[0].token.kind, TokenKind::Number) << text;
  return (*tokens)[0].token.number;
}

// A number literal reads as the double nearest to the whole literal, as the
// compiler reads the same C++ literal; 15 digits cut would miss each long case.
TEST(FormulaLexer, NumbersRoundToTheNearestDouble) {
  struct NumberCase {
    const char* text;
    double value;
  };
  // 9007199254740993 lies exactly between two doubles and goes to the even one, ending in 992; a
  // single non-zero digit twenty places after the point tips it up to 994. A zero mantissa accepts
  // any exponent, and leading or trailing zeros must not use up precision. The last two rows are
  // the largest and smallest positive doubles.
  const NumberCase cases[] = {
      {"0.1234567890123456789", 0.1234567890123456789},
      {"1234567890123456789", 1234567890123456789.0},
      {"9999999999999999", 1e16},
      {"5.44999999999999999983", 5.45},
      {"0.699999999999999999989", 0.7},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993.00000000000000000001", 9007199254740994.0},
      {"0.00120", 0.0012},
      {".5", 0.5},
      {"123.45", 123.45},
      {"1E+20", 1e20},
      {"2.5e-7", 2.5e-7},
      {"0e99999999999999999999", 0.0},
      {"000000000000000000001", 1.0},
      {"1000000000000000000000e-21", 1.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 4.9e-324},
  };
  // The comparison is exact; a tolerance would hide an error in the last bit.
  for (const auto& c : cases) EXPECT_EQ(number_of(c.text), c.value) << c.text;
}

TEST(FormulaLexer, TokenEquality) {
  EXPECT_EQ(Token::make_sheet_span("A", "B"), Token::make_sheet_span("A", "B"));
  // An empty last name still makes a span, so has_last takes part in equality.
  EXPECT_NE(Token::make_sheet("A"), Token::make_sheet_span("A", ""));
  // Token text compares case-sensitively, unlike workbook names.
  EXPECT_NE(Token::make_text(TokenKind::Word, "a"), Token::make_text(TokenKind::Word, "A"));
  EXPECT_EQ(Token::make_operator("<="), Token::make_operator("<="));
  EXPECT_NE(Token::make_trim(TrimOp::Leading), Token::make_trim(TrimOp::Both));
  // Numbers compare as doubles, so a NaN token is not even equal to one built the same way.
  EXPECT_NE(Token::make_number(std::nan("")), Token::make_number(std::nan("")));
  EXPECT_EQ(Token::make(TokenKind::Comma), Token::make(TokenKind::Comma));
}

}  // namespace
}  // namespace lexer_test
}  // namespace tabloom::formula
