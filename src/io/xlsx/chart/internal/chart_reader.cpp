// Classic chart parts read into model charts: the chart-type elements of the
// plot area and their kinds, which of them stand on the secondary axes, the
// series in their plotting order, legend, flags and style number. Axes,
// series, titles and text styles are read in the files beside.
#include "io/xlsx/chart/internal/chart_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chart_reader_parts.h"
#include "package/xml/number.h"

namespace tabloom::io::xlsx {

namespace chart_read {
namespace {

using model::ChartKind;

// Turns a parsed chart part into a model chart in one pass driven by read_chart_part. It first
// lists the chart-type elements of the plot area with their kinds and axis ids, and gives up when
// there is no plot area or no known element. It then settles which axis ids are primary, and
// series, axes, titles and label styles are read against that list and those ids. The list holds
// pointers into the XML tree, so the tree must outlive it, and helpers that take its front rely on
// the early return for an empty list.
bool is_xy_kind(ChartKind kind) {
  return kind == ChartKind::Scatter || kind == ChartKind::ScatterLines || kind == ChartKind::Bubble;
}

// Reached only for line charts that are neither stacked nor percent stacked. A missing marker
// element counts as markers on. Even then the kind is a plain line if every series sets its symbol
// to "none"; a single series without that keeps LineMarkers. The emptiness test matters because
// all_of is true for an empty range, which would turn a chart without series into a plain line.
ChartKind line_kind(const XmlElement& element) {
  const auto marker = val_of(element.child("marker"));
  const bool markers = !element.child("marker") || marker == "1" || marker == "true";
  if (!markers) return ChartKind::Line;
  const auto series = element.children_named("ser");
  const bool all_hidden = !series.empty() && std::all_of(series.begin(), series.end(), [](const XmlElement& ser) {
    return val_of(ser.child_path({"marker", "symbol"})) == "none";
  });
  return all_hidden ? ChartKind::Line : ChartKind::LineMarkers;
}

// A scatterStyle of "marker" settles the kind at once. Otherwise the series decide: the chart is
// points only when each one has a line with noFill, so one series lacking it makes the whole group
// ScatterLines.
ChartKind scatter_kind(const XmlElement& element) {
  if (val_of(element.child("scatterStyle")) == "marker") return ChartKind::Scatter;
  const auto series = element.children_named("ser");
  const bool lines_hidden = !series.empty() && std::all_of(series.begin(), series.end(), [](const XmlElement& ser) {
    const XmlElement* line = ser.child_path({"spPr", "ln"});
    return line != nullptr && line->child("noFill") != nullptr;
  });
  return lines_hidden ? ChartKind::Scatter : ChartKind::ScatterLines;
}

// The result depends on the element name first, then on grouping. A missing grouping reads as
// "standard", and anything but the two stacked values falls through to the clustered or plain
// kind. An empty result is how plot_elements tells axes and other children of the plot area from
// chart types.
std::optional<ChartKind> chart_kind_of_element(const XmlElement& element) {
  const std::string_view grouping = val_of(element.child("grouping")).value_or("standard");
  const bool stacked = grouping == "stacked";
  const bool percent = grouping == "percentStacked";
  const std::string_view name = element.name;
  if (name == "barChart" || name == "bar3DChart") {
    // Any direction other than "bar", including a missing one, gives columns.
    if (val_of(element.child("barDir")) == "bar") {
      return stacked ? ChartKind::BarStacked : percent ? ChartKind::BarStacked100 : ChartKind::BarClustered;
    }
    return stacked ? ChartKind::ColumnStacked : percent ? ChartKind::ColumnStacked100 : ChartKind::ColumnClustered;
  }
  if (name == "lineChart" || name == "line3DChart") {
    return percent ? ChartKind::LineStacked100 : stacked ? ChartKind::LineStacked : line_kind(element);
  }
  if (name == "pieChart" || name == "pie3DChart" || name == "ofPieChart") return ChartKind::Pie;
  if (name == "doughnutChart") return ChartKind::Doughnut;
  if (name == "areaChart" || name == "area3DChart") {
    return percent ? ChartKind::AreaStacked100 : stacked ? ChartKind::AreaStacked : ChartKind::Area;
  }
  if (name == "scatterChart") return scatter_kind(element);
  if (name == "bubbleChart") return ChartKind::Bubble;
  if (name == "radarChart") return ChartKind::Radar;
  if (name == "stockChart") return ChartKind::Stock;
  return std::nullopt;
}

std::vector<PlotElement> plot_elements(const XmlElement& plot_area) {
  std::vector<PlotElement> out;
  for (const XmlElement& child : plot_area.children) {
    const auto kind = chart_kind_of_element(child);
    if (!kind) continue;
    PlotElement element{&child, *kind, {}};
    for (const XmlElement& id : child.children_named("axId")) {
      // An axId without a value is skipped. The list stays empty for a group without axes, which
      // is_secondary takes as never secondary.
      if (const auto val = id.attr("val")) element.axis_ids.push_back(*val);
    }
    out.push_back(std::move(element));
  }
  return out;
}

bool is_axis_element(const XmlElement& element) {
  return element.name == "catAx" || element.name == "valAx" || element.name == "dateAx" || element.name == "serAx";
}

// The axis ids of the primary group: those of the element that owns the
// plot area's first axis, as the primary axes are written before the
// secondary ones. Which element comes first says nothing: a combo chart
// whose first series is on the secondary axis writes that group first. When
// no element owns the first axis (every group on secondary axes), the ids
// are that axis and the one it crosses.
AxisIds primary_axis_ids(const XmlElement& plot_area, const std::vector<PlotElement>& elements) {
  // Only the first axis that has an id is examined. If the plot area holds a bar group on axes 3
  // and 4, then a line group on 1 and 2, and axis 1 is written first, the line group's ids are
  // returned although the bars come first.
  for (const XmlElement& axis : plot_area.children) {
    if (!is_axis_element(axis)) continue;
    const auto id = first_axis_id(axis);
    if (!id) continue;
    for (const PlotElement& element : elements) {
      if (belongs_to(axis, element.axis_ids)) return element.axis_ids;
    }
    AxisIds ids{*id};
    if (const auto crossed = val_of(axis.child("crossAx"))) ids.push_back(*crossed);
    return ids;
  }
  // Reached when no axis element has an id. The list must not be empty here.
  return elements.front().axis_ids;
}

// The element on the primary axes, else the first.
const PlotElement& primary_element(const std::vector<PlotElement>& elements, const AxisIds& primary) {
  for (const PlotElement& element : elements) {
    if (element.axis_ids == primary) return element;
  }
  return elements.front();
}

// An element without axes (a pie) has no secondary axis to stand on.
bool is_secondary(const PlotElement& element, const AxisIds& primary) {
  return !element.axis_ids.empty() && element.axis_ids != primary;
}

// No value here makes read_all_series drop the sort for the whole chart, not just for this series.
std::optional<std::uint32_t> series_order(const XmlElement& ser) {
  const XmlElement* order = ser.child("order");
  return order == nullptr ? std::nullopt : order->attr_u32("val");
}

// Series in their plotting order (c:order) when every series gives one,
// else in document order; equal orders keep document order.
std::vector<model::Series> read_all_series(const std::vector<PlotElement>& elements, const AxisIds& primary) {
  struct Read {
    std::optional<std::uint32_t> order;
    model::Series series;
  };
  std::vector<Read> read;
  // Kind and axis side are stored per series only when there are several groups. With a single
  // group they keep their defaults and the chart's own kind speaks for all series.
  const bool combo = elements.size() > 1;
  for (const PlotElement& element : elements) {
    const bool secondary = combo && is_secondary(element, primary);
    const std::string_view name = element.element->name;
    const bool drawn_as_line = name == "lineChart" || name == "line3DChart" || name == "radarChart" ||
                               name == "scatterChart";
    for (const XmlElement& ser : element.element->children_named("ser")) {
      Read one{series_order(ser), read_chart_series(ser, drawn_as_line)};
      if (combo) {
        one.series.kind = element.kind;
        one.series.secondary = secondary;
      }
      read.push_back(std::move(one));
    }
  }
  // The comparator dereferences both orders, so the sort may run only after this check. Orders
  // count across groups: bars with 0 and 2 and a line with 1 come out as bar, line, bar.
  const bool ordered = std::all_of(read.begin(), read.end(), [](const Read& r) { return r.order.has_value(); });
  if (ordered) {
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return *a.order < *b.order; });
  }
  std::vector<model::Series> out;
  out.reserve(read.size());
  for (Read& one : read) out.push_back(std::move(one.series));
  return out;
}

// Accepts offset + 1 to offset + 48 and returns 1 to 48. With offset 100, 102 gives 2, while 100
// and 149 give nothing. The lower bound also keeps the unsigned subtraction from wrapping.
std::optional<std::uint32_t> style_in_range(std::optional<std::string_view> val, std::uint32_t offset) {
  if (!val) return std::nullopt;
  const auto number = package::parse_xml_u32(*val);
  if (!number || *number < offset + 1 || *number > offset + 48) return std::nullopt;
  return *number - offset;
}

// The sources are tried in order: the direct style, then every Fallback, then every Choice, whose
// numbers lie 100 higher. A value out of range counts as absent, so the search goes on to the next
// source, and 2 is the result when none fits.
std::uint32_t read_chart_style_number(const XmlElement& root) {
  if (const auto style = style_in_range(val_of(root.child("style")), 0)) return *style;
  for (const XmlElement& alternate : root.children_named("AlternateContent")) {
    if (const auto style = style_in_range(val_of(alternate.child_path({"Fallback", "style"})), 0)) return *style;
  }
  for (const XmlElement& alternate : root.children_named("AlternateContent")) {
    if (const auto style = style_in_range(val_of(alternate.child_path({"Choice", "style"})), 100)) return *style;
  }
  return 2;
}

model::LegendPos read_legend(const XmlElement& chart) {
  if (chart.child("legend") == nullptr) return model::LegendPos::None;
  // A legend without a position, or with one not listed below, stands on the right; only a missing
  // legend element gives None.
  const std::string_view position = val_of(chart.child_path({"legend", "legendPos"})).value_or("r");
  if (position == "b") return model::LegendPos::Bottom;
  if (position == "t") return model::LegendPos::Top;
  if (position == "l") return model::LegendPos::Left;
  return model::LegendPos::Right;
}

model::ChartEmptyCells read_empty_cells(const XmlElement& chart) {
  // A missing element and a missing value differ: the first means gaps, the second zero. An
  // unknown mode also means gaps.
  const XmlElement* blanks = chart.child("dispBlanksAs");
  if (blanks == nullptr) return model::ChartEmptyCells::Gap;
  const std::string_view mode = blanks->attr("val").value_or("zero");
  if (mode == "zero") return model::ChartEmptyCells::Zero;
  if (mode == "span") return model::ChartEmptyCells::Span;
  return model::ChartEmptyCells::Gap;
}

// The labels whose font stands for all data labels: the first series labels
// with paragraph defaults, else a group's own labels with text properties.
// Labels that carry only a rotation hold no font, so they are passed over.
const XmlElement* data_label_style_source(const std::vector<PlotElement>& elements) {
  // This pass covers all groups before the next one starts, so series labels in a later group win
  // over the group labels of an earlier one.
  for (const PlotElement& element : elements) {
    for (const XmlElement& ser : element.element->children_named("ser")) {
      const XmlElement* labels = ser.child("dLbls");
      if (labels != nullptr && labels->child_path({"txPr", "p", "pPr", "defRPr"}) != nullptr) return labels;
    }
  }
  for (const PlotElement& element : elements) {
    const XmlElement* labels = element.element->child("dLbls");
    if (labels != nullptr && labels->child("txPr") != nullptr) return labels;
  }
  return nullptr;
}

std::optional<model::ChartDataTable> read_data_table(const XmlElement& plot_area) {
  const XmlElement* table = plot_area.child("dTable");
  if (table == nullptr) return std::nullopt;
  model::ChartDataTable out;
  out.show_keys = flag_child(*table, "showKeys");
  out.horizontal_border = flag_child(*table, "showHorzBorder");
  out.vertical_border = flag_child(*table, "showVertBorder");
  out.outline = flag_child(*table, "showOutline");
  return out;
}

std::optional<std::string> read_pivot_name(const XmlElement& root) {
  const XmlElement* name = root.child_path({"pivotSource", "name"});
  if (name == nullptr) return std::nullopt;
  // A name of white space alone counts as no pivot source.
  const std::string_view text = core::trim_white_space(name->text);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

}  // namespace
}  // namespace chart_read

