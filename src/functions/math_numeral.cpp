// Numeral systems of the math family: Roman numerals in five styles (ROMAN,
// ARABIC) and integers in radix 2 to 36 (BASE, DECIMAL).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "functions/internal/constants.h"
#include "functions/internal/math_common.h"
#include "functions/internal/math_parts.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// Conversion between numbers and their written forms, in both directions. Writing Roman numerals
// is a greedy walk down a table sorted by value, built once per form, while reading them needs
// just the letter values and a look at the next letter. Radix conversion uses repeated division
// one way and digit-by-digit accumulation the other, staying below kTwoTo53 so that whole numbers
// remain exact in a double. Ranges are checked before any double is cast to an integer or used as
// an index.
constexpr std::size_t kMaxNumeralText = 255;

struct Numeral {
  std::string text;
  int value = 0;
};

struct RomanLetter {
  char letter;
  int value;
};

// Must stay in ascending order: build_roman_table takes the subtracted letter from an earlier
// entry than the letter it is subtracted from.
constexpr RomanLetter kNumerals[] = {{'I', 1},   {'V', 5},   {'X', 10},  {'L', 50},
                                     {'C', 100}, {'D', 500}, {'M', 1000}};

// Per form: the largest quotient b / s for a subtracted I, X or C, and for a
// subtracted V, L or D.
constexpr std::pair<int, int> kRomanFormLimits[5] = {{10, 0}, {10, 20}, {100, 20}, {100, 200}, {1000, 200}};

bool is_letter_value(int v) {
  return std::any_of(std::begin(kNumerals), std::end(kNumerals),
                     [v](const RomanLetter& l) { return l.value == v; });
}

// The letters and the subtractive pairs a form allows, largest value first.
std::vector<Numeral> build_roman_table(int form) {
  const auto [limit_ixc, limit_vld] = kRomanFormLimits[form];
  std::vector<Numeral> entries;
  for (const RomanLetter& l : kNumerals) entries.push_back({std::string(1, l.letter), l.value});
  for (std::size_t i = 0; i < std::size(kNumerals); ++i) {
    const RomanLetter& s = kNumerals[i];
    const bool is_ixc = s.letter == 'I' || s.letter == 'X' || s.letter == 'C';
    const int limit = is_ixc ? limit_ixc : limit_vld;
    for (std::size_t j = i + 1; j < std::size(kNumerals); ++j) {
      const RomanLetter& b = kNumerals[j];
      const int difference = b.value - s.value;
      // The second test drops pairs that equal a single letter, such as VX = 5. Under form 0 the
      // limit 10 admits IV and IX but not IL, whose quotient is 50; form 2 raises it to 100 and
      // admits IL = 49.
      if (b.value / s.value <= limit && !is_letter_value(difference)) {
        entries.push_back({std::string{s.letter, b.letter}, difference});
      }
    }
  }
  // The greedy loop in roman_impl relies on descending values; in another order it would use up
  // the number with small letters.
  std::sort(entries.begin(), entries.end(),
            [](const Numeral& a, const Numeral& b) { return a.value > b.value; });
  return entries;
}

const std::vector<Numeral>& roman_numeral_table(int form) {
  // All five tables are built on the first call and then kept, so the returned reference stays
  // valid. form must be 0 to 4, as it indexes the array unchecked.
  static const std::array<std::vector<Numeral>, 5> tables = {build_roman_table(0), build_roman_table(1),
                                                             build_roman_table(2), build_roman_table(3),
                                                             build_roman_table(4)};
  return tables[static_cast<std::size_t>(form)];
}

Value roman_impl(ArgList args, EvalContext&) {
  ArgResult<double> number = number_arg(args, 0);
  if (!number.ok()) return Value::error(number.error());
  const double n = std::trunc(number.value());
  double form = 0.0;
  if (args.size() >= 2) {
    const Value second = arg_scalar(args[1]);
    if (second.is_bool()) {
      // A logical form is tested before number_arg sees it: TRUE means the classic form 0 and
      // FALSE the shortest form 4, not 1 and 0.
      form = second.bool_value() ? 0.0 : 4.0;
    } else {
      ArgResult<double> f = number_arg(args, 1);
      if (!f.ok()) return Value::error(f.error());
      form = std::trunc(f.value());
    }
  }
  // Guards the casts and the table index below. Zero passes and gives empty text, as does -0.5,
  // which truncates to zero.
  if (n < 0.0 || n > 3999.0 || form < 0.0 || form > 4.0) return Value::error(CellError::Value);
  int remaining = static_cast<int>(n);
  std::string text;
  for (const Numeral& entry : roman_numeral_table(static_cast<int>(form))) {
    // Takes the largest entry that still fits, repeating it if needed. 499 becomes CD, XC, IX in
    // form 0, LD, VL, IV in form 1 and just ID in form 4.
    while (remaining >= entry.value) {
      text += entry.text;
      remaining -= entry.value;
    }
  }
  return finish_function_result(text_result(std::move(text)));
}

