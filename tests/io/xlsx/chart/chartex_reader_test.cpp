// Reading extended chart parts: which layouts give a chart, how series find
// their data, names and fills, and the titles, legend, labels and gridlines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/xlsx/chart/internal/chartex.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {
namespace chartex_reader_test {
namespace {

using model::ChartKind;

// A part with `data` inside cx:chartData, `series` inside the plot area
// region, `axes` after it and `chart_extra` before the plot area.
std::string part(const std::string& data, const std::string& series, const std::string& axes = "",
                 const std::string& chart_extra = "") {
  // Both namespace prefixes are declared on the root, so the fragments the tests pass in can use
  // a: and cx: without declarations of their own.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<cx:chartSpace xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chartData>" +
         data + "</cx:chartData><cx:chart>" + chart_extra + "<cx:plotArea><cx:plotAreaRegion>" + series +
         "</cx:plotAreaRegion>" + axes + "</cx:plotArea></cx:chart></cx:chartSpace>";
}

// The inner markup goes before cx:dataId. The id need not match an entry in the chart data; many
// tests leave the data empty because they look at other things.
std::string series(const std::string& layout, int data_id, const std::string& inner = "") {
  return "<cx:series layoutId=\"" + layout + "\">" + inner + "<cx:dataId val=\"" + std::to_string(data_id) +
         "\"/></cx:series>";
}

std::string data(int id, const std::string& dimensions) {
  return "<cx:data id=\"" + std::to_string(id) + "\">" + dimensions + "</cx:data>";
}

// The formula is inserted without escaping, so it must not contain markup characters.
std::string dim(const std::string& element, const std::string& type, const std::string& formula) {
  return "<cx:" + element + " type=\"" + type + "\"><cx:f>" + formula + "</cx:f></cx:" + element + ">";
}

// Text that fails to parse gives no chart, just as a rejected part does, but it also marks the
// test as failed, so the two can't be confused.
std::optional<model::Chart> read(const std::string& text) {
  auto root = package::XmlElement::parse(text);
  EXPECT_TRUE(root.ok());
  if (!root.ok()) return std::nullopt;
  return read_chartex_part(*root);
}

struct LayoutCase {
  std::vector<std::string> layouts;
  std::optional<ChartKind> kind;  // none: no chart
  // Counts the series that are kept; Pareto lines are dropped and not included.
  std::size_t series = 0;
};

TEST(ChartexReader, LayoutIdsChooseTheKindOrRejectThePart) {
  // The first layout that is not a Pareto line sets the kind for the whole chart, so treemap
  // followed by sunburst reads as a treemap with two series. One unknown or empty layout rejects
  // the part even next to a known one, and Pareto lines alone give no chart.
  const std::vector<LayoutCase> cases = {
      {{"clusteredColumn", "paretoLine"}, ChartKind::Histogram, 1},
      {{"paretoLine", "waterfall"}, ChartKind::Waterfall, 1},
      {{"funnel"}, ChartKind::Funnel, 1},
      {{"treemap", "sunburst"}, ChartKind::Treemap, 2},
      {{"sunburst"}, ChartKind::Sunburst, 1},
      {{"boxWhisker", "boxWhisker", "boxWhisker"}, ChartKind::BoxWhisker, 3},
      {{"clusteredColumn", "regionMap"}, std::nullopt, 0},
      {{"funnel", ""}, std::nullopt, 0},
      {{"paretoLine"}, std::nullopt, 0},
      {{}, std::nullopt, 0},
  };
  for (const LayoutCase& c : cases) {
    std::string all;
    // The series all point to data entry 0, the one entry written below.
    for (const std::string& layout : c.layouts) all += series(layout, 0);
    const auto chart = read(part(data(0, dim("numDim", "val", "A1:A3")), all));
    SCOPED_TRACE(all);
    // Stops before the chart is used if one was expected but not read. Cases that expect none end
    // at the next line.
    ASSERT_EQ(chart.has_value(), c.kind.has_value());
    if (!chart) continue;
    EXPECT_EQ(chart->kind, *c.kind);
    EXPECT_EQ(chart->series.size(), c.series);
  }
}

TEST(ChartexReader, ASeriesWithoutLayoutIdRejectsThePart) {
  // A missing layout id is treated like an unknown one and not skipped.
  EXPECT_FALSE(read(part("", "<cx:series><cx:dataId val=\"0\"/></cx:series>")));
}

TEST(ChartexReader, MissingChartPlotAreaOrRegionGivesNoChart) {
  // A series that would be readable in its proper place. In the last two texts it sits directly in
  // the plot area and directly in the chart, where it must not be picked up.
  const std::string body = "<cx:series layoutId=\"funnel\"/>";
  for (const std::string& text :
       {std::string("<cx:chartSpace xmlns:cx=\"c\"/>"),
        std::string("<cx:chartSpace xmlns:cx=\"c\"><cx:chart/></cx:chartSpace>"),
        std::string("<cx:chartSpace xmlns:cx=\"c\"><cx:chart><cx:plotArea>" + body +
                    "</cx:plotArea></cx:chart>"
                    "</cx:chartSpace>"),
        std::string("<cx:chartSpace xmlns:cx=\"c\"><cx:chart>" + body + "</cx:chart></cx:chartSpace>")}) {
    EXPECT_FALSE(read(text)) << text;
  }
}

TEST(ChartexReader, SeriesFindTheirDataEntryByIdAndDimensionsByType) {
  // The entries are written in the order 3, 1, 2 and the series ask for 3, 1, 9, 2, so a lookup by
  // position would give wrong formulas. Entry 1 has no val dimension, and its size dimension
  // supplies the values.
  const std::string entries =
      data(3, dim("numDim", "cat", "Sheet1!$A$2:$A$4") + dim("numDim", "val", "Sheet1!$B$2:$B$4")) +
      data(1, dim("numDim", "x", "Sheet1!$C$2:$C$4") + dim("strDim", "cat", "Sheet1!$D$2:$D$4") +
                  dim("numDim", "size", "=Sheet1!$E$2:$E$4")) +
      data(2,
           "<cx:numDim type=\"val\"><cx:lvl ptCount=\"1\"><cx:pt idx=\"0\">4</cx:pt></cx:lvl></cx:numDim>");
  const auto chart = read(part(
      entries, series("treemap", 3) + series("treemap", 1) + series("treemap", 9) + series("treemap", 2)));
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 4u);
  EXPECT_EQ(chart->series[0].categories, "Sheet1!$A$2:$A$4");
  EXPECT_EQ(chart->series[0].values, "Sheet1!$B$2:$B$4");
  // The cx:strDim children are searched before the cx:numDim ones.
  EXPECT_EQ(chart->series[1].categories, "Sheet1!$D$2:$D$4");
  EXPECT_EQ(chart->series[1].values, "Sheet1!$E$2:$E$4");
  // No entry with id 9.
  EXPECT_EQ(chart->series[2].categories, std::nullopt);
  // A series whose data entry is missing is kept: its categories are unset and its values are an
  // empty formula.
  EXPECT_EQ(chart->series[2].values, "");
  // Cached points without a formula give no data.
  EXPECT_EQ(chart->series[3].values, "");
}

TEST(ChartexReader, DimensionFormulasLoseTheirEqualsSignAndBlanks) {
  // There are blanks on both sides, and the first stands before the equals sign, so trimming has
  // to come first for the sign to be found.
  const auto chart = read(part(data(0, dim("numDim", "val", " =Sheet1!$A$2:$A$9 ")), series("waterfall", 0)));
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->series[0].values, "Sheet1!$A$2:$A$9");
}

