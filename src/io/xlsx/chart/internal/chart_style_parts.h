// The chart style and chart colour parts this program generates for the
// charts it saves when no kept part is at hand.
#pragma once

#include <string>

namespace tabloom::io::xlsx {

// The same text on every call; never fails.
std::string write_chart_style_part();
std::string write_chart_colors_part();

}  // namespace tabloom::io::xlsx
