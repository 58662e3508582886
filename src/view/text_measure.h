// How wide a text is in a font, behind one interface, so that the screen
// measures with the fonts it draws (HarfBuzz shaping over FreeType faces)
// and a PDF page with the metrics of its own fonts. Sizes are in the
// painter's unit (points), the font's size included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "view/font_choice.h"
#include "view/painter.h"
#include "view/raster_painter.h"

namespace tabloom::view {

struct FontMetrics {
  float ascent = 0.0f;       // above the baseline
  float descent = 0.0f;      // below the baseline, positive
  float line_height = 0.0f;  // baseline to baseline
};

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The advance of one line of UTF-8 text (no line breaks).
  virtual float advance(std::string_view text, const FontSpec& font) const = 0;
  virtual FontMetrics metrics(const FontSpec& font) const = 0;
};

// Every character (code point) advances `em` × the font size; bold text
// 10 % more. Metrics: ascent 0.8, descent 0.2, line height 1.2 of the size.
// Exact arithmetic for tests.
class FixedAdvanceMeasure final : public TextMeasure {
 public:
  explicit FixedAdvanceMeasure(float em = 0.5f) : em_(em) {}
  float advance(std::string_view text, const FontSpec& font) const override;
  FontMetrics metrics(const FontSpec& font) const override;

 private:
  float em_;
};

// A glyph of shaped text: its index in the run's face, where it is drawn
// (points along the baseline from the text's origin, and above it), and the
// bytes of the text it stands for ([text_begin, text_end), empty for a glyph
// that adds no character of its own). Its advance and the box of its ink
// (points from where it is drawn, y up; all zero for a glyph that draws
// nothing, such as a space) tell what part of a clipped line it covers.
struct ShapedGlyph {
  std::uint32_t id = 0;
  float x = 0;
  float y = 0;
  std::uint32_t text_begin = 0;
  std::uint32_t text_end = 0;
  float advance = 0;
  float ink_left = 0;
  float ink_right = 0;
  float ink_top = 0;
  float ink_bottom = 0;
};

// Glyphs of one face, in the order they are drawn (left to right).
// `reordered`: read in that order, one character per glyph, they would not
// give the run's text back (right-to-left text, letters reordered, split or
// joined into ligatures by the shaper, marks placed over their letters).
struct ShapedRun {
  std::shared_ptr<const FontFace> face;
  std::vector<ShapedGlyph> glyphs;
  bool reordered = false;
  bool right_to_left = false;
};

// A line of text in visual order: runs per face and direction, its whole
// advance, and the characters no installed font has (drawn as the face's
// missing glyph).
struct ShapedText {
  std::vector<ShapedRun> runs;
  float advance = 0;
  std::u32string missing;
};

// Text shaped with HarfBuzz over the system's FreeType faces (the platform
// finds them from the family, weight and slant), which also draws the shaped
// glyphs into a raster. Faces are loaded once and kept; thread-safe. Where no
// font can be found at all it measures as a FixedAdvanceMeasure of 0.55 em.
class ShapingText : public TextMeasure, public GlyphRasterizer {
 public:
  static std::unique_ptr<ShapingText> create();
  // False when no face could be loaded (measures then come from the fallback).
  virtual bool has_fonts() const = 0;
  // The line shaped as it is drawn: put in visual order (bidirectional
  // text), each character in the first face that has it (the font's own
  // family, its twin, then the script's fallback chain), Arabic joined and
  // marks placed; a tab advances as a space does. Empty runs when no font
  // is installed at all.
  virtual ShapedText shape(std::string_view text, const FontSpec& font) const = 0;
};

// One shaping text measure for the whole process, its faces loaded once.
const ShapingText& shared_shaping_text();

}  // namespace tabloom::view
