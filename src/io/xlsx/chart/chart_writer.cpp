// Placeholder until the classic chart writer lands: an empty chart space.
#include "io/xlsx/chart/chart_writer.h"

namespace tabloom::io::xlsx {

std::string write_chart_part(const model::Workbook&, std::size_t, const model::Chart&) { return {}; }

}  // namespace tabloom::io::xlsx
