// Titles and text properties of classic chart parts: rich-text titles split
// into paragraphs, and the c:txPr that carries a chart text style.
#pragma once

#include <string>
#include <string_view>

#include "model/chart.h"

namespace tabloom::io::xlsx {

// c:txPr with the style's size (1..=400 points), bold, italic and caps;
// empty for the default style.
std::string text_style_properties(const model::ChartTextStyle& style);

// c:title holding the text as rich text, one paragraph per line (split at
// each line feed), then the style's text properties.
std::string write_chart_title(std::string_view text, const model::ChartTextStyle& style);

}  // namespace tabloom::io::xlsx
