// Placeholder until the classic chart reader lands: no chart is read.
#include "io/xlsx/chart/chart_reader.h"

namespace tabloom::io::xlsx {

std::optional<model::Chart> read_chart_part(const package::XmlElement&) { return std::nullopt; }

}  // namespace tabloom::io::xlsx
