// Writing an extended chart part (cx:chartSpace) for a histogram, waterfall,
// funnel, treemap, sunburst or box-and-whisker chart. Data formulas go into
// the workbook's chart data list and the part refers to them by the hidden
// names "_xlchart.v1.{n}".
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chart_xml.h"
#include "io/xlsx/chart/internal/chartex.h"
#include "io/xlsx/chart/internal/chartex_layout.h"
#include "io/xlsx/chart/internal/series_sources.h"
#include "io/xlsx/drawing/internal/drawing_color.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {
namespace chartex_writing {
namespace {

using model::ChartKind;

// Data points written for waterfall decreases and treemap or sunburst
// segments stop after this many values.
constexpr std::size_t kMaxDataPoints = 10'000;

constexpr std::string_view kGreyLine =
    "<a:schemeClr val=\"tx1\"><a:lumMod val=\"25000\"/><a:lumOff val=\"75000\"/></a:schemeClr>";

// Everything a call writes into, with what the series texts are resolved against.
struct Writer {
  const model::Workbook& workbook;
  std::size_t sheet_index;
  std::vector<std::string>& chart_data;
  std::string out;
};

// Character data; a carriage return as a reference, since a reader turns a
// literal one into a line feed.
void push_text(std::string& out, std::string_view text) { package::push_xml_text_keeping_cr(out, text); }

// `value` in uppercase hexadecimal, zero-padded to `min_digits`.
void push_hex(std::string& out, std::uint64_t value, std::size_t min_digits) {
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  if (count < min_digits) out.append(min_digits - count, '0');
  for (const char* c = digits; c != end; ++c)
    out += (*c >= 'a' && *c <= 'f') ? static_cast<char>(*c - 'a' + 'A') : *c;
}

std::string chartex_accent_color(std::size_t n) {
  return "<a:schemeClr val=\"accent" + std::to_string(n % 6 + 1) + "\"/>";
}

void push_shape_properties(std::string& out, std::string_view color, bool with_line) {
  out += "<cx:spPr><a:solidFill>";
  out += color;
  out += "</a:solidFill>";
  if (with_line) {
    out += "<a:ln w=\"9525\"><a:solidFill>";
    out += color;
    out += "</a:solidFill></a:ln>";
  }
  out += "</cx:spPr>";
}

// A cx:f naming the next entry of the chart data list, which receives `text`
// whether or not it is a usable reference.
void push_formula(Writer& w, std::string_view text) {
  w.chart_data.emplace_back(text);
  const std::size_t n = w.chart_data.size() - 1;
  w.out += "<cx:f";
  if (const auto ref = resolve_series_ref(w.workbook, w.sheet_index, text)) {
    if (ref->range.row_count() == 1 && ref->range.col_count() > 1) w.out += " dir=\"row\"";
  }
  w.out += ">_xlchart.v1.";
  package::push_decimal_u64(w.out, n);
  w.out += "</cx:f>";
}

// A reference name with its current text cached; any other name as a literal
// without the double quotes that mark one.
void push_series_name(Writer& w, const std::string& name) {
  w.out += "<cx:tx><cx:txData>";
  if (resolve_series_ref(w.workbook, w.sheet_index, name)) {
    push_formula(w, name);
    const auto values = series_ref_values(w.workbook, w.sheet_index, name);
    w.out += "<cx:v>";
    if (values && !values->empty()) push_text(w.out, values->front().to_text());
    w.out += "</cx:v>";
  } else {
    const std::string_view trimmed = core::trim_white_space(name);
    const bool quoted = trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"';
    w.out += "<cx:v>";
    push_text(w.out, quoted ? trimmed.substr(1, trimmed.size() - 2) : std::string_view(name));
    w.out += "</cx:v>";
  }
  w.out += "</cx:txData></cx:tx>";
}

// Decreases of a waterfall in the next accent; each segment of a treemap or
// sunburst without a series colour in its own accent.
void push_data_points(Writer& w, ChartKind kind, const model::Series& series, std::size_t index) {
  const bool waterfall = kind == ChartKind::Waterfall;
  const bool segments = (kind == ChartKind::Treemap || kind == ChartKind::Sunburst) && !series.color;
  if (!waterfall && !segments) return;
  const auto values = series_ref_values(w.workbook, w.sheet_index, series.values);
  if (!values) return;
  const std::size_t count = std::min(values->size(), kMaxDataPoints);
  for (std::size_t k = 0; k < count; ++k) {
    const core::Value& value = (*values)[k];
    if (waterfall && !(value.is_number() && value.number_value() < 0)) continue;
    w.out += "<cx:dataPt idx=\"";
    package::push_decimal_u64(w.out, k);
    w.out += "\">";
    push_shape_properties(w.out, chartex_accent_color(waterfall ? index + 1 : k), false);
    w.out += "</cx:dataPt>";
  }
}

std::string_view layout_properties(ChartKind kind) {
  switch (kind) {
    case ChartKind::Histogram:
      return "<cx:layoutPr><cx:binning intervalClosed=\"r\"/></cx:layoutPr>";
    case ChartKind::Treemap:
      return "<cx:layoutPr><cx:parentLabelLayout val=\"overlapping\"/></cx:layoutPr>";
    case ChartKind::BoxWhisker:
      return "<cx:layoutPr><cx:visibility meanLine=\"0\" meanMarker=\"1\" nonoutliers=\"0\" outliers=\"1\"/>"
             "<cx:statistics quartileMethod=\"exclusive\"/></cx:layoutPr>";
    default:
      return {};
  }
}

void push_series(Writer& w, const model::Chart& chart, ChartKind kind, std::size_t index) {
  const model::Series& series = chart.series[index];
  w.out += "<cx:series layoutId=\"";
  w.out += chartex_layout_of_kind(kind);
  w.out += "\" uniqueId=\"{00000000-0000-0000-0000-";
  push_hex(w.out, chart.id, 8);
  push_hex(w.out, index, 4);
  w.out += "}\">";
  if (series.name) push_series_name(w, *series.name);
  std::optional<std::string> color;
  if (series.color) color = rgb_hex_of_color(*series.color, w.workbook.theme);
  push_shape_properties(w.out, color ? *color : chartex_accent_color(index), kind == ChartKind::BoxWhisker);
  push_data_points(w, kind, series, index);
  if (chart.data_labels) {
    w.out +=
        "<cx:dataLabels><cx:visibility seriesName=\"0\" categoryName=\"0\" value=\"1\"/></cx:dataLabels>";
  }
  w.out += "<cx:dataId val=\"";
  package::push_decimal_u64(w.out, index);
  w.out += "\"/>";
  w.out += layout_properties(kind);
  w.out += "</cx:series>";
}

void push_chart_data(Writer& w, const model::Chart& chart, ChartKind kind) {
  const bool sized = kind == ChartKind::Treemap || kind == ChartKind::Sunburst;
  w.out += "<cx:chartData>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const model::Series& series = chart.series[i];
    w.out += "<cx:data id=\"";
    package::push_decimal_u64(w.out, i);
    w.out += "\">";
    if (series.categories && kind != ChartKind::Histogram) {
      w.out += "<cx:strDim type=\"cat\">";
      push_formula(w, *series.categories);
      w.out += "</cx:strDim>";
    }
    w.out += sized ? "<cx:numDim type=\"size\">" : "<cx:numDim type=\"val\">";
    push_formula(w, series.values);
    w.out += "</cx:numDim></cx:data>";
  }
  w.out += "</cx:chartData>";
}

// A cx:title holding a plain text; nothing for an absent or empty text.
void push_title(std::string& out, const std::optional<std::string>& text, std::string_view start_tag) {
  if (!text || text->empty()) return;
  out += start_tag;
  out += "<cx:tx><cx:txData><cx:v>";
  push_text(out, *text);
  out += "</cx:v></cx:txData></cx:tx></cx:title>";
}

// The category gap width of a kind with axes; none for treemaps and sunbursts.
std::optional<std::string_view> category_gap_width(ChartKind kind) {
  switch (kind) {
    case ChartKind::Treemap:
    case ChartKind::Sunburst:
      return std::nullopt;
    case ChartKind::Waterfall:
      return "0.5";
    case ChartKind::Funnel:
      return "0.06";
    case ChartKind::BoxWhisker:
      return "1";
    default:
      return "0";
  }
}

void push_axes(std::string& out, const model::Chart& chart, ChartKind kind) {
  const std::optional<std::string_view> gap = category_gap_width(kind);
  if (!gap) return;
  out += "<cx:axis id=\"0\"><cx:catScaling gapWidth=\"";
  out += *gap;
  out += "\"/>";
  push_title(out, chart.x_title, "<cx:title>");
  out += "<cx:tickLabels/></cx:axis>";
  if (kind == ChartKind::Funnel) return;
  out += "<cx:axis id=\"1\"><cx:valScaling/>";
  push_title(out, chart.y_title, "<cx:title>");
  if (chart.gridlines) {
    out += "<cx:majorGridlines><cx:spPr><a:ln w=\"9525\"><a:solidFill>";
    out += kGreyLine;
    out += "</a:solidFill></a:ln></cx:spPr></cx:majorGridlines>";
  }
  out += "<cx:tickLabels/></cx:axis>";
}

}  // namespace
}  // namespace chartex_writing

