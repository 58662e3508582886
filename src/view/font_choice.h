// Which installed font draws a workbook font's text, the one rule the
// screen and printed pages share: the workbook's family when it is
// installed, else its metric-compatible twin (Carlito for Calibri, Caladea
// for Cambria, Liberation for Arial, Times New Roman and Courier New), else
// a face of the same kind; characters that face lacks come from a chain of
// fonts per script (Noto, the CJK faces, DejaVu). Toolkit-free.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tabloom::view {

enum class FontKind : std::uint8_t { Sans, Serif, Mono };

// Courier, Consolas and monospaced names are Mono; Times, Georgia, Cambria,
// Garamond and serif names (not sans serif ones) Serif; any other Sans.
FontKind font_kind(std::string_view family);

// Whether two family names are the same, ASCII case ignored.
bool same_family(std::string_view a, std::string_view b);

// The installed family with the same widths as a common workbook family
// ("Carlito" for "Calibri"), empty when the name has none. ASCII case is
// ignored.
std::string_view metric_twin(std::string_view family);

// The family a text falls back to when neither its own family nor its twin
// is installed: Carlito, Liberation Serif or Liberation Mono by kind.
std::string_view kind_default_family(FontKind kind);

// The families tried, in order, for a character its font lacks: the faces
// of its script (the CJK faces for Han, kana and Hangul; Noto Sans Arabic,
// Hebrew, Thai, Devanagari ...), then DejaVu Sans and the symbol faces.
std::span<const std::string_view> fallback_families(char32_t cp);

// A face of an installed font file, its bytes read once (and bounded).
struct FontFace {
  std::string path;
  std::uint32_t index = 0;
  std::string family;  // as the file names it
  std::shared_ptr<const std::string> bytes;
};

// Largest font file read.
inline constexpr std::size_t kMaxFontFileBytes = 64u << 20;

}  // namespace tabloom::view
