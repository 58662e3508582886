// Classic chart parts read into model charts: kinds, combo charts with their
// primary and secondary groups, series order, axes, titles, text styles,
// chart-level settings, and the chart parts of real workbooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chart_reader_test_util.h"
#include "package/opc/package.h"
#include "package/opc/xml_part.h"

#ifndef YXO_SHARED_FIXTURES_DIR
// The default builds a path relative to YXO_FIXTURES_DIR by joining adjacent string literals, so
// that macro must itself expand to a string literal. A build that defines YXO_SHARED_FIXTURES_DIR
// replaces the whole path.
#define YXO_SHARED_FIXTURES_DIR YXO_FIXTURES_DIR "/../../../shared/fixtures/workbooks"
#endif

namespace tabloom::io::xlsx {
namespace chart_reader_test {
namespace {

using chart_reader_testing::chart_space;
using chart_reader_testing::plot_area;
using chart_reader_testing::read_chart_xml;
using chart_reader_testing::read_plot;
using model::ChartKind;

// Builds one series whose idx and order are both the given index, so the index decides where the
// series is expected in the model. The extra XML goes between c:order and c:val, where shape,
// marker and label elements belong. Nothing is escaped, so arguments must already be valid XML
// text.
std::string ser(int index, std::string_view values, std::string_view extra = "") {
  const std::string i = std::to_string(index);
  return "<c:ser><c:idx val=\"" + i + "\"/><c:order val=\"" + i + "\"/>" + std::string(extra) +
         "<c:val><c:numRef><c:f>" + std::string(values) + "</c:f></c:numRef></c:val></c:ser>";
}

// The two axis ids tie a chart group to the axes declared beside it in the plot area. Groups with
// the same pair share axes, and a different pair is what makes a group a candidate for the
// secondary axes.
std::string axis_ids(int first, int second) {
  return "<c:axId val=\"" + std::to_string(first) + "\"/><c:axId val=\"" + std::to_string(second) + "\"/>";
}

// A category axis pair as the writer lays it out; `format` feeds the value axis.
std::string axes(int category, int value, std::string_view value_pos, std::string_view format = "") {
  // The two axes name each other in crossAx: axes(1, 2, "l") gives category axis 1 crossing 2 and
  // value axis 2 crossing 1, with the value axis on the left.
  return "<c:catAx><c:axId val=\"" + std::to_string(category) + "\"/><c:axPos val=\"b\"/><c:crossAx val=\"" +
         std::to_string(value) + "\"/></c:catAx><c:valAx><c:axId val=\"" + std::to_string(value) +
         "\"/><c:axPos val=\"" + std::string(value_pos) + "\"/>" + std::string(format) + "<c:crossAx val=\"" +
         std::to_string(category) + "\"/></c:valAx>";
}

// The sourceLinked="0" is needed: a format without it counts as linked to the source cells and is
// not kept, as the scatter case in the axes test shows.
std::string number_format(std::string_view code) {
  return "<c:numFmt formatCode=\"" + std::string(code) + "\" sourceLinked=\"0\"/>";
}

// No chart comes back when the plot area is missing, or when its one group is of a kind the model
// lacks, such as a surface, even though that group has a series and axes.
TEST(ChartReader, NoPlotGivesNoChart) {
  EXPECT_FALSE(read_chart_xml("<c:chartSpace xmlns:c=\"c\"/>"));
  EXPECT_FALSE(read_chart_xml(chart_space("<c:title/>")));
  EXPECT_FALSE(read_plot("<c:surfaceChart>" + ser(0, "A1:A3") + axis_ids(1, 2) + "</c:surfaceChart>"));
  // An unsupported group beside a supported one is skipped with its series. What is left is one
  // line group, so the chart is a plain Line and not a Combo, and its series carries no kind of
  // its own.
  const auto line = read_plot("<c:surfaceChart>" + ser(0, "A1:A3") + "</c:surfaceChart><c:lineChart>" +
                              ser(1, "B1:B3") + "<c:marker val=\"0\"/></c:lineChart>");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, ChartKind::Line);
  ASSERT_EQ(line->series.size(), 1u);
  EXPECT_EQ(line->series[0].values, "B1:B3");
  EXPECT_FALSE(line->series[0].kind);
}

// An element name, its grouping and the look of its series together decide the kind. The 3-D
// elements map to their flat kinds, a pie-of-pie becomes a Pie, and elements without series still
// give a chart.
TEST(ChartReader, KindOfEachChartTypeElement) {
  // A line group with its marker flag on is LineMarkers unless all its series hide their symbols:
  // one series with "none" beside a plain one still has markers, two with "none" make it a Line.
  // With no series, the flag alone decides.
  const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  // A scatter group in lineMarker style is a plain Scatter when its series all hide their lines.
  // One visible line makes it ScatterLines, and so does having no series to look at. The "marker"
  // style is Scatter even when the series does not hide its line.
  const std::string hidden_line = "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>";
  struct Case {
    std::string element;
    ChartKind expected;
  };
  // Bars without barDir are columns, and a missing grouping means clustered. Values are matched by
  // exact case, so "Stacked" is not recognised and also falls back to clustered.
  const Case cases[] = {
      {"<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/></c:barChart>", ChartKind::BarStacked100},
      {"<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/></c:barChart>", ChartKind::BarStacked},
      {"<c:bar3DChart><c:barDir val=\"bar\"/></c:bar3DChart>", ChartKind::BarClustered},
      {"<c:barChart><c:grouping val=\"percentStacked\"/></c:barChart>", ChartKind::ColumnStacked100},
      {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/></c:barChart>", ChartKind::ColumnClustered},
      {"<c:barChart><c:grouping val=\"Stacked\"/></c:barChart>", ChartKind::ColumnClustered},
      {"<c:lineChart><c:marker val=\"0\"/>" + ser(0, "A1") + "</c:lineChart>", ChartKind::Line},
      {"<c:lineChart>" + ser(0, "A1", none) + ser(1, "B1") + "<c:marker val=\"1\"/></c:lineChart>",
       ChartKind::LineMarkers},
      {"<c:lineChart>" + ser(0, "A1", none) + ser(1, "B1", none) + "<c:marker val=\"1\"/></c:lineChart>",
       ChartKind::Line},
      {"<c:lineChart><c:marker val=\"1\"/></c:lineChart>", ChartKind::LineMarkers},
      {"<c:line3DChart><c:grouping val=\"stacked\"/></c:line3DChart>", ChartKind::LineStacked},
      {"<c:lineChart><c:grouping val=\"percentStacked\"/></c:lineChart>", ChartKind::LineStacked100},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + ser(0, "A1", hidden_line) + "</c:scatterChart>",
       ChartKind::Scatter},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + ser(0, "A1", hidden_line) + ser(1, "B1") +
           "</c:scatterChart>",
       ChartKind::ScatterLines},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/></c:scatterChart>", ChartKind::ScatterLines},
      {"<c:scatterChart><c:scatterStyle val=\"marker\"/>" + ser(0, "A1") + "</c:scatterChart>", ChartKind::Scatter},
      {"<c:pie3DChart/>", ChartKind::Pie},
      {"<c:ofPieChart/>", ChartKind::Pie},
      {"<c:doughnutChart/>", ChartKind::Doughnut},
      {"<c:area3DChart/>", ChartKind::Area},
      {"<c:areaChart><c:grouping val=\"stacked\"/></c:areaChart>", ChartKind::AreaStacked},
      {"<c:bubbleChart/>", ChartKind::Bubble},
      {"<c:radarChart/>", ChartKind::Radar},
      {"<c:stockChart/>", ChartKind::Stock},
  };
  for (const Case& c : cases) {
    const auto chart = read_plot(c.element);
    ASSERT_TRUE(chart) << c.element;
    EXPECT_EQ(chart->kind, c.expected) << c.element;
  }
}

TEST(ChartReaderCombo, GroupsOnOtherAxesAreSecondary) {
  // This column group on axes 1 and 2 is used in both charts below. Only the line group's axis ids
  // change, so the difference in the result comes from them.
  const std::string bar = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + ser(0, "A1:A3") +
                          axis_ids(1, 2) + "</c:barChart>";
  const auto chart = read_plot(bar + "<c:lineChart>" + ser(1, "B1:B3") + "<c:marker val=\"1\"/>" + axis_ids(3, 4) +
                               "</c:lineChart>" + axes(1, 2, "l") + axes(3, 4, "r"));
  ASSERT_TRUE(chart);
  // Two groups of different kinds make a Combo, and the series then carry the kind of the group
  // they came from.
  EXPECT_EQ(chart->kind, ChartKind::Combo);
  ASSERT_EQ(chart->series.size(), 2u);
  EXPECT_EQ(chart->series[0].kind, ChartKind::ColumnClustered);
  EXPECT_FALSE(chart->series[0].secondary);
  EXPECT_EQ(chart->series[1].kind, ChartKind::LineMarkers);
  EXPECT_TRUE(chart->series[1].secondary);

  // With the same axis ids on both groups there is one pair of axes, so the line stays primary
  // although it is a second group.
  const auto shared = read_plot(bar + "<c:lineChart>" + ser(1, "B1:B3") + axis_ids(1, 2) + "</c:lineChart>" +
                                axes(1, 2, "l"));
  ASSERT_TRUE(shared);
  EXPECT_FALSE(shared->series[1].secondary);
}

// The writer puts the secondary group first when the first series is on the
// secondary axis; the primary group is the one that owns the first axes.
TEST(ChartReaderCombo, SecondaryGroupWrittenFirstStaysSecondary) {
  // These bars belong to the secondary line group. Their gap width of 80 differs from the 300 of
  // the primary line group, so the check at the end can tell which one was read.
  const std::string up_down =
      "<c:upDownBars><c:gapWidth val=\"80\"/><c:upBars/><c:downBars/></c:upDownBars>";
  // The file order of groups is line on axes 3 and 4, columns on 1 and 2, line on 1 and 2, while
  // axes 1 and 2 are declared first. A reader that took the first group as primary would get every
  // secondary flag here the wrong way round.
  const auto chart = read_plot(
      "<c:lineChart><c:grouping val=\"standard\"/>" + ser(0, "A1:A3") + up_down + "<c:marker val=\"1\"/>" +
      axis_ids(3, 4) + "</c:lineChart><c:barChart><c:barDir val=\"col\"/>" + ser(1, "B1:B3") +
      "<c:gapWidth val=\"150\"/>" + axis_ids(1, 2) + "</c:barChart><c:lineChart>" + ser(2, "C1:C3") +
      "<c:upDownBars><c:gapWidth val=\"300\"/></c:upDownBars><c:marker val=\"1\"/>" + axis_ids(1, 2) +
      "</c:lineChart>" + axes(1, 2, "l", number_format("0.0")) +
      "<c:catAx><c:axId val=\"3\"/><c:delete val=\"1\"/><c:axPos val=\"b\"/></c:catAx>"
      "<c:valAx><c:axId val=\"4\"/><c:axPos val=\"r\"/>" +
      number_format("0%") + "<c:crosses val=\"max\"/></c:valAx>");
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->kind, ChartKind::Combo);
  ASSERT_EQ(chart->series.size(), 3u);
  EXPECT_TRUE(chart->series[0].secondary);
  EXPECT_EQ(chart->series[0].kind, ChartKind::LineMarkers);
  EXPECT_FALSE(chart->series[1].secondary);
  EXPECT_EQ(chart->series[1].kind, ChartKind::ColumnClustered);
  EXPECT_FALSE(chart->series[2].secondary);
  // The formats follow the same split: y is the code of value axis 2, and y2 that of value axis 4.
  EXPECT_EQ(chart->axis_number_formats.y, "0.0");
  EXPECT_EQ(chart->axis_number_formats.y2, "0%");
  EXPECT_FALSE(chart->axis_number_formats.x);
  // Up/down bars belong to the primary line group only.
  ASSERT_TRUE(chart->up_down_bars);
  // The first line group also has up/down bars but is secondary, so its 80 is passed over.
  EXPECT_EQ(chart->up_down_bars->gap_width, 300);
}

