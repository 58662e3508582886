// Reading and writing the text form of complex numbers.
#include "functions/engineering_complex_text.h"

#include <charconv>
#include <cmath>

#include "core/general_number.h"
#include "core/unicode.h"
#include "functions/internal/engineering_steps.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

// Moves complex numbers between text and pairs. A single part is read here: the character scan
// also stops the words inf and nan, which from_chars would accept, and the number must then use up
// the whole text. parse_complex_text cuts a text in two and reads the parts through this function,
// while value_to_complex picks the reading by the kind of value. On the way back, merge_suffix
// settles the letter of several operands and format_complex writes the pair.
std::optional<double> parse_complex_part(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    if (core::is_white_space(c) || !is_numeral_character(c)) return std::nullopt;
  }
  // from_chars takes a leading "-" but no "+".
  std::string_view body = text;
  // Once the plus is dropped, +-5 would read as -5, so a second sign is refused first.
  if (body.front() == '+') {
    body.remove_prefix(1);
    if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  }
  const char* end = body.data() + body.size();
  double x = 0.0;
  const auto [ptr, ec] = std::from_chars(body.data(), end, x, std::chars_format::general);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way: a wider reading tells an underflow (0) from
    // an overflow (no number).
    long double wide = 0.0L;
    std::from_chars(body.data(), end, wide, std::chars_format::general);
    if (std::fabs(wide) >= 1.0L) return std::nullopt;
    return body.front() == '-' ? -0.0 : 0.0;
  }
  if (ec != std::errc()) return std::nullopt;
  return x;
}

core::CellResult<ComplexOperand> parse_complex_text(std::string_view text) {
  if (text.empty()) return ComplexOperand{};
  const char last = text.back();
  if (last != 'i' && last != 'j') {
    const std::optional<double> x = parse_complex_part(text);
    if (!x) return CellError::Num;
    return ComplexOperand{Complex{*x, 0.0}, 0};
  }
  const std::string_view body = text.substr(0, text.size() - 1);
  std::size_t split = 0;
  // Walks back from the end and stops at index 1, since a sign at index 0 belongs to the first
  // part. For 1E-5-i the body is 1E-5-: the sign at index 4 follows a 5 and splits it into 1E-5
  // and a lone minus, while the one at index 2 follows an E and could not split.
  for (std::size_t k = body.size(); k-- > 1;) {
    if ((body[k] == '+' || body[k] == '-') && body[k - 1] != 'e' && body[k - 1] != 'E') {
      split = k;
      break;
    }
  }
  const std::string_view real_text = body.substr(0, split);
  const std::string_view imag_text = body.substr(split);
  double re = 0.0;
  if (!real_text.empty()) {
    const std::optional<double> x = parse_complex_part(real_text);
    if (!x) return CellError::Num;
    re = *x;
  }
  double im = 0.0;
  // A bare letter or sign stands for a coefficient of one, as in i and 3+i; 3-i takes the -1
  // below.
  if (imag_text.empty() || imag_text == "+") {
    im = 1.0;
  } else if (imag_text == "-") {
    im = -1.0;
  } else {
    const std::optional<double> x = parse_complex_part(imag_text);
    if (!x) return CellError::Num;
    im = *x;
  }
  // The letter is kept even when the imaginary part is 0, so 3+0j still clashes with an 'i'
  // operand.
  return ComplexOperand{Complex{re, im}, last};
}

core::CellResult<ComplexOperand> value_to_complex(const Value& value) {
  const Value scalar = value.to_scalar();
  switch (scalar.kind()) {
    case core::ValueKind::Number:
      return ComplexOperand{Complex{scalar.number_value(), 0.0}, 0};
    case core::ValueKind::Text:
      return parse_complex_text(scalar.text_value());
    case core::ValueKind::Bool:
      return CellError::Value;
    case core::ValueKind::Error:
      return scalar.error_value();
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      break;
  }
  return ComplexOperand{};
}

// Two operands without suffix give 0 again, so a later operand can still set the letter.
core::CellResult<char> merge_suffix(char a, char b) {
  if (a == 0) return b;
  if (b == 0 || a == b) return a;
  return CellError::Value;
}

core::CellResult<std::string> format_complex(Complex z, char letter) {
  if (!is_finite_number(z.re) || !is_finite_number(z.im)) return CellError::Num;
  // Rounding comes first because the tests below look for exactly 0, 1 and -1: an imaginary part
  // of 0.9999999999999999 rounds to 1 and is written as a bare letter.
  const double re = core::round_to_15_digits(z.re);
  const double im = core::round_to_15_digits(z.im);
  if (im == 0.0) return core::format_general_number(re);
  std::string out;
  if (re != 0.0) out = core::format_general_number(re);
  // A negative imaginary part brings its own minus, so the joining sign is needed just for a
  // positive one.
  if (re != 0.0 && im > 0.0) out.push_back('+');
  if (im == -1.0) {
    out.push_back('-');
  } else if (im != 1.0) {
    out += core::format_general_number(im);
  }
  out.push_back(letter);
  return out;
}

}  // namespace tabloom::functions
