// Colours of DrawingML elements, read into model colours and written back as
// resolved RGB: shared by the drawing, chart and ink parts.
#pragma once

#include <optional>
#include <string>

#include "model/color.h"
#include "model/theme.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

// The colour held by a fill-like element (solidFill and its kin): srgbClr
// val, else sysClr lastClr, else a schemeClr slot; modifiers are ignored.
// None when the element holds no colour this program can name.
std::optional<model::Color> read_drawing_color(const package::XmlElement& element);

// `<a:srgbClr val="RRGGBB"/>` of the colour resolved against the theme;
// none for Auto.
std::optional<std::string> rgb_hex_of_color(const model::Color& color, const model::Theme& theme);

}  // namespace tabloom::io::xlsx
