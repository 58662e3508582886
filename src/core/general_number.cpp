// The General number text and the tolerant comparison of numbers.
// All decimal conversions are exact (std::to_chars works from the float's
// binary value, rounding to nearest with ties to even) and use stack buffers:
// the General text is produced for every painted number cell.
#include "core/general_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace tabloom::core {

namespace {

// A double's exact decimal expansion has at most 767 significant digits, so
// more requested digits only add trailing zeros that the trimming removes.
constexpr int kMaxExponentDigits = 800;

// Trims `text` in place as trim_decimal_zeros does and returns the new length.
std::size_t trim_in_place(char* text, std::size_t len) {
  if (std::find(text, text + len, '.') == text + len) return len;
  while (len > 0 && text[len - 1] == '0') --len;
  if (len > 0 && text[len - 1] == '.') --len;
  if (len == 2 && text[0] == '-' && text[1] == '0') {
    text[0] = '0';
    len = 1;
  }
  return len;
}

// Digits from the first non-zero one on, in a plain decimal text.
int significant_digits(const char* p, const char* end) {
  while (p != end && (*p == '-' || *p == '0' || *p == '.')) ++p;
  int count = 0;
  for (; p != end; ++p) count += *p != '.';
  return count;
}

// Writes the exponent form of format_exponent into `out` and returns its end.
char* write_exponent(char* out, char* out_end, double x, int n) {
  int digits = std::clamp(n, 0, kMaxExponentDigits);
  int precision = digits > 0 ? digits - 1 : 0;
  auto [end, ec] = std::to_chars(out, out_end, x, std::chars_format::scientific, precision);
  if (ec != std::errc()) return out;
  char* e_pos = std::find(out, end, 'e');
  std::size_t mantissa_len = trim_in_place(out, static_cast<std::size_t>(e_pos - out));
  long long exponent = 0;
  if (e_pos != end) {
    const char* p = e_pos + 1;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    std::int32_t read = 0;
    auto parsed = std::from_chars(p, static_cast<const char*>(end), read);
    if (parsed.ec == std::errc() && parsed.ptr == end) exponent = negative ? -static_cast<long long>(read) : read;
  }
  char* w = out + mantissa_len;
  *w++ = 'E';
  *w++ = exponent < 0 ? '-' : '+';
  unsigned long long magnitude = static_cast<unsigned long long>(exponent < 0 ? -exponent : exponent);
  if (magnitude < 10) *w++ = '0';
  return std::to_chars(w, out_end, magnitude).ptr;
}

}  // namespace

std::string trim_decimal_zeros(std::string_view text) {
  std::string out(text);
  out.resize(trim_in_place(out.data(), out.size()));
  return out;
}

std::string format_exponent(double x, int n) {
  char buf[kMaxExponentDigits + 32];
  char* end = write_exponent(buf, buf + sizeof buf, x, n);
  return std::string(buf, end);
}

double round_to_15_digits(double x) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  if (ec != std::errc()) return x;
  double back = 0.0;
  auto parsed = std::from_chars(buf, end, back);
  if (parsed.ec != std::errc() || parsed.ptr != end) return x;
  return back;
}

std::string format_general_number(double x) {
  if (x == 0.0 || !std::isfinite(x)) return "0";
  char buf[64];
  double a = std::fabs(x);
  if ((a >= 999999999999990.0 && round_to_15_digits(a) >= 1e15) || a < 1e-9 || a >= 1e15) {
    char* end = write_exponent(buf, buf + sizeof buf, x, 15);
    return std::string(buf, end);
  }
  // Whole numbers below 1e15 have at most 15 digits and no fraction to round:
  // their plain digits are the General text.
  if (a == std::trunc(a)) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x));
    if (ec == std::errc()) return std::string(buf, end);
  }
  // The shortest text that reads back as x lies within half a unit in the
  // last place of x, far closer than half a step of the 15-digit grid; so when
  // it has at most 15 significant digits it is x rounded to 15 digits as well,
  // without trailing zeros. Typed numbers take this path.
  {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    if (ec == std::errc() && significant_digits(buf, end) <= 15) return std::string(buf, end);
  }
  int e = static_cast<int>(std::floor(std::log10(a)));
  int d = std::clamp(14 - e, 0, 30);
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, d);
  if (ec != std::errc()) return "0";  // cannot happen: at most 15 integer digits and 30 decimals
  return std::string(buf, trim_in_place(buf, static_cast<std::size_t>(end - buf)));
}

Ordering compare_numbers(double x, double y) {
  if (x == y) return Ordering::Equal;
  double ax = std::fabs(x);
  double ay = std::fabs(y);
  if (!(std::fabs(x - y) > std::max(ax, ay) * 1e-13)) {
    x = round_to_15_digits(x);
    y = round_to_15_digits(y);
  }
  if (x < y) return Ordering::Less;
  if (x > y) return Ordering::Greater;
  return Ordering::Equal;  // equal, or unordered (a NaN)
}

std::string shortest_plain_decimal(double x) {
  std::string out;
  append_shortest_plain_decimal(out, x);
  return out;
}

void append_shortest_plain_decimal(std::string& out, double x) {
  if (x == 0) {
    out += '0';
    return;
  }
  // Fixed notation of a double needs at most 309 integer and 1,074 fraction digits.
  char buf[1100];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  out.append(buf, r.ptr);
}

// With k fraction digits, the integer m nearest to |x|·10^k is the only
// candidate that can read back as x, and the computed product finds it
// while it stays below 2^50 (its error is then far under a half); m / 10^k
// is correctly rounded, so it equals x exactly when the decimal reads back
// as x. The first k that reads back is the shortest form, and m then ends
// in a digit other than 0.
char* write_short_plain_decimal(char* out, double x) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr double kLimit = 1125899906842624.0;  // 2^50
  const double a = std::fabs(x);
  if (!(a > 0) || !(a < kLimit)) return nullptr;
  for (std::size_t k = 0; k < std::size(kPowers); ++k) {
    const double y = a * kPowers[k];
    if (!(y < kLimit)) return nullptr;
    // std::nearbyint for 0 <= y < 2^50, without the library call: adding
    // 2^52 leaves no bits below the units, so the sum rounds y to the
    // nearest integer, ties to even, as the default rounding mode does.
    const double m = (y + 0x1p52) - 0x1p52;
    if (m / kPowers[k] != a) continue;
    // The digits of m, k of them after the point, written from the last:
    // with fewer digits than k + 1, zeros make up the rest ("0.05").
    static constexpr std::uint64_t kTens[] = {1,           10,           100,           1000,
                                              10000,       100000,       1000000,       10000000,
                                              100000000,   1000000000,   10000000000,   100000000000,
                                              1000000000000, 10000000000000, 100000000000000, 1000000000000000};
    auto v = static_cast<std::uint64_t>(m);
    std::size_t count = 1;
    while (count < std::size(kTens) && v >= kTens[count]) ++count;
    const std::size_t whole = count > k ? count - k : 1;
    if (x < 0) *out++ = '-';
    char* const end = out + whole + (k > 0 ? k + 1 : 0);
    char* p = end;
    for (std::size_t i = 0; i < k; ++i) {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    if (k > 0) *--p = '.';
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (p != out);
    return end;
  }
  return nullptr;
}

bool append_short_plain_decimal(std::string& out, double x) {
  char text[kShortPlainDecimalMax];
  const char* end = write_short_plain_decimal(text, x);
  if (end == nullptr) return false;
  out.append(text, static_cast<std::size_t>(end - text));
  return true;
}

}  // namespace tabloom::core
