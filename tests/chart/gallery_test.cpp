// The chart gallery: every chart kind drawn from one small workbook, with
// legends, a data table, trend lines and error bars, written as an SVG file
// into the build folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chart/render.h"
#include "chart/resolve.h"
#include "chart_test_util.h"
#include "svg_writer.h"

namespace tabloom::chart {
namespace {

using model::ChartKind;
using model::LegendPos;

// About the advance of a sans-serif face.
class GalleryMeasure final : public TextMeasure {
 public:
  // Counts characters, not bytes: a UTF-8 continuation byte has 10 as its top two bits and is
  // skipped, so a two-byte letter adds one. "Jan" at size 10 comes to 3 × 10 × 0.56 = 16.8, and
  // 18.6 in bold.
  float measure(std::string_view text, float size, bool bold) const override {
    std::size_t chars = 0;
    for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return static_cast<float>(chars) * size * (bold ? 0.62f : 0.56f);
  }
};

// Fills one sheet whose layout the reference strings in gallery_charts rely on. put takes a
// zero-based row and column, so the months land in A2:A9, the three named series in B to D with
// their headers in row 1, the stock prices in E to H and the bubble sizes in I. Moving a column
// here means changing the references there.
model::Workbook gallery_workbook() {
  model::Workbook wb;
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug"};
  const double north[] = {120, 135, 150, 142, 170, 185, 178, 200};
  const double south[] = {80, 95, 90, 110, 105, 125, 130, 128};
  // Starts below zero, so the stacked, 100% and waterfall charts that use this column also have to
  // draw a negative value.
  const double west[] = {-20, 15, 35, 30, 45, 40, 60, 55};
  const double open[] = {100, 104, 101, 108, 112, 109, 115, 118};
  const double high[] = {106, 107, 109, 113, 115, 117, 120, 121};
  const double low[] = {98, 100, 99, 104, 107, 106, 111, 114};
  const double close[] = {104, 101, 108, 112, 109, 115, 118, 116};
  const double size[] = {3, 8, 5, 12, 6, 9, 4, 10};
  testing::put(wb, 0, 1, core::Value::text("North"));
  testing::put(wb, 0, 2, core::Value::text("South"));
  testing::put(wb, 0, 3, core::Value::text("West"));
  for (std::uint32_t i = 0; i < 8; ++i) {
    testing::put(wb, i + 1, 0, core::Value::text(months[i]));
    testing::put(wb, i + 1, 1, core::Value::number(north[i]));
    testing::put(wb, i + 1, 2, core::Value::number(south[i]));
    testing::put(wb, i + 1, 3, core::Value::number(west[i]));
    testing::put(wb, i + 1, 4, core::Value::number(open[i]));
    testing::put(wb, i + 1, 5, core::Value::number(high[i]));
    testing::put(wb, i + 1, 6, core::Value::number(low[i]));
    testing::put(wb, i + 1, 7, core::Value::number(close[i]));
    testing::put(wb, i + 1, 8, core::Value::number(size[i]));
  }
  const double samples[] = {12, 15, 17, 18, 19, 21, 22, 22, 23, 24, 25, 25, 26, 27, 29, 31, 34, 38, 45, 60};
  // Columns K and L have no header: their twenty numbers start in row 1, so their references run
  // from 1 to 20 and not from 2 to 9.
  for (std::uint32_t i = 0; i < 20; ++i) testing::put(wb, i, 10, core::Value::number(samples[i]));
  // L is K read backwards and rescaled: L1 is 60 × 0.8 + 5 = 53 and L20 is 12 × 0.8 + 5 = 14.6. As
  // K rises down the sheet, L falls, which gives the scatter chart a downward trend to fit.
  for (std::uint32_t i = 0; i < 20; ++i) testing::put(wb, i, 11, core::Value::number(samples[19 - i] * 0.8 + 5));
  return wb;
}

// All three arguments are texts for the resolver to read. A name may be a cell reference or a
// literal with its own quotes inside the C++ string, as in "\"Open\"". Without a third argument
// the series takes the eight months as its categories.
model::Series series(const char* values, const char* name, const char* categories = "Sheet1!$A$2:$A$9") {
  model::Series s;
  s.values = values;
  s.name = name;
  s.categories = categories;
  return s;
}

// Builds the charts in the order in which they are tiled on the page. A kind that is added to the
// enum needs a chart here, or the coverage check at the end of the test fails.
std::vector<model::Chart> gallery_charts() {
  std::vector<model::Chart> out;
  // Numbers the chart from 1 by its place in the list and returns a pointer into the vector. The
  // pointer holds only until the next call, because push_back may move the elements, so a chart
  // has to be adjusted before the following one is added.
  auto add = [&](ChartKind kind, std::string title, std::vector<model::Series> s, LegendPos legend = LegendPos::Right) {
    model::Chart c;
    c.id = static_cast<std::uint32_t>(out.size() + 1);
    c.kind = kind;
    c.title = std::move(title);
    c.series = std::move(s);
    c.legend = legend;
    out.push_back(std::move(c));
    return &out.back();
  };
  const auto n = series("Sheet1!$B$2:$B$9", "Sheet1!$B$1");
  const auto s = series("Sheet1!$C$2:$C$9", "Sheet1!$C$1");
  const auto w = series("Sheet1!$D$2:$D$9", "Sheet1!$D$1");
  model::Chart* c = add(ChartKind::ColumnClustered, "Clustered columns with a data table", {n, s, w}, LegendPos::Bottom);
  c->data_table = model::ChartDataTable{};
  c->series[0].error_bars.push_back(model::ErrorBars{});
  c->series[0].error_bars[0].amount = model::ErrorAmount::percentage(5);
  add(ChartKind::ColumnStacked, "Stacked columns", {n, s, w}, LegendPos::Top);
  add(ChartKind::ColumnStacked100, "100% stacked columns", {n, s, w});
  c = add(ChartKind::BarClustered, "Bars with labels", {n, s});
  c->data_labels = true;
  add(ChartKind::BarStacked, "Stacked bars", {n, s, w}, LegendPos::Bottom);
  add(ChartKind::BarStacked100, "100% stacked bars", {n, s, w});
  c = add(ChartKind::Line, "Line with a linear trend", {n, s});
  c->series[0].trendlines.push_back(model::Trendline{});
  c->series[0].trendlines[0].forward = 2;
  c->series[0].trendlines[0].display_equation = true;
  c->series[0].trendlines[0].display_r_squared = true;
  c = add(ChartKind::LineMarkers, "Lines with markers, smoothed", {n, s}, LegendPos::Bottom);
  c->series[1].smooth = true;
  add(ChartKind::LineStacked, "Stacked lines", {n, s, w});
  add(ChartKind::LineStacked100, "100% stacked lines", {n, s, w}, LegendPos::Top);
  add(ChartKind::Area, "Area", {s, w}, LegendPos::Top);
  add(ChartKind::AreaStacked, "Stacked areas", {n, s, w});
  add(ChartKind::AreaStacked100, "100% stacked areas", {n, s, w}, LegendPos::Bottom);
  // Series 0 gets no kind of its own and leaves the choice to the combo rules, while the other two
  // are set to lines. Series 2 alone goes to the secondary axis.
  c = add(ChartKind::Combo, "Combo with a secondary axis", {n, s, w});
  c->series[2].kind = ChartKind::Line;
  c->series[2].secondary = true;
  c->series[1].kind = ChartKind::Line;
  c = add(ChartKind::Pie, "Pie", {n});
  c->data_labels = true;
  add(ChartKind::Doughnut, "Doughnut", {s}, LegendPos::Left);
  add(ChartKind::Sunburst, "Sunburst", {n}, LegendPos::None);
  add(ChartKind::Radar, "Radar", {n, s}, LegendPos::Bottom);
  // For the scatter kinds the categories argument carries the x values: here K gives x and L gives
  // y.
  c = add(ChartKind::Scatter, "Scatter with error bars and a trend", {series("Sheet1!$L$1:$L$20", "\"Measured\"", "Sheet1!$K$1:$K$20")});
  c->series[0].error_bars.push_back(model::ErrorBars{});
  c->series[0].error_bars[0].amount = model::ErrorAmount::fixed(3);
  c->series[0].trendlines.push_back(model::Trendline{});
  c->series[0].trendlines[0].kind = model::TrendlineKind::polynomial(2);
  c->series[0].trendlines[0].display_equation = true;
  add(ChartKind::ScatterLines, "Scatter with lines", {series("Sheet1!$C$2:$C$9", "\"South\"", "Sheet1!$B$2:$B$9")});
  c = add(ChartKind::Bubble, "Bubbles", {series("Sheet1!$C$2:$C$9", "\"Sales\"", "Sheet1!$B$2:$B$9")}, LegendPos::Bottom);
  // Refers to column I, which gallery_workbook fills from its size array, one number for each of
  // the eight points.
  c->series[0].bubble_sizes = "Sheet1!$I$2:$I$9";
  add(ChartKind::Histogram, "Histogram", {series("Sheet1!$K$1:$K$20", "\"Samples\"", "")}, LegendPos::None);
  add(ChartKind::BoxWhisker, "Box and whisker", {series("Sheet1!$K$1:$K$20", "\"K\""), series("Sheet1!$L$1:$L$20", "\"L\"")});
  c = add(ChartKind::Waterfall, "Waterfall", {w}, LegendPos::Bottom);
  c->data_labels = true;
  add(ChartKind::Funnel, "Funnel", {n}, LegendPos::None);
  c = add(ChartKind::Treemap, "Treemap", {n});
  c->data_labels = true;
  // The four series follow the order given in the title, and columns E to H were filled in that
  // same order.
  add(ChartKind::Stock, "Stock (open, high, low, close)",
      {series("Sheet1!$E$2:$E$9", "\"Open\""), series("Sheet1!$F$2:$F$9", "\"High\""),
       series("Sheet1!$G$2:$G$9", "\"Low\""), series("Sheet1!$H$2:$H$9", "\"Close\"")},
      LegendPos::None);
  return out;
}

// Resolves and renders each chart into a 400 × 300 tile, checks the scene, and appends its SVG to
// one body that is written at the end. The checks in the loop are EXPECTs, so a chart that fails
// one still appears in the picture.
TEST(ChartGalleryTest, EveryKindDrawsAndTheGalleryIsWritten) {
  const model::Workbook wb = gallery_workbook();
  const GalleryMeasure measure;
  const auto charts = gallery_charts();
  constexpr float kW = 400, kH = 300;
  constexpr int kColumns = 4;
  std::string body;
  // One flag per kind, indexed by the enum's value. This needs Combo to be the last enumerator: a
  // kind after it would index past the end of the vector.
  std::vector<bool> kinds(static_cast<std::size_t>(ChartKind::Combo) + 1, false);
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const ResolvedChart r = resolve_chart(wb, 0, charts[i]);
    const ChartScene scene = render_chart(charts[i], r, kW, kH, measure);
    kinds[static_cast<std::size_t>(charts[i].kind)] = true;
    // Background, title and something of the plot.
    EXPECT_GT(scene.size(), 3u) << *charts[i].title;
    const auto texts = testing::texts_of(scene);
    // Looks for the title as one whole text, so a title that was shortened or split over several
    // texts would not be found.
    EXPECT_NE(std::find(texts.begin(), texts.end(), *charts[i].title), texts.end()) << *charts[i].title;
    // Tiles run from left to right, 10 units apart. Chart 5 goes to column 5 % 4 = 1 and row 5 / 4
    // = 1, at (410, 310); the row has to be an integer division, done before the cast.
    body += testing::scene_to_svg(scene, static_cast<float>(i % kColumns) * (kW + 10),
                                  static_cast<float>(i / kColumns) * (kH + 10));
  }
  // Sparklines under the charts.
  const float spark_top = static_cast<float>((charts.size() + kColumns - 1) / kColumns) * (kH + 10);
  std::vector<std::optional<double>> spark;
  // A sine wave that swings between about -10 and 10, so that the column and win/loss kinds get
  // values on both sides of zero.
  for (int i = 0; i < 24; ++i) spark.push_back(std::sin(i * 0.6) * 10);
  // Leaves a gap inside the row of values, which all three sparkline kinds have to get past.
  spark[9].reset();
  const model::SparklineKind sk[] = {model::SparklineKind::Line, model::SparklineKind::Column, model::SparklineKind::WinLoss};
  for (int k = 0; k < 3; ++k) {
    const ChartScene s = render_sparkline(sk[k], spark, Rgba::hex(0x156082), k == 0, 160, 24);
    EXPECT_FALSE(s.empty());
    body += testing::scene_to_svg(s, static_cast<float>(k) * 170, spark_top);
  }
  // Reports a missing kind by its enum value, and goes on to list the others that are missing.
  for (std::size_t k = 0; k < kinds.size(); ++k) EXPECT_TRUE(kinds[k]) << "kind " << k << " missing from the gallery";
  const float total_w = kColumns * (kW + 10);
  // 27 charts in four columns take (27 + 3) / 4 = 7 rows, so the sparklines start at 7 × 310 =
  // 2170 and the page is 2210 high. The 40 units hold the sparklines' height of 24 and a margin.
  const float total_h = spark_top + 40;
  // The folder has to exist before the stream is opened, because ofstream creates a file but no
  // directories.
  std::filesystem::create_directories(YXO_CHART_GALLERY_DIR);
  std::ofstream out(std::string(YXO_CHART_GALLERY_DIR) + "/gallery.svg");
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << testing::svg_num(total_w) << "\" height=\""
      << testing::svg_num(total_h) << "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#f0f0f0\"/>\n"
      << body << "</svg>\n";
  // A file that could not be opened leaves the stream in a failed state, which shows up here and
  // not at the opening.
  EXPECT_TRUE(out.good());
}

}  // namespace
}  // namespace tabloom::chart
