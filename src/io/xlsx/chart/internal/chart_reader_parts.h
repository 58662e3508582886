// Pieces of the classic chart part reader shared by its source files: the
// common child readings, series, titles and text styles. Internal to the
// reader; the drawing reader calls read_chart_part only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/chart.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx::chart_read {

using package::XmlElement;

// True when the child exists and its val is not a false boolean (an absent or
// unreadable val counts as true); false without the child.
bool flag_child(const XmlElement& parent, std::string_view name);
// The child's val as a finite number.
std::optional<double> number_child(const XmlElement& parent, std::string_view name);
// The child's val when the child and the attribute exist.
std::optional<std::string_view> val_of(const XmlElement* element);

// Reference text of a c:f in the model's form: trimmed, one "=" dropped, the
// self-reference "[0]!" of a workbook-level name dropped.
std::string normalize_series_ref(std::string_view text);
// Reference formula or array literal of c:cat, c:val, c:xVal, c:yVal,
// c:bubbleSize, c:plus or c:minus; none for an absent or empty source.
std::optional<std::string> read_data_source(const XmlElement* source);

// The val of each c:axId of a chart-type element, in order; whole lists are
// compared to tell axis groups apart.
using AxisIds = std::vector<std::string_view>;

// One chart-type element of the plot area.
struct PlotElement {
  const XmlElement* element = nullptr;
  model::ChartKind kind = model::ChartKind::ColumnClustered;
  AxisIds axis_ids;
};

bool is_line_kind(model::ChartKind kind);
std::optional<std::string_view> first_axis_id(const XmlElement& axis);
// Whether the axis' first c:axId is one of the ids.
bool belongs_to(const XmlElement& axis, const AxisIds& ids);

// The axis elements whose titles and text styles stand for the chart's
// horizontal and vertical axes: for XY charts the value axes at the bottom
// or top and at the left or right, else the category and first value axis.
struct AxisElements {
  const XmlElement* horizontal = nullptr;
  const XmlElement* vertical = nullptr;
};
AxisElements axis_elements(const XmlElement& plot_area, bool xy);
// x and y from the primary axes, y2 from the axes of an element on others.
model::ChartAxisNumberFormats read_axis_number_formats(const XmlElement& plot_area,
                                                       const std::vector<PlotElement>& elements,
                                                       const AxisIds& primary, bool xy);
// Up/down bars of the first line group on the primary axes that has them.
std::optional<model::ChartUpDownBars> chart_up_down_bars(const std::vector<PlotElement>& elements,
                                                         const AxisIds& primary);

// One c:ser, with secondary false and no kind of its own.
// `drawn_as_line`: the series of a line, radar or scatter chart.
model::Series read_chart_series(const XmlElement& ser, bool drawn_as_line);

// The format code of the element's c:numFmt when it is explicitly not linked
// to the source and shorter than 256 characters.
std::optional<std::string> read_label_number_format(const XmlElement* element);
// Rich text (paragraphs joined by line feeds) or the cached text of a title.
std::optional<std::string> read_title_text(const XmlElement* title);
// Size, bold, italic and caps from the first run, the paragraph defaults
// and c:txPr of an element; the default style for an absent element.
model::ChartTextStyle read_text_style(const XmlElement* element);

}  // namespace tabloom::io::xlsx::chart_read
