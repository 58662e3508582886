// Standard-font mapping, width lookup and the em-class text estimate.
#include "pdf/fonts.h"

#include <array>
#include <span>
#include <string>

#include "core/unicode.h"
#include "pdf/internal/font_widths.h"

namespace tabloom::pdf {
namespace {

// Maps font names onto the twelve standard fonts and measures text in two separate ways.
// pdf_font_for finds a family from keywords and combines it with the style into a StandardFont.
// text_width_points adds up glyph_width, which reads the font's table or a substitute, and returns
// points, while estimate_text_width adds up glyph_em_width without regard to the font and returns
// pixels. The names below must stay in the order of StandardFont, whose value is the index.
constexpr std::array<std::string_view, kStandardFontCount> kBaseFonts = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};

// Keywords match anywhere in the name and must be lower case, as the name is lowered before the
// search.
constexpr std::array<std::string_view, 8> kCourierKeywords = {
    "courier", "consolas", "mono", "menlo", "lucida console", "cousine", "code", "typewriter"};
// The word serif also occurs in sans serif names, which is why font_family_for_name checks for
// sans as well.
constexpr std::array<std::string_view, 10> kTimesKeywords = {
    "times", "cambria", "georgia", "garamond", "serif", "book", "palatino", "baskerville", "tinos", "caladea"};

bool contains_any(std::string_view text, std::span<const std::string_view> words) {
  for (std::string_view w : words) {
    if (text.find(w) != std::string_view::npos) return true;
  }
  return false;
}

// The width table of a proportional font; null for the Courier fonts.
const internal::WidthTable* table_for(StandardFont font) {
  // Slanted styles share the table of the upright font of the same weight.
  switch (font) {
    case StandardFont::Helvetica:
    case StandardFont::HelveticaOblique:
      return &internal::kHelveticaWidths;
    case StandardFont::HelveticaBold:
    case StandardFont::HelveticaBoldOblique:
      return &internal::kHelveticaBoldWidths;
    case StandardFont::TimesRoman:
    case StandardFont::TimesItalic:
      return &internal::kTimesRomanWidths;
    case StandardFont::TimesBold:
    case StandardFont::TimesBoldItalic:
      return &internal::kTimesBoldWidths;
    default:
      return nullptr;
  }
}

// The ASCII character whose width stands in for a Latin-1 or punctuation
// character, or 0 when none does.
char width_fallback_char(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0xC5) return 'A';
  if (cp >= 0xC8 && cp <= 0xCB) return 'E';
  if (cp >= 0xCC && cp <= 0xCF) return 'I';
  if ((cp >= 0xD2 && cp <= 0xD6) || cp == 0xD8) return 'O';
  if (cp >= 0xD9 && cp <= 0xDC) return 'U';
  if (cp >= 0xE0 && cp <= 0xE5) return 'a';
  if (cp >= 0xE8 && cp <= 0xEB) return 'e';
  if (cp >= 0xEC && cp <= 0xEF) return 'i';
  if (cp == 0xF0 || (cp >= 0xF2 && cp <= 0xF6) || cp == 0xF8) return 'o';
  if (cp >= 0xF9 && cp <= 0xFC) return 'u';
  if ((cp >= 0xA2 && cp <= 0xA5) || cp == 0x2013 || cp == 0x20AC) return '0';
  if (cp >= 0x2018 && cp <= 0x201A) return '\'';
  if (cp >= 0x201C && cp <= 0x201E) return '"';
  switch (cp) {
    case 0xA0: return ' ';
    case 0xA1: return '!';
    case 0xA6: return '|';
    case 0xAA: case 0xB0: case 0xB2: case 0xB3: case 0xB9: case 0xBA: return '*';
    case 0xAB: case 0xBB: case 0x2039: case 0x203A: return '<';
    case 0xB7: case 0x2022: return '.';
    case 0xBF: return '?';
    case 0xC6: case 0x152: return 'W';
    case 0xC7: return 'C';
    case 0xD0: return 'D';
    case 0xD1: return 'N';
    case 0xD7: case 0xF7: return '+';
    case 0xDD: case 0x178: return 'Y';
    case 0xDE: return 'P';
    case 0xDF: return 'b';
    case 0xE6: case 0x153: return 'm';
    case 0xE7: return 'c';
    case 0xF1: return 'n';
    case 0xFD: case 0xFF: return 'y';
    case 0xFE: return 'p';
    case 0x160: return 'S';
    case 0x161: return 's';
    case 0x17D: return 'Z';
    case 0x17E: return 'z';
    default: return 0;
  }
}

bool in(char32_t cp, char32_t lo, char32_t hi) { return cp >= lo && cp <= hi; }

