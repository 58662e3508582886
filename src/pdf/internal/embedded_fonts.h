// The fonts one document embeds: each font program read once by HarfBuzz,
// the codes its pages use (one per glyph and the text it stands for), and
// the parts written into the file at the end: the subset, the widths, the
// map from codes to glyphs and the map from codes to text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/font_program.h"

namespace tabloom::pdf::internal {

struct FontParts {
  std::string base_font;  // subset tag and PostScript name: "ABCDEF+Carlito"
  std::string subset;     // the font file of the used glyphs
  std::string widths;     // the /W array
  std::string to_unicode; // the CMap from codes to text
  std::string code_to_glyph;  // two bytes per code: the subset's glyph index
  int ascent = 0, descent = 0, cap_height = 0;  // 1/1000 em
  int bbox[4] = {0, 0, 0, 0};
  int italic_angle = 0;
  bool fixed_pitch = false;
  bool serif = false;
};

class EmbeddedFonts {
 public:
  EmbeddedFonts();
  ~EmbeddedFonts();
  EmbeddedFonts(const EmbeddedFonts&) = delete;
  EmbeddedFonts& operator=(const EmbeddedFonts&) = delete;

  // The document's number of the font (0-based), none when the program is
  // past the size limit or not a TrueType face HarfBuzz can read.
  std::optional<std::uint32_t> font_index(const std::shared_ptr<const FontProgram>& program);
  // The code of the glyph standing for `text`, none when the font has no
  // code left for it; `advance` receives the glyph's width in 1/1000 em.
  std::optional<std::uint16_t> code(std::uint32_t font, std::uint32_t glyph, std::string_view text, float& advance);
  std::size_t count() const { return fonts_.size(); }
  // The parts of font `font` for the file; none when subsetting fails.
  std::optional<FontParts> parts(std::uint32_t font) const;

 private:
  struct Font;
  std::vector<std::unique_ptr<Font>> fonts_;
  std::map<std::pair<const std::string*, std::uint32_t>, std::uint32_t> by_program_;
};

}  // namespace tabloom::pdf::internal
