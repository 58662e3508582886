// The formula lexer: formula text in one formula language to a flat list of
// tokens with byte spans; also ParseError, the failure of lexing, parsing and
// translating a formula, and ParseResult, the value-or-ParseError type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/value.h"
#include "formula/ast.h"
#include "formula/language.h"

namespace tabloom::formula {

// A failed formula: the message is a lower-case phrase without a final
// period; the position a byte offset into the text after its one leading "=".
struct ParseError {
  std::string message;
  std::size_t position = 0;

  // The text form: the message alone.
  const std::string& to_string() const { return message; }
  bool operator==(const ParseError&) const = default;
};

template <class T>
class [[nodiscard]] ParseResult : public core::Outcome<T, ParseError> {
 public:
  using core::Outcome<T, ParseError>::Outcome;
};

enum class TokenKind : std::uint8_t {
  Number,        // number: a non-negative literal
  Text,          // text: characters between the quotes, doubled quotes undone
  Bool,          // boolean: TRUE or FALSE in any ASCII letter case
  Error,         // error: an error literal
  Word,          // text: a run of word characters
  SheetPrefix,   // text: first sheet; last: the last sheet of a 3-D span (has_last)
  FunctionName,  // text: the name; the "(" belongs to the token
  StructuredRef, // text: between the outermost "[" and its "]", verbatim
  Operator,      // op: "+", "-", "*", "/", "^", "&", "%", "@", "=", "<", ">", "<=", "<>", ">=", "#"
  LParen,
  RParen,
  LBrace,
  RBrace,
  Comma,         // the language's argument separator, or its array column separator inside braces
  Semicolon,     // ";" where it is not the argument separator
  Colon,         // ":" not part of a trim operator
  TrimRange,     // trim: ".:", ":." or ".:."
  Space,         // one run of blanks
  End,           // the end of the text; always the last token
};

// One token. Only the fields of its kind are meaningful; equality compares
// exactly those (numbers by IEEE equality, strings byte for byte).
struct Token {
  TokenKind kind = TokenKind::End;
  bool boolean = false;
  bool has_last = false;
  core::CellError error = core::CellError::Null;
  TrimOp trim = TrimOp::Both;
  double number = 0.0;
  std::string_view op;  // static text
  std::string text;
  std::string last;

  static Token make(TokenKind kind) { Token t; t.kind = kind; return t; }
  static Token make_number(double value) { Token t; t.kind = TokenKind::Number; t.number = value; return t; }
  static Token make_text(TokenKind kind, std::string text) {
    Token t; t.kind = kind; t.text = std::move(text); return t;
  }
  static Token make_bool(bool value) { Token t; t.kind = TokenKind::Bool; t.boolean = value; return t; }
  static Token make_error(core::CellError error) { Token t; t.kind = TokenKind::Error; t.error = error; return t; }
  static Token make_sheet(std::string first) { return make_text(TokenKind::SheetPrefix, std::move(first)); }
  static Token make_sheet_span(std::string first, std::string last_sheet) {
    Token t = make_text(TokenKind::SheetPrefix, std::move(first));
    t.has_last = true;
    t.last = std::move(last_sheet);
    return t;
  }
  // `op` must be one of the operator texts; the token keeps the static copy.
  static Token make_operator(std::string_view op);
  static Token make_trim(TrimOp op) { Token t; t.kind = TokenKind::TrimRange; t.trim = op; return t; }

  bool is(TokenKind k) const { return kind == k; }
  bool is_operator(std::string_view text_of_op) const { return kind == TokenKind::Operator && op == text_of_op; }

  friend bool operator==(const Token& a, const Token& b);
};

// A token with the byte offsets of its first character and just past its last.
struct SpannedToken {
  Token token;
  std::size_t start = 0;
  std::size_t end = 0;

  bool operator==(const SpannedToken&) const = default;
};

// Lexes the text (without its leading "=") in the language; the list ends
// with End. The first error stops the lexer.
ParseResult<std::vector<SpannedToken>> lex_formula(std::string_view text, FormulaLanguage lang);
// lex_formula in English.
ParseResult<std::vector<SpannedToken>> tokenize_formula(std::string_view text);

// The lexer's word characters: Unicode Alphabetic or Numeric, "$", ".", "?",
// backslash and "_".
bool is_word_char(char32_t c);

}  // namespace tabloom::formula