std::string write_chartex_part(const model::Workbook& workbook, std::size_t sheet_index,
                               const model::Chart& chart, std::vector<std::string>& chart_data) {
  using namespace chartex_writing;
  // A kind outside the six is written as a histogram, the first of them, so
  // that the part stays readable.
  const ChartKind kind =
      chartex_kind_of_layout(chartex_layout_of_kind(chart.kind)).value_or(ChartKind::Histogram);
  Writer w{workbook, sheet_index, chart_data, {}};
  w.out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<cx:chartSpace xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">";
  push_chart_data(w, chart, kind);
  w.out += "<cx:chart>";
  push_title(w.out, chart.title, "<cx:title pos=\"t\" align=\"ctr\" overlay=\"0\">");
  w.out += "<cx:plotArea><cx:plotAreaRegion>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) push_series(w, chart, kind, i);
  w.out += "</cx:plotAreaRegion>";
  push_axes(w.out, chart, kind);
  w.out += "</cx:plotArea>";
  if (chart.legend != model::LegendPos::None) {
    w.out += "<cx:legend pos=\"";
    w.out += legend_position_name(chart.legend);
    w.out += "\" align=\"ctr\" overlay=\"0\"/>";
  }
  w.out +=
      "</cx:chart><cx:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill><a:ln "
      "w=\"9525\"><a:solidFill>";
  w.out += kGreyLine;
  w.out += "</a:solidFill></a:ln></cx:spPr></cx:chartSpace>";
  return std::move(w.out);
}

}  // namespace tabloom::io::xlsx