// Covers Arabic combining marks, the soft hyphen, joiners and direction controls. Many of them lie
// inside the Arabic ranges of glyph_em_width, so that function has to ask here first.
bool zero_width(char32_t cp) {
  return in(cp, 0x610, 0x61A) || in(cp, 0x64B, 0x65F) || cp == 0x670 || in(cp, 0x6D6, 0x6DC) ||
         in(cp, 0x6DF, 0x6E4) || cp == 0x6E7 || cp == 0x6E8 || in(cp, 0x6EA, 0x6ED) || in(cp, 0x897, 0x89F) ||
         in(cp, 0x8CA, 0x8E1) || in(cp, 0x8E3, 0x8FF) || cp == 0xAD || cp == 0x34F || cp == 0x61C ||
         in(cp, 0x200B, 0x200F) || in(cp, 0x202A, 0x202E) || in(cp, 0x2060, 0x2069) || in(cp, 0xFE20, 0xFE2F) ||
         cp == 0xFEFF;
}

}  // namespace

std::string_view base_font_name(StandardFont font) { return kBaseFonts[static_cast<std::size_t>(font)]; }

StandardFont standard_font_index(FontFamily family, bool bold, bool italic) {
  // Each family takes four consecutive values, with bold adding 1 and italic 2. Times in bold
  // italic is 4 + 1 + 2 = 7, TimesBoldItalic.
  return static_cast<StandardFont>(4 * static_cast<int>(family) + (bold ? 1 : 0) + (italic ? 2 : 0));
}

FontFamily font_family_for_name(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    // Only ASCII letters are lowered, which leaves the bytes of multi-byte characters intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Courier is tested first, so a name with both sans and mono counts as monospaced. A name with
  // both sans and serif falls through to Helvetica.
  if (contains_any(lower, kCourierKeywords)) return FontFamily::Courier;
  if (contains_any(lower, kTimesKeywords) && lower.find("sans") == std::string::npos) return FontFamily::Times;
  return FontFamily::Helvetica;
}

StandardFont pdf_font_for(std::string_view font_name, bool bold, bool italic) {
  return standard_font_index(font_family_for_name(font_name), bold, italic);
}

std::uint16_t glyph_width(StandardFont font, char32_t cp) {
  const internal::WidthTable* table = table_for(font);
  // Courier has one width for every character, including those it cannot show.
  if (table == nullptr) return 600;
  if (cp >= 32 && cp <= 126) return (*table)[cp - 32];
  if (cp == 0x2014 || cp == 0x2026 || cp == 0x2030 || cp == 0x2122) return 1000;
  if (char sub = width_fallback_char(cp)) return (*table)[static_cast<unsigned char>(sub) - 32];
  // Characters with no table entry or substitute get one default width per family, told apart by
  // the table's address.
  return table == &internal::kTimesRomanWidths || table == &internal::kTimesBoldWidths ? 500 : 556;
}

float text_width_points(StandardFont font, float size, std::string_view utf8) {
  // Widths are summed as integers, so nothing is rounded before the final scaling. Three Courier
  // characters at 10 points give 1800 * 10 / 1000 = 18 points.
  std::uint64_t sum = 0;
  for (std::size_t pos = 0; pos < utf8.size();) sum += glyph_width(font, core::decode_utf8(utf8, pos));
  return static_cast<float>(sum) * size / 1000.0f;
}

// The tests run from narrow to broad and the first match wins. The single ligature 0xFDFD and the
// wide ligature ranges, for instance, must come before 0xFB50 to 0xFDFF, which would give them
// 0.48.
float glyph_em_width(char32_t cp) {
  if (zero_width(cp)) return 0.0f;
  if (cp == 0xFDFD) return 11.0f;
  if (in(cp, 0xFBC3, 0xFBD2) || in(cp, 0xFD40, 0xFD4F) || in(cp, 0xFD90, 0xFD91) || in(cp, 0xFDC8, 0xFDCF)) {
    return 1.6f;
  }
  if (in(cp, 0xFDF0, 0xFDFC) || in(cp, 0xFDFE, 0xFDFF)) return 1.2f;
  if (in(cp, 0x660, 0x669) || in(cp, 0x6F0, 0x6F9)) return 0.56f;
  if (in(cp, 0x600, 0x6FF) || in(cp, 0x750, 0x77F) || in(cp, 0x870, 0x8FF) || in(cp, 0xFB50, 0xFDFF) ||
      in(cp, 0xFE70, 0xFEFC)) {
    return 0.48f;
  }
  switch (cp) {
    case ' ': case '(': case ')': case '-': case 'I': case 'f': case 'r': case 't': return 0.38f;
    case '!': case '\'': case ',': case '.': case ':': case ';': case 'i': case 'j': case 'l': case '|': return 0.28f;
    case 'M': case 'W': case 'm': case 'w': return 0.85f;
    default: break;
  }
  if (in(cp, 'A', 'Z')) return 0.65f;
  if (in(cp, '0', '9')) return 0.56f;
  if (cp < 0x80) return 0.52f;
  // Everything not matched above, such as accented Latin and CJK characters, counts as a full em.
  return 1.0f;
}

float estimate_text_width(std::string_view utf8, float size, bool bold) {
  float em = 0;
  for (std::size_t pos = 0; pos < utf8.size();) em += glyph_em_width(core::decode_utf8(utf8, pos));
  // Two digits at 10 points are 1.12 em, or 11.2 points, which is about 14.9 pixels; bold widens
  // that to about 16.
  return em * size * (bold ? 1.07f : 1.0f) * 96.0f / 72.0f;
}

}  // namespace tabloom::pdf
