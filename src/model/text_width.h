// Estimated advance widths of text in sheet units (pixels at 96 per inch),
// used to fit row heights and column widths without a real font.
#pragma once

#include <string_view>

namespace tabloom::model {

// The estimated advance of one character in ems: 0 for marks and invisible
// format characters, narrow and wide classes of Latin letters, the Arabic
// classes, 1 for everything else (CJK and other scripts).
float glyph_em_width(char32_t cp);
// The sum of the characters' em widths × size (points) × 1.07 when bold ×
// 96 / 72, in 32-bit floats in that order.
float estimate_text_width(std::string_view text, float size, bool bold);

}  // namespace tabloom::model
