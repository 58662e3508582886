// Rendering of numeric sections: scaling, digit placement on both sides of
// the decimal mark with grouping, scientific notation and fractions. The
// per-token working texts live in one inline scratch buffer, so common codes
// render without touching the heap.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "numfmt/internal/decimal.h"
#include "numfmt/internal/inline_buffer.h"
#include "numfmt/internal/section_render.h"

namespace tabloom::numfmt {

namespace {

// A piece of the scratch buffer; no member initialisers so that the inline
// arrays of the working state stay uninitialised until assigned.
struct Slot {
  // An offset instead of a pointer, so a slot stays valid when the scratch text grows and its
  // storage moves.
  std::uint32_t off;
  std::uint32_t len;
  // Tells a slot that was written with empty text from one that was not written; assemble needs
  // this to drop a literal.
  bool set;
};
constexpr Slot kNoSlot{0, 0, false};

using Positions = InlineVec<std::uint32_t, 32>;

// Working state of one rendering, indexed by token position.
struct Work {
  explicit Work(const std::vector<FormatToken>& t) : tokens(t) {
    // Each token starts with an unset slot, whose zero length makes assemble append nothing.
    // `prefix` has one entry more than there are tokens, for text after the last one.
    out.assign(t.size(), kNoSlot);
    prefix.assign(t.size() + 1, kNoSlot);
    replacement.assign(t.size(), kNoSlot);
  }
  // Held by reference: the section's token list must outlive this state.
  const std::vector<FormatToken>& tokens;
  InlineText<192> scratch;
  InlineVec<Slot, 40> out;
  // prefix[i] is written just before token i, whatever kind that token is; it carries digits or a
  // sign that have no token of their own.
  InlineVec<Slot, 41> prefix;
  InlineVec<Slot, 40> replacement;  // for Literal tokens of fraction sections

  // mark() and since() bracket a piece of scratch. Everything appended between them belongs to the
  // slot, so two pieces cannot be built at the same time.
  std::uint32_t mark() const { return static_cast<std::uint32_t>(scratch.size()); }
  Slot since(std::uint32_t start) const { return {start, mark() - start, true}; }
  Slot put(std::string_view s) {
    const std::uint32_t start = mark();
    scratch.append(s);
    return since(start);
  }
  std::string_view get(Slot s) const { return scratch.substr(s.off, s.len); }
};

// `first` is the size of the group nearest the decimal mark, `later` that of the groups further
// left: 3 and 2 give 12,34,567. `separator` is a view, so its owner must live through the
// placement.
struct Grouping {
  bool on;
  std::string_view separator;
  std::int32_t first;
  std::int32_t later;
};

void digit_positions(const std::vector<FormatToken>& tokens, std::size_t start, std::size_t end,
                     Positions& out) {
  // The range is half-open and may end past the tokens. Positions are appended in ascending order
  // to what `out` already holds.
  for (std::size_t i = start; i < end && i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Digit) out.push_back(static_cast<std::uint32_t>(i));
  }
}

// True for an empty text as well, so a missing integer or fraction part counts as zero.
bool all_zero(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
}

// Right-aligned placement: the leftmost position takes every remaining digit.
// Characters of a position are produced right to left and reversed at the end.
void place_integer_digits(Work& w, const Positions& positions, std::string_view digits, const Grouping& g,
                          bool zero_fill) {
  // With #,##0 and "1234567" the three right positions take 7, 6 and 5, and the leftmost takes the
  // rest as "1,234,". If `positions` is empty nothing is written, and the caller has to place the
  // digits itself.
  std::int64_t remaining = static_cast<std::int64_t>(digits.size());
  std::int64_t emitted = 0;
  const auto separator_if_boundary = [&] {
    if (!g.on || !is_group_boundary(emitted, g.first, g.later)) return;
    // The separator's bytes go in last to first because the whole slot is reversed afterwards; a
    // multi-byte UTF-8 separator would otherwise come out with its bytes swapped.
    for (std::size_t k = g.separator.size(); k-- > 0;) w.scratch.push_back(g.separator[k]);
  };
  for (std::size_t idx = positions.size(); idx-- > 0;) {
    const std::uint32_t pos = positions[idx];
    const std::uint32_t start = w.mark();
    const std::int64_t take = idx == 0 ? remaining : std::min<std::int64_t>(remaining, 1);
    if (take > 0) {
      for (std::int64_t t = 0; t < take; ++t) {
        separator_if_boundary();
        w.scratch.push_back(digits[static_cast<std::size_t>(remaining - 1)]);
        --remaining;
        ++emitted;
      }
    } else {
      const char32_t placeholder = w.tokens[pos].ch;
      // `zero_fill` forces a "0" into the rightmost position even if its placeholder is "#", so
      // that a value without digits still shows something.
      if (placeholder == U'0' || (zero_fill && idx + 1 == positions.size())) {
        separator_if_boundary();
        w.scratch.push_back('0');
        // Padding zeros count as digits for the grouping: 0,000 with "12" gives "0,012".
        ++emitted;
      } else if (placeholder == U'?') {
        // A "?" position also puts a space where the separator would have stood, which keeps the
        // width of a grouped number.
        if (g.on && is_group_boundary(emitted, g.first, g.later)) w.scratch.push_back(' ');
        w.scratch.push_back(' ');
        ++emitted;
      }
    }
    w.scratch.reverse_from(start);
    w.out[pos] = w.since(start);
  }
}

// Left-aligned placement of fraction digits; trailing zeros fall back to the placeholders.
void place_fraction_digits(Work& w, const Positions& positions, std::string_view digits) {
  // Zeros before the last non-zero digit are real digits and stay. For placeholders 0#? and "500",
  // `last` is 1: the "5" is kept, "#" gives nothing and "?" a space.
  std::size_t last = 0;  // 1-based index of the last non-zero digit
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] != '0') last = i + 1;
  }
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const std::uint32_t pos = positions[k];
    if (k + 1 <= last) {
      w.out[pos] = w.put(digits.substr(k, 1));
      continue;
    }
    const char32_t placeholder = w.tokens[pos].ch;
    w.out[pos] = w.put(placeholder == U'0' ? "0" : placeholder == U'?' ? " " : "");
  }
}

