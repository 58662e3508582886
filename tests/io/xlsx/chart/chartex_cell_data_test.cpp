// Extended chart parts written from the cells behind the series: waterfall
// decreases and treemap segments as data points, series names that refer to
// a cell, and the direction of one-row references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/addr.h"
#include "io/xlsx/chart/internal/chartex.h"
#include "model/workbook.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {
namespace chartex_cell_data_test {
namespace {

using core::Value;
using model::ChartKind;
using package::XmlElement;

// One sheet "Data": A1 "Profit", A2:A5 5, -2, 3, -1, B2:B4 the texts x, y, z,
// C1:G1 five numbers, C3 TRUE.
model::Workbook data_workbook() {
  model::Workbook workbook = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Data");
  // Rows and columns count from zero here, so put(2, 2, ...) fills C3.
  const auto put = [&sheet](std::uint32_t row, std::uint32_t col, Value value) {
    sheet.cells.insert(row, col, model::Cell::from_value(std::move(value)));
  };
  put(0, 0, Value::text("Profit"));
  // The decreases are at positions 1 and 3 of A2:A5, which are the point indexes the waterfall
  // test expects.
  const double profit[] = {5, -2, 3, -1};
  for (std::uint32_t i = 0; i < 4; ++i) put(i + 1, 0, Value::number(profit[i]));
  const char* texts[] = {"x", "y", "z"};
  for (std::uint32_t i = 0; i < 3; ++i) put(i + 1, 1, Value::text(texts[i]));
  // Each cell holds its own column index, so C1 is 2 and G1 is 6. The series name test relies on
  // the 2 in C1.
  for (std::uint32_t col = 2; col < 7; ++col) put(0, col, Value::number(col));
  // Lies within B2:C4, the range that tests texts and a boolean together.
  put(2, 2, Value::boolean(true));
  workbook.push_sheet(std::move(sheet));
  return workbook;
}

// Each call writes against a fresh data workbook. The writer appends its formulas to chart_data,
// so the caller's entries stay and shift the numbering. On a parse failure the test is marked
// failed and an empty element is returned.
XmlElement write(const model::Chart& chart, std::vector<std::string>& chart_data) {
  auto root = XmlElement::parse(write_chartex_part(data_workbook(), 0, chart, chart_data));
  EXPECT_TRUE(root.ok());
  return root.ok() ? std::move(*root) : XmlElement();
}

// The series share one values reference and have no colour, which leaves the automatic accents in
// force.
model::Chart chart_of(ChartKind kind, std::size_t series_count, const std::string& values) {
  model::Chart chart;
  chart.kind = kind;
  chart.series.resize(series_count);
  for (model::Series& series : chart.series) series.values = values;
  return chart;
}

// The region must exist and index must be below the number of series; neither is checked. The
// result refers into root, which the caller has to keep.
const XmlElement& series_at(const XmlElement& root, std::size_t index) {
  const XmlElement* region = root.child_path({"chart", "plotArea", "plotAreaRegion"});
  auto it = region->children_named("series").begin();
  for (std::size_t i = 0; i < index; ++i) ++it;
  return *it;
}

// "idx:accentN" for each data point of a series.
std::vector<std::string> data_points(const XmlElement& series) {
  std::vector<std::string> out;
  for (const XmlElement& point : series.children_named("dataPt")) {
    const XmlElement* color = point.child_path({"spPr", "solidFill", "schemeClr"});
    // A point without a scheme colour gives a bare "1:", so it fails the comparison instead of
    // vanishing from the list.
    out.push_back(std::string(point.attr("idx").value_or("")) + ":" +
                  std::string(color ? color->attr("val").value_or("") : ""));
    // Data points may carry a fill but no outline of their own.
    EXPECT_EQ(point.child_path({"spPr", "ln"}), nullptr);
  }
  return out;
}

TEST(ChartexCellData, WaterfallDecreasesTakeTheNextAccent) {
  std::vector<std::string> chart_data;
  // Six series go once round the accents. Series 0 uses accent1, so its decreases take accent2;
  // series 5 uses accent6, and its decreases wrap round to accent1.
  const XmlElement root = write(chart_of(ChartKind::Waterfall, 6, "Data!$A$2:$A$5"), chart_data);
  EXPECT_EQ(data_points(series_at(root, 0)), (std::vector<std::string>{"1:accent2", "3:accent2"}));
  EXPECT_EQ(data_points(series_at(root, 1)), (std::vector<std::string>{"1:accent3", "3:accent3"}));
  EXPECT_EQ(data_points(series_at(root, 5)), (std::vector<std::string>{"1:accent1", "3:accent1"}));
}

TEST(ChartexCellData, TextsAndBooleansAreNoDecreases) {
  std::vector<std::string> chart_data;
  // The range covers three texts, TRUE and two blank cells, none of which is a number below zero.
  const XmlElement root = write(chart_of(ChartKind::Waterfall, 1, "Data!$B$2:$C$4"), chart_data);
  EXPECT_TRUE(data_points(series_at(root, 0)).empty());
}

TEST(ChartexCellData, TreemapAndSunburstSegmentsCycleTheAccentsWithoutASeriesColour) {
  for (const ChartKind kind : {ChartKind::Treemap, ChartKind::Sunburst}) {
    model::Chart chart = chart_of(kind, 2, "Data!$B$2:$B$4");
    // An explicit series colour applies to all segments, so the second series must get no data
    // points.
    chart.series[1].color = model::Color::rgb(1, 2, 3);
    std::vector<std::string> chart_data;
    const XmlElement root = write(chart, chart_data);
    EXPECT_EQ(data_points(series_at(root, 0)),
              (std::vector<std::string>{"0:accent1", "1:accent2", "2:accent3"}));
    EXPECT_TRUE(data_points(series_at(root, 1)).empty());
  }
}

TEST(ChartexCellData, OtherKindsAndUnusableValuesGiveNoDataPoints) {
  // The first three kinds never colour single points, even with negative values. The others could,
  // but their values lead to no cells: an unknown sheet, a literal array and a name the workbook
  // does not define.
  for (const auto& [kind, values] :
       std::vector<std::pair<ChartKind, std::string>>{{ChartKind::Funnel, "Data!$A$2:$A$5"},
                                                      {ChartKind::BoxWhisker, "Data!$A$2:$A$5"},
                                                      {ChartKind::Histogram, "Data!$A$2:$A$5"},
                                                      {ChartKind::Waterfall, "Nowhere!$A$2:$A$5"},
                                                      {ChartKind::Treemap, "{1,2,3}"},
                                                      {ChartKind::Sunburst, "Sales"}}) {
    std::vector<std::string> chart_data;
    const XmlElement root = write(chart_of(kind, 1, values), chart_data);
    EXPECT_TRUE(data_points(series_at(root, 0)).empty()) << values;
  }
}

TEST(ChartexCellData, DataPointsStopAfterTenThousandValues) {
  std::vector<std::string> chart_data;
  // Blank cells count as segments too: column B has three texts, yet the points run on until the
  // limit cuts the 20000 rows short.
  const XmlElement root = write(chart_of(ChartKind::Treemap, 1, "Data!$B$1:$B$20000"), chart_data);
  const auto points = data_points(series_at(root, 0));
  ASSERT_EQ(points.size(), 10'000u);
  // The accents repeat every six points: 9999 leaves a remainder of 3 when divided by 6, which is
  // the fourth accent.
  EXPECT_EQ(points.back(), "9999:accent4");
}

TEST(ChartexCellData, ANameThatRefersToACellCarriesItsTextAfterTheDataFormulas) {
  model::Chart chart = chart_of(ChartKind::Funnel, 3, "Data!$A$2:$A$5");
  chart.series[0].name = "Data!$A$1";
  chart.series[0].categories = "Data!$B$2:$B$5";
  chart.series[1].name = "\"Literal\"";
  chart.series[2].name = "$C$1:$D$1";
  // The list already has one entry, which must survive and take index 0, so the formulas of this
  // chart start at 1.
  std::vector<std::string> chart_data{"from an earlier chart"};
  const XmlElement root = write(chart, chart_data);
  // Categories and values are added series by series, and the names follow after all of them, at 5
  // and 6. Repeated formulas are not merged, and the quoted literal name refers to no cell and
  // adds no entry.
  EXPECT_EQ(chart_data,
            (std::vector<std::string>{"from an earlier chart", "Data!$B$2:$B$5", "Data!$A$2:$A$5",
                                      "Data!$A$2:$A$5", "Data!$A$2:$A$5", "Data!$A$1", "$C$1:$D$1"}));
  const XmlElement* first = series_at(root, 0).child_path({"tx", "txData"});
  ASSERT_NE(first, nullptr);
  // The number at the end is the position of the formula in chart_data, where entry 5 is
  // Data!$A$1.
  EXPECT_EQ(first->child("f")->text, "_xlchart.v1.5");
  EXPECT_EQ(first->child("v")->text, "Profit");
  const XmlElement* third = series_at(root, 2).child_path({"tx", "txData"});
  ASSERT_NE(third, nullptr);
  ASSERT_NE(first->child("f"), nullptr);
  ASSERT_NE(third->child("f"), nullptr);
  EXPECT_EQ(third->child("f")->text, "_xlchart.v1.6");
  EXPECT_EQ(third->child("f")->attr("dir"), "row");
  // The name covers C1:D1, and its cached text is that of the first cell, the number 2.
  EXPECT_EQ(third->child("v")->text, "2");
}

TEST(ChartexCellData, OnlyReferencesOfOneRowAndSeveralColumnsRunByRow) {
  // A single cell and a range of two rows stay without a direction, while a whole row such as 1:1
  // has one. A reference without a sheet name counts, but one to a sheet the workbook lacks does
  // not, although it has the same shape.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Data!$C$1:$G$1", true},  {"C1:G1", true},    {"Data!$A$1:$A$5", false},  {"Data!$C$1", false},
      {"Data!$C$1:$G$2", false}, {"Data!1:1", true}, {"Other!$C$1:$G$1", false},
  };
  for (const auto& [values, by_row] : cases) {
    std::vector<std::string> chart_data;
    const XmlElement root = write(chart_of(ChartKind::Funnel, 1, values), chart_data);
    const XmlElement* f = root.child_path({"chartData", "data", "numDim", "f"});
    ASSERT_NE(f, nullptr);
    // By column is the default and is expressed by leaving the attribute out, hence the empty
    // optional.
    EXPECT_EQ(f->attr("dir"), by_row ? std::optional<std::string_view>("row") : std::nullopt) << values;
  }
}

}  // namespace
}  // namespace chartex_cell_data_test
}  // namespace tabloom::io::xlsx
