// The classic chart part: the chart space, title, the chart-type elements
// (split by series kind and axis group for combo charts), axes, data table,
// legend and the blank-cell settings.
#include "io/xlsx/chart/internal/chart_writer.h"

#include <algorithm>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chart_text.h"
#include "io/xlsx/chart/internal/chart_xml.h"
#include "io/xlsx/chart/internal/plot_group.h"
#include "io/xlsx/chart/internal/series_writer.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace chart_part_writing {
namespace {

using model::ChartKind;

// Fixed axis ids: the primary pair and the secondary pair.
constexpr std::uint32_t kPrimaryCategoryAxis = 1;
// Each value axis id must stay one above its category axis id, because write_plot_group writes the
// first id of a pair and then that id plus one: 1 and 2, or 3 and 4.
constexpr std::uint32_t kPrimaryValueAxis = 2;
constexpr std::uint32_t kSecondaryCategoryAxis = 3;
constexpr std::uint32_t kSecondaryValueAxis = 4;

// A series together with its place in the chart. The place is kept because a combo chart spreads
// its series over several elements, and a position within one element would repeat between them.
// The pointer refers into chart.series, so the chart must outlive the member.
struct Member {
  std::size_t index = 0;  // in the chart's whole series list
  const model::Series* series = nullptr;
};

// One chart-type element to write.
struct PlotElement {
  PlotGroup group;
  std::vector<Member> members;
  bool secondary = false;
  // Borrowed from the chart and left null for elements that draw no up/down bars.
  const model::ChartUpDownBars* up_down_bars = nullptr;
};

// What write_chart_axis needs for one axis. The pointers are borrowed from the chart. Title and
// number format may stay null, but text_style must be set before writing, since it is dereferenced
// without a check.
struct AxisSpec {
  const std::string* title = nullptr;          // none: no title
  const std::string* number_format = nullptr;  // none: linked to the source
  std::string_view position;
  std::uint32_t id = 0;
  // Id of the other axis of the pair; the two axes of a pair name each other here.
  std::uint32_t crosses = 0;
  const model::ChartTextStyle* text_style = nullptr;
  bool category = false;
  bool deleted = false;
  bool gridlines = false;
  bool crosses_at_max = false;
};

// The pointer leads into the optional itself, so it is valid as long as the chart is. Absence
// alone gives null; a present empty string still gives a pointer.
const std::string* optional_text(const std::optional<std::string>& text) { return text ? &*text : nullptr; }

bool is_line_kind(ChartKind kind) {
  return kind == ChartKind::Line || kind == ChartKind::LineMarkers || kind == ChartKind::LineStacked ||
         kind == ChartKind::LineStacked100;
}

std::vector<Member> all_members(const model::Chart& chart) {
  std::vector<Member> members;
  members.reserve(chart.series.size());
  for (std::size_t i = 0; i < chart.series.size(); ++i) members.push_back({i, &chart.series[i]});
  return members;
}

// A combo chart's series grouped by (secondary, kind) in order of first
// occurrence, the primary groups first: a reader takes the axes of the first
// chart-type element as the primary ones. When every series is secondary an
// empty clustered column element holds the primary axes.
std::vector<PlotElement> combo_elements(const model::Chart& chart) {
  struct Entry {
    bool secondary;
    ChartKind kind;
    std::vector<Member> members;
  };
  std::vector<Entry> entries;
  for (const Member& member : all_members(chart)) {
    // A series without a kind of its own becomes clustered columns when it is the chart's first
    // and a line otherwise. Three such primary series give a column element with series 0 and a
    // line element with series 1 and 2.
    const ChartKind kind =
        member.series->kind.value_or(member.index == 0 ? ChartKind::ColumnClustered : ChartKind::Line);
    const bool secondary = member.series->secondary;
    Entry* found = nullptr;
    // A linear search over a vector keeps the groups in order of first occurrence. Primary series
    // of the kinds column, line, column end up as column with series 0 and 2, then line with
    // series 1.
    for (Entry& entry : entries) {
      if (entry.secondary == secondary && entry.kind == kind) {
        found = &entry;
        break;
      }
    }
    if (found) {
      // The pointer leads into entries and is used before anything else is pushed there, as growth
      // of the vector could move the entries.
      found->members.push_back(member);
    } else {
      entries.push_back({secondary, kind, {member}});
    }
  }

  std::vector<PlotElement> elements;
  bool up_down_bars_given = false;
  for (const Entry& entry : entries) {
    if (entry.secondary) continue;
    PlotElement element{plot_group_for_kind(entry.kind), entry.members, false, nullptr};
    // The first primary line group takes the chart's up/down bars; the flag keeps later line
    // groups from repeating them.
    if (!up_down_bars_given && is_line_kind(entry.kind)) {
      up_down_bars_given = true;
      if (chart.up_down_bars) element.up_down_bars = &*chart.up_down_bars;
    }
    elements.push_back(std::move(element));
  }
  // So far elements holds primary groups alone, so being empty while entries exist means that all
  // series are secondary. The placeholder has to go in before the loop below adds the secondary
  // groups.
  if (elements.empty() && !entries.empty()) {
    elements.push_back({PlotGroup::bar(false, PlotGrouping::Clustered), {}, false, nullptr});
  }
  for (const Entry& entry : entries) {
    if (entry.secondary) elements.push_back({plot_group_for_kind(entry.kind), entry.members, true, nullptr});
  }
  // Reached without any series: the plot area still gets one chart-type element, and with it the
  // primary axes.
  if (elements.empty())
    elements.push_back({PlotGroup::bar(false, PlotGrouping::Clustered), {}, false, nullptr});
  return elements;
}

// Returns at least one element, which push_plot_area relies on when it takes the front one. A
// chart that is not a combo gives exactly one element, holding all its series, even if that list
// is empty.
std::vector<PlotElement> plot_elements(const model::Chart& chart) {
  if (chart.kind == ChartKind::Combo) return combo_elements(chart);
  PlotGroup group = plot_group_for_kind(chart.kind);
  // The schema allows three or four series in a stock chart. With any other number, such as five,
  // the series are written as a plain line chart instead.
  if (chart.kind == ChartKind::Stock && chart.series.size() != 3 && chart.series.size() != 4) {
    group = PlotGroup::line(PlotGrouping::Standard, false);
  }
  PlotElement element{group, all_members(chart), false, nullptr};
  // Tests the group and not the chart's kind, so a stock chart that was turned into lines above
  // gets its up/down bars too.
  if (group.type == PlotType::Line && chart.up_down_bars) element.up_down_bars = &*chart.up_down_bars;
  return {element};
}

// The labels element is written even when values are hidden, with showVal 0, so that each switch
// is stated and not left to a reader's default.
std::string write_group_labels(bool show_values, const model::ChartTextStyle& style) {
  std::string out = "<c:dLbls>";
  out += text_style_properties(style);
  out += "<c:showLegendKey val=\"0\"/>";
  push_chart_val_bool(out, "showVal", show_values);
  out +=
      "<c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/>"
      "<c:showBubbleSize val=\"0\"/></c:dLbls>";
  return out;
}

// Without a colour the bar is an empty element and the opacity goes unused. With one, the bar gets
// a solid fill, made translucent when the opacity is below 100.
std::string write_up_down_bar(std::string_view name, const std::optional<model::Color>& color,
                              std::optional<std::uint8_t> opacity, const model::Workbook& workbook) {
  std::string out = "<c:";
  out += name;
  auto element = chart_color_element(color, workbook);
  if (!element) return out + "/>";
  if (opacity && *opacity < 100) {
    // Opacity is in percent and alpha in thousandths of a percent, so 40 is written as 40000. The
    // text begins by ending the opened tag and finishes with the closing tag of a:srgbClr, so it
    // fits self-closed elements of that name.
    std::string alpha = "><a:alpha val=\"" + std::to_string(*opacity * 1000u) + "\"/></a:srgbClr>";
    std::string with_alpha;
    std::size_t from = 0;
    // Swaps each self-closing end in the colour text for the alpha child. The result grows in a
    // separate string because the inserted text holds such an end itself; searching it again would
    // not come to an end.
    for (std::size_t at = element->find("/>"); at != std::string::npos; at = element->find("/>", from)) {
      with_alpha.append(*element, from, at - from);
      with_alpha += alpha;
      from = at + 2;
    }
    with_alpha.append(*element, from);
    element = std::move(with_alpha);
  }
  out += "><c:spPr><a:solidFill>";
  out += *element;
  out += "</a:solidFill></c:spPr></c:";
  out += name;
  out += '>';
  return out;
}

std::string write_up_down_bars(const model::ChartUpDownBars& bars, const model::Workbook& workbook) {
  std::string out = "<c:upDownBars>";
  // The schema's limit is 500, so a gap width of 620 is written as 500.
  push_chart_val_u64(out, "gapWidth", std::min<std::uint16_t>(bars.gap_width, 500));
  out += write_up_down_bar("upBars", bars.up, bars.up_opacity, workbook);
  out += write_up_down_bar("downBars", bars.down, bars.down_opacity, workbook);
  out += "</c:upDownBars>";
  return out;
}

// Prepares the series, the group labels and the axis ids first, then lets each case put them in
// place. The schema fixes the order of children in each chart type, so pieces can't be moved
// freely within a case.
std::string write_plot_group(const PlotElement& element, const model::Chart& chart,
                             const model::Workbook& workbook, std::size_t sheet_index) {
  const PlotGroup& group = element.group;
  const std::uint32_t first_axis = element.secondary ? kSecondaryCategoryAxis : kPrimaryCategoryAxis;
  // Chart-wide label settings, handed to each series along with its own data.
  const ChartLabels chart_labels{chart.data_labels, chart.text.data_labels};
  std::string series;
  for (const Member& member : element.members) {
    series += write_chart_series(*member.series, member.index, group, chart_labels, workbook, sheet_index);
  }
  const std::string labels = write_group_labels(chart.data_labels, chart.text.data_labels);
  std::string axes;
  push_chart_val_u64(axes, "axId", first_axis);
  push_chart_val_u64(axes, "axId", first_axis + 1);

  std::string out;
  switch (group.type) {
    case PlotType::Bar:
      out += "<c:barChart>";
      push_chart_val(out, "barDir", group.horizontal ? "bar" : "col");
      push_chart_val(out, "grouping", grouping_name(group.grouping));
      out += "<c:varyColors val=\"0\"/>" + series + labels + "<c:gapWidth val=\"150\"/>";
      // Full overlap puts the stacked pieces of a category in one column; without it they would be
      // set side by side. Clustered bars leave it out.
      if (group.grouping != PlotGrouping::Clustered) out += "<c:overlap val=\"100\"/>";
      out += axes + "</c:barChart>";
      break;
    case PlotType::Line:
      out += "<c:lineChart>";
      push_chart_val(out, "grouping", grouping_name(group.grouping));
      out += "<c:varyColors val=\"0\"/>" + series + labels;
      // Up/down bars must come after the labels and before the marker flag.
      if (element.up_down_bars && !element.secondary)
        out += write_up_down_bars(*element.up_down_bars, workbook);
      out += "<c:marker val=\"1\"/>" + axes + "</c:lineChart>";
      break;
    // Pie and doughnut have no axes, so the prepared axis ids are left out. Their varyColors is 1,
    // which gives each slice its own colour; the other types that write the flag set it to 0.
    case PlotType::Pie:
      out += "<c:pieChart><c:varyColors val=\"1\"/>" + series + labels +
             "<c:firstSliceAng val=\"0\"/></c:pieChart>";
      break;
    case PlotType::Doughnut:
      out += "<c:doughnutChart><c:varyColors val=\"1\"/>" + series + labels +
             "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>";
      break;
    case PlotType::Area:
      out += "<c:areaChart>";
      push_chart_val(out, "grouping", grouping_name(group.grouping));
      out += "<c:varyColors val=\"0\"/>" + series + labels + axes + "</c:areaChart>";
      break;
    case PlotType::Scatter:
      out += "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>" + series +
             labels + axes + "</c:scatterChart>";
      break;
    case PlotType::Bubble:
      out += "<c:bubbleChart><c:varyColors val=\"0\"/>" + series + labels +
             "<c:bubbleScale val=\"100\"/><c:showNegBubbles val=\"0\"/>" + axes + "</c:bubbleChart>";
      break;
    case PlotType::Radar:
      out += "<c:radarChart><c:radarStyle val=\"marker\"/><c:varyColors val=\"0\"/>" + series + labels +
             axes + "</c:radarChart>";
      break;
    case PlotType::Stock:
      // The schema has no varyColors for stock charts. The high-low lines join the highest and
      // lowest value of each category.
      out += "<c:stockChart>" + series + labels + "<c:hiLowLines/>" + axes + "</c:stockChart>";
      break;
  }
  return out;
}

// Writes a category or value axis; the two share their children up to crosses and differ in the
// tail. The order of the children is that of the schema.
std::string write_chart_axis(const AxisSpec& axis) {
  std::string out = axis.category ? "<c:catAx>" : "<c:valAx>";
  push_chart_val_u64(out, "axId", axis.id);
  out += "<c:scaling><c:orientation val=\"minMax\"/></c:scaling>";
  push_chart_val_bool(out, "delete", axis.deleted);
  push_chart_val(out, "axPos", axis.position);
  if (axis.gridlines) out += "<c:majorGridlines/>";
  if (axis.title) out += write_chart_title(*axis.title, model::ChartTextStyle{});
  // A format code that is missing or too long falls back to General linked to the source, so the
  // axis follows the format of its data.
  if (axis.number_format && chart_format_code_fits(*axis.number_format)) {
    push_unlinked_number_format(out, *axis.number_format);
  } else {
    out += "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
  }
  out += "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>";
  out += text_style_properties(*axis.text_style);
  push_chart_val_u64(out, "crossAx", axis.crosses);
  // Tells where this axis meets the one named by crossAx: at its far end for max, else at zero or
  // the nearest edge.
  push_chart_val(out, "crosses", axis.crosses_at_max ? "max" : "autoZero");
  if (axis.category) {
    out +=
        "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/>"
        "</c:catAx>";
  } else {
    out += "<c:crossBetween val=\"between\"/></c:valAx>";
  }
  return out;
}

// Writes nothing for groups without axes. For scatter and bubble charts both axes are value axes,
// and the x number format applies to them alone; a category axis stays linked to its source.
// Horizontal bars swap the positions but not the roles: the x title stays with the category axis,
// which then stands at the left.
void push_primary_axes(std::string& out, const model::Chart& chart, const PlotGroup& group) {
  if (!group.has_axes()) return;
  const bool xy = group.type == PlotType::Scatter || group.type == PlotType::Bubble;
  const bool horizontal = group.type == PlotType::Bar && group.horizontal;
  AxisSpec first;
  first.title = optional_text(chart.x_title);
  first.number_format = xy ? optional_text(chart.axis_number_formats.x) : nullptr;
  first.position = horizontal ? "l" : "b";
  first.id = kPrimaryCategoryAxis;
  first.crosses = kPrimaryValueAxis;
  first.text_style = &chart.text.category_axis;
  first.category = !xy;
  AxisSpec second;
  second.title = optional_text(chart.y_title);
  second.number_format = optional_text(chart.axis_number_formats.y);
  second.position = horizontal ? "b" : "l";
  second.id = kPrimaryValueAxis;
  second.crosses = kPrimaryCategoryAxis;
  second.text_style = &chart.text.value_axis;
  second.gridlines = chart.gridlines;
  out += write_chart_axis(first);
  out += write_chart_axis(second);
}

// The category axis is marked deleted, so it isn't drawn, but it has to be present: secondary
// elements refer to its id and the value axis crosses it. Both reuse the text styles of the
// primary axes.
void push_secondary_axes(std::string& out, const model::Chart& chart) {
  AxisSpec category;
  category.position = "b";
  category.id = kSecondaryCategoryAxis;
  category.crosses = kSecondaryValueAxis;
  category.text_style = &chart.text.category_axis;
  category.category = true;
  category.deleted = true;
  AxisSpec value;
  value.number_format = optional_text(chart.axis_number_formats.y2);
  value.position = "r";
  value.id = kSecondaryValueAxis;
  value.crosses = kSecondaryCategoryAxis;
  value.text_style = &chart.text.value_axis;
  // Crossing at the far end of the hidden category axis puts this value axis on the right, across
  // from the primary one.
  value.crosses_at_max = true;
  out += write_chart_axis(category);
  out += write_chart_axis(value);
}

// All chart-type elements go first, then the axes they refer to, then the data table, as the
// schema orders the plot area.
void push_plot_area(std::string& out, const model::Workbook& workbook, std::size_t sheet_index,
                    const model::Chart& chart) {
  out += "<c:plotArea><c:layout/>";
  const std::vector<PlotElement> elements = plot_elements(chart);
  bool primary_axes = false;
  bool secondary_axes = false;
  for (const PlotElement& element : elements) {
    out += write_plot_group(element, chart, workbook, sheet_index);
    // The conditional yields one of the two flags itself, so the assignment sets that flag. Groups
    // without axes set neither, and a combo made up of such groups gets no axes.
    if (element.group.has_axes()) (element.secondary ? secondary_axes : primary_axes) = true;
  }
  if (chart.kind == ChartKind::Combo) {
    // The primary axes of a combo are those of a column chart, whatever its groups.
    if (primary_axes) push_primary_axes(out, chart, PlotGroup::bar(false, PlotGrouping::Clustered));
    if (secondary_axes) push_secondary_axes(out, chart);
  } else {
    push_primary_axes(out, chart, elements.front().group);
  }
  if (const auto& table = chart.data_table) {
    out += "<c:dTable>";
    push_chart_val_bool(out, "showHorzBorder", table->horizontal_border);
    push_chart_val_bool(out, "showVertBorder", table->vertical_border);
    push_chart_val_bool(out, "showOutline", table->outline);
    push_chart_val_bool(out, "showKeys", table->show_keys);
    out += "</c:dTable>";
  }
  out += "</c:plotArea>";
}

// Gap shares the final return, which also serves a value outside the enumeration.
std::string_view empty_cells_name(model::ChartEmptyCells empty) {
  switch (empty) {
    case model::ChartEmptyCells::Zero:
      return "zero";
    case model::ChartEmptyCells::Span:
      return "span";
    case model::ChartEmptyCells::Gap:
      break;
  }
  return "gap";
}

}  // namespace
}  // namespace chart_part_writing