TEST(ChartReaderCombo, EveryGroupOnSecondaryAxes) {
  // Both groups use axes 3 and 4, and no group uses the pair declared first. They still count as
  // secondary, so the choice rests on the declared axes and not on the groups being compared with
  // each other.
  const auto chart = read_plot("<c:lineChart>" + ser(0, "A1") + axis_ids(3, 4) + "</c:lineChart><c:areaChart>" +
                               ser(1, "B1") + axis_ids(3, 4) + "</c:areaChart>" +
                               axes(1, 2, "l", number_format("0.0")) + axes(3, 4, "r", number_format("0%")));
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 2u);
  EXPECT_TRUE(chart->series[0].secondary);
  EXPECT_TRUE(chart->series[1].secondary);
  EXPECT_EQ(chart->series[1].kind, ChartKind::Area);
  // The first value axis still supplies the y format even though no series is plotted on it.
  EXPECT_EQ(chart->axis_number_formats.y, "0.0");
  EXPECT_EQ(chart->axis_number_formats.y2, "0%");
}

TEST(ChartReaderCombo, SeriesComeBackInTheirPlottingOrder) {
  // Grouped by element in the file: 0 and 2 in the columns, 1 in the line.
  const std::string columns = "<c:barChart>" + ser(0, "A1") + ser(2, "C1") + axis_ids(1, 2) + "</c:barChart>";
  // The indexes 0, 2 and 1 in file order must come back as 0, 1, 2. The line series therefore
  // lands between the two column series and takes its kind along.
  const auto chart = read_plot(columns + "<c:lineChart>" + ser(1, "B1") + "<c:marker val=\"0\"/>" + axis_ids(1, 2) +
                               "</c:lineChart>" + axes(1, 2, "l"));
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 3u);
  EXPECT_EQ(chart->series[0].values, "A1");
  EXPECT_EQ(chart->series[1].values, "B1");
  EXPECT_EQ(chart->series[1].kind, ChartKind::Line);
  EXPECT_EQ(chart->series[2].values, "C1");
  EXPECT_EQ(chart->series[2].kind, ChartKind::ColumnClustered);

  // A series order that the plot does not follow wins over document order.
  const auto reordered = read_plot("<c:barChart>" + ser(1, "B1") + ser(0, "A1") + "</c:barChart>");
  ASSERT_TRUE(reordered);
  // Orders 1 and 0 inside a single group are sorted too, so A1 comes first.
  EXPECT_EQ(reordered->series[0].values, "A1");
  // Sorting does not make the chart a combo: with one group, the series' own kind stays unset.
  EXPECT_FALSE(reordered->series[0].kind);

  // Without an order on every series the file's order stands.
  const auto unordered = read_plot("<c:barChart>" + ser(1, "B1") +
                                   "<c:ser><c:val><c:numRef><c:f>A1</c:f></c:numRef></c:val></c:ser></c:barChart>");
  ASSERT_TRUE(unordered);
  // The second series has neither idx nor order. Taking the missing order as 0 would move A1 to
  // the front, so B1 staying first shows that the sort is left out altogether.
  EXPECT_EQ(unordered->series[0].values, "B1");
}

