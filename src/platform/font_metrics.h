// Text widths from the system's fonts: the font file a family name, weight
// and slant resolve to (fontconfig) and the advances of its glyphs
// (FreeType), in sheet units (pixels at 96 per inch). Thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::platform {

struct FontRequest {
  std::string_view family;  // as a workbook names it ("Calibri"); the system may substitute
  float size_points = 11.0f;
  bool bold = false;
  bool italic = false;
};

// The advance width of the UTF-8 text, none when no usable font is found or
// the size is not a positive finite number. Malformed UTF-8 measures as
// U+FFFD; characters the font lacks take its missing-glyph advance.
std::optional<float> measure_text_width(std::string_view utf8, const FontRequest& font);

// The font file (and face index within it) that the family, weight and slant
// resolve to on this system; the system may substitute another family. None
// when no font is configured at all.
struct FontFile {
  std::string path;
  int index = 0;
  std::vector<std::string> families;  // the names the file gives its family
};
std::optional<FontFile> find_font_file(std::string_view family, bool bold, bool italic);

// The font files that have every one of the characters, best match for the
// family, weight and slant first (fontconfig's charset match); at most
// `limit` of them, none when no installed font has them all.
std::vector<FontFile> find_font_files_with(std::u32string_view characters, std::string_view family, bool bold,
                                           bool italic, std::size_t limit = 8);

}  // namespace tabloom::platform
