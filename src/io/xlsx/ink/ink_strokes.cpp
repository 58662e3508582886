// Placeholder until the ink stroke writers land: no stroke is written.
#include "io/xlsx/ink/ink_strokes.h"

namespace tabloom::io::xlsx {

std::optional<InkmlStroke> write_inkml(const model::Shape&, const model::Theme&) { return std::nullopt; }

std::optional<std::string> write_ink_alternate_content(const model::Shape&, const model::Sheet&, std::uint32_t,
                                                       std::string_view, std::string_view) {
  return std::nullopt;
}

std::optional<std::string> write_ink_vector_shape(const model::Shape&, const model::Theme&, std::uint32_t) {
  return std::nullopt;
}

}  // namespace tabloom::io::xlsx