TEST(ChartexReader, AFillEqualToTheAutomaticAccentReadsAsNoColour) {
  const std::string accent1 = "<cx:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></cx:spPr>";
  const std::string rgb = "<cx:spPr><a:solidFill><a:srgbClr val=\"12AB34\"/></a:solidFill></cx:spPr>";
  const std::string accent3_tinted =
      "<cx:spPr><a:solidFill><a:schemeClr val=\"accent3\"><a:lumMod "
      "val=\"50000\"/></a:schemeClr></a:solidFill>"
      "</cx:spPr>";
  // The automatic accent follows the position among the kept series. The first funnel expects
  // accent1 and has it, so no colour is stored; the second expects accent2, so its accent1 is a
  // real choice and stays. The third matches accent3, and the RGB fill matches no accent.
  const auto chart = read(part("", series("paretoLine", 0, accent1) + series("funnel", 0, accent1) +
                                       series("funnel", 0, accent1) + series("funnel", 0, accent3_tinted) +
                                       series("funnel", 0, rgb)));
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 4u);
  EXPECT_EQ(chart->series[0].color, std::nullopt);  // the skipped Pareto line does not count
  // Theme colour 4 is accent1, stored without a tint.
  EXPECT_EQ(chart->series[1].color, model::Color::theme(4, 0));
  EXPECT_EQ(chart->series[2].color, std::nullopt);  // accent3, modifiers ignored
  EXPECT_EQ(chart->series[3].color, model::Color::rgb(0x12, 0xAB, 0x34));
}

