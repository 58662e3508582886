// Strict number parsing for XML attribute and element text.
#include "package/xml/number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/unicode.h"

namespace tabloom::package {

namespace {

// Reads integers, doubles and booleans from XML text, giving none instead of a partial or clamped
// value. Each parser trims white space, deals with the sign, and for numbers checks the characters
// itself, since std::from_chars alone would stop at the first bad character and report success.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `s` (sign already removed) is digits with at most one point and at
// least one digit, then an optional exponent.
bool is_decimal_form(std::string_view s) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  // Counts digits on both sides of the point, so "5." and ".5" pass but "." does not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exp_begin = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exp_begin) return false;
  }
  return i == s.size();
}

}  // namespace

std::optional<std::int64_t> parse_xml_int(std::string_view text) {
  std::string_view s = core::trim_white_space(text);
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    // from_chars takes no plus sign, so it is cut off; without this test "+-5" would then read as
    // -5.
    if (s.starts_with('-')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  const std::string_view digits = s.front() == '-' ? s.substr(1) : s;
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
  }
  std::int64_t value = 0;
  // The minus sign is left in, so that the lowest 64-bit value parses; its digits alone would
  // overflow.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_xml_f64(std::string_view text) {
  std::string_view s = core::trim_white_space(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Keeps out "inf" and "nan", which from_chars accepts.
  if (!is_decimal_form(s)) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow is refused; underflow reads as the nearest value, zero or subnormal.
    value = std::strtod(std::string(s).c_str(), nullptr);
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::uint32_t> parse_xml_u32(std::string_view text) {
  std::string_view digits = core::trim_white_space(text);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit sum cannot wrap: "4294967296" fails at its last
    // digit, while leading zeros do no harm.
    if (n > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

std::optional<bool> parse_xml_bool(std::string_view text) {
  const std::string_view v = core::trim_white_space(text);
  if (v == "1" || v == "true" || v == "on" || v == "t") return true;
  if (v == "0" || v == "false" || v == "off" || v == "f") return false;
  return std::nullopt;
}

}  // namespace tabloom::package
