// The fixed chart style and chart colour parts saved beside extended charts
// that kept none from the file they came from.
#include "io/xlsx/chart/internal/chart_style_parts.h"

#include <array>
#include <string_view>

namespace tabloom::io::xlsx {
namespace chart_style_writing {
namespace {

// Builds two small XML texts by appending fixed pieces to a string that starts as the shared
// declaration. Both root elements take the same namespace attributes, which declare the prefixes
// cs and a used further down. The style text loops over a table of entry names and wraps one
// shared body in nearly all of them; the colour text counts through the accent colours.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kNamespaces =
    " xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// The entries of a chart style part in schema order; dataPointMarkerLayout
// is written apart.
constexpr std::array<std::string_view, 31> kStyleEntries{
    "axisTitle",
    "categoryAxis",
    "chartArea",
    "dataLabel",
    "dataLabelCallout",
    "dataPoint",
    "dataPoint3D",
    "dataPointLine",
    "dataPointMarker",
    "dataPointMarkerLayout",
    "dataPointWireframe",
    "dataTable",
    "downBar",
    "dropLine",
    "errorBar",
    "floor",
    "gridlineMajor",
    "gridlineMinor",
    "hiLoLine",
    "leaderLine",
    "legend",
    "plotArea",
    "plotArea3D",
    "seriesAxis",
    "seriesLine",
    "title",
    "trendline",
    "trendlineLabel",
    "upBar",
    "valueAxis",
    "wall",
};

// Body shared by the entries of the table apart from dataPointMarkerLayout; the references stand
// in the order the schema asks for.
constexpr std::string_view kEntryContent =
    "<cs:lnRef idx=\"0\"/><cs:fillRef idx=\"0\"/><cs:effectRef idx=\"0\"/>"
    "<cs:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></cs:fontRef>";

}  // namespace
}  // namespace chart_style_writing

std::string write_chart_style_part() {
  using namespace chart_style_writing;
  std::string out(kDeclaration);
  out += "<cs:chartStyle";
  out += kNamespaces;
  out += " id=\"201\">";
  for (const std::string_view entry : kStyleEntries) {
    // This entry carries its settings as attributes, so it has to skip the wrapper below, which
    // would give it the shared body.
    if (entry == "dataPointMarkerLayout") {
      out += "<cs:dataPointMarkerLayout symbol=\"circle\" size=\"5\"/>";
      continue;
    }
    out += "<cs:";
    out += entry;
    out += '>';
    out += kEntryContent;
    out += "</cs:";
    out += entry;
    out += '>';
  }
  out += "</cs:chartStyle>";
  return out;
}

std::string write_chart_colors_part() {
  using namespace chart_style_writing;
  std::string out(kDeclaration);
  out += "<cs:colorStyle";
  out += kNamespaces;
  out += " meth=\"cycle\" id=\"10\">";
  for (int accent = 1; accent <= 6; ++accent) {
    out += "<a:schemeClr val=\"accent";
    // Adding to '0' works for a single digit: accent 3 becomes '3', while a loop running past 9
    // would need another conversion.
    out += static_cast<char>('0' + accent);
    out += "\"/>";
  }
  out += "<cs:variation/></cs:colorStyle>";
  return out;
}

}  // namespace tabloom::io::xlsx
