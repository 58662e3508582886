// DrawingML colour elements read into model colours and written as RGB.
#include "io/xlsx/drawing/internal/drawing_color.h"

#include <array>
#include <string_view>
#include <utility>

namespace tabloom::io::xlsx {

namespace {

// Scheme colour names and the theme slot each stands for.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 16> kSchemeSlots{{
    {"bg1", 0}, {"lt1", 0}, {"tx1", 1}, {"dk1", 1}, {"bg2", 2}, {"lt2", 2}, {"tx2", 3}, {"dk2", 3},
    {"accent1", 4}, {"accent2", 5}, {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9},
    {"hlink", 10}, {"folHlink", 11},
}};

}  // namespace

// The first colour child found decides. An srgbClr whose value does not parse gives that parse
// result, with no second try at sysClr or schemeClr.
std::optional<model::Color> read_drawing_color(const package::XmlElement& element) {
  if (const auto* srgb = element.child("srgbClr")) return model::parse_hex_color(srgb->attr("val").value_or(""));
  if (const auto* sys = element.child("sysClr")) return model::parse_hex_color(sys->attr("lastClr").value_or(""));
  if (const auto* scheme = element.child("schemeClr")) {
    const std::string_view name = scheme->attr("val").value_or("");
    for (const auto& [slot_name, slot] : kSchemeSlots) {
      // Names match exactly, case included, and pairs such as "bg1" and "lt1" share a slot. A name
      // outside the table leaves the loop and ends as none.
      if (slot_name == name) return model::Color::theme(slot, 0);
    }
  }
  return std::nullopt;
}

std::optional<std::string> rgb_hex_of_color(const model::Color& color, const model::Theme& theme) {
  const auto rgb = color.resolve(theme);
  if (!rgb) return std::nullopt;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "<a:srgbClr val=\"";
  // Each channel gives exactly two upper-case digits, high half first: 10 becomes "0A" and 79
  // becomes "4F". The leading zero keeps the value at six digits.
  for (const std::uint8_t c : {rgb->r, rgb->g, rgb->b}) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  out += "\"/>";
  return out;
}

}  // namespace tabloom::io::xlsx
