// The formula lexer: one left-to-right pass over the decoded characters,
// with at most three characters of look-ahead, producing spanned tokens.
#include "formula/lexer.h"
#include "core/ascii.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/unicode.h"

namespace tabloom::formula {

namespace {

using core::is_ascii_digit;
using core::is_ascii_letter;

// Splits a formula into tokens that carry byte spans. The Lexer first decodes the whole text into
// characters with their byte offsets; run then calls step until the text is used up, and step
// chooses a reader by the current character. A reader either returns an error or calls emit, which
// appends the token and moves i_ forward, so the tokens cover the text without gaps. Brace depth
// and the language's separators decide how some characters are read. Numbers pass through
// normalise_number before conversion.
constexpr std::array<std::string_view, 15> kOperatorTexts = {"+", "-", "*", "/", "^", "&", "%", "@",
                                                             "=", "<", ">", "<=", "<>", ">=", "#"};

// Returns a view of the static table and not of op, so a token can keep it after the caller's
// buffer is gone. A text outside the table gives an empty view.
std::string_view static_operator(std::string_view op) {
  for (std::string_view text : kOperatorTexts) {
    if (text == op) return text;
  }
  return {};
}

bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }
bool is_reference_code_point(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == U'$'; }

// Whether a word (without a final ".") could be one end of a reference:
// A1, $A$1, XFD1048576, AB, $C, 12 and $5 do; ABCD1, Sheet1, A1B and A$ do not.
bool word_looks_like_reference_part(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == '$') ++i;
  std::size_t letters_start = i;
  while (i < s.size() && is_ascii_letter(static_cast<unsigned char>(s[i]))) ++i;
  std::size_t letters = i - letters_start;
  std::string_view tail = s.substr(i);
  // Column letters run to three at most (XFD), so a longer run of letters is an ordinary name.
  if (letters >= 4) return false;
  std::size_t k = 0;
  while (k < tail.size() && tail[k] == '$') ++k;
  std::string_view numbers = tail.substr(k);
  if (!numbers.empty()) {
    for (char c : numbers) {
      if (!is_ascii_digit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
  // Without digits the word must be letters alone: "AB" passes, while "$" and "A$" do not.
  if (letters == 0) return false;
  return tail.empty();
}

// Writes a decimal number text as d.ddde±x with every significant digit kept,
// so that from_chars rounds the whole literal to the nearest double and a
// huge exponent written with leading zeros still reads; returns the text
// unchanged when the exponent does not fit.
std::string normalise_number(std::string_view text) {
  std::size_t e_pos = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, e_pos);
  std::int64_t exponent = 0;
  if (e_pos != std::string_view::npos) {
    std::string_view exp_text = text.substr(e_pos + 1);
    // from_chars does not accept a leading plus sign.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    if (exp_text.empty() || ec != std::errc() || ptr != exp_text.data() + exp_text.size()) return std::string(text);
  }
  // d is the number of digits before the decimal point. For "0012.50e3" it is 4, and the digits
  // without the point are "001250".
  std::size_t d = mantissa.find('.');
  if (d == std::string_view::npos) d = mantissa.size();
  std::string digits;
  digits.reserve(mantissa.size());
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  // z is the first significant digit. In the example z is 2, so the shift is 4 - 3 = 1 and the
  // exponent 3 becomes 4. For "0.05", d is 1 and z is 2, which gives 5e-2.
  std::size_t z = digits.find_first_not_of('0');
  if (z == std::string::npos) return "0";
  // exponent + d - (z + 1), with overflow checks.
  std::int64_t shift = static_cast<std::int64_t>(d) - static_cast<std::int64_t>(z + 1);
  std::int64_t decimal_exponent = 0;
  if (__builtin_add_overflow(exponent, shift, &decimal_exponent)) return std::string(text);
  // Trailing zeros are cut as well, so "0012.50e3" comes out as 1.25e4.
  const std::size_t last = digits.find_last_not_of('0');
  const std::size_t stop = last + 1;
  std::string out;
  out.reserve(24);
  out.push_back(digits[z]);
  if (stop > z + 1) {
    out.push_back('.');
    out.append(digits, z + 1, stop - z - 1);
  }
  out.push_back('e');
  out.append(std::to_string(decimal_exponent));
  return out;
}

// Holds the state of one pass. The text is viewed and not copied, so it must outlive the object;
// run moves the token list out, so an object serves for one run.
class Lexer {
 public:
  Lexer(std::string_view text, FormulaLanguage lang)
      : text_(text),
        arg_sep_(static_cast<unsigned char>(argument_separator(lang))),
        col_sep_(static_cast<unsigned char>(array_column_separator(lang))),
        decimal_(static_cast<unsigned char>(decimal_separator_for(lang))),
        lang_(lang) {
    // The byte count is an upper bound for the number of characters.
    chars_.reserve(text.size());
    offsets_.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
      offsets_.push_back(pos);
      chars_.push_back(core::decode_utf8(text, pos));
    }
  }

  ParseResult<std::vector<SpannedToken>> run() {
    tokens_.reserve(chars_.size() / 2 + 2);
    while (i_ < chars_.size()) {
      // The loop ends because each successful step consumes at least one character; a new branch
      // in step must keep to that.
      if (auto error = step()) return std::move(*error);
    }
    tokens_.push_back(SpannedToken{Token::make(TokenKind::End), text_.size(), text_.size()});
    return std::move(tokens_);
  }

 private:
  // Past the end this yields NUL, which spares bounds checks when comparing with a specific
  // character; has tells a real character from the end.
  char32_t at(std::size_t k) const { return k < chars_.size() ? chars_[k] : U'\0'; }
  bool has(std::size_t k) const { return k < chars_.size(); }
  // Maps a character index to its byte offset. The index one past the last character gives the
  // text size, so slices can reach the end.
  std::size_t pos(std::size_t k) const { return k < offsets_.size() ? offsets_[k] : text_.size(); }
  std::string_view slice(std::size_t from, std::size_t to) const { return text_.substr(pos(from), pos(to) - pos(from)); }

  void emit(Token token, std::size_t from, std::size_t to) {
    tokens_.push_back(SpannedToken{std::move(token), pos(from), pos(to)});
    i_ = to;
  }

  ParseError error_at(std::string message, std::size_t k) const { return ParseError{std::move(message), pos(k)}; }

  // The backslash is a word character and also the column separator of the non-English languages.
  // Inside braces it must end the word, so that {A\B} there gives two elements; outside it may be
  // part of a name.
  bool is_run_char(char32_t c) const { return is_word_char(c) && !(depth_ > 0 && c == col_sep_); }

  std::size_t word_run_end(std::size_t k) const {
    while (has(k) && is_run_char(chars_[k])) ++k;
    return k;
  }

  std::optional<ParseError> step() {
    const char32_t c = chars_[i_];
    if (is_blank(c)) {
      std::size_t k = i_ + 1;
      while (has(k) && is_blank(chars_[k])) ++k;
      emit(Token::make(TokenKind::Space), i_, k);
      return std::nullopt;
    }
    if (c == U'"') return text_literal();
    if (c == U'#') {
      // Directly after a word "#" is an operator, as in A1#. After a space or a sheet prefix, as
      // in Sheet1!#REF!, it starts an error literal.
      if (!tokens_.empty() && tokens_.back().token.kind == TokenKind::Word && tokens_.back().end == pos(i_)) {
        emit(Token::make_operator("#"), i_, i_ + 1);
        return std::nullopt;
      }
      return error_literal();
    }
    if (c == U'\'') return quoted_sheet_name();
    // Must come before the number and word branches, because "." is itself a word character. The
    // second dot joins the token when a letter, digit or "$" follows it: ".:.B2" gives Both, then
    // the word B2.
    if (c == U'.' && at(i_ + 1) == U':') {
      if (at(i_ + 2) == U'.' && has(i_ + 3) && is_reference_code_point(at(i_ + 3))) {
        emit(Token::make_trim(TrimOp::Both), i_, i_ + 3);
      } else {
        emit(Token::make_trim(TrimOp::Leading), i_, i_ + 2);
      }
      return std::nullopt;
    }
    if (c == U'[') return bracketed_part();
    // Tested before words, since in English ".5" would otherwise be taken as a word.
    if (is_ascii_digit(c) || (c == decimal_ && has(i_ + 1) && is_ascii_digit(at(i_ + 1)))) return number();
    switch (c) {
      case U'(': emit(Token::make(TokenKind::LParen), i_, i_ + 1); return std::nullopt;
      case U')': emit(Token::make(TokenKind::RParen), i_, i_ + 1); return std::nullopt;
      case U'{':
        ++depth_;
        emit(Token::make(TokenKind::LBrace), i_, i_ + 1);
        return std::nullopt;
      case U'}':
        // The depth stays at zero for an unmatched closing brace, which is still emitted as a
        // token.
        if (depth_ > 0) --depth_;
        emit(Token::make(TokenKind::RBrace), i_, i_ + 1);
        return std::nullopt;
      default: break;
    }
    // Placed before the switch because ";" has two roles in the non-English languages: outside
    // braces it separates arguments and becomes Comma here, inside braces it falls through to
    // Semicolon, the row separator.
    if ((depth_ == 0 && c == arg_sep_) || (depth_ > 0 && c == col_sep_)) {
      emit(Token::make(TokenKind::Comma), i_, i_ + 1);
      return std::nullopt;
    }
    switch (c) {
      case U'%': case U'&': case U'*': case U'+': case U'-': case U'/': case U'=': case U'@': case U'^': {
        // This buffer ends with the block, so the token relies on make_operator storing the static
        // text.
        const char op[1] = {static_cast<char>(c)};
        emit(Token::make_operator(std::string_view(op, 1)), i_, i_ + 1);
        return std::nullopt;
      }
      case U':':
        if (at(i_ + 1) == U'.' && has(i_ + 2) && is_reference_code_point(at(i_ + 2))) {
          emit(Token::make_trim(TrimOp::Trailing), i_, i_ + 2);
        } else {
          emit(Token::make(TokenKind::Colon), i_, i_ + 1);
        }
        return std::nullopt;
      case U';': emit(Token::make(TokenKind::Semicolon), i_, i_ + 1); return std::nullopt;
      case U'<':
        if (at(i_ + 1) == U'=') {
          emit(Token::make_operator("<="), i_, i_ + 2);
        } else if (at(i_ + 1) == U'>') {
          emit(Token::make_operator("<>"), i_, i_ + 2);
        } else {
          emit(Token::make_operator("<"), i_, i_ + 1);
        }
        return std::nullopt;
      case U'>':
        if (at(i_ + 1) == U'=') {
          emit(Token::make_operator(">="), i_, i_ + 2);
        } else {
          emit(Token::make_operator(">"), i_, i_ + 1);
        }
        return std::nullopt;
      default: break;
    }
    if (is_word_char(c)) return word();
    std::string ch;
    core::append_utf8(ch, c);
    return error_at("unexpected character `" + ch + "`", i_);
  }

  std::optional<ParseError> text_literal() {
    std::string value;
    std::size_t k = i_ + 1;
    while (true) {
      // Reported at the opening quote, not at the end of the text.
      if (!has(k)) return error_at("unterminated text", i_);
      if (chars_[k] == U'"') {
        // A doubled quote stands for one and does not end the literal: "a""b" holds a, one quote
        // and b.
        if (at(k + 1) == U'"') {
          value.push_back('"');
          k += 2;
          continue;
        }
        break;
      }
      value.append(slice(k, k + 1));
      ++k;
    }
    emit(Token::make_text(TokenKind::Text, std::move(value)), i_, k + 1);
    return std::nullopt;
  }

  std::optional<ParseError> quoted_sheet_name() {
    std::string name;
    std::size_t k = i_ + 1;
    while (true) {
      if (!has(k)) return error_at("unterminated sheet name", i_);
      if (chars_[k] == U'\'') {
        if (at(k + 1) == U'\'') {
          name.push_back('\'');
          k += 2;
          continue;
        }
        break;
      }
      name.append(slice(k, k + 1));
      ++k;
    }
    std::size_t after = k + 1;
    // A quoted name is accepted when "!" follows at once; the "!" becomes part of the token.
    if (!has(after) || chars_[after] != U'!') return error_at("expected ! after sheet name", after);
    // A colon inside the quotes marks a span of sheets: 'Jan:Mar'! gives Jan as the first sheet
    // and Mar as the last.
    std::size_t colon = name.find(':');
    Token token = colon == std::string::npos ? Token::make_sheet(std::move(name))
                                             : Token::make_sheet_span(name.substr(0, colon), name.substr(colon + 1));
    emit(std::move(token), i_, after + 1);
    return std::nullopt;
  }

  std::optional<ParseError> error_literal() {
    std::string_view rest = text_.substr(pos(i_));
    auto matches = [&rest](std::string_view candidate) {
      std::size_t n = candidate.size();
      if (rest.size() < n) return false;
      // Refuses a match whose last byte would fall inside a multi-byte character, so the slice
      // compared below ends on a character boundary.
      if (n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) return false;
      return names_equal_ignore_case(rest.substr(0, n), candidate);
    };
    // Walks the error kinds by number up to Calc, so a kind numbered above Calc would not be
    // tried. The canonical text counts in every language, and the local one is tried after it.
    for (int kind = 0; kind <= static_cast<int>(core::CellError::Calc); ++kind) {
      auto error = static_cast<core::CellError>(kind);
      std::string_view canonical = core::as_str(error);
      std::string_view local = error_text_in(lang_, error);
      std::size_t n = 0;
      if (matches(canonical)) {
        n = canonical.size();
      } else if (local != canonical && matches(local)) {
        n = local.size();
      } else {
        continue;
      }
      std::size_t k = i_;
      // The match length is in bytes but emit takes character indexes. "#ÜBERLAUF!" has 11 bytes
      // and 10 characters, so k is advanced by offsets.
      std::size_t end_byte = pos(i_) + n;
      while (k < chars_.size() && offsets_[k] < end_byte) ++k;
      emit(Token::make_error(error), i_, k);
      return std::nullopt;
    }
    return error_at("unknown error literal", i_);
  }

  std::optional<ParseError> bracketed_part() {
    int depth = 0;
    std::size_t k = i_;
    while (has(k)) {
      char32_t ch = chars_[k];
      if (ch == U'\'') {
        // Skips the escaped character together with its "'", so an escaped bracket does not change
        // the depth. The step may pass the end of the text, where has(k) ends the loop.
        k += 2;
        continue;
      }
      if (ch == U'[') {
        ++depth;
      } else if (ch == U']') {
        --depth;
        if (depth == 0) {
          // The escapes are left in the text, which is the form parse_structured_ref expects.
          emit(Token::make_text(TokenKind::StructuredRef, std::string(slice(i_ + 1, k))), i_, k + 1);
          return std::nullopt;
        }
      }
      ++k;
    }
    return error_at("unbalanced [", i_);
  }

  std::optional<ParseError> number() {
    std::size_t j = i_;
    while (has(j) && is_ascii_digit(chars_[j])) ++j;
    // Row-range check: the digits before the colon of 1:3, 1:$3, 1.:3, 1:.3, 1.:.3.
    if (j > i_) {
      std::size_t k = j;
      // In "1.:3" the dot belongs to the trim operator, not to the number. The word ends at j,
      // before the dot, and the next step reads ".:".
      if (at(k) == U'.' && at(k + 1) == U':') ++k;
      if (at(k) == U':') {
        ++k;
        if (at(k) == U'.') ++k;
        if (at(k) == U'$') ++k;
        if (has(k) && is_ascii_digit(chars_[k])) {
          // The row number is kept as a word, with its digits as written, instead of becoming a
          // floating-point value.
          emit(Token::make_text(TokenKind::Word, std::string(slice(i_, j))), i_, j);
          return std::nullopt;
        }
      }
    }
    if (has(j) && chars_[j] == decimal_) {
      ++j;
      while (has(j) && is_ascii_digit(chars_[j])) ++j;
    }
    if (at(j) == U'e' || at(j) == U'E') {
      std::size_t k = j + 1;
      // The exponent is taken when a digit follows it. Otherwise j stays put, and "2e" gives the
      // number 2 and then the word e.
      if (at(k) == U'+' || at(k) == U'-') ++k;
      if (has(k) && is_ascii_digit(chars_[k])) {
        while (has(k) && is_ascii_digit(chars_[k])) ++k;
        j = k;
      }
    }
    std::string_view written = slice(i_, j);
    std::string plain(written);
    for (char& ch : plain) {
      // from_chars reads "." as the decimal mark, whatever the language. The error message below
      // still quotes the text as written.
      if (static_cast<unsigned char>(ch) == decimal_) ch = '.';
    }
    std::string normal = normalise_number(plain);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // A literal too large for a float, or so small that it would read as 0
    // although it has a non-zero digit, is refused rather than changed.
    bool non_zero_digit = plain.find_first_of("123456789") < plain.find_first_of("eE");
    // "1e400" and "1e-400" are both refused, while "0e5" reads as 0: its only non-zero digit
    // stands after the e.
    if (ec != std::errc() || ptr != normal.data() + normal.size() || !std::isfinite(value) ||
        (value == 0.0 && non_zero_digit)) {
      return error_at("bad number `" + std::string(written) + "`", i_);
    }
    emit(Token::make_number(value), i_, j);
    return std::nullopt;
  }

  std::optional<ParseError> word() {
    std::size_t j = word_run_end(i_);
    std::string_view w = slice(i_, j);
    // The sheet tests come first, so TRUE!A1 names a sheet called TRUE.
    if (at(j) == U'!') {
      emit(Token::make_sheet(std::string(w)), i_, j + 1);
      return std::nullopt;
    }
    if (at(j) == U':') {
      std::size_t k = word_run_end(j + 1);
      // Looks past the second word before deciding: Jan:Mar!A1 is a sheet span, whereas A1:B2 has
      // no "!" after it and goes on to the tests below.
      if (k > j + 1 && at(k) == U'!') {
        emit(Token::make_sheet_span(std::string(w), std::string(slice(j + 1, k))), i_, k + 1);
        return std::nullopt;
      }
    }
    // Comes before the boolean test, so TRUE( is a function name and not a value followed by a
    // parenthesis.
    if (at(j) == U'(') {
      emit(Token::make_text(TokenKind::FunctionName, std::string(w)), i_, j + 1);
      return std::nullopt;
    }
    // A following "[" means the word is a table name. The two words differ in length, so four
    // characters mean TRUE. The English words are the ones recognised here in any language; WAHR
    // comes out as a Word.
    if ((core::equals_ascii_ci(w, "TRUE") || core::equals_ascii_ci(w, "FALSE")) && at(j) != U'[') {
      emit(Token::make_bool(w.size() == 4), i_, j);
      return std::nullopt;
    }
    if (w.size() > 1 && w.back() == '.' && at(j) == U':' && word_looks_like_reference_part(w.substr(0, w.size() - 1))) {
      // The word run has swallowed the dot of a trim operator. For A1.:B2 the token ends at j - 1,
      // so the next step starts at ".:".
      emit(Token::make_text(TokenKind::Word, std::string(w.substr(0, w.size() - 1))), i_, j - 1);
      return std::nullopt;
    }
    emit(Token::make_text(TokenKind::Word, std::string(w)), i_, j);
    return std::nullopt;
  }

  std::string_view text_;
  std::vector<char32_t> chars_;
  // Parallel to chars_: entry k is the byte offset of character k.
  std::vector<std::size_t> offsets_;
  std::vector<SpannedToken> tokens_;
  std::size_t i_ = 0;
  // Number of open braces, kept by step and read when separators and words are recognised.
  int depth_ = 0;
  char32_t arg_sep_;
  char32_t col_sep_;
  char32_t decimal_;
  FormulaLanguage lang_;
};

}  // namespace

