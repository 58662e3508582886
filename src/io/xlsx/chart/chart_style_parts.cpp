// Placeholder until the generated chart style and colour parts land.
#include "io/xlsx/chart/chart_style_parts.h"

namespace tabloom::io::xlsx {

std::string write_chart_style_part() { return {}; }
std::string write_chart_colors_part() { return {}; }

}  // namespace tabloom::io::xlsx