std::optional<model::Chart> read_chart_part(const package::XmlElement& root) {
  using namespace chart_read;
  const XmlElement* chart_element = root.child("chart");
  const XmlElement* plot_area = chart_element == nullptr ? nullptr : chart_element->child("plotArea");
  if (plot_area == nullptr) return std::nullopt;
  const std::vector<PlotElement> elements = plot_elements(*plot_area);
  if (elements.empty()) return std::nullopt;
  const AxisIds primary = primary_axis_ids(*plot_area, elements);

  model::Chart chart;
  // Two groups make a combo even when their kinds are equal, such as columns on both primary and
  // secondary axes.
  chart.kind = elements.size() == 1 ? elements.front().kind : model::ChartKind::Combo;
  chart.series = read_all_series(elements, primary);
  chart.up_down_bars = chart_up_down_bars(elements, primary);
  // One group showing values sets the flag for the whole chart.
  chart.data_labels = std::any_of(elements.begin(), elements.end(), [](const PlotElement& element) {
    const XmlElement* labels = element.element->child("dLbls");
    return labels != nullptr && flag_child(*labels, "showVal");
  });

  // Scatter and bubble charts use value axes in both directions, so the element name alone can't
  // tell horizontal from vertical. The primary group decides how the axes are read.
  const bool xy = is_xy_kind(primary_element(elements, primary).kind);
  const AxisElements axes = axis_elements(*plot_area, xy);
  chart.x_title = read_title_text(axes.horizontal == nullptr ? nullptr : axes.horizontal->child("title"));
  chart.y_title = read_title_text(axes.vertical == nullptr ? nullptr : axes.vertical->child("title"));
  chart.axis_number_formats = read_axis_number_formats(*plot_area, elements, primary, xy);

  chart.legend = read_legend(*chart_element);
  const XmlElement* title = chart_element->child("title");
  chart.text.title = read_text_style(title);
  chart.text.legend = read_text_style(chart_element->child("legend"));
  chart.text.category_axis = read_text_style(axes.horizontal);
  chart.text.value_axis = read_text_style(axes.vertical);
  chart.text.data_labels = read_text_style(data_label_style_source(elements));
  chart.title = read_title_text(title);

  chart.data_table = read_data_table(*plot_area);
  // Every value axis counts, so gridlines on a secondary one, or on either axis of a scatter
  // chart, set the flag.
  const auto value_axes = plot_area->children_named("valAx");
  chart.gridlines = std::any_of(value_axes.begin(), value_axes.end(),
                                [](const XmlElement& axis) { return axis.child("majorGridlines") != nullptr; });
  chart.style = read_chart_style_number(root);
  chart.pivot = read_pivot_name(root);
  const XmlElement* visible_only = chart_element->child("plotVisOnly");
  // Hidden data is shown only when plotVisOnly is present and false; a missing element or value
  // leaves it hidden.
  chart.show_hidden_data = visible_only != nullptr && !visible_only->attr_bool("val").value_or(true);
  chart.empty_cells = read_empty_cells(*chart_element);
  return chart;
}

}  // namespace tabloom::io::xlsx
