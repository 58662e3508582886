// Text drawn with TrueType fonts embedded as subsets: a font program (the
// bytes of a font file and the face within it), and glyphs already shaped,
// placed along a baseline with the characters each stands for, so that the
// file's text can be searched and copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tabloom::pdf {

// Largest font file taken for embedding.
inline constexpr std::size_t kMaxFontProgramBytes = 64u << 20;
// Largest subset written; a font whose subset is larger is left out.
inline constexpr std::size_t kMaxFontSubsetBytes = 16u << 20;
// Distinct glyphs (with the text they stand for) one embedded font takes;
// glyphs past it reuse the code of the same glyph or draw nothing.
inline constexpr std::size_t kMaxCodesPerFont = 65000;

struct FontProgram {
  std::shared_ptr<const std::string> bytes;
  std::uint32_t face_index = 0;
};

struct PdfGlyph {
  std::uint32_t id = 0;  // the glyph's index in the face
  float x = 0;           // points along the baseline from the text's origin
  float y = 0;           // points above the baseline
  std::string text;      // the characters it stands for (UTF-8); empty for a glyph that adds none
  // When not zero, this glyph and the `span_glyphs` - 1 after it stand
  // together for `span_text` (UTF-8, logical order): a letter with its marks,
  // reordered or composed glyphs. The page marks them with it as their
  // actual text, which text extraction and search take in place of theirs.
  std::uint32_t span_glyphs = 0;
  std::string span_text;
  float span_end = 0;  // where the span's glyphs end, in points along the baseline (their advances)
};

struct PdfGlyphRun {
  std::shared_ptr<const FontProgram> font;
  std::vector<PdfGlyph> glyphs;
};

}  // namespace tabloom::pdf