template <std::size_t N>
void append_grouped(InlineText<N>& out, std::string_view digits, std::string_view separator,
                    std::int32_t first, std::int32_t later) {
  const std::size_t length = digits.size();
  for (std::size_t i = 0; i < length; ++i) {
    // length - i is the number of digits from here to the right end, the count is_group_boundary
    // expects. "1234567" in threes gets separators at i = 1 (6 left) and i = 4 (3 left).
    if (i > 0 && is_group_boundary(static_cast<std::int64_t>(length - i), first, later))
      out.append(separator);
    out.push_back(digits[i]);
  }
}

void append_u64(InlineText<32>& out, std::uint64_t v) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its error
  // code can be ignored.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  out.append(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

// Counts code points by skipping UTF-8 continuation bytes, so a multi-byte literal is replaced by
// one space per character and not one per byte.
std::size_t count_chars(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Replaces tokens [from, to) by spaces (one per character) when `spaces`, else by nothing.
void blank_tokens(Work& w, std::size_t from, std::size_t to, bool spaces) {
  for (std::size_t i = from; i < to && i < w.tokens.size(); ++i) {
    const FormatToken& t = w.tokens[i];
    std::size_t width = 0;
    switch (t.kind) {
      case TokenKind::Literal:
        width = count_chars(t.text);
        break;
      case TokenKind::Digit:
      case TokenKind::Slash:
        width = 1;
        break;
      case TokenKind::Denominator:
        width = t.text.size();
        break;
      default:
        // Kinds without a width of their own here, such as Fill, keep their normal output.
        continue;
    }
    const std::uint32_t start = w.mark();
    // Without `spaces` the slot is empty but set. For a literal that matters: assemble would print
    // the token's own text if the replacement were unset.
    if (spaces) w.scratch.append(width, ' ');
    (t.kind == TokenKind::Literal ? w.replacement[i] : w.out[i]) = w.since(start);
  }
}

bool any_placeholder(const Work& w, const Positions& positions, char32_t placeholder) {
  return std::any_of(positions.begin(), positions.end(),
                     [&](std::uint32_t p) { return w.tokens[p].ch == placeholder; });
}

std::uint64_t round_to_u64(double v) {
  // Written as a negated test so that NaN ends up as 0 together with zero and negative values.
  if (!(v > 0.0)) return 0;
  const double r = std::round(v);
  // The bound is 2^64. Converting a double that large to a 64-bit integer is undefined, so the
  // result saturates first.
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

std::uint64_t parse_denominator(std::string_view digits) {
  std::uint64_t v = 0;
  for (char c : digits) {
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so v * 10 + d cannot wrap; a too long denominator saturates
    // instead. Empty text yields 0, which the caller raises to 1.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
      return std::numeric_limits<std::uint64_t>::max();
    v = v * 10 + d;
  }
  return v;
}

void render_fraction_section(const FormatSection& sec, double x, Work& w) {
  const auto& tokens = sec.tokens;
  const std::size_t n = tokens.size();
  const auto slash_it = std::find_if(tokens.begin(), tokens.end(),
                                     [](const FormatToken& t) { return t.kind == TokenKind::Slash; });
  if (slash_it == tokens.end()) return;
  const std::size_t s = static_cast<std::size_t>(slash_it - tokens.begin());
  // Walks back over the digit run that touches the slash: that run is the numerator, and digit
  // tokens before it form the whole part. In "# ?/?" the slash is token 3 and ns becomes 2, so
  // token 0 is the whole part.
  std::size_t ns = s;
  while (ns > 0 && tokens[ns - 1].kind == TokenKind::Digit) --ns;
  Positions whole, numerator, denominator;
  digit_positions(tokens, 0, ns, whole);
  digit_positions(tokens, ns, s + 1, numerator);

  const bool fixed = s + 1 < n && tokens[s + 1].kind == TokenKind::Denominator;
  std::uint64_t fixed_den = 1;
  std::size_t range_end = s + 1;
  if (fixed) {
    // The lower bound of 1 keeps the later division and remainder by the denominator defined when
    // the code spells a zero.
    fixed_den = std::clamp<std::uint64_t>(parse_denominator(tokens[s + 1].text), 1, 1'000'000'000);
    range_end = s + 2;
  } else {
    // Literals between the slash and the denominator digits are stepped over, and are still
    // printed unless the fraction is blanked.
    std::size_t start = s + 1;
    while (start < n && tokens[start].kind == TokenKind::Literal) ++start;
    range_end = start;
    while (range_end < n && tokens[range_end].kind == TokenKind::Digit) ++range_end;
    digit_positions(tokens, start, range_end, denominator);
  }

  double whole_value = 0.0;
  double f = x;
  // Without whole positions f keeps the full value, which gives an improper fraction: 2.5 becomes
  // 5/2.
  if (!whole.empty()) {
    whole_value = std::floor(x);
    f = x - whole_value;
  }
  std::uint64_t num = 0;
  std::uint64_t den = 1;
  if (fixed) {
    den = fixed_den;
    num = round_to_u64(f * static_cast<double>(den));
  } else {
    // The number of denominator positions sets the largest denominator, 10^k - 1: two positions
    // allow up to 99, and seven or more up to 9999999.
    const std::size_t k = std::clamp<std::size_t>(denominator.size(), 1, 7);
    std::uint64_t max_den = 1;
    for (std::size_t i = 0; i < k; ++i) max_den *= 10;
    std::tie(num, den) = best_rational(f, max_den - 1);
  }
  // Rounding can lift the fraction to a full unit, which is carried over. 1.99 in "# ?/?"
  // approximates 0.99 as 1/1, so the whole part becomes 2 and the numerator 0.
  if (!whole.empty() && den > 0 && num >= den) {
    whole_value += static_cast<double>(num / den);
    num %= den;
  }
  DigitText whole_text, unused;
  // Below 1 the text stays empty, so the placeholders and `zero_fill` decide whether a zero
  // appears.
  if (whole_value >= 1.0) fixed_point_of_to(whole_value, 0, whole_text, unused);

  const Grouping whole_grouping{sec.thousands, ",", 3, 3};
  const Grouping plain{false, ",", 3, 3};

  // A zero fraction is hidden unless the numerator asks for a digit with "0". The whole part is
  // zero-filled so that 0 shows as "0", and the tokens up to range_end become spaces if there is a
  // "?" to align, else nothing: 2 in "# ?/?" gives "2" and four spaces.
  if (!whole.empty() && num == 0 && !any_placeholder(w, numerator, U'0')) {
    place_integer_digits(w, whole, whole_text.view(), whole_grouping, true);
    const bool q = any_placeholder(w, whole, U'?') || any_placeholder(w, numerator, U'?') ||
                   any_placeholder(w, denominator, U'?');
    blank_tokens(w, whole.back() + 1, range_end, q);
    return;
  }
  if (!whole.empty()) {
    const bool zero_fill = whole_text.empty() && num == 0 && w.tokens[whole.back()].ch != U'#';
    place_integer_digits(w, whole, whole_text.view(), whole_grouping, zero_fill);
    // Tests the rendered slots, since the placeholders decide whether a zero whole part is
    // visible. If no digit shows, the tokens before the numerator are blanked too: 0.5 in "# ?/?"
    // gives " 1/2", the space standing for the literal.
    const bool shows_digit = std::any_of(whole.begin(), whole.end(), [&](std::uint32_t p) {
      const std::string_view out = w.get(w.out[p]);
      return std::any_of(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; });
    });
    if (!shows_digit) {
      const bool q = any_placeholder(w, whole, U'?') || any_placeholder(w, numerator, U'?');
      blank_tokens(w, whole.back() + 1, ns, q);
    }
  }
  InlineText<32> num_text;
  append_u64(num_text, num);
  place_integer_digits(w, numerator, num_text.view(), plain, true);
  w.out[s] = w.put("/");

  InlineText<32> den_text;
  append_u64(den_text, den);
  if (fixed) {
    // Printed from the parsed and clamped number, not from the token's text, so leading zeros in
    // the code do not appear.
    w.out[s + 1] = w.put(den_text.view());
    return;
  }
  const std::size_t zeros = static_cast<std::size_t>(std::count_if(
      denominator.begin(), denominator.end(), [&](std::uint32_t p) { return w.tokens[p].ch == U'0'; }));
  // The count of "0" placeholders is the minimum width, filled up with leading zeros: 4 under 00
  // becomes "04".
  if (den_text.size() < zeros) {
    const std::size_t pad = zeros - den_text.size();
    for (std::size_t i = 0; i < pad; ++i) den_text.insert_front('0');
  }
  for (std::size_t k = 0; k < denominator.size(); ++k) {
    const std::uint32_t pos = denominator[k];
    const bool last = k + 1 == denominator.size();
    if (k < den_text.size()) {
      w.out[pos] = w.put(last ? den_text.view().substr(k) : den_text.view().substr(k, 1));
    } else {
      const char32_t placeholder = w.tokens[pos].ch;
      w.out[pos] = w.put(placeholder == U'0' ? "0" : placeholder == U'?' ? " " : "");
    }
  }
}

double scale(const FormatSection& sec, double x) {
  // Each percent sign multiplies by 100, so 0.125 becomes 12.5 with one sign. Sections with an
  // exponent are not scaled by it.
  if (sec.percent_count > 0 && !sec.has_exponent) x *= std::pow(10.0, 2.0 * std::min(sec.percent_count, 20));
  // Each scaling comma divides by 1000: 1234567 with two of them becomes 1.234567.
  if (sec.scale_commas > 0) x /= std::pow(10.0, 3.0 * std::min(sec.scale_commas, 110));
  // An infinity or NaN, including an overflow from the percent factor, is replaced by the largest
  // double so that the digit code gets a finite number.
  if (!std::isfinite(x)) x = std::numeric_limits<double>::max();
  return x;
}

// Final step of both numeric paths: joins prefixes, slots and literals in token order. Slots may
// therefore be filled in any order before it runs.
void assemble(const Work& w, SectionText& out) {
  const auto& tokens = w.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    out.text.append(w.get(w.prefix[i]));
    const FormatToken& t = tokens[i];
    switch (t.kind) {
      case TokenKind::Literal:
        if (w.replacement[i].set) {
          out.text.append(w.get(w.replacement[i]));
        } else {
          out.text.append(t.text);
        }
        break;
      case TokenKind::Percent:
        out.text.push_back('%');
        break;
      case TokenKind::Fill:
        out.record_fill(t.ch);
        break;
      case TokenKind::Digit:
      case TokenKind::DecimalPoint:
      case TokenKind::Exponent:
      case TokenKind::Slash:
      case TokenKind::Denominator:
        out.text.append(w.get(w.out[i]));
        break;
      default:
        break;
    }
  }
  out.text.append(w.get(w.prefix[tokens.size()]));
}

}  // namespace

