// Decimal rounding on the decimal digits of a number: rounding to a number
// of decimal places (on the 15-significant-digit form, halves away from
// zero) and to a number of significant digits.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "functions/args.h"

namespace tabloom::functions {

namespace {

// x in scientific notation with `precision` digits after the point,
// correctly rounded from its exact binary value.
std::string scientific(double x, int precision) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision);
  return std::string(buf, res.ptr);
}

std::optional<double> parse_double(std::string_view text) {
  double out = 0.0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return out;
}

}  // namespace

double round_to_significant_digits(double x, std::uint32_t n) {
  if (!std::isfinite(x) || x == 0.0) return x;
  std::uint32_t p = n == 0 ? 0 : n - 1;
  if (p > 30) p = 30;
  const std::optional<double> parsed = parse_double(scientific(x, static_cast<int>(p)));
  return parsed ? *parsed : x;
}

double round_decimal(double x, std::int32_t digits) {
  if (!std::isfinite(x) || x == 0.0) return x;
  const std::int64_t d = digits < -400 ? -400 : (digits > 400 ? 400 : digits);
  const std::string text = scientific(std::fabs(x), 14);
  const std::size_t e_pos = text.find('e');
  if (e_pos == std::string::npos) return x;
  std::string mantissa;
  for (std::size_t i = 0; i < e_pos; ++i) {
    if (text[i] != '.') mantissa.push_back(text[i]);
  }
  std::int64_t exponent = 0;
  {
    std::string_view exp_text(text.data() + e_pos + 1, text.size() - e_pos - 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    auto res = std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    if (res.ec != std::errc() || res.ptr != exp_text.data() + exp_text.size()) return x;
  }
  const std::int64_t keep = d + exponent + 1;
  if (keep >= 15) return round_to_significant_digits(x, 15);
  if (keep < 0) return 0.0;
  const bool round_up = mantissa[static_cast<std::size_t>(keep)] >= '5';
  std::string kept = mantissa.substr(0, static_cast<std::size_t>(keep));
  std::int64_t int_len = exponent + 1;
  if (round_up) {
    bool carry = true;
    for (std::size_t i = kept.size(); i-- > 0 && carry;) {
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        carry = false;
      }
    }
    if (carry) {
      kept.insert(kept.begin(), '1');
      ++int_len;
    }
  }
  if (kept.empty()) return 0.0;
  const std::string rebuilt = "0." + kept + "e" + std::to_string(int_len);
  const std::optional<double> parsed = parse_double(rebuilt);
  if (!parsed) return x;
  return x < 0 ? -*parsed : *parsed;
}

}  // namespace tabloom::functions
