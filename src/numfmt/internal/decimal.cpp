// The 15-significant-digit decimal form, fixed-point cutting and the General
// text within a width. Digits come from std::to_chars, which converts from
// the float's exact binary value; everything after works on decimal digits.
#include "numfmt/internal/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tabloom::numfmt {

namespace {

// A double's exact expansion has at most 767 significant digits.
constexpr int kFullDigits = 800;
// Decimals beyond this are filled with zeros without computing. The smallest double has its first
// digit at decimal place 324, so its 15 digits end at place 338, well inside the limit.
constexpr std::int32_t kMaxComputedDecimals = 400;

// x > 0 finite in exponent notation with n significant digits (ties to even
// on the exact value): the digits as characters into `out`, the exponent returned.
int scientific_digits(double x, int n, char* out) {
  // `n` must not exceed kFullDigits and `out` must hold n characters. The extra 16 leave room for
  // the point and an exponent such as "e-324".
  char buf[kFullDigits + 16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, n - 1);
  if (ec != std::errc()) {
    std::fill(out, out + n, '0');
    return 0;
  }
  int count = 0;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') out[count++] = *p;
  }
  std::fill(out + count, out + n, '0');
  int exponent = 0;
  if (p != end) {
    ++p;
    bool negative = false;
    // std::from_chars rejects a leading "+", so the sign is consumed by hand.
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    std::from_chars(p, static_cast<const char*>(end), exponent);
    if (negative) exponent = -exponent;
  }
  return exponent;
}

// Tests whether everything after the 15th digit is exactly half a unit of that digit: a 5 at index
// 15, then only zeros. `n` must be at least 16.
bool is_half_from_16th(const char* digits, int n) {
  if (digits[15] != '5') return false;
  return std::all_of(digits + 16, digits + n, [](char c) { return c == '0'; });
}

// The kept digits of fixed_point_digits: `sig` significant characters then
// `zeros` zeros. Cut into integer and fraction by the caller.
struct Kept {
  char sig[16];
  int sig_len = 0;
  std::int64_t zeros = 0;
  std::int64_t length() const { return sig_len + zeros; }
  char at(std::int64_t i) const { return i < sig_len ? sig[i] : '0'; }
};

// Keeps the first k of the 15 digits, rounding half up on the decimal digits. The result has k
// characters, or k + 1 after a carry through all nines: 9, 9, 6 cut to two digits gives "100".
Kept kept_digits(const DecimalDigits& d, std::int64_t k) {
  Kept kept;
  // The cut lies at least one place above the first digit, so the value is under a tenth of a unit
  // and vanishes.
  if (k < 0) return kept;
  // The cut is just before the first digit, which alone decides: 0.6 without decimals becomes "1",
  // 0.4 becomes nothing.
  if (k == 0) {
    if (d.digits[0] >= 5) kept.sig[kept.sig_len++] = '1';
    return kept;
  }
  if (k >= 15) {
    for (std::uint8_t v : d.digits) kept.sig[kept.sig_len++] = static_cast<char>('0' + v);
    // The padding is only counted, not stored, so `sig` stays small for any k.
    kept.zeros = k - 15;
    return kept;
  }
  std::uint8_t work[15];
  std::copy(d.digits.begin(), d.digits.begin() + k, work);
  bool carry_out = false;
  if (d.digits[k] >= 5) {
    std::int64_t i = k - 1;
    for (; i >= 0; --i) {
      if (work[i] < 9) {
        ++work[i];
        break;
      }
      work[i] = 0;
    }
    carry_out = i < 0;
  }
  if (carry_out) kept.sig[kept.sig_len++] = '1';
  for (std::int64_t i = 0; i < k; ++i) kept.sig[kept.sig_len++] = static_cast<char>('0' + work[i]);
  return kept;
}

}  // namespace

