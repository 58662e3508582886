// Placeholder for the styles part reader while it is being written.
#include "io/xlsx/styles_part.h"

#include "io/xlsx/colors.h"

namespace tabloom::io::xlsx {

StylesPart read_styles_part(const package::XmlElement&, const std::vector<bool>&) {
  StylesPart part;
  part.indexed_colors = default_indexed_colors();
  return part;
}

}  // namespace tabloom::io::xlsx
