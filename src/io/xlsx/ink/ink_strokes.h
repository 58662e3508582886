// Ink strokes written into a drawing: the InkML part with its PNG fallback
// picture, the alternate-content block that refers to both, and the plain
// freeform shape used when the InkML form cannot be written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The mc:AlternateContent fragment placed in the stroke's anchor; none when
// it cannot be written (the caller then tries the vector form).
std::optional<std::string> write_ink_alternate_content(const model::Shape& shape, const model::Sheet& sheet,
                                                       std::uint32_t object_id, std::string_view inkml_relationship_id,
                                                       std::string_view picture_relationship_id);

// The stroke as a plain freeform xdr:sp; none when its points are unusable.
std::optional<std::string> write_ink_vector_shape(const model::Shape& shape, const model::Theme& theme,
                                                  std::uint32_t object_id);

}  // namespace tabloom::io::xlsx