// `count` is the number of digits already standing to the right. With 3 and 2 the boundaries are
// 3, 5, 7 and so on; 0 is none, so no separator trails the number. A `later` of 0 allows a single
// separator.
bool is_group_boundary(std::int64_t count, std::int32_t first, std::int32_t later) {
  if (count <= 0) return false;
  if (count == first) return true;
  return count > first && later > 0 && (count - first) % later == 0;
}

// Expects bare digits without sign or decimal mark; "1234567" with sizes 3 and 2 and a comma gives
// "12,34,567".
std::string group_digits(std::string_view digits, std::string_view separator, std::pair<int, int> sizes) {
  InlineText<64> out;
  append_grouped(out, digits, separator, sizes.first, sizes.second);
  return std::string(out.view());
}

// Expands x as a continued fraction until a denominator would exceed the bound, then compares the
// last convergent with the largest in-between fraction that still fits. For pi and 99 the steps
// give 3/1 and 22/7, the next would be 333/106 or 355/113, so 14 * 22 + 3 over 14 * 7 + 1 is
// tried, and 311/99 wins as the closer one.
std::pair<std::uint64_t, std::uint64_t> best_rational(double x, std::uint64_t max_denominator) {
  if (!(x > 0.0) || !std::isfinite(x)) return {0, 1};
  if (x >= 1e15) return {round_to_u64(x), 1};
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // h1/k1 is the latest convergent and h2/k2 the one before. The seeds 1/0 and 0/1 make the first
  // step yield floor(x)/1, and k1 stays 0 until a step has completed.
  std::uint64_t h2 = 0, k2 = 1, h1 = 1, k1 = 0;
  double y = x;
  for (int step = 0; step < 64; ++step) {
    const double af = std::floor(y);
    if (af > 1e15) break;
    const auto a = static_cast<std::uint64_t>(af);
    std::uint64_t k_new = 0, h_new = 0;
    // Results go to h_new and k_new first, so leaving on overflow or on the bound keeps the last
    // valid pair intact.
    if (__builtin_mul_overflow(a, k1, &k_new) || __builtin_add_overflow(k_new, k2, &k_new)) break;
    if (__builtin_mul_overflow(a, h1, &h_new) || __builtin_add_overflow(h_new, h2, &h_new)) break;
    if (k_new > max_denominator) break;
    h2 = h1;
    k2 = k1;
    h1 = h_new;
    k1 = k_new;
    // A remainder this small means the convergent is already exact for practical purposes; going
    // on would divide by nearly zero.
    if (y - af < 1e-12) break;
    y = 1.0 / (y - af);
  }
  if (k1 == 0) return {round_to_u64(x), 1};
  // The largest multiple for which b * k1 + k2 stays within max_denominator.
  const std::uint64_t b = (max_denominator - k2) / k1;
  const auto sat_mul_add = [&](std::uint64_t m, std::uint64_t v, std::uint64_t add) {
    std::uint64_t r = 0;
    if (__builtin_mul_overflow(m, v, &r) || __builtin_add_overflow(r, add, &r)) return kMax;
    return r;
  };
  const std::uint64_t hs = sat_mul_add(b, h1, h2);
  const std::uint64_t ks = sat_mul_add(b, k1, k2);
  const double error_c = std::fabs(static_cast<double>(h1) / static_cast<double>(k1) - x);
  const double error_s = ks == 0 ? std::numeric_limits<double>::infinity()
                                 : std::fabs(static_cast<double>(hs) / static_cast<double>(ks) - x);
  // A tie keeps the convergent.
  if (error_c > error_s) return {hs, ks};
  return {h1, k1};
}

