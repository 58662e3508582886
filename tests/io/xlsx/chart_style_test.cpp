// Chart style and colour-style parts kept as text per chart under the part
// and workbook limits, and the relationships of chart user-shape drawings.
#include "io/xlsx/preserve/internal/chart_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preserve_test_util.h"

namespace tabloom::io::xlsx {
namespace chart_style_test {
namespace {

using testing::OpenedPackage;
using testing::PartList;
using testing::rels_xml;

const std::string kMs = "http://schemas.microsoft.com/office/2011/relationships/";

// Two style relationships allow the tests to check both that the first one wins and that the
// second steps in when the first fails. The second colour style points outside the package. The
// relationships of bad.xml break off in the middle of a tag; chart1.xml is unaffected by them.
PartList chart_package(const std::string& style_text) {
  return {{"xl/charts/_rels/chart1.xml.rels",
           rels_xml({{"rId1", kMs + "chartStyle", "style1.xml"},
                     {"rId2", kMs + "chartStyle", "style2.xml"},
                     {"rId3", kMs + "chartColorStyle", "colors1.xml"},
                     {"rId4", "chartUserShapes", "../drawings/drawing5.xml"},
                     {"rId5", kMs + "chartColorStyle", "http://e.com/c.xml", true}})},
          {"xl/charts/style1.xml", style_text},
          {"xl/charts/style2.xml", "<cs:chartStyle xmlns:cs=\"s\" id=\"2\"/>"},
          {"xl/charts/colors1.xml", "<cs:colorStyle xmlns:cs=\"s\"/>"},
          {"xl/charts/_rels/bad.xml.rels", "<Relationships"}};
}

TEST(ChartStyleParts, FirstPartOfEachKindIsKeptAsText) {
  const std::string style = "<cs:chartStyle xmlns:cs=\"s\" id=\"201\"/>";
  OpenedPackage opened(chart_package(style));
  model::Chart chart;
  keep_chart_style_parts(opened.context(), "xl/charts/chart1.xml", chart);
  EXPECT_EQ(chart.style_part, style);
  EXPECT_EQ(chart.color_style_part, "<cs:colorStyle xmlns:cs=\"s\"/>");
  // The count covers kept parts only: 38 bytes of style plus the 29 bytes of the colour style make
  // 67. The unused second style adds nothing.
  EXPECT_EQ(opened.context().kept_chart_style_bytes, style.size() + 29);
  EXPECT_TRUE(opened.warnings().empty());
  // The target is resolved against the chart's folder, so ../drawings/drawing5.xml from xl/charts
  // becomes a full part name.
  EXPECT_EQ(chart_user_shape_targets(opened.context(), "xl/charts/chart1.xml"),
            (std::vector<std::string>{"xl/drawings/drawing5.xml"}));
}

TEST(ChartStyleParts, ProblemsLeaveTheSlotEmptyWithAWarning) {
  struct Case {
    std::string style;
    std::uint64_t held_before;
    std::string warning;
  };
  // The first two styles are an unclosed tag and a byte that is not valid UTF-8. The third is one
  // byte over the 4 MiB limit for a part (4194304). In the last the part is fine, but the
  // workbook's 32 MiB are already used up, so even five more bytes do not fit.
  const Case cases[] = {
      {"<cs:chartStyle", 0, "invalid chart style part xl/charts/style1.xml was skipped"},
      {"<a>\xFF</a>", 0, "invalid chart style part xl/charts/style1.xml was skipped"},
      {std::string(4'194'305, ' '), 0,
       "chart style part xl/charts/style1.xml was skipped: xl/charts/style1.xml expands to 4194305 bytes"},
      {"<ok/>", 33'554'432,
       "chart style parts exceeded the workbook retention limit; later parts were skipped"},
  };
  for (const Case& c : cases) {
    OpenedPackage opened(chart_package(c.style));
    // Presetting the counter stands in for styles kept from earlier charts, since the limit
    // applies to the workbook and not to one chart.
    opened.context().kept_chart_style_bytes = c.held_before;
    model::Chart chart;
    keep_chart_style_parts(opened.context(), "xl/charts/chart1.xml", chart);
    const auto warnings = opened.warnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), c.warning);
    if (c.held_before == 0) {
      // The second style relationship is taken once the first failed.
      EXPECT_EQ(chart.style_part, "<cs:chartStyle xmlns:cs=\"s\" id=\"2\"/>");
    } else {
      // With the limit reached, trying the second style would not help, so the slot stays empty.
      // The colour style does not fit either, but adds no second warning.
      EXPECT_TRUE(chart.style_part.empty());
      EXPECT_EQ(warnings.size(), 1u) << "the limit warning stands once";
    }
  }
}

TEST(ChartStyleParts, DamagedRelationshipsAreNamed) {
  OpenedPackage opened(chart_package("<s/>"));
  model::Chart chart;
  keep_chart_style_parts(opened.context(), "xl/charts/bad.xml", chart);
  // An unreadable relationship part gives no value at all, so a caller can tell it from a chart
  // that has no user shapes.
  EXPECT_EQ(chart_user_shape_targets(opened.context(), "xl/charts/bad.xml"), std::nullopt);
  EXPECT_TRUE(read_chart_drawing_relationships(opened.context(), "xl/charts/bad.xml").empty());
  const auto warnings = opened.warnings();
  // Three calls met the same damaged part, but only two warnings are expected.
  ASSERT_EQ(warnings.size(), 2u);
  // Finding the prefix at position 0 is a starts-with test. The parser's own message follows it
  // and is left open, so a change in its wording does not break the test.
  EXPECT_EQ(
      warnings[0].rfind(
          "chart style relationships were not kept for xl/charts/bad.xml: xl/charts/_rels/bad.xml.rels: ", 0),
      0u)
      << warnings[0];
  EXPECT_EQ(warnings[1].rfind("chart drawing relationships were skipped for xl/charts/bad.xml: ", 0), 0u)
      << warnings[1];
}

}  // namespace
}  // namespace chart_style_test
}  // namespace tabloom::io::xlsx
