// Extended chart parts (cx:chartSpace): histogram, waterfall, funnel,
// treemap, sunburst and box-and-whisker charts, read into and written from
// model charts, their data carried through hidden "_xlchart.v1.{n}" names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/chart.h"
#include "model/workbook.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

// The chart of an extended chart part's root element; none when its layout
// is not one of the six kinds.
std::optional<model::Chart> read_chartex_part(const package::XmlElement& root);

// The whole extended chart part for a chart on sheet `sheet_index`; each
// data formula it refers to is appended to `chart_data`, whose entry n the
// workbook part writes as the hidden name "_xlchart.v1.{n}". Never fails.
std::string write_chartex_part(const model::Workbook& workbook, std::size_t sheet_index, const model::Chart& chart,
                               std::vector<std::string>& chart_data);

}  // namespace tabloom::io::xlsx
