// Placeholder until the extended chart reader and writer land.
#include "io/xlsx/chart/chartex.h"

namespace tabloom::io::xlsx {

std::optional<model::Chart> read_chartex_part(const package::XmlElement&) { return std::nullopt; }

std::string write_chartex_part(const model::Workbook&, std::size_t, const model::Chart&, std::vector<std::string>&) {
  return {};
}

}  // namespace tabloom::io::xlsx