bool is_word_char(char32_t c) {
  // ASCII is settled by this list alone; the Unicode tests apply from 0x80 upwards.
  if (c < 0x80) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == U'$' || c == U'.' || c == U'?' || c == U'\\' || c == U'_';
  }
  return core::is_alphabetic(c) || core::is_numeric(c);
}

Token Token::make_operator(std::string_view op) {
  Token t;
  t.kind = TokenKind::Operator;
  t.op = static_operator(op);
  return t;
}

bool operator==(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TokenKind::Number: return a.number == b.number;
    case TokenKind::Text:
    case TokenKind::Word:
    case TokenKind::FunctionName:
    case TokenKind::StructuredRef: return a.text == b.text;
    case TokenKind::Bool: return a.boolean == b.boolean;
    case TokenKind::Error: return a.error == b.error;
    case TokenKind::SheetPrefix:
      // The last sheet counts only for spans, so a single-sheet prefix does not equal a span that
      // begins with the same sheet.
      return a.text == b.text && a.has_last == b.has_last && (!a.has_last || a.last == b.last);
    case TokenKind::Operator: return a.op == b.op;
    case TokenKind::TrimRange: return a.trim == b.trim;
    // The remaining kinds carry no value, so an equal kind is enough.
    default: return true;
  }
}

ParseResult<std::vector<SpannedToken>> lex_formula(std::string_view text, FormulaLanguage lang) {
  return Lexer(text, lang).run();
}

ParseResult<std::vector<SpannedToken>> tokenize_formula(std::string_view text) {
  return lex_formula(text, FormulaLanguage::English);
}

}  // namespace tabloom::formula
