// Placeholder until the InkML reader lands: no ink part is read.
#include "io/xlsx/ink/inkml.h"

namespace tabloom::io::xlsx {

std::optional<InkPartNames> read_inkml_part_names(package::Package&) { return std::nullopt; }

std::optional<model::Shape> read_inkml(WorkbookReadContext&, const std::vector<Relationship>&, const XmlElement&,
                                       const std::optional<InkPartNames>&, const model::Anchor&) {
  return std::nullopt;
}

}  // namespace tabloom::io::xlsx