TEST(ChartReaderCombo, GroupWithoutAxesIsNotSecondary) {
  // A pie has no axis ids at all. That must not be read as "on other axes", or every pie in a
  // combo would end up on the secondary side.
  const auto chart = read_plot("<c:barChart>" + ser(0, "A1") + axis_ids(1, 2) + "</c:barChart><c:pieChart>" +
                               ser(1, "B1") + "</c:pieChart>" + axes(1, 2, "l"));
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 2u);
  EXPECT_EQ(chart->series[1].kind, ChartKind::Pie);
  EXPECT_FALSE(chart->series[1].secondary);
}

TEST(ChartReaderAxes, TitlesAndFormatsOfCategoryAndXyCharts) {
  // The same title serves the category axis of the first chart and the horizontal value axis of
  // the second. Both must report it as the x title.
  const std::string title = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Months</a:t></a:r></a:p></c:rich>"
                            "</c:tx></c:title>";
  const auto columns = read_plot(
      "<c:barChart>" + ser(0, "A1") + axis_ids(1, 2) +
      "</c:barChart><c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/>" + title + number_format("@") +
      "</c:catAx><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:majorGridlines/><c:title><c:tx><c:strRef>"
      "<c:f>=S!$B$1</c:f></c:strRef></c:tx></c:title>" +
      number_format("0.00%") + "</c:valAx>");
  ASSERT_TRUE(columns);
  EXPECT_EQ(columns->x_title, "Months");
  // An axis title given by a reference without cached text returns the formula with its equals
  // sign, unlike a series name, which loses it.
  EXPECT_EQ(columns->y_title, "=S!$B$1");
  EXPECT_EQ(columns->axis_number_formats.y, "0.00%");
  // The category axis's "@" does not show up in x, although it is marked as not linked to the
  // source.
  EXPECT_FALSE(columns->axis_number_formats.x);
  EXPECT_TRUE(columns->gridlines);

  // A scatter chart has two value axes, so the element name cannot tell x from y. The vertical
  // axis 6 is declared first on purpose: taking axes in file order would swap both the titles and
  // the formats.
  const auto xy = read_plot(
      "<c:scatterChart><c:scatterStyle val=\"marker\"/>" + ser(0, "A1") + axis_ids(5, 6) +
      "</c:scatterChart><c:valAx><c:axId val=\"6\"/><c:axPos val=\"l\"/>" + number_format("0.0") +
      "<c:title><c:tx><c:rich><a:p><a:r><a:t>Up</a:t></a:r></a:p></c:rich></c:tx></c:title></c:valAx>"
      "<c:valAx><c:axId val=\"5\"/><c:axPos val=\"b\"/>" + title +
      "<c:numFmt formatCode=\"0\"/></c:valAx>");
  ASSERT_TRUE(xy);
  EXPECT_EQ(xy->x_title, "Months");
  EXPECT_EQ(xy->y_title, "Up");
  EXPECT_FALSE(xy->axis_number_formats.x);  // linked to the source
  EXPECT_EQ(xy->axis_number_formats.y, "0.0");
  // Neither axis has majorGridlines here, while in the chart above the value axis has them and the
  // flag is true.
  EXPECT_FALSE(xy->gridlines);

  // Number format codes are accepted up to 255 characters. This one has 256, and it is dropped as
  // a whole, not cut to fit.
  const std::string long_code(256, '0');
  const auto too_long = read_plot("<c:barChart>" + ser(0, "A1") + axis_ids(1, 2) + "</c:barChart>" +
                                  axes(1, 2, "l", number_format(long_code)));
  ASSERT_TRUE(too_long);
  EXPECT_FALSE(too_long->axis_number_formats.y);
  // Taking off one character gives 255, the longest code that is kept, so the two charts pin the
  // limit from both sides.
  const auto longest = read_plot("<c:barChart>" + ser(0, "A1") + axis_ids(1, 2) + "</c:barChart>" +
                                 axes(1, 2, "l", number_format(long_code.substr(1))));
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->axis_number_formats.y, long_code.substr(1));
}

