// Colour elements of SpreadsheetML parts (`color`, `fgColor`, `tabColor`,
// ...) read into model colours, with the indexed palette behind `indexed`.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/color.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

// The 64-entry default indexed palette, 0xRRGGBB values.
const std::vector<std::uint32_t>& default_indexed_colors();

// First match wins: auto, rgb (unparsable: Auto), theme (0..11, tint in
// thousandths), indexed (64 Auto, 65 white, past the palette Auto); Auto
// otherwise.
model::Color read_color(const package::XmlElement& element, const std::vector<std::uint32_t>& palette);
// read_color of the named child; Auto without one.
model::Color read_color_child(const package::XmlElement& element, std::string_view child_name,
                              const std::vector<std::uint32_t>& palette);

}  // namespace tabloom::io::xlsx
