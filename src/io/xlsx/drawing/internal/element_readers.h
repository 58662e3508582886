// The small DrawingML readers shared by the drawing part, the chart
// user-shapes part and the chart parts: EMU sizes in sheet units, the MIME
// type of a media part, and shapes (sp, cxnSp) with their text and format.
// None of them warns or fails; a value they cannot give is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/drawing.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

// An EMU value in sheet units (pixels at 96 dpi); 0 when absent.
float emu_attr_to_units(std::optional<std::int64_t> emu);

// (width, height) of an `ext` element's cx and cy in sheet units, never
// negative; 0 for a missing element or attribute.
std::pair<float, float> read_ext_size(const package::XmlElement* ext);

// The MIME type of a media part by the extension of its name, in any case;
// "application/octet-stream" for an extension this program does not know.
std::string media_mime_type(std::string_view part_name);

// The shape of an `sp` or `cxnSp` element at `anchor`, with id 0 and no
// hyperlink; an ink stroke saved as a freeform shape comes back as ink. None
// without `spPr`.
std::optional<model::Shape> read_drawing_shape(const package::XmlElement& element, const model::Anchor& anchor);

// The text format of a `txBody` (body anchor, first paragraph's alignment
// and direction, first formatted run); the default for none.
model::ShapeFormat read_shape_format(const package::XmlElement* tx_body);

// The warning about one skipped drawing object: "{what} ({part}, object {n})".
std::string object_warning(std::string_view what, std::string_view part, std::size_t object);

}  // namespace tabloom::io::xlsx