TEST(ChartReaderTitles, RichCachedAndReferenceTexts) {
  struct Case {
    std::string title;
    std::optional<std::string> expected;
  };
  // Runs within a paragraph are joined and paragraphs are separated by a line break. Field text is
  // left out, so "20", a field "x" and "24" give "2024". For a reference the cached text is
  // preferred, and the trimmed formula stands in when there is no cache. That is the reverse of a
  // series name, which keeps the reference.
  const Case cases[] = {
      {"<c:title><c:tx><c:rich><a:p><a:r><a:t>Sales</a:t></a:r></a:p><a:p><a:r><a:t>20</a:t></a:r><a:fld><a:t>x"
       "</a:t></a:fld><a:r><a:t>24</a:t></a:r></a:p></c:rich></c:tx></c:title>",
       "Sales\n2024"},
      {"<c:title><c:tx><c:strRef><c:f>S!$A$1</c:f><c:strCache><c:pt idx=\"0\"><c:v>Cached</c:v></c:pt></c:strCache>"
       "</c:strRef></c:tx></c:title>",
       "Cached"},
      {"<c:title><c:tx><c:strRef><c:f> S!$A$1 </c:f></c:strRef></c:tx></c:title>", "S!$A$1"},
      {"<c:title><c:tx><c:rich><a:p/></c:rich></c:tx></c:title>", std::nullopt},
      {"<c:title><c:overlay val=\"0\"/></c:title>", std::nullopt},
  };
  for (const Case& c : cases) {
    // The title is placed before the plot area, and the pie without series is there because a
    // chart space without a plot gives no chart.
    const auto chart = read_chart_xml(chart_space(c.title + plot_area("<c:pieChart/>")));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, c.expected) << c.title;
  }
}