TEST(ChartexReader, SeriesNamesKeepFormulasCachedTextsOrRichText) {
  const auto tx = [](const std::string& inner) { return "<cx:tx>" + inner + "</cx:tx>"; };
  // For a series name the formula wins over the cached text and loses its blanks and equals sign.
  // Rich text joins the runs of a paragraph directly and the paragraphs with a line break, which
  // gives "Sales\n2024". An empty paragraph, an empty txData and a missing cx:tx all give no name.
  const auto chart = read(part(
      "",
      series("sunburst", 0, tx("<cx:txData><cx:f> =_xlchart.v1.7 </cx:f><cx:v>Cached</cx:v></cx:txData>")) +
          series("sunburst", 0, tx("<cx:txData><cx:v> Plain </cx:v></cx:txData>")) +
          series("sunburst", 0,
                 tx("<cx:rich><a:bodyPr/><a:p><a:r><a:t>Sa</a:t></a:r><a:r><a:t>les</a:t></a:r></a:p>"
                    "<a:p><a:r><a:t>2024</a:t></a:r></a:p></cx:rich>")) +
          series("sunburst", 0, tx("<cx:rich><a:p/></cx:rich>")) + series("sunburst", 0, tx("<cx:txData/>")) +
          series("sunburst", 0)));
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 6u);
  EXPECT_EQ(chart->series[0].name, "_xlchart.v1.7");
  // Cached text is kept with its blanks, unlike a formula.
  EXPECT_EQ(chart->series[1].name, " Plain ");
  EXPECT_EQ(chart->series[2].name, "Sales\n2024");
  EXPECT_EQ(chart->series[3].name, std::nullopt);
  EXPECT_EQ(chart->series[4].name, std::nullopt);
  EXPECT_EQ(chart->series[5].name, std::nullopt);
}

// A title linked to a cell refers to a hidden chart-data name that only
// series texts are resolved from; its cached text is what the title shows.
TEST(ChartexReader, TitlesPreferTheCachedTextOverTheirFormula) {
  const std::string title =
      "<cx:title><cx:tx><cx:txData><cx:f>_xlchart.v1.2</cx:f><cx:v>Revenue</cx:v></cx:txData></cx:tx></"
      "cx:title>";
  // Without a cached text the formula is the fallback, again without its equals sign.
  const std::string formula_only =
      "<cx:title><cx:tx><cx:txData><cx:f>=_xlchart.v1.3</cx:f></cx:txData></cx:tx>"
      "</cx:title>";
  // Axis 1 is written before axis 0, so the test fails if the titles are assigned by order instead
  // of by id: 0 is x and 1 is y.
  const std::string axes =
      "<cx:axis id=\"1\">" + formula_only + "</cx:axis><cx:axis id=\"0\">" + title + "</cx:axis>";
  const auto chart = read(part("", series("waterfall", 0), axes, title));
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->title, "Revenue");
  EXPECT_EQ(chart->x_title, "Revenue");
  EXPECT_EQ(chart->y_title, "_xlchart.v1.3");
}

