// The family rule and the script fallback chains as data.
#include "view/font_choice.h"

#include <array>
#include <initializer_list>
#include <string>

namespace tabloom::view {

namespace {

// Answers font questions from constant tables alone, without asking what is installed. Family
// names are lowered in their ASCII letters before a comparison, other bytes staying as they are;
// metric_twin and same_family then need the whole name to match, while font_kind looks for words
// inside it. fallback_families goes by code point range instead. The returned views and spans
// point at static data, so callers may keep them.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool has_any(std::string_view s, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (s.find(w) != std::string_view::npos) return true;
  }
  return false;
}

// The family must be written in lower case, because it is compared with a lowered name and would
// otherwise never match.
struct Twin {
  std::string_view family;  // lower case
  std::string_view twin;
};
// Whole names are matched, so "calibri light" needs its own row and the order of rows does not
// matter.
constexpr Twin kTwins[] = {
    {"calibri", "Carlito"},
    {"calibri light", "Carlito"},
    {"cambria", "Caladea"},
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"arial narrow", "Liberation Sans Narrow"},
};

// Tried for a character in none of the blocks below. In this and the script chains, the order is
// the order of preference.
constexpr std::string_view kLast[] = {"DejaVu Sans", "Noto Sans Symbols2", "Noto Sans Symbols", "Droid Sans Fallback"};
constexpr std::string_view kHan[] = {"Droid Sans Fallback", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "DejaVu Sans"};
constexpr std::string_view kKana[] = {"Droid Sans Fallback", "WenQuanYi Micro Hei", "Noto Sans CJK JP", "DejaVu Sans"};
constexpr std::string_view kHangul[] = {"NanumGothic", "WenQuanYi Micro Hei", "Noto Sans CJK KR", "DejaVu Sans"};
constexpr std::string_view kArabic[] = {"Noto Sans Arabic", "Noto Naskh Arabic", "DejaVu Sans"};
constexpr std::string_view kHebrew[] = {"Noto Sans Hebrew", "DejaVu Sans"};
constexpr std::string_view kThai[] = {"Noto Sans Thai", "Noto Serif Thai", "Noto Sans Thai Looped"};
constexpr std::string_view kDevanagari[] = {"Noto Sans Devanagari", "Noto Serif Devanagari"};
constexpr std::string_view kBengali[] = {"Noto Sans Bengali", "Noto Serif Bengali"};
constexpr std::string_view kTamil[] = {"Noto Sans Tamil", "Noto Serif Tamil"};
constexpr std::string_view kGeorgian[] = {"Noto Sans Georgian", "DejaVu Sans"};
constexpr std::string_view kArmenian[] = {"Noto Sans Armenian", "DejaVu Sans"};
constexpr std::string_view kEthiopic[] = {"Noto Sans Ethiopic", "Noto Serif Ethiopic"};

// Both ends belong to the block.
struct Block {
  char32_t first;
  char32_t last;
  std::span<const std::string_view> chain;
};
// The ranges do not overlap, so their order has no effect on the result; an overlapping one would
// lose to the earlier entry.
constexpr Block kBlocks[] = {
    {0x0530, 0x058F, kArmenian},   {0x0590, 0x05FF, kHebrew},      {0x0600, 0x06FF, kArabic},
    {0x0750, 0x077F, kArabic},     {0x08A0, 0x08FF, kArabic},      {0x0900, 0x097F, kDevanagari},
    {0x0980, 0x09FF, kBengali},    {0x0B80, 0x0BFF, kTamil},       {0x0E00, 0x0E7F, kThai},
    {0x10A0, 0x10FF, kGeorgian},   {0x1100, 0x11FF, kHangul},      {0x1200, 0x139F, kEthiopic},
    {0x2E80, 0x2FDF, kHan},        {0x3000, 0x303F, kHan},         {0x3040, 0x30FF, kKana},
    {0x3130, 0x318F, kHangul},     {0x31F0, 0x31FF, kKana},        {0x3400, 0x4DBF, kHan},
    {0x4E00, 0x9FFF, kHan},        {0xA960, 0xA97F, kHangul},      {0xA8E0, 0xA8FF, kDevanagari},
    {0xAC00, 0xD7FF, kHangul},     {0xF900, 0xFAFF, kHan},         {0xFB1D, 0xFB4F, kHebrew},
    {0xFB50, 0xFDFF, kArabic},     {0xFE70, 0xFEFF, kArabic},      {0xFF00, 0xFFEF, kHan},
    {0x20000, 0x3FFFF, kHan},
};

}  // namespace

bool same_family(std::string_view a, std::string_view b) { return lower_ascii(a) == lower_ascii(b); }

FontKind font_kind(std::string_view family) {
  const std::string n = lower_ascii(family);
  // Tested first so that "DejaVu Sans Mono" is Mono although it also contains "sans".
  if (has_any(n, {"courier", "mono", "consolas"})) return FontKind::Mono;
  if (has_any(n, {"times", "georgia", "cambria", "garamond"})) return FontKind::Serif;
  // "Noto Serif" is Serif, but a name with both words, such as "MS Sans Serif", falls through to
  // Sans.
  if (has_any(n, {"serif"}) && !has_any(n, {"sans"})) return FontKind::Serif;
  return FontKind::Sans;
}

std::string_view metric_twin(std::string_view family) {
  const std::string n = lower_ascii(family);
  for (const Twin& t : kTwins) {
    if (n == t.family) return t.twin;
  }
  // The font file lookup takes an empty name as not installed, so a caller can pass this on
  // without a test.
  return {};
}

std::string_view kind_default_family(FontKind kind) {
  switch (kind) {
    case FontKind::Serif:
      return "Liberation Serif";
    case FontKind::Mono:
      return "Liberation Mono";
    case FontKind::Sans:
      // Sans shares the return below the switch, which also covers a value outside the
      // enumerators.
      break;
  }
  return "Carlito";
}

std::span<const std::string_view> fallback_families(char32_t cp) {
  for (const Block& b : kBlocks) {
    if (cp >= b.first && cp <= b.last) return b.chain;
  }
  // Code points in the gaps between blocks end here, Latin letters such as 0x0041 among them.
  return kLast;
}

}  // namespace tabloom::view