TEST(ChartReaderText, StylesTakeRunThenParagraphThenTextProperties) {
  // The chart gives text properties at several levels at once, so that one read shows both how
  // levels override each other and how unusable values are passed over.
  const auto chart = read_chart_xml(chart_space(
      "<c:title><c:tx><c:rich><a:p><a:pPr><a:defRPr i=\"1\"/></a:pPr><a:r><a:rPr b=\"0\" cap=\"none\"/><a:t>T</a:t>"
      "</a:r></a:p></c:rich></c:tx><c:txPr><a:p><a:pPr><a:defRPr sz=\"1200\" b=\"1\" cap=\"all\"/></a:pPr></a:p>"
      "</c:txPr></c:title>" +
      plot_area("<c:barChart>" + ser(0, "A1") + "<c:dLbls><c:txPr><a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr></a:p>"
                "</c:txPr><c:showVal/></c:dLbls>" + axis_ids(1, 2) + "</c:barChart>" +
                "<c:catAx><c:axId val=\"1\"/><c:txPr><a:p><a:pPr><a:defRPr sz=\"50\" b=\"on\" cap=\" all \"/>"
                "</a:pPr></a:p></c:txPr></c:catAx><c:valAx><c:axId val=\"2\"/><c:txPr><a:p><a:pPr>"
                "<a:defRPr sz=\"1050\" i=\"false\"/></a:pPr></a:p></c:txPr></c:valAx>") +
      "<c:legend><c:legendPos val=\"t\"/></c:legend>"));
  ASSERT_TRUE(chart);
  // The four values come from three levels. The run sets bold off and caps to none, overriding the
  // title's b="1" and "all"; the paragraph adds italic; the size, which neither of them gives,
  // comes from the title's txPr, where 1200 hundredths of a point are 12.
  EXPECT_EQ(chart->text.title, (model::ChartTextStyle{12.0f, false, true, false}));
  // The size 50 would be half a point and is dropped, and "on" is not a boolean the reader
  // accepts, so both stay unset. The caps value is trimmed before it is compared, so " all "
  // counts.
  EXPECT_EQ(chart->text.category_axis, (model::ChartTextStyle{std::nullopt, std::nullopt, std::nullopt, true}));
  // An explicit i="false" is kept as false, distinct from the unset bold beside it. The size 1050
  // gives 10.5 points.
  EXPECT_EQ(chart->text.value_axis, (model::ChartTextStyle{10.5f, std::nullopt, false, false}));
  EXPECT_EQ(chart->text.data_labels, (model::ChartTextStyle{9.0f, std::nullopt, std::nullopt, false}));
  // The legend has a position but no text properties, so its style stays at the default.
  EXPECT_TRUE(chart->text.legend.is_default());
  // A showVal element without a val counts as true.
  EXPECT_TRUE(chart->data_labels);
  EXPECT_EQ(chart->legend, model::LegendPos::Top);
}

