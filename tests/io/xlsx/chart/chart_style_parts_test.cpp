// The generated chart style and chart colour parts: well-formed, one line
// after the declaration, with every style entry and the six accents.
#include "io/xlsx/chart/internal/chart_style_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/xml/element.h"

namespace tabloom::io::xlsx {
namespace chart_style_parts_test {
namespace {

using package::XmlElement;

// Checks the two generated parts, chart style and chart colours, by their raw text and then by
// their parsed tree. One helper tests what both share, namely the declaration, the single line and
// the namespace, and returns the root element. Each test then flattens the children into a list of
// strings and compares it with the expected list, so a missing, extra, repeated or misplaced entry
// fails.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string kStyleNs = "xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\"";

XmlElement parse_part(const std::string& text) {
  EXPECT_TRUE(text.starts_with(kDeclaration));
  // The declaration ends with its own line break, so the search starts just past it and must find
  // no other.
  EXPECT_EQ(text.find('\n', kDeclaration.size()), std::string::npos);
  EXPECT_NE(text.find(kStyleNs), std::string::npos);
  auto root = XmlElement::parse(text);
  EXPECT_TRUE(root.ok());
  // A part that fails to parse gives an empty element, so the caller's checks fail on it instead
  // of using a result that isn't there.
  return root.ok() ? std::move(*root) : XmlElement();
}

TEST(GeneratedChartStylePart, HoldsTheThirtyOneEntriesInOrder) {
  const XmlElement root = parse_part(write_chart_style_part());
  EXPECT_EQ(root.name, "chartStyle");
  // A missing attribute compares unequal to the text, so it fails the check without being
  // dereferenced.
  EXPECT_EQ(root.attr("id"), "201");
  const std::vector<std::string> order = {"axisTitle",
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
                                          "wall"};
  std::vector<std::string> names;
  for (const XmlElement& entry : root.children) {
    // Recorded before the marker layout branch below skips ahead, so that entry still counts in
    // the order check.
    names.push_back(entry.name);
    // This entry alone carries attributes and no children; the reference checks below would fail
    // on it.
    if (entry.name == "dataPointMarkerLayout") {
      EXPECT_EQ(entry.attr("symbol"), "circle");
      EXPECT_EQ(entry.attr("size"), "5");
      EXPECT_TRUE(entry.children.empty());
      continue;
    }
    // Each reference becomes name=idx, such as "lnRef=0", so one comparison covers names, order
    // and indexes. A reference without idx turns into "lnRef=" and fails.
    std::vector<std::string> refs;
    for (const XmlElement& ref : entry.children)
      refs.push_back(ref.name + "=" + std::string(ref.attr("idx").value_or("")));
    EXPECT_EQ(refs, (std::vector<std::string>{"lnRef=0", "fillRef=0", "effectRef=0", "fontRef=minor"}))
        << entry.name;
    // The comparison above does not stop the test, so the count must be asserted before
    // children[3], the fontRef, is taken. The same goes for the single colour inside it.
    ASSERT_EQ(entry.children.size(), 4u);
    const XmlElement& font = entry.children[3];
    ASSERT_EQ(font.children.size(), 1u);
    EXPECT_EQ(font.children[0].name, "schemeClr");
    EXPECT_EQ(font.children[0].attr("val"), "tx1");
  }
  EXPECT_EQ(names, order);
}

TEST(GeneratedChartColorsPart, CyclesTheSixAccents) {
  const XmlElement root = parse_part(write_chart_colors_part());
  EXPECT_EQ(root.name, "colorStyle");
  EXPECT_EQ(root.attr("meth"), "cycle");
  EXPECT_EQ(root.attr("id"), "10");
  std::vector<std::string> children;
  for (const XmlElement& child : root.children) {
    // Children become name:val, with nothing after the colon when val is missing. That is how the
    // closing "variation:" entry is expected: one variation, after the accents, with no val and,
    // by the next check, no children that would alter the colours.
    children.push_back(child.name + ":" + std::string(child.attr("val").value_or("")));
    EXPECT_TRUE(child.children.empty());
  }
  EXPECT_EQ(children, (std::vector<std::string>{"schemeClr:accent1", "schemeClr:accent2", "schemeClr:accent3",
                                                "schemeClr:accent4", "schemeClr:accent5", "schemeClr:accent6",
                                                "variation:"}));
}

}  // namespace
}  // namespace chart_style_parts_test
}  // namespace tabloom::io::xlsx
