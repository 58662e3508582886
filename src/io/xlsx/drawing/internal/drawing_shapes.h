// The xdr:sp element of a sheet shape (preset geometry, fill, outline and
// text body), for the drawing part writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/drawing.h"
#include "model/theme.h"

namespace tabloom::io::xlsx {

// The shape's element with the prepared hyperlink text (empty for none); an
// ink stroke gets its freeform form, and none when it has no usable one
// (written as a rectangle, its point text would come back as a text box).
std::optional<std::string> write_shape_element(const model::Shape& shape, const model::Theme& theme,
                                               std::uint32_t id, std::uint32_t ordinal,
                                               std::string_view hyperlink);

}  // namespace tabloom::io::xlsx
