// The decimal machinery under every number display: the 15-significant-digit
// form of a number, cutting it to a number of decimal places, and the General
// text of a number within a width. Conversions are exact (std::to_chars).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "numfmt/internal/inline_buffer.h"

namespace tabloom::numfmt {

// The value is d1.d2...d15 x 10^exponent; all zeros for zero, negative and
// non-finite numbers.
struct DecimalDigits {
  std::array<std::uint8_t, 15> digits{};
  std::int32_t exponent = 0;
  bool operator==(const DecimalDigits&) const = default;
};

struct FixedDigits {
  std::string integer;   // no leading zeros; empty below 1 (never "0")
  std::string fraction;  // exactly the requested number of digits
  bool operator==(const FixedDigits&) const = default;
};

// Buffer type of the allocation-free variants below.
using DigitText = InlineText<96>;

// Cuts x to 15 significant digits; an exact half at the 16th digit goes toward zero.
DecimalDigits to_decimal_digits(double x);
// The digits of x from the 16th significant one on are exactly 5 then zeros.
bool is_exact_half(double x);

// The 15 digits rounded half up to `decimals` places (at most 400 computed,
// zeros beyond); `exponent` may differ from d.exponent to cut a mantissa.
FixedDigits fixed_point_digits(const DecimalDigits& d, std::int32_t exponent, std::int32_t decimals);
void fixed_point_digits_to(const DecimalDigits& d, std::int32_t exponent, std::int32_t decimals, DigitText& integer,
                           DigitText& fraction);
FixedDigits fixed_point_of(double x, std::int32_t decimals);
void fixed_point_of_to(double x, std::int32_t decimals, DigitText& integer, DigitText& fraction);

// The General text of x (any sign) in at most `width` characters, "." as the
// decimal mark; none when nothing fits or x is not finite.
std::optional<std::string> format_general_width(double x, std::int32_t width);
bool format_general_width_to(double x, std::int32_t width, DigitText& out);

}  // namespace tabloom::numfmt