void render_numeric_section(const FormatSection& sec, double x, core::Region region, SectionText& out) {
  out.reset();
  x = scale(sec, x);
  Work w(sec.tokens);
  if (sec.is_fraction) {
    render_fraction_section(sec, x, w);
    assemble(w, out);
    return;
  }
  const auto& tokens = sec.tokens;
  const std::size_t n = tokens.size();
  std::optional<std::size_t> dp, ep;
  for (std::size_t i = 0; i < n; ++i) {
    if (!dp && tokens[i].kind == TokenKind::DecimalPoint) dp = i;
    if (!ep && tokens[i].kind == TokenKind::Exponent) ep = i;
  }
  // The integer part ends at the first decimal point, else at the exponent, else with the tokens.
  const std::size_t integer_end = dp ? *dp : ep ? *ep : n;
  Positions integer_pos, fraction_pos, exponent_pos;
  digit_positions(tokens, 0, integer_end, integer_pos);
  if (dp) digit_positions(tokens, *dp + 1, ep ? *ep : n, fraction_pos);
  if (ep) digit_positions(tokens, *ep + 1, n, exponent_pos);
  const auto fraction_count = static_cast<std::int32_t>(fraction_pos.size());

  DigitText integer, fraction;
  std::int64_t shown = 0;
  if (!ep) {
    fixed_point_of_to(x, fraction_count, integer, fraction);
  } else {
    // The shown exponent is a multiple of the number of integer positions, with 1 as the minimum
    // so that the division below is defined.
    const auto g = static_cast<std::int64_t>(std::max<std::size_t>(integer_pos.size(), 1));
    // Zero skips the exponent arithmetic: each digit position gets a "0" and the exponent stays 0.
    if (x == 0.0) {
      integer.append(integer_pos.size(), '0');
      fraction.append(fraction_pos.size(), '0');
    } else {
      const DecimalDigits d = to_decimal_digits(x);
      const std::int64_t e = d.exponent;
      // r is e modulo g, and floor keeps it non-negative for negative exponents. With g = 3, e = 4
      // gives r = 1 and an exponent of 3, while e = -1 gives r = 2 and -3.
      const std::int64_t r =
          e - g * static_cast<std::int64_t>(std::floor(static_cast<double>(e) / static_cast<double>(g)));
      shown = e - r;
      fixed_point_digits_to(d, static_cast<std::int32_t>(r), fraction_count, integer, fraction);
      // Rounding may add an integer digit. 9.99 in 0.0E+0 first becomes 10.0; the exponent then
      // moves up by g = 1 and the digits are rounded again from the original ones, giving 1.0E+1.
      if (static_cast<std::int64_t>(integer.size()) > g) {
        shown += g;
        fixed_point_digits_to(d, static_cast<std::int32_t>(e - shown), fraction_count, integer, fraction);
      }
    }
  }
  // Judged on the rounded digits, so 0.001 shown with two decimals counts as zero.
  out.zero_result = all_zero(integer.view()) && all_zero(fraction.view());

  // Kept in a named variable because the grouping below holds a view into it.
  const Utf8Char group = encode_utf8(core::group_separator(region));
  const auto [first, later] = core::digit_grouping(region);
  place_integer_digits(w, integer_pos, integer.view(), {sec.thousands, group.view(), first, later}, false);
  // A code such as .00 has no integer position to hold the digits, so they go before the decimal
  // mark, or before the exponent if there is no mark: 12.5 gives "12.50". With neither token the
  // number itself is not shown.
  if (integer_pos.empty() && !integer.empty() && (dp || ep)) {
    const std::uint32_t start = w.mark();
    if (sec.thousands) {
      append_grouped(w.scratch, integer.view(), group.view(), first, later);
    } else {
      w.scratch.append(integer.view());
    }
    w.prefix[dp ? *dp : *ep] = w.since(start);
  }
  place_fraction_digits(w, fraction_pos, fraction.view());
  // The mark appears even if no fraction digit follows: 5 in 0.# gives "5" and a bare mark.
  if (dp) w.out[*dp] = w.put(encode_utf8(core::decimal_separator(region)).view());

  if (ep) {
    const FormatToken& et = tokens[*ep];
    const char letter = et.upper ? 'E' : 'e';
    // A minus is shown whatever the code says, a plus only if the exponent token asks for it.
    const std::string_view sign = shown < 0 ? "-" : et.plus ? "+" : "";
    InlineText<32> digits;
    append_u64(digits, static_cast<std::uint64_t>(shown < 0 ? -shown : shown));
    if (exponent_pos.empty()) {
      const std::uint32_t start = w.mark();
      w.scratch.push_back(letter);
      w.scratch.append(sign);
      w.scratch.append(digits.view());
      w.out[*ep] = w.since(start);
    } else {
      w.out[*ep] = w.put(std::string_view(&letter, 1));
      // The sign goes before the first exponent digit, so literals standing between the letter and
      // that digit come out ahead of it.
      w.prefix[exponent_pos[0]] = w.put(sign);
      // Padded like an integer but without grouping: exponent 5 under 00 shows as "05", and
      // surplus digits go to the leftmost position.
      place_integer_digits(w, exponent_pos, digits.view(), {false, ",", 3, 3}, false);
    }
  }
  assemble(w, out);
}

}  // namespace tabloom::numfmt
