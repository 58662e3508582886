// The chart type names ("layoutId") of extended chart series and the model
// chart kinds they stand for, shared by the extended chart reader and writer.
#pragma once

#include <optional>
#include <string_view>

#include "model/chart.h"

namespace tabloom::io::xlsx {

// The layout id a series of this extended kind is written with; kinds
// outside the six are written as "clusteredColumn".
std::string_view chartex_layout_of_kind(model::ChartKind kind);
// The kind of a series' layout id; none for "paretoLine" (a Pareto chart's
// line, which the model has no kind for) and for any unknown id.
std::optional<model::ChartKind> chartex_kind_of_layout(std::string_view layout);

}  // namespace tabloom::io::xlsx