DecimalDigits to_decimal_digits(double x) {
  DecimalDigits out;
  if (!std::isfinite(x) || x <= 0.0) return out;
  // Whole numbers below 10^15 have at most 15 digits, all exact: no rounding.
  if (x < 1e15 && x == std::floor(x)) {
    // x is at least 1 here, so there is at least one digit. 120 is collected as 0, 2, 1 and
    // written back as 1, 2, 0 with exponent 2.
    auto v = static_cast<std::uint64_t>(x);
    std::uint8_t rev[15];
    int count = 0;
    while (v > 0) {
      rev[count++] = static_cast<std::uint8_t>(v % 10);
      v /= 10;
    }
    out.exponent = count - 1;
    for (int i = 0; i < count; ++i) out.digits[i] = rev[count - 1 - i];
    return out;
  }
  // When the shortest text that reads back as x has at most 15 significant
  // digits, those are the 15-digit form: x lies within half a unit in the
  // last place of that text, less than two units of the 16th digit, so the
  // 16-digit rounding below would end up on the same digits. (Below the
  // smallest normal number a unit in the last place is wider than that.)
  if (x >= std::numeric_limits<double>::min()) {
    char shortest[32];
    const auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, x, std::chars_format::scientific);
    if (ec == std::errc()) {
      int count = 0;
      const char* p = shortest;
      for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
          // A 16th digit means the short form is not enough. Stopping here leaves `p` on a digit
          // instead of "e", so the block below is skipped and the partial digits are discarded.
          if (count == 15) break;
          out.digits[count++] = static_cast<std::uint8_t>(*p - '0');
        }
      }
      if (p != end && *p == 'e') {
        int exponent = 0;
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '+' || *p == '-')) ++p;
        std::from_chars(p, static_cast<const char*>(end), exponent);
        out.exponent = negative ? -exponent : exponent;
        return out;
      }
      out = DecimalDigits{};
    }
  }
  char d16[16];
  // One digit more than needed, to decide the rounding. A 16th digit of 4 or less means the exact
  // rest is below half, 6 or more means above. Only a 5 is unclear, since it may itself have been
  // rounded from either side.
  const int e = scientific_digits(x, 16, d16);
  out.exponent = e;
  for (int i = 0; i < 15; ++i) out.digits[i] = static_cast<std::uint8_t>(d16[i] - '0');
  if (d16[15] < '5') return out;
  if (d16[15] == '5') {
    // An exact tie keeps the lower 15 digits. Otherwise a direct 15-digit conversion from the
    // exact value settles the direction.
    if (is_exact_half(x)) return out;
    char d15[15];
    out.exponent = scientific_digits(x, 15, d15);
    for (int i = 0; i < 15; ++i) out.digits[i] = static_cast<std::uint8_t>(d15[i] - '0');
    return out;
  }
  int i = 14;
  for (; i >= 0; --i) {
    if (out.digits[i] < 9) {
      ++out.digits[i];
      break;
    }
    out.digits[i] = 0;
  }
  // All 15 digits were nines and are now zeros, so the number became the next power of ten.
  if (i < 0) {
    out.digits[0] = 1;
    out.exponent = e + 1;
  }
  return out;
}

bool is_exact_half(double x) {
  if (!std::isfinite(x) || x == 0.0) return false;
  x = std::fabs(x);
  char d30[30];
  // A cheap first test: a true half has only zeros after the 5 at 30 digits too, so a miss is
  // final. A hit can come from rounding at the 30th digit and needs the full expansion.
  scientific_digits(x, 30, d30);
  if (!is_half_from_16th(d30, 30)) return false;
  char full[kFullDigits];
  scientific_digits(x, kFullDigits, full);
  return is_half_from_16th(full, kFullDigits);
}

// `exponent` is the power of ten given to the first digit and replaces d.exponent, so callers can
// shift the point without changing the digits. `fraction` gets exactly max(decimals, 0)
// characters. `integer` is empty when the whole part is zero, and the caller must supply any "0".
void fixed_point_digits_to(const DecimalDigits& d, std::int32_t exponent, std::int32_t decimals, DigitText& integer,
                           DigitText& fraction) {
  integer.clear();
  fraction.clear();
  const std::int32_t wanted = std::max(decimals, 0);
  const std::int64_t dd = std::min(wanted, kMaxComputedDecimals);
  // For 1234.5 with one decimal this keeps 3 + 1 + 1 = 5 digits, "12345", split below into "1234"
  // and "5".
  const Kept kept = kept_digits(d, static_cast<std::int64_t>(exponent) + dd + 1);
  const std::int64_t length = kept.length();
  if (length > dd) {
    const std::int64_t split = length - dd;
    for (std::int64_t i = 0; i < split; ++i) integer.push_back(kept.at(i));
    for (std::int64_t i = split; i < length; ++i) fraction.push_back(kept.at(i));
  } else {
    // For 0.05 with two decimals only "5" is kept, so one zero goes in front and the fraction is
    // "05".
    fraction.append(static_cast<std::size_t>(dd - length), '0');
    for (std::int64_t i = 0; i < length; ++i) fraction.push_back(kept.at(i));
  }
  if (wanted > dd) fraction.append(static_cast<std::size_t>(wanted - dd), '0');
}

FixedDigits fixed_point_digits(const DecimalDigits& d, std::int32_t exponent, std::int32_t decimals) {
  DigitText integer, fraction;
  fixed_point_digits_to(d, exponent, decimals, integer, fraction);
  return {std::string(integer.view()), std::string(fraction.view())};
}

