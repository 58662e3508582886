// The QUERY tokenizer: words, backquoted names, quoted texts, numbers and
// the operator symbols of the query language.
#include <cmath>

#include "core/ascii.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "functions/internal/query_plan.h"

namespace tabloom::functions {

using core::CellError;

namespace {

bool is_word_char(char32_t c) { return core::is_ascii_letter(c) || core::is_ascii_digit(c) || c == '_'; }

// Reads the quoted token whose opening quote ends at `pos`; `pos` moves past
// the closing quote.
ArgResult<std::string> read_quoted(std::string_view text, std::size_t& pos, char32_t quote) {
  std::string out;
  while (pos < text.size()) {
    const char32_t c = core::decode_utf8(text, pos);
    if (c == quote) {
      std::size_t next = pos;
      if (next < text.size() && core::decode_utf8(text, next) == quote) {
        out.push_back(static_cast<char>(quote));
        pos = next;
        continue;
      }
      return out;
    }
    if (c == '\\') {
      if (pos >= text.size()) return CellError::Value;
      core::append_utf8(out, core::decode_utf8(text, pos));
      continue;
    }
    core::append_utf8(out, c);
  }
  return CellError::Value;
}

// The number run starting at `start`: its first character, then digits,
// points and exponent letters, one sign directly after an exponent letter.
ArgResult<double> read_number(std::string_view text, std::size_t start, std::size_t& pos) {
  pos = start + 1;
  while (pos < text.size()) {
    const char c = text[pos];
    if (core::is_ascii_digit(static_cast<unsigned char>(c)) || c == '.') {
      ++pos;
    } else if (c == 'e' || c == 'E') {
      ++pos;
      if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    } else {
      break;
    }
  }
  const std::string_view run = text.substr(start, pos - start);
  // The run holds no letters but e and E, so the reader's inf and nan
  // spellings cannot occur.
  const std::optional<double> value = core::parse_decimal_token(run);
  if (!value) return CellError::Value;
  if (!std::isfinite(*value)) return CellError::Num;
  return *value;
}

bool is_symbol_start(char32_t c) {
  return c == '(' || c == ')' || c == ',' || c == '*' || c == '=' || c == '<' || c == '>' || c == '!';
}

}  // namespace

ArgResult<std::vector<QueryToken>> tokenize_query(std::string_view text) {
  if (text.size() > kMaxQueryTextBytes) return CellError::Value;
  std::vector<QueryToken> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = core::decode_utf8(text, pos);
    if (core::is_white_space(c)) continue;
    if (tokens.size() >= kMaxQueryTokens) return CellError::Num;

    QueryToken token;
    if (c == '"' || c == '\'' || c == '`') {
      ArgResult<std::string> quoted = read_quoted(text, pos, c);
      if (!quoted.ok()) return quoted.error();
      token.kind = c == '`' ? QueryTokenKind::QuotedName : QueryTokenKind::Text;
      token.text = std::move(quoted.value());
    } else if (core::is_ascii_letter(c) || c == '_') {
      while (pos < text.size() && is_word_char(static_cast<unsigned char>(text[pos]))) ++pos;
      token.kind = QueryTokenKind::Word;
      token.text = std::string(text.substr(start, pos - start));
    } else if (core::is_ascii_digit(c) || c == '.' || c == '-' || c == '+') {
      ArgResult<double> number = read_number(text, start, pos);
      if (!number.ok()) return number.error();
      token.kind = QueryTokenKind::Number;
      token.text = std::string(text.substr(start, pos - start));
      token.number = number.value();
    } else if (is_symbol_start(c)) {
      token.kind = QueryTokenKind::Symbol;
      token.text.push_back(static_cast<char>(c));
      if (pos < text.size()) {
        const char next = text[pos];
        if ((c == '!' || c == '<' || c == '>') && next == '=') {
          token.text.push_back(next);
          ++pos;
        } else if (c == '<' && next == '>') {
          token.text.push_back(next);
          ++pos;
        }
      }
    } else {
      return CellError::Value;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace tabloom::functions
