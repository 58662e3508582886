// Which installed font draws a workbook font's text, the one rule the
// screen and printed pages share: the workbook's family when it is
// installed, else its metric-compatible twin (Carlito for Calibri, Caladea
// for Cambria, Liberation for Arial, Times New Roman and Courier New), else
// a face of the same kind; characters that face lacks come from a chain of
// fonts per script (Noto, the CJK faces, DejaVu). The files are chosen
// here once for every reader: the shaping text that measures and prints,
// and the desktop program's font atlas. Toolkit-free.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// A face of an installed font file that text may be drawn with: TrueType
// outlines (what a PDF page embeds), a character map, at most
// kMaxFontFileBytes. Chosen once and kept for the life of the process.
struct FontFileChoice {
  std::string path;
  std::uint32_t index = 0;  // the face of a collection
  std::string family;       // as the file names it
};

// The usable face of exactly this family, weight and slant (a family the
// system would substitute with another is not taken); null when none.
const FontFileChoice* installed_font_file(std::string_view family, bool bold, bool italic);

// The face a workbook font's text is drawn with: the family when it is
// installed, else its metric twin, else its kind's default family, else
// DejaVu Sans, else whatever the system gives for the name; null when
// nothing usable is installed.
const FontFileChoice* font_file_for(std::string_view family, bool bold, bool italic);

// The usable faces of the character's fallback families, in order, a
// family without the style giving its regular face; each face once.
std::vector<const FontFileChoice*> fallback_chain(char32_t cp, bool bold, bool italic);

// The face a character its font lacks is drawn with: the first of its
// fallback chain that has it; null when none has.
const FontFileChoice* fallback_file_for(char32_t cp, bool bold, bool italic);

// Whether the face has a glyph for the character.
bool face_has_glyph(const FontFileChoice& face, char32_t cp);

// A usable face with every one of the characters (a letter and its marks,
// kept in one face), as the system's font configuration matches them to
// the family, weight and slant; null when no installed face has them all.
const FontFileChoice* file_with_characters(std::u32string_view characters, std::string_view family, bool bold,
                                           bool italic);

}  // namespace tabloom::view
