// The General number text and the number comparison with tolerance.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tabloom::core {

// At most 15 significant digits; "0" for zero and non-finite numbers.
std::string format_general_number(double x);
// The shortest decimal that reads back as x, in plain notation without an
// exponent ("100000000000000000000", "0.00000015"); "0" for either zero.
// x must be finite.
std::string shortest_plain_decimal(double x);
// Appends shortest_plain_decimal(x) to `out`.
void append_shortest_plain_decimal(std::string& out, double x);
// Appends append_shortest_plain_decimal's text of x for the numbers of at
// most 15 significant digits and magnitudes below 2^50 (what sheets mostly
// hold), found by trying fraction lengths from none up; false, with nothing
// appended, for every other number (zeros included).
bool append_short_plain_decimal(std::string& out, double x);
// Room for any text append_short_plain_decimal gives: at most a sign,
// "0." and fifteen fraction digits, or a sign, sixteen digits and a point
// (18 bytes).
inline constexpr std::size_t kShortPlainDecimalMax = 24;
// The same text written at `out`, which has room for kShortPlainDecimalMax
// bytes: the end of the text, or null (nothing written) where
// append_short_plain_decimal gives false.
char* write_short_plain_decimal(char* out, double x);
// Exponent text with up to n significant digits: "1.5E+20", "1E-10".
std::string format_exponent(double x, int n);
// Trailing fraction zeros and a trailing point removed; "-0" becomes "0".
std::string trim_decimal_zeros(std::string_view text);

double round_to_15_digits(double x);
Ordering compare_numbers(double x, double y);
// Case-insensitive text order with the three-level Unicode path.
Ordering compare_text_ci(std::string_view s, std::string_view t);

}  // namespace tabloom::core
