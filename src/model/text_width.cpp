// Character width classes and the text width estimate.
#include "model/text_width.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/unicode.h"

namespace tabloom::model {

namespace {

struct Span {
  char32_t first;
  char32_t last;
};

// Both ends of a span are inclusive. The scan is linear because the tables are not sorted: in
// kZeroWidth 0x00AD comes after 0x08E3, so a binary search would miss entries.
template <std::size_t N>
bool in_spans(char32_t cp, const Span (&spans)[N]) {
  for (const Span& s : spans) {
    if (cp >= s.first && cp <= s.last) return true;
  }
  return false;
}

constexpr Span kZeroWidth[] = {
    {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0897, 0x089F}, {0x08CA, 0x08E1}, {0x08E3, 0x08FF},
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x200B, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2069}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};
constexpr Span kWide16[] = {{0xFBC3, 0xFBD2}, {0xFD40, 0xFD4F}, {0xFD90, 0xFD91}, {0xFDC8, 0xFDCF}};
constexpr Span kWide12[] = {{0xFDF0, 0xFDFC}, {0xFDFE, 0xFDFF}};
constexpr Span kArabicDigits[] = {{0x0660, 0x0669}, {0x06F0, 0x06F9}};
constexpr Span kArabicLetters[] = {
    {0x0600, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFC},
};

bool is_one_of(char32_t cp, std::u32string_view set) { return set.find(cp) != std::u32string_view::npos; }

}  // namespace

// The first match wins, so the order of the tests matters. The marks, digits and wide forms lie
// inside the kArabicLetters ranges and must be tried before it: 0x0660 gives 0.56 as a digit, not
// 0.48.
float glyph_em_width(char32_t cp) {
  if (in_spans(cp, kZeroWidth)) return 0.0f;
  if (cp == 0xFDFD) return 11.0f;
  if (in_spans(cp, kWide16)) return 1.6f;
  if (in_spans(cp, kWide12)) return 1.2f;
  if (in_spans(cp, kArabicDigits)) return 0.56f;
  if (in_spans(cp, kArabicLetters)) return 0.48f;
  // The set is a list of single characters, so the hyphen stands for itself and not for a range.
  // It comes before the capitals test, which would give "I" 0.65.
  if (is_one_of(cp, U" ()-Ifrt")) return 0.38f;
  if (is_one_of(cp, U"!',.:;ijl|")) return 0.28f;
  if (is_one_of(cp, U"MWmw")) return 0.85f;
  if (cp >= U'A' && cp <= U'Z') return 0.65f;
  if (cp >= U'0' && cp <= U'9') return 0.56f;
  if (cp < 0x80) return 0.52f;
  return 1.0f;
}

float estimate_text_width(std::string_view text, float size, bool bold) {
  float ems = 0.0f;
  // decode_utf8 moves pos forward, which is the loop's only step. "Wi" at 12 points is 0.85 + 0.28
  // = 1.13 ems, then 1.13 × 12 × 96 / 72, about 18.1 pixels.
  for (std::size_t pos = 0; pos < text.size();) ems += glyph_em_width(core::decode_utf8(text, pos));
  return ems * size * (bold ? 1.07f : 1.0f) * 96.0f / 72.0f;
}

}  // namespace tabloom::model