std::string write_chart_part(const model::Workbook& workbook, std::size_t sheet_index,
                             const model::Chart& chart) {
  using namespace chart_part_writing;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  // Dates in the chart's caches count from the workbook's epoch.
  push_chart_val_bool(out, "date1904", workbook.date_system == core::DateSystem::D1904);
  out += "<c:roundedCorners val=\"0\"/>";
  // Styles run from 1 to 48; for a number outside that range the element is left out and the
  // reader's default applies.
  if (chart.style >= 1 && chart.style <= 48) push_chart_val_u64(out, "style", chart.style);
  if (chart.pivot) {
    // A pivot name made up of white space counts as none, so no empty source name is written.
    const std::string_view name = core::trim_white_space(*chart.pivot);
    if (!name.empty()) {
      out += "<c:pivotSource><c:name>";
      package::push_xml_escaped_text(out, name);
      out += "</c:name><c:fmtId val=\"0\"/></c:pivotSource>";
    }
  }
  out += "<c:chart>";
  if (chart.title && !chart.title->empty()) {
    out += write_chart_title(*chart.title, chart.text.title);
    out += "<c:autoTitleDeleted val=\"0\"/>";
  } else {
    // Says outright that there is no title; otherwise applications may show an automatic one, such
    // as the name of a single series.
    out += "<c:autoTitleDeleted val=\"1\"/>";
  }
  push_plot_area(out, workbook, sheet_index, chart);
  // The check has to come first, as legend_position_name would turn None into the right-hand
  // position.
  if (chart.legend != model::LegendPos::None) {
    out += "<c:legend>";
    push_chart_val(out, "legendPos", legend_position_name(chart.legend));
    out += "<c:overlay val=\"0\"/>";
    out += text_style_properties(chart.text.legend);
    out += "</c:legend>";
  }
  // The file's flag has the opposite sense: showing hidden data means that plotting is not limited
  // to visible cells.
  push_chart_val_bool(out, "plotVisOnly", !chart.show_hidden_data);
  push_chart_val(out, "dispBlanksAs", empty_cells_name(chart.empty_cells));
  out += "</c:chart></c:chartSpace>";
  return out;
}

}  // namespace tabloom::io::xlsx
