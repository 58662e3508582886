// Classic chart parts (c:chartSpace) read into model charts: the plot's
// chart kind, series with their sources, labels, trend lines and error bars,
// titles, legend, axes and text styles.
#pragma once

#include <optional>

#include "model/chart.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

// The chart of a classic chart part's root element; none when the part has
// no plot this program can show.
std::optional<model::Chart> read_chart_part(const package::XmlElement& root);

}  // namespace tabloom::io::xlsx