// Zero, negative and non-finite input all give an empty integer part and a fraction of zeros; a
// caller with a negative number has to pass its magnitude.
void fixed_point_of_to(double x, std::int32_t decimals, DigitText& integer, DigitText& fraction) {
  if (std::isfinite(x) && x > 0.0) {
    const DecimalDigits d = to_decimal_digits(x);
    fixed_point_digits_to(d, d.exponent, decimals, integer, fraction);
    return;
  }
  integer.clear();
  fraction.clear();
  fraction.append(static_cast<std::size_t>(std::clamp(decimals, 0, 1600)), '0');
}

FixedDigits fixed_point_of(double x, std::int32_t decimals) {
  DigitText integer, fraction;
  fixed_point_of_to(x, decimals, integer, fraction);
  return {std::string(integer.view()), std::string(fraction.view())};
}

namespace {

void drop_trailing_zeros(DigitText& text) {
  while (!text.empty() && text.back() == '0') text.pop_back();
}

void append_int(DigitText& out, std::int64_t v) {
  char buf[24];
  // An int64 needs at most 20 characters, so this conversion cannot run out of room.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  out.append(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

}  // namespace

// Tries fixed notation first, then exponent notation with fewer and fewer digits until the text
// fits. `out` is empty whenever the result is false.
bool format_general_width_to(double x, std::int32_t width, DigitText& out) {
  out.clear();
  const std::int64_t w = std::clamp(width, 0, 1024);
  if (!std::isfinite(x)) return false;
  // Also catches negative zero, which is shown without a sign.
  if (x == 0.0) {
    if (w < 1) return false;
    out.push_back('0');
    return true;
  }
  const std::int64_t sign = x < 0 ? 1 : 0;
  const DecimalDigits d = to_decimal_digits(std::fabs(x));
  const std::int64_t e = d.exponent;
  DigitText integer, fraction;

  if (e >= -4 && sign + std::max<std::int64_t>(e, 0) + 1 <= w) {
    const std::int64_t r = w - (sign + std::max<std::int64_t>(e, 0) + 1);
    // Decimals need room for the point and at least one digit. For 1234.56789 in 11 characters, 7
    // remain after the whole part, so 6 decimals are tried and the trailing zero is dropped.
    std::int64_t decimals = r >= 2 ? r - 1 : 0;
    for (;;) {
      fixed_point_digits_to(d, d.exponent, static_cast<std::int32_t>(decimals), integer, fraction);
      drop_trailing_zeros(fraction);
      // The number rounded away to nothing. Leaving the loop avoids showing a nonzero value as
      // "0": 0.0001 in 5 characters becomes "1E-04".
      if (integer.empty() && fraction.empty()) break;
      const std::int64_t length = sign + std::max<std::int64_t>(static_cast<std::int64_t>(integer.size()), 1) +
                                  (fraction.empty() ? 0 : 1 + static_cast<std::int64_t>(fraction.size()));
      if (length <= w) {
        if (sign) out.push_back('-');
        if (integer.empty()) {
          out.push_back('0');
        } else {
          out.append(integer.view());
        }
        if (!fraction.empty()) {
          out.push_back('.');
          out.append(fraction.view());
        }
        return true;
      }
      // Reached when rounding adds a whole digit: 99999999999.6 in 11 characters rounds to twelve
      // digits, so the exponent form takes over and gives "1E+11".
      if (decimals == 0) break;
      --decimals;
    }
  }

  // One leading digit plus 14 decimals uses all 15 significant digits.
  for (std::int64_t k = std::min<std::int64_t>(w, 14); k >= 0; --k) {
    fixed_point_digits_to(d, 0, static_cast<std::int32_t>(k), integer, fraction);
    std::int64_t exp = e;
    // Rounding turned the leading 9 into 10. The exponent goes up by one and the digits are cut
    // again with the point one place further left, which restores a single leading digit.
    if (integer.size() > 1) {
      exp = e + 1;
      fixed_point_digits_to(d, -1, static_cast<std::int32_t>(k), integer, fraction);
    }
    drop_trailing_zeros(fraction);
    out.clear();
    if (sign) out.push_back('-');
    if (integer.empty()) {
      out.push_back('0');
    } else {
      out.append(integer.view());
    }
    if (!fraction.empty()) {
      out.push_back('.');
      out.append(fraction.view());
    }
    out.push_back('E');
    out.push_back(exp < 0 ? '-' : '+');
    const std::int64_t magnitude = exp < 0 ? -exp : exp;
    // The exponent has at least two digits, as in "E+05".
    if (magnitude < 10) out.push_back('0');
    append_int(out, magnitude);
    if (static_cast<std::int64_t>(out.size()) <= w) return true;
  }
  out.clear();
  return false;
}

std::optional<std::string> format_general_width(double x, std::int32_t width) {
  DigitText out;
  if (!format_general_width_to(x, width, out)) return std::nullopt;
  return std::string(out.view());
}

}  // namespace tabloom::numfmt
