// How wide a text is in a font, behind one interface, so that the screen
// measures with the fonts it draws (HarfBuzz shaping over FreeType faces)
// and a PDF page with the metrics of its own fonts. Sizes are in the
// painter's unit (points), the font's size included.
#pragma once

#include <memory>
#include <string_view>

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

// Text shaped with HarfBuzz over the system's FreeType faces (the platform
// finds them from the family, weight and slant), which also draws the shaped
// glyphs into a raster. Faces are loaded once and kept; thread-safe. Where no
// font can be found at all it measures as a FixedAdvanceMeasure of 0.55 em.
class ShapingText : public TextMeasure, public GlyphRasterizer {
 public:
  static std::unique_ptr<ShapingText> create();
  // False when no face could be loaded (measures then come from the fallback).
  virtual bool has_fonts() const = 0;
};

}  // namespace tabloom::view
