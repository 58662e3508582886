// The twelve standard fonts of printed pages (never embedded), the mapping of
// a workbook font onto them and text measured with their published widths;
// also the font-independent em-class estimate that sizes text in pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tabloom::pdf {

// The order is the index, and "F" + index + 1 is the resource name in every file.
enum class StandardFont : std::uint8_t {
  Helvetica,
  HelveticaBold,
  HelveticaOblique,
  HelveticaBoldOblique,
  TimesRoman,
  TimesBold,
  TimesItalic,
  TimesBoldItalic,
  Courier,
  CourierBold,
  CourierOblique,
  CourierBoldOblique,
};
inline constexpr std::size_t kStandardFontCount = 12;

enum class FontFamily : std::uint8_t { Helvetica = 0, Times = 1, Courier = 2 };

std::string_view base_font_name(StandardFont font);
StandardFont standard_font_index(FontFamily family, bool bold, bool italic);
// Courier for monospaced names, Times for serif names without "sans", else Helvetica.
FontFamily font_family_for_name(std::string_view name);
StandardFont pdf_font_for(std::string_view font_name, bool bold, bool italic);
// Advance width in 1/1000 em.
std::uint16_t glyph_width(StandardFont font, char32_t cp);
// Width in points of UTF-8 text at `size` points.
float text_width_points(StandardFont font, float size, std::string_view utf8);

// Advance in em of the font-independent estimate.
float glyph_em_width(char32_t cp);
// Pixels at 96 per inch of UTF-8 text at `size` points.
float estimate_text_width(std::string_view utf8, float size, bool bold);

}  // namespace tabloom::pdf
