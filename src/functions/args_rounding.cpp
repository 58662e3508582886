// Decimal rounding on the decimal digits of a number: rounding to a number
// of decimal places (on the 15-significant-digit form, halves away from
// zero) and to a number of significant digits.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "functions/args.h"

namespace tabloom::functions {

namespace {

// Room for any double in scientific notation with up to 30 digits after
// the point, and for a rebuilt "0.<digits>e<exponent>".
constexpr std::size_t kTextRoom = 64;

// x in scientific notation with `precision` digits after the point,
// correctly rounded from its exact binary value, into `buf`; its length.
std::size_t scientific(double x, int precision, char (&buf)[kTextRoom]) {
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision);
  return static_cast<std::size_t>(res.ptr - buf);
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
  char buf[kTextRoom];
  const std::size_t size = scientific(x, static_cast<int>(p), buf);
  const std::optional<double> parsed = parse_double(std::string_view(buf, size));
  return parsed ? *parsed : x;
}

namespace {

// 10^0 .. 10^27, each exact in a long double of 64 digits.
constexpr long double kTenPowersLong[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                          1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                          1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
// 10^0 .. 10^22, each exact in a double.
constexpr double kTenPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// round_decimal by arithmetic where its answer is sure to be the text's:
// the 15 significant digits of |x| as an integer M (x scaled by a power of
// ten in a long double, whose error is far below the distance to the
// nearest half that is required), rounded at the digit kept, then divided
// by an exact power of ten (one correctly rounded step, as reading the
// rounded text gives). Nothing where x is too small or large for the
// table, near a half, or rounded to 15 digits or more.
std::optional<double> round_decimal_shortcut(double x, std::int64_t digits) {
  if constexpr (std::numeric_limits<long double>::digits < 64) {
    return std::nullopt;
  } else {
    const double a = std::fabs(x);
    int binary_exponent = 0;
    (void)std::frexp(a, &binary_exponent);
    // The decimal exponent: 10^e <= a < 10^(e + 1) (an estimate, corrected).
    int e = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
    std::uint64_t m = 0;
    for (int tries = 0;; ++tries) {
      if (tries == 3 || e < -13 || e > 14) return std::nullopt;
      const long double y = static_cast<long double>(a) * kTenPowersLong[14 - e];
      if (y >= 1e15L) {
        ++e;
        continue;
      }
      if (y < 1e14L) {
        --e;
        continue;
      }
      const long double whole = std::floor(y);
      const long double fraction = y - whole;
      if (std::fabs(fraction - 0.5L) < 1e-3L) return std::nullopt;
      m = static_cast<std::uint64_t>(whole) + (fraction > 0.5L ? 1 : 0);
      break;
    }
    if (m >= 1'000'000'000'000'000u) {
      // 9.99999999999999|5 and up: the text is 1.00000000000000e(e + 1).
      m = 100'000'000'000'000u;
      ++e;
    }
    const std::int64_t keep = digits + e + 1;
    if (keep >= 15) return std::nullopt;
    if (keep < 0) return 0.0;
    const auto unit = static_cast<std::uint64_t>(kTenPowers[15 - keep]);
    const std::uint64_t kept = (m + unit / 2) / unit;
    if (kept == 0) return 0.0;
    double r = 0.0;
    if (digits >= 0) {
      if (digits > 22) return std::nullopt;
      r = static_cast<double>(kept) / kTenPowers[digits];
    } else {
      if (-digits > 22) return std::nullopt;
      r = static_cast<double>(kept) * kTenPowers[-digits];
    }
    return x < 0 ? -r : r;
  }
}

}  // namespace

double round_decimal(double x, std::int32_t digits) {
  if (!std::isfinite(x) || x == 0.0) return x;
  const std::int64_t d = digits < -400 ? -400 : (digits > 400 ? 400 : digits);
  if (const std::optional<double> quick = round_decimal_shortcut(x, d)) return *quick;
  return round_decimal_by_text(x, digits);
}

// Works on the digits in buffers of its own: no text of it outlives the call.
double round_decimal_by_text(double x, std::int32_t digits) {
  if (!std::isfinite(x) || x == 0.0) return x;
  const std::int64_t d = digits < -400 ? -400 : (digits > 400 ? 400 : digits);
  char text_buf[kTextRoom];
  const std::string_view text(text_buf, scientific(std::fabs(x), 14, text_buf));
  const std::size_t e_pos = text.find('e');
  if (e_pos == std::string_view::npos) return x;
  // The 15 significant digits, with room for one more carried in front.
  char digits_buf[kTextRoom];
  std::size_t mantissa_size = 0;
  for (std::size_t i = 0; i < e_pos && mantissa_size + 1 < sizeof digits_buf; ++i) {
    if (text[i] != '.') digits_buf[1 + mantissa_size++] = text[i];
  }
  std::int64_t exponent = 0;
  {
    std::string_view exp_text = text.substr(e_pos + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    auto res = std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    if (res.ec != std::errc() || res.ptr != exp_text.data() + exp_text.size()) return x;
  }
  const std::int64_t keep = d + exponent + 1;
  if (keep >= 15) return round_to_significant_digits(x, 15);
  if (keep < 0) return 0.0;
  const auto kept_size = static_cast<std::size_t>(keep);
  const bool round_up = kept_size < mantissa_size && digits_buf[1 + kept_size] >= '5';
  char* kept = digits_buf + 1;
  std::size_t kept_len = kept_size;
  std::int64_t int_len = exponent + 1;
  if (round_up) {
    bool carry = true;
    for (std::size_t i = kept_len; i-- > 0 && carry;) {
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        carry = false;
      }
    }
    if (carry) {
      --kept;
      *kept = '1';
      ++kept_len;
      ++int_len;
    }
  }
  if (kept_len == 0) return 0.0;
  char rebuilt[kTextRoom];
  std::size_t size = 0;
  rebuilt[size++] = '0';
  rebuilt[size++] = '.';
  for (std::size_t i = 0; i < kept_len; ++i) rebuilt[size++] = kept[i];
  rebuilt[size++] = 'e';
  size = static_cast<std::size_t>(std::to_chars(rebuilt + size, rebuilt + sizeof rebuilt, int_len).ptr - rebuilt);
  const std::optional<double> parsed = parse_double(std::string_view(rebuilt, size));
  if (!parsed) return x;
  return x < 0 ? -*parsed : *parsed;
}

}  // namespace tabloom::functions
