// Model operations of the drawing records: variant names, picture equality,
// the drawn width of an ink brush, ink stroke keys and stroke point text.
#include "model/drawing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>

#include "core/unicode.h"
#include "model/digest.h"
#include "model/drawing_names.h"

namespace tabloom::model {

// Supplies the behaviour behind the drawing records: enum names, picture comparison, limits on
// brush values, stroke keys and stroke point text. A new key starts from a process-wide counter,
// whose value is hashed and shaped into a braced GUID, and is offered to the caller's check until
// one is free. Points are written with one decimal place, while the parser accepts or refuses a
// text as a whole. The name lookups index tables by enumerator value, so tables and enums must
// keep the same order.
std::string_view variant_name(AnchorMode mode) { return drawing_names::kAnchorMode[static_cast<int>(mode)]; }
std::string_view variant_name(ShapeKind kind) { return drawing_names::kShapeKind[static_cast<int>(kind)]; }
std::string_view variant_name(ShapeTextAlign align) {
  return drawing_names::kShapeTextAlign[static_cast<int>(align)];
}
std::string_view variant_name(ShapeTextAnchor anchor) {
  return drawing_names::kShapeTextAnchor[static_cast<int>(anchor)];
}
std::string_view variant_name(InkTool tool) { return drawing_names::kInkTool[static_cast<int>(tool)]; }
std::string_view variant_name(InkEffect effect) {
  return drawing_names::kInkEffect[static_cast<int>(effect)];
}

bool Image::operator==(const Image& other) const {
  if (id != other.id || anchor != other.anchor || mime != other.mime || alt != other.alt ||
      hyperlink != other.hyperlink || hidden != other.hidden)
    return false;
  // The cheap fields are compared first. The four-iterator std::equal also treats different
  // lengths as unequal, so neither span is read past its end.
  auto a = bytes();
  auto b = other.bytes();
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

double InkStyle::stroke_width_px() const {
  const double px = static_cast<double>(width_cm) * kPixelsPerCm;
  // std::clamp would pass NaN through, so it is handled first. The default width of 0.05 cm gives
  // about 1.89 pixels.
  if (std::isnan(px)) return 0.1;
  return std::clamp(px, 0.1, 10'000.0);
}

float InkStyle::texture_scale() const {
  if (std::isnan(scale)) return 1.0f;
  return std::clamp(scale, 0.1f, 10.0f);
}

// ---- stroke keys ----

namespace {

// Counts the keys made in this run; starts at 0 in every run.
std::atomic<std::uint64_t> g_ink_key_counter{0};

constexpr char kHexDigits[] = "0123456789abcdef";

void append_hex(std::string& out, std::uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// fetch_add returns the value before the increment, so concurrent callers get different numbers.
std::string ink_guid_or_new() { return ink_guid_from_counter(g_ink_key_counter.fetch_add(1)); }

std::string ink_guid_from_counter(std::uint64_t n) {
  std::array<std::uint8_t, 27> input{};
  constexpr std::string_view kPrefix = "yxo-sheets-ink-guid";
  static_assert(kPrefix.size() == 19);
  std::copy(kPrefix.begin(), kPrefix.end(), input.begin());
  // The counter goes in lowest byte first by shifting, not by copying memory, so keys do not
  // depend on the machine's byte order: 258 is stored as 02 01 and six zeros.
  for (int i = 0; i < 8; ++i) input[19 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  std::vector<std::uint8_t> b = digest_bytes(DigestAlgorithm::Sha256, input);
  // The high half of byte 6 is cleared because the literal "-4" below supplies that digit, and
  // b[6] must stay below 16 to index kHexDigits.
  b[6] &= 0x0F;
  // The top two bits become 10, which makes the digit 8, 9, a or b: C5 turns into 85.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);

  std::string key;
  key.reserve(38);
  key += '{';
  for (int i = 0; i < 4; ++i) append_hex(key, b[i]);
  key += '-';
  append_hex(key, b[4]);
  append_hex(key, b[5]);
  key += "-4";
  key += kHexDigits[b[6]];
  append_hex(key, b[7]);
  key += '-';
  append_hex(key, b[8]);
  append_hex(key, b[9]);
  key += '-';
  for (int i = 10; i < 16; ++i) append_hex(key, b[i]);
  key += '}';
  return key;
}

std::string ink_guid_unused(const std::function<bool(std::string_view)>& in_use) {
  // Keys come from a 122-bit digest space, so a repeat is practically never met.
  for (;;) {
    std::string key = ink_guid_or_new();
    // The counter restarts at 0 in every run, so a new run makes the same keys as an earlier one.
    // This check is what keeps a new stroke from taking the key of one already present.
    if (!in_use(key)) return key;
  }
}

std::optional<std::string> parse_braced_guid(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  std::string out(text);
  for (std::size_t i = 1; i <= 36; ++i) {
    const bool dash_place = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash_place ? out[i] != '-' : !is_hex_digit(out[i])) return std::nullopt;
    // The digit check has already passed, so only A to F can reach the conversion.
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

// ---- stroke points ----

namespace {

void append_coordinate(std::string& out, double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  // A small negative such as -0.04 rounds to "-0.0"; this gives it the same text as zero.
  if (text == "-0.0") text = "0.0";
  out += text;
}

std::optional<double> parse_coordinate(std::string_view text) {
  double v = 0.0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed, so a trailing space or a second comma, as in "1,2,3", is
  // refused.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  // from_chars also accepts "inf" and "nan", hence the finite test.
  if (!std::isfinite(v) || std::fabs(v) > kMaxInkCoordinate) return std::nullopt;
  return v;
}

}  // namespace

std::string format_ink_points(std::span<const InkPoint> points) {
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ';';
    append_coordinate(out, points[i].x);
    out += ',';
    append_coordinate(out, points[i].y);
  }
  return out;
}

std::optional<std::vector<InkPoint>> parse_ink_points(std::string_view text) {
  std::vector<InkPoint> points;
  std::size_t pos = 0;
  for (;;) {
    // The last item has no semicolon, and min turns npos into the end of the text.
    const std::size_t end = std::min(text.find(';', pos), text.size());
    const std::string_view item = text.substr(pos, end - pos);
    const std::size_t comma = item.find(',');
    // An empty item fails here, so an empty text or one ending in ";" gives none.
    if (comma == std::string_view::npos) return std::nullopt;
    std::optional<double> x = parse_coordinate(item.substr(0, comma));
    std::optional<double> y = parse_coordinate(item.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    // Tested before the push: point 20,001 refuses the whole text instead of cutting it short.
    if (points.size() == kMaxInkPoints) return std::nullopt;
    points.push_back(InkPoint{*x, *y});
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (points.size() < kMinInkPoints) return std::nullopt;
  return points;
}

}  // namespace tabloom::model
