// Titles and text properties of classic chart parts: rich-text titles split
// into paragraphs, and the c:txPr that carries a chart text style.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/chart.h"

namespace tabloom::io::xlsx {

// c:txPr with the style's size (1..=400 points), bold, italic and caps;
// empty for the default style.
std::string text_style_properties(const model::ChartTextStyle& style);
// The same with the text turned by `rotation` (sixty-thousandths of a
// degree); empty only for the default style without rotation.
std::string text_properties(const model::ChartTextStyle& style, std::optional<std::int64_t> rotation);

// c:title holding the text as rich text, one paragraph per line (split at
// each line feed), each paragraph and the title's c:txPr with the style.
std::string write_chart_title(std::string_view text, const model::ChartTextStyle& style);

}  // namespace tabloom::io::xlsx