int roman_letter_value(char c) {
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (const RomanLetter& l : kNumerals) {
    if (l.letter == upper) return l.value;
  }
  // No Roman letter is worth 0, so 0 can mark a character that is none.
  return 0;
}

Value arabic_impl(ArgList args, EvalContext&) {
  ArgResult<std::string> raw = text_arg(args, 0);
  if (!raw.ok()) return Value::error(raw.error());
  std::string_view text = core::trim_white_space(raw.value());
  // Anything beyond ASCII letters fails below, so bytes count as characters.
  if (text.size() > kMaxNumeralText) return Value::error(CellError::Value);
  // The sign is looked for after trimming, and it counts toward the length limit tested above.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::vector<int> values;
  values.reserve(text.size());
  for (char c : text) {
    const int v = roman_letter_value(c);
    if (v == 0) return Value::error(CellError::Value);
    values.push_back(v);
  }
  std::int64_t total = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A letter is subtracted when the next one is larger, so XIV is 10 - 1 + 5 = 14. The order of
    // letters is not validated: IIX gives 1 - 1 + 10 = 10. Empty text leaves the total at 0.
    if (i + 1 < values.size() && values[i + 1] > values[i]) {
      total -= values[i];
    } else {
      total += values[i];
    }
  }
  // Negating the integer rather than the double keeps a zero total from becoming -0.0.
  return finish_function_result(number_result(static_cast<double>(negative ? -total : total)));
}

Value base_impl(ArgList args, EvalContext&) {
  ArgResult<double> number = number_arg(args, 0);
  if (!number.ok()) return Value::error(number.error());
  ArgResult<double> radix_arg = number_arg(args, 1);
  if (!radix_arg.ok()) return Value::error(radix_arg.error());
  ArgResult<double> length_arg = number_arg_or(args, 2, 0.0);
  if (!length_arg.ok()) return Value::error(length_arg.error());
  const double n = std::trunc(number.value());
  const double radix = std::trunc(radix_arg.value());
  const double min_length = std::trunc(length_arg.value());
  // The test on n is written as a negated range so that a NaN is refused too. The upper bound
  // keeps n exact and within the 64-bit cast.
  if (!(n >= 0.0 && n < kTwoTo53) || radix < 2.0 || radix > 36.0 || min_length < 0.0 || min_length > 255.0) {
    return Value::error(CellError::Num);
  }
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uint64_t rest = static_cast<std::uint64_t>(n);
  const std::uint64_t r = static_cast<std::uint64_t>(radix);
  std::string digits;
  // Digits come out lowest first. The do loop runs at least once, so 0 gives "0" rather than empty
  // text.
  do {
    digits.push_back(kDigits[static_cast<std::size_t>(rest % r)]);
    rest /= r;
  } while (rest != 0);
  const std::size_t width = static_cast<std::size_t>(min_length);
  // Zeros are appended before the reversal and so end up in front: 7 in radix 2 with length 5 goes
  // from "111" to "11100" to "00111". A longer number is never cut.
  if (digits.size() < width) digits.append(width - digits.size(), '0');
  std::reverse(digits.begin(), digits.end());
  return finish_function_result(text_result(std::move(digits)));
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  // Larger than the highest radix, 36, so the caller's d >= r test refuses such a character,
  // including a minus sign or an inner space.
  return 99;
}

Value decimal_impl(ArgList args, EvalContext&) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return Value::error(text.error());
  ArgResult<double> radix_arg = number_arg(args, 1);
  if (!radix_arg.ok()) return Value::error(radix_arg.error());
  const double radix = std::trunc(radix_arg.value());
  if (radix < 2.0 || radix > 36.0) return Value::error(CellError::Num);
  // Measured before trimming, so surrounding white space counts here, unlike in arabic_impl.
  if (utf16_units(text.value()) > kMaxNumeralText) return Value::error(CellError::Num);
  const int r = static_cast<int>(radix);
  double value = 0.0;
  for (char c : core::trim_white_space(text.value())) {
    const int d = digit_value(c);
    if (d >= r) return Value::error(CellError::Num);
    // "FF" in radix 16 goes 15, then 15 * 16 + 15 = 255. Long text may overflow to infinity, which
    // stays infinite and is caught by the limit after the loop.
    value = value * radix + d;
  }
  if (value >= kTwoTo53) return Value::error(CellError::Num);
  return finish_function_result(number_result(value));
}

constexpr NamedImpl kMathNumeralImpls[] = {
    {"ROMAN", roman_impl},
    {"ARABIC", arabic_impl},
    {"BASE", base_impl},
    {"DECIMAL", decimal_impl},
};

}  // namespace

std::span<const NamedImpl> numeral_impls() { return kMathNumeralImpls; }

}  // namespace tabloom::functions