TEST(ChartReaderText, DataLabelFontSkipsSeriesLabelsThatOnlyRotate) {
  // The group's labels carry the font, 14 points and bold, but show no values.
  const std::string group_labels =
      "<c:dLbls><c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\" b=\"1\"/></a:pPr><a:endParaRPr/>"
      "</a:p></c:txPr><c:showVal val=\"0\"/></c:dLbls>";
  // The series' labels have text properties too, but those hold a rotation and an empty pPr with
  // no defRPr. Taking the first txPr found would give an empty style and hide the group's font.
  const std::string rotated =
      "<c:dLbls><c:txPr><a:bodyPr rot=\"2700000\"/><a:lstStyle/><a:p><a:pPr/><a:endParaRPr/></a:p></c:txPr>"
      "<c:dLblPos val=\"outEnd\"/><c:showVal val=\"1\"/></c:dLbls>";
  const auto chart = read_plot("<c:barChart>" + ser(0, "A1", rotated) + group_labels + axis_ids(1, 2) +
                               "</c:barChart>");
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->text.data_labels, (model::ChartTextStyle{14.0f, true, std::nullopt, false}));
  // The chart-wide flag follows the group's showVal of 0 and is not raised by the series, which
  // has its own labels switched on.
  EXPECT_FALSE(chart->data_labels);
  ASSERT_TRUE(chart->series[0].labels);
  EXPECT_EQ(chart->series[0].labels->rotation, 45.0f);
}

TEST(ChartReaderSettings, LegendVisibilityBlanksDataTableAndPivot) {
  struct Case {
    std::string rest;
    model::LegendPos legend;
    bool show_hidden;
    model::ChartEmptyCells empty;
  };
  using model::ChartEmptyCells;
  using model::LegendPos;
  // A missing element and one without a val can differ. No legend means None but a bare one means
  // Right; no dispBlanksAs means Gap but a bare one means Zero. Unknown values such as "Zero" with
  // a capital fall back to Gap, and "tr" is folded into Right. Hidden data is shown for an
  // explicit plotVisOnly of 0, not for the unreadable "x".
  const Case cases[] = {
      {"", LegendPos::None, false, ChartEmptyCells::Gap},
      {"<c:legend/><c:plotVisOnly/><c:dispBlanksAs/>", LegendPos::Right, false, ChartEmptyCells::Zero},
      {"<c:legend><c:legendPos val=\"b\"/></c:legend><c:plotVisOnly val=\"0\"/><c:dispBlanksAs val=\"span\"/>",
       LegendPos::Bottom, true, ChartEmptyCells::Span},
      {"<c:legend><c:legendPos val=\"l\"/></c:legend><c:plotVisOnly val=\"x\"/><c:dispBlanksAs val=\"gap\"/>",
       LegendPos::Left, false, ChartEmptyCells::Gap},
      {"<c:legend><c:legendPos val=\"tr\"/></c:legend><c:dispBlanksAs val=\"Zero\"/>", LegendPos::Right, false,
       ChartEmptyCells::Gap},
  };
  for (const Case& c : cases) {
    const auto chart = read_plot("<c:pieChart/>", c.rest);
    ASSERT_TRUE(chart) << c.rest;
    EXPECT_EQ(chart->legend, c.legend) << c.rest;
    EXPECT_EQ(chart->show_hidden_data, c.show_hidden) << c.rest;
    EXPECT_EQ(chart->empty_cells, c.empty) << c.rest;
  }

  // The data table and the pivot source are read from one chart: the table sits inside the plot
  // area, the pivot source is handed to chart_space as a separate argument.
  const auto chart = read_chart_xml(chart_space(
      plot_area("<c:barChart/><c:dTable><c:showHorzBorder val=\"0\"/><c:showVertBorder/><c:showOutline val=\"1\"/>"
                "</c:dTable>"),
      "<c:pivotSource><c:name> [Book.xlsx]Sheet1!PivotTable1 </c:name><c:fmtId val=\"0\"/></c:pivotSource>"));
  ASSERT_TRUE(chart);
  // A bare showVertBorder counts as true like the explicit outline flag. The horizontal border is
  // switched off by its 0, and the remaining flag is false because its element is absent.
  EXPECT_EQ(chart->data_table, (model::ChartDataTable{false, false, true, true}));
  EXPECT_EQ(chart->pivot, "[Book.xlsx]Sheet1!PivotTable1");
  EXPECT_FALSE(chart->up_down_bars);
  // The chart part read here yields no id and no style part, so both fields keep their empty
  // values.
  EXPECT_EQ(chart->id, 0u);
  EXPECT_TRUE(chart->style_part.empty());

  // A pivot name is trimmed before it is tested, so one made of blanks counts as no pivot source
  // rather than as a pivot with an empty name.
  const auto blank_pivot = read_chart_xml(
      chart_space(plot_area("<c:barChart/>"), "<c:pivotSource><c:name> </c:name></c:pivotSource>"));
  ASSERT_TRUE(blank_pivot);
  EXPECT_FALSE(blank_pivot->pivot);
  EXPECT_FALSE(blank_pivot->data_table);
}

