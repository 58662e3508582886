// The fixed-advance text measure of the tests.
#include "view/text_measure.h"

namespace tabloom::view {

// Computes widths and line metrics by plain arithmetic from the character count and the FontSpec,
// consulting no face.
float FixedAdvanceMeasure::advance(std::string_view text, const FontSpec& font) const {
  std::size_t chars = 0;
  // Continuation bytes (10xxxxxx) are skipped, so "é", two bytes, counts once.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return static_cast<float>(chars) * em_ * font.size * (font.bold ? 1.1f : 1.0f);
}

FontMetrics FixedAdvanceMeasure::metrics(const FontSpec& font) const {
  return FontMetrics{font.size * 0.8f, font.size * 0.2f, font.size * 1.2f};
}

}  // namespace tabloom::view
