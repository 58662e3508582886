// Small chart parts for the classic chart reader's tests: a chart space
// around a plot area, parsed into the element tree the reader takes.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "io/xlsx/chart/internal/chart_reader.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx::chart_reader_testing {

inline package::XmlElement parse_xml(std::string_view xml) {
  auto parsed = package::XmlElement::parse(xml);
  EXPECT_TRUE(parsed.ok()) << xml;
  return parsed.ok() ? std::move(parsed).value() : package::XmlElement{};
}

// `chart` is the content of c:chart; `root` stands before it in c:chartSpace.
inline std::string chart_space(std::string_view chart, std::string_view root = "") {
  std::string xml =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:c14=\"http://schemas.microsoft.com/office/drawing/2007/8/2/chart\">";
  xml += root;
  xml += "<c:chart>";
  xml += chart;
  xml += "</c:chart></c:chartSpace>";
  return xml;
}

inline std::string plot_area(std::string_view content) {
  return "<c:plotArea><c:layout/>" + std::string(content) + "</c:plotArea>";
}

inline std::optional<model::Chart> read_chart_xml(std::string_view xml) {
  return read_chart_part(parse_xml(xml));
}

// A chart whose plot area holds `content`, with `chart_rest` after the plot area.
inline std::optional<model::Chart> read_plot(std::string_view content, std::string_view chart_rest = "") {
  return read_chart_xml(chart_space(plot_area(content) + std::string(chart_rest)));
}

// A one-series column chart whose c:ser holds `ser_content`.
inline model::Series read_one_series(std::string_view ser_content, std::string_view group = "barChart") {
  const std::string element = "c:" + std::string(group);
  const auto chart = read_plot("<" + element + "><c:ser>" + std::string(ser_content) +
                               "</c:ser><c:axId val=\"1\"/>"
                               "<c:axId val=\"2\"/></" +
                               element + ">");
  EXPECT_TRUE(chart && chart->series.size() == 1);
  return chart && chart->series.size() == 1 ? chart->series.front() : model::Series{};
}

}  // namespace tabloom::io::xlsx::chart_reader_testing