TEST(ChartReaderSettings, StyleNumberFromRootFallbackOrChoice) {
  // Builds the alternate-content form of the style number. An empty fallback leaves out the
  // Fallback element entirely, so the cases can tell a missing fallback from one with an unusable
  // value.
  const auto alternate = [](std::string_view choice, std::string_view fallback) {
    std::string xml = "<mc:AlternateContent><mc:Choice Requires=\"c14\"><c14:style val=\"" + std::string(choice) +
                      "\"/></mc:Choice>";
    if (!fallback.empty()) xml += "<mc:Fallback><c:style val=\"" + std::string(fallback) + "\"/></mc:Fallback>";
    return xml + "</mc:AlternateContent>";
  };
  struct Case {
    std::string root;
    std::uint32_t expected;
  };
  // Usable numbers run from 1 to 48, tried in the order root, fallback, choice. The choice is
  // stored with 100 added, so 105 gives 5, while 47 is too small and 149 would give 49. When all
  // sources fail the style is 2. In the case with 105 and 7 both are usable, and the fallback's 7
  // wins.
  const Case cases[] = {
      {"<c:style val=\" 48 \"/>", 48},
      {"<c:style val=\"49\"/>" + alternate("105", ""), 5},
      {"<c:style val=\"49\"/>" + alternate("47", ""), 2},
      {alternate("105", "7"), 7},
      {alternate("149", "0"), 2},
      {"<c:style val=\"0\"/>", 2},
      {"", 2},
  };
  for (const Case& c : cases) {
    const auto chart = read_chart_xml(chart_space(plot_area("<c:pieChart/>"), c.root));
    ASSERT_TRUE(chart) << c.root;
    EXPECT_EQ(chart->style, c.expected) << c.root;
  }
}

TEST(ChartReaderSettings, UpDownBarsOfThePrimaryLineGroup) {
  // Wraps the given content in the up/down bars of a line group on the first axes, which makes it
  // the primary line group whose bars are read.
  const auto bars = [](std::string_view content) {
    return read_plot("<c:lineChart>" + ser(0, "A1") + "<c:upDownBars>" + std::string(content) +
                     "</c:upDownBars>" + axis_ids(1, 2) + "</c:lineChart>" + axes(1, 2, "l"));
  };
  // The gap width has blanks, a percent sign and a value over the limit: " 900% " is read as 900
  // and held to 500.
  const auto chart = bars(
      "<c:gapWidth val=\" 900% \"/><c:upBars><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"40000\"/>"
      "</a:srgbClr></a:solidFill></c:spPr></c:upBars><c:downBars><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\">"
      "<a:alpha val=\"100000\"/></a:srgbClr></a:solidFill></c:spPr></c:downBars>");
  ASSERT_TRUE(chart && chart->up_down_bars);
  // Alpha is in thousandths of a percent, so 40000 gives 40 for the up bars. The down bars' 100000
  // is fully opaque and reads as unset, the same as having no alpha element.
  EXPECT_EQ(*chart->up_down_bars,
            (model::ChartUpDownBars{500, model::Color::rgb(0, 255, 0), model::Color::rgb(255, 0, 0), 40, std::nullopt}));

  const auto plain = bars("<c:gapWidth val=\"wide\"/><c:upBars/>");
  ASSERT_TRUE(plain && plain->up_down_bars);
  // An unreadable gap width and bars without a fill must leave the defaults, so the result equals
  // a freshly made value. The element itself is still enough for the chart to have up/down bars.
  EXPECT_EQ(*plain->up_down_bars, model::ChartUpDownBars{});

  // Up/down bars are taken from line groups; the same element in a stock chart is not carried into
  // the model.
  const auto stock = read_plot("<c:stockChart>" + ser(0, "A1") + "<c:upDownBars/>" + axis_ids(1, 2) +
                               "</c:stockChart>");
  ASSERT_TRUE(stock);
  EXPECT_FALSE(stock->up_down_bars);
}

