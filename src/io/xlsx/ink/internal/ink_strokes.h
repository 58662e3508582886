// Ink strokes written into a drawing: the InkML part with its PNG fallback
// picture, the alternate-content block that refers to both, and the plain
// freeform shape used when the InkML form cannot be written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/color.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/theme.h"

namespace tabloom::io::xlsx {

struct InkmlStroke {
  std::string inkml;               // the InkML document
  std::vector<std::uint8_t> png;   // the fallback picture
};

// The InkML form of an ink shape; none when the stroke cannot be written so.
std::optional<InkmlStroke> write_inkml(const model::Shape& shape, const model::Theme& theme);

// The stroke drawn into its box as an RGBA PNG at most 1024 pixels on its
// longer side (round dabs without blending, the highlighter half
// transparent); none when the box is not finite, the drawing would take
// more than 100,000 dab positions, or the encoder fails.
std::optional<std::vector<std::uint8_t>> render_ink_fallback_png(const model::Shape& shape,
                                                                 const model::InkStyle& style, model::RgbTriple color,
                                                                 std::span<const model::InkPoint> points);

// The mc:AlternateContent fragment placed in the stroke's anchor; none when
// it cannot be written (the caller then tries the vector form).
std::optional<std::string> write_ink_alternate_content(const model::Shape& shape, const model::Sheet& sheet,
                                                       std::uint32_t object_id, std::string_view inkml_relationship_id,
                                                       std::string_view picture_relationship_id);

// The stroke as a plain freeform xdr:sp; none when its points are unusable.
std::optional<std::string> write_ink_vector_shape(const model::Shape& shape, const model::Theme& theme,
                                                  std::uint32_t object_id);

// A finite value within +-10,000,000: a usable stroke coordinate or box size in px.
bool ink_coordinate_ok(double v);

}  // namespace tabloom::io::xlsx
