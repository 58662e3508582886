// Colour attributes and the default indexed palette.
#include "io/xlsx/internal/colors.h"

#include <algorithm>
#include <cmath>

namespace tabloom::io::xlsx {

// Turns a colour element's attributes into a model colour, with the automatic colour as the answer
// when nothing usable is found. read_color works on the palette its caller passes and does not
// fall back to the default one by itself. That default is built on first use and shared, so the
// returned reference stays valid between calls.
const std::vector<std::uint32_t>& default_indexed_colors() {
  static const std::vector<std::uint32_t> palette = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
  };
  return palette;
}

model::Color read_color(const package::XmlElement& element, const std::vector<std::uint32_t>& palette) {
  if (element.attr_bool("auto").value_or(false)) return model::Color::automatic();
  if (std::optional<std::string_view> rgb = element.attr("rgb")) {
    std::optional<model::Color> parsed = model::parse_hex_color(*rgb);
    // An unreadable rgb ends the search; theme and indexed are not tried after it.
    return parsed ? *parsed : model::Color::automatic();
  }
  if (std::optional<std::uint32_t> theme = element.attr_u32("theme")) {
    if (*theme > 11) return model::Color::automatic();
    const double tint = element.attr_f64("tint").value_or(0.0);
    // A tint of -0.25 becomes -250. Clamping comes before the cast, so large tints cannot overflow
    // the 16-bit value.
    const double thousandths = std::clamp(std::round(tint * 1000.0), -1000.0, 1000.0);
    return model::Color::theme(static_cast<std::uint8_t>(*theme), static_cast<std::int16_t>(thousandths));
  }
  if (std::optional<std::uint32_t> indexed = element.attr_u32("indexed")) {
    // 64 and 65 are settled before the palette lookup, so a palette with more than 64 entries does
    // not change them.
    if (*indexed == 64) return model::Color::automatic();
    if (*indexed == 65) return model::Color::from_rgb_value(0xFFFFFF);
    if (*indexed < palette.size()) return model::Color::from_rgb_value(palette[*indexed]);
  }
  return model::Color::automatic();
}

model::Color read_color_child(const package::XmlElement& element, std::string_view child_name,
                              const std::vector<std::uint32_t>& palette) {
  const package::XmlElement* child = element.child(child_name);
  return child ? read_color(*child, palette) : model::Color::automatic();
}

}  // namespace tabloom::io::xlsx