// Opens a workbook and returns the parsed root of its first chart part. A file that cannot be
// opened, a package that does not load and a chart part that is absent or unreadable all give
// nullopt, and the tests below then skip instead of failing.
std::optional<package::XmlElement> fixture_chart(const char* workbook) {
  const std::filesystem::path path = std::filesystem::path(YXO_SHARED_FIXTURES_DIR) / workbook;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The braces still choose the iterator-pair constructor, because stream iterators do not convert
  // to bytes. The file must be opened in binary mode, or newline translation on some platforms
  // would damage the zip data.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto package = package::open_package(bytes);
  if (!package.ok()) return std::nullopt;
  auto root = package::read_xml_package_part(*package, "xl/charts/chart1.xml");
  // Two checks are needed: the read can fail, or it can succeed and hold no element.
  if (!root.ok() || !*root) return std::nullopt;
  // The first star unwraps the result and the second the optional inside it. The move is written
  // out because this is not a plain local variable, and without it the whole element tree would be
  // copied.
  return std::move(**root);
}

TEST(ChartReaderRealFiles, ClusteredColumnsWithThemeColours) {
  // This workbook exercises the reader on a complete chart part, with the many elements that the
  // short strings above leave out.
  const auto root = fixture_chart("any_sheets.xlsx");
  if (!root) GTEST_SKIP() << "fixture missing";
  const auto chart = read_chart_part(*root);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->kind, ChartKind::ColumnClustered);
  ASSERT_EQ(chart->series.size(), 2u);
  EXPECT_EQ(chart->series[0].values, "Visible!$A$1:$A$3");
  EXPECT_EQ(chart->series[1].values, "Visible!$B$1:$B$3");
  // The series colours are theme references and stay so: the theme indexes 4 and 5 are the first
  // two accents, and they are not resolved to RGB values.
  EXPECT_EQ(chart->series[0].color, model::Color::theme(4, 0));
  EXPECT_EQ(chart->series[1].color, model::Color::theme(5, 0));
  EXPECT_FALSE(chart->series[0].name);
  EXPECT_FALSE(chart->series[0].labels);
  EXPECT_FALSE(chart->title);  // an automatic title has no text of its own
  // Although the title has no text, its style is still read, so the font survives even where there
  // is nothing to print in it.
  EXPECT_EQ(chart->text.title, (model::ChartTextStyle{14.0f, false, false, false}));
  EXPECT_EQ(chart->text.category_axis, (model::ChartTextStyle{9.0f, false, false, false}));
  EXPECT_EQ(chart->legend, model::LegendPos::Bottom);
  EXPECT_EQ(chart->style, 2u);
  EXPECT_TRUE(chart->gridlines);
  EXPECT_FALSE(chart->data_labels);
  EXPECT_FALSE(chart->show_hidden_data);
  EXPECT_EQ(chart->empty_cells, model::ChartEmptyCells::Gap);
  // No axis format is reported for this chart, so the axes keep following their source cells.
  EXPECT_TRUE(chart->axis_number_formats.is_empty());
}

TEST(ChartReaderRealFiles, PieWithNamedSeries) {
  // A pie with two series checks that both are read, although a pie usually draws just one.
  const auto root = fixture_chart("issue438.xlsx");
  if (!root) GTEST_SKIP() << "fixture missing";
  const auto chart = read_chart_part(*root);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->kind, ChartKind::Pie);
  ASSERT_EQ(chart->series.size(), 2u);
  // The names are cell references here, and they come back as formulas and not as the cell texts.
  EXPECT_EQ(chart->series[0].name, "Sheet1!$A$1");
  EXPECT_EQ(chart->series[0].values, "Sheet1!$A$2:$A$5");
  EXPECT_EQ(chart->series[1].name, "Sheet1!$B$1");
  EXPECT_EQ(chart->series[1].values, "Sheet1!$B$2:$B$5");
  EXPECT_FALSE(chart->series[0].color);  // only its points are coloured
  EXPECT_EQ(chart->legend, model::LegendPos::Bottom);
  // A pie has no axes and therefore no gridlines to report.
  EXPECT_FALSE(chart->gridlines);
  EXPECT_EQ(chart->text.legend.size, 9.0f);
}

}  // namespace
}  // namespace chart_reader_test
}  // namespace tabloom::io::xlsx