TEST(ChartexReader, AxisTitlesComeFromTheFirstAxisOfEachId) {
  const auto title = [](const std::string& text) {
    return "<cx:title><cx:tx><cx:txData><cx:v>" + text + "</cx:v></cx:txData></cx:tx></cx:title>";
  };
  // Id 1 occurs twice. The first one has no title, and the reader must not go on to "Later" on the
  // second, although the gridlines of that second axis do count.
  const std::string axes = "<cx:axis id=\"0\">" + title("Bins") +
                           "</cx:axis><cx:axis id=\"1\"/><cx:axis id=\"1\">" + title("Later") +
                           "<cx:majorGridlines/></cx:axis>";
  const auto chart = read(part("", series("boxWhisker", 0), axes));
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->x_title, "Bins");
  EXPECT_EQ(chart->y_title, std::nullopt);
  EXPECT_TRUE(chart->gridlines);  // on any axis
  EXPECT_EQ(chart->title, std::nullopt);
}

TEST(ChartexReader, GridlinesAreOffWithoutMajorGridlines) {
  const auto chart =
      read(part("", series("boxWhisker", 0), "<cx:axis id=\"1\"><cx:minorGridlines/></cx:axis>"));
  ASSERT_TRUE(chart);
  EXPECT_FALSE(chart->gridlines);
}

TEST(ChartexReader, LegendPositions) {
  // No legend element means no legend, but an element with a missing or unknown position still
  // means a visible one, placed at the right.
  const std::vector<std::pair<std::string, model::LegendPos>> cases = {
      {"", model::LegendPos::None},
      {"<cx:legend/>", model::LegendPos::Right},
      {"<cx:legend pos=\"b\"/>", model::LegendPos::Bottom},
      {"<cx:legend pos=\"t\"/>", model::LegendPos::Top},
      {"<cx:legend pos=\"l\"/>", model::LegendPos::Left},
      {"<cx:legend pos=\"r\"/>", model::LegendPos::Right},
      {"<cx:legend pos=\"middle\"/>", model::LegendPos::Right},
  };
  for (const auto& [legend, expected] : cases) {
    const auto chart = read(part("", series("funnel", 0), "", legend));
    ASSERT_TRUE(chart) << legend;
    EXPECT_EQ(chart->legend, expected) << legend;
  }
}

TEST(ChartexReader, DataLabelsAreOnWhenAnySeriesShowsValues) {
  const auto labels = [](const std::string& value) {
    return "<cx:dataLabels><cx:visibility value=\"" + value + "\"/></cx:dataLabels>";
  };
  // Both 1 and true switch the labels on; other words, 0 and a dataLabels element without
  // visibility do not. One series is enough for the whole chart, but a skipped Pareto line has no
  // say.
  const std::vector<std::pair<std::string, bool>> cases = {
      {series("funnel", 0) + series("funnel", 0, labels("1")), true},
      {series("funnel", 0, labels("true")), true},
      {series("funnel", 0, labels("0")), false},
      {series("funnel", 0, labels("yes")), false},
      {series("funnel", 0, "<cx:dataLabels/>"), false},
      {series("paretoLine", 0, labels("1")) + series("funnel", 0), false},
  };
  for (const auto& [all, expected] : cases) {
    const auto chart = read(part("", all));
    ASSERT_TRUE(chart) << all;
    EXPECT_EQ(chart->data_labels, expected) << all;
  }
}

TEST(ChartexReader, FieldsTheFormatDoesNotCarryKeepTheirDefaults) {
  const auto chart = read(part(data(0, dim("numDim", "val", "A1:A3")), series("clusteredColumn", 0)));
  ASSERT_TRUE(chart);
  // Comparing whole charts also covers the fields that no other test names: one that the reader
  // changes by accident shows up here.
  model::Chart expected;
  expected.kind = ChartKind::Histogram;
  expected.series.resize(1);
  expected.series[0].values = "A1:A3";
  // The legend and the gridlines are set by hand because the reader derives both from the absence
  // of their elements in the part.
  expected.legend = model::LegendPos::None;
  expected.gridlines = false;
  EXPECT_EQ(*chart, expected);
}

}  // namespace
}  // namespace chartex_reader_test
}  // namespace tabloom::io::xlsx
