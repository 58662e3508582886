// Writing extended chart parts: well-formed text that reads back as the same
// chart through the hidden chart-data names, the chart data list, series
// ids, names, fills, data points and the axes of each kind.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/addr.h"
#include "io/xlsx/chart/internal/chartex.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/internal/workbook_part.h"
#include "model/workbook.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {
namespace chartex_writer_test {
namespace {

using core::Value;
using model::ChartKind;
using package::XmlElement;

// The round-trip test walks this list, giving each kind the same full_chart. Nothing ties the list
// to the ChartKind enum, so a kind that is not entered here is not round-tripped.
constexpr ChartKind kExtendedKinds[] = {ChartKind::Histogram, ChartKind::Waterfall, ChartKind::Funnel,
                                        ChartKind::Treemap,   ChartKind::Sunburst,  ChartKind::BoxWhisker};

// The fatal assertion needs a void function and leaves only this helper. A bad address therefore
// fails the test, but the caller goes on building with that cell missing.
void put(model::Sheet& sheet, const char* a1, Value value) {
  const auto at = core::CellRef::parse_a1(a1);
  ASSERT_TRUE(at.has_value()) << a1;
  sheet.cells.insert(at->row, at->col, model::Cell::from_value(std::move(value)));
}

// Sheet "Other", then "Data" with categories in A2:A5, a name in B1, values
// in B2:B5 and C2:C5 and a row of five numbers in B7:F7.
model::Workbook data_workbook() {
  model::Workbook workbook = model::Workbook::without_sheets();
  workbook.push_sheet(model::Sheet::new_named("Other"));
  model::Sheet data = model::Sheet::new_named("Data");
  const char* categories[] = {"a", "b", "c", "d"};
  const double profit[] = {5, -2, 3, -1};
  // Row i + 2 gets categories[i], profit[i] and i + 1, so i = 0 fills A2 "a", B2 5, C2 1 and i = 3
  // fills A5 "d", B5 -1, C5 4.
  for (int i = 0; i < 4; ++i) {
    const std::string row = std::to_string(i + 2);
    put(data, ("A" + row).c_str(), Value::text(categories[i]));
    put(data, ("B" + row).c_str(), Value::number(profit[i]));
    put(data, ("C" + row).c_str(), Value::number(i + 1));
  }
  put(data, "B1", Value::text("Profit"));
  // These cells back the third series of full_chart, whose values run along a row instead of down
  // a column.
  for (const char* cell : {"B7", "C7", "D7", "E7", "F7"}) put(data, cell, Value::number(1));
  // The push order fixes the sheet index: "Data" comes second and so matches kDataSheet.
  workbook.push_sheet(std::move(data));
  return workbook;
}

// Index of "Data" in data_workbook. It must change if the sheets there are reordered.
constexpr std::size_t kDataSheet = 1;

XmlElement parse(const std::string& text) {
  // The function returns a value, so it cannot use a fatal assertion. Text that does not parse
  // records a failure and yields a default element, and the test carries on.
  auto root = XmlElement::parse(text);
  EXPECT_TRUE(root.ok()) << text;
  return root.ok() ? std::move(*root) : XmlElement();
}

// The chart as the workbook reader ends up with it: the part read back, its
// "_xlchart.v1.{n}" names replaced by the formulas the workbook part writer
// stores for `chart_data`.
std::optional<model::Chart> read_back(const std::string& part, const std::vector<std::string>& chart_data) {
  // At this stage the series still hold the hidden names as their formulas. A part the reader does
  // not accept ends here as an empty optional, which the callers assert on.
  auto chart = read_chartex_part(parse(part));
  if (!chart) return chart;
  model::Workbook names_from = data_workbook();
  // Going through workbook text makes the names pass the real writer and the real parser. The
  // callback maps each index to itself, so the sheets keep their positions.
  const std::string workbook_xml =
      "<workbook><definedNames>" +
      defined_names_xml(names_from, chart_data, [](std::size_t i) { return i; }) +
      "</definedNames></workbook>";
  // A second, fresh workbook stands in for the one being loaded, so the chart formulas can reach
  // it only through the defined names in the text above.
  model::Workbook reader = data_workbook();
  const auto chart_names = read_active_sheet_and_names(parse(workbook_xml), {0, 1}, 0, reader);
  // The chart has to be on its sheet before the names are resolved, because resolve_chart_names
  // receives only the names and the workbook and changes the chart in place.
  reader.sheet_mut(kDataSheet)->charts.push_back(*chart);
  resolve_chart_names(chart_names, reader);
  return reader.sheet(kDataSheet)->charts.front();
}

// Sets every field that expect_same_chart compares one by one. Tests start from this chart and
// then cut the series or override single fields, so a change here reaches nearly all of them.
model::Chart full_chart(ChartKind kind) {
  model::Chart chart;
  chart.id = 7;
  chart.kind = kind;
  // The ampersand and angle brackets must be escaped to keep the part well formed. The CR LF is
  // there because XML line-end handling turns an unescaped pair into a single LF, which would not
  // compare equal.
  chart.title = "Sales & <costs>\r\nby \"region\"";
  chart.x_title = "Bins";
  chart.y_title = "Count";
  chart.legend = model::LegendPos::Bottom;
  chart.data_labels = true;
  chart.gridlines = true;
  model::Series first;
  // A literal name with spaces around its quotes, which is written as the bare word Total.
  first.name = "  \"Total\" ";
  first.categories = "Data!$A$2:$A$5";
  first.values = "Data!$B$2:$B$5";
  first.color = model::Color::rgb(0x12, 0x34, 0x56);
  model::Series second;
  // A name given as a cell reference, which must come back unchanged, unlike the quoted literal of
  // the first series.
  second.name = "Data!$B$1";
  // No sheet prefix here: the text has to survive as typed and must not come back qualified with
  // "Data!".
  second.categories = "$A$2:$A$5";
  second.values = "Data!$C$2:$C$5";
  // Name, categories and colour stay unset, so this series checks that absent fields are read back
  // as absent.
  model::Series third;
  third.values = "Data!$B$7:$F$7";
  chart.series = {first, second, third};
  return chart;
}

// Compares field by field first so that a failure names the field that differs. The whole-chart
// comparison at the end then catches whatever the list above it leaves out.
void expect_same_chart(const model::Chart& back, const model::Chart& expected) {
  EXPECT_EQ(back.kind, expected.kind);
  EXPECT_EQ(back.title, expected.title);
  EXPECT_EQ(back.x_title, expected.x_title);
  EXPECT_EQ(back.y_title, expected.y_title);
  EXPECT_EQ(back.legend, expected.legend);
  EXPECT_EQ(back.data_labels, expected.data_labels);
  EXPECT_EQ(back.gridlines, expected.gridlines);
  // Must be fatal: with differing sizes the loop below could index past the end of the expected
  // series.
  ASSERT_EQ(back.series.size(), expected.series.size());
  for (std::size_t i = 0; i < back.series.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.series[i].name, expected.series[i].name);
    EXPECT_EQ(back.series[i].categories, expected.series[i].categories);
    EXPECT_EQ(back.series[i].values, expected.series[i].values);
    EXPECT_EQ(back.series[i].color, expected.series[i].color);
  }
  // And every field the part does not carry is at its default.
  EXPECT_TRUE(back == expected);
}

// Tells for which kinds the value axis title and the gridlines survive. Funnel is left out
// although it has an axis, since its single axis is the category one.
bool has_value_axis(ChartKind kind) {
  return kind == ChartKind::Histogram || kind == ChartKind::Waterfall || kind == ChartKind::BoxWhisker;
}

TEST(ChartexWriter, EveryKindReadsBackWithTheFieldsThePartCarries) {
  const model::Workbook workbook = data_workbook();
  for (const ChartKind kind : kExtendedKinds) {
    SCOPED_TRACE(std::string(model::variant_name(kind)));
    const model::Chart chart = full_chart(kind);
    // A new list for each kind makes the numbering start at 0 again, in step with the names that
    // read_back builds from the same list.
    std::vector<std::string> chart_data;
    const std::string part = write_chartex_part(workbook, kDataSheet, chart, chart_data);
    const auto back = read_back(part, chart_data);
    ASSERT_TRUE(back.has_value());

    model::Chart expected = chart;
    // The reader leaves the id at its default and does not recover the 7 set by full_chart.
    expected.id = 0;
    expected.series[0].name = "Total";  // a literal loses its quotes
    // A histogram part holds a value dimension but no category dimension, so the categories cannot
    // come back.
    if (kind == ChartKind::Histogram) {
      for (model::Series& series : expected.series) series.categories.reset();
    }
    // Without axes there is no place for an axis title, so these two kinds lose the x title as
    // well.
    const bool has_axes = kind != ChartKind::Treemap && kind != ChartKind::Sunburst;
    if (!has_axes) expected.x_title.reset();
    // Funnel keeps its x title but loses the y title and gridlines here, while Treemap and
    // Sunburst end up without all three.
    if (!has_value_axis(kind)) {
      expected.y_title.reset();
      expected.gridlines = false;
    }
    expect_same_chart(*back, expected);
  }
}

TEST(ChartexWriter, LegendGridlinesAndEmptyTitlesReadBack) {
  const model::Workbook workbook = data_workbook();
  for (const model::LegendPos legend :
       {model::LegendPos::None, model::LegendPos::Top, model::LegendPos::Left, model::LegendPos::Right}) {
    // BoxWhisker has both axes, so a title or gridline that is absent after reading comes from the
    // settings below and not from the kind. The Bottom legend is already covered by the round trip
    // of full_chart.
    model::Chart chart = full_chart(ChartKind::BoxWhisker);
    chart.legend = legend;
    chart.gridlines = false;
    chart.data_labels = false;
    // An empty title does not survive as an empty string: it reads back as no title at all, and
    // the same holds for the axis title below.
    chart.title = "";
    chart.x_title = "";
    chart.y_title.reset();
    std::vector<std::string> chart_data;
    // read_back takes the list by reference and uses it only once the writer has returned, so it
    // sees the filled list whatever order the arguments are evaluated in.
    const auto back = read_back(write_chartex_part(workbook, kDataSheet, chart, chart_data), chart_data);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->legend, legend);
    EXPECT_FALSE(back->gridlines);
    EXPECT_FALSE(back->data_labels);
    EXPECT_EQ(back->title, std::nullopt);
    EXPECT_EQ(back->x_title, std::nullopt);
  }
}

TEST(ChartexWriter, ThePartIsOneLineAfterTheDeclaration) {
  std::vector<std::string> chart_data;
  model::Chart chart = full_chart(ChartKind::Waterfall);
  // The title from full_chart contains a line break of its own. A plain one keeps the check on the
  // layout the writer produces.
  chart.title = "One line";
  const std::string part = write_chartex_part(data_workbook(), kDataSheet, chart, chart_data);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  ASSERT_TRUE(part.starts_with(declaration));
  // The search starts behind the declaration, because the declaration itself ends in the one
  // newline that is allowed.
  EXPECT_EQ(part.find('\n', declaration.size()), std::string::npos);
  // Being found exactly at declaration.size() proves that nothing stands between the declaration
  // and the root, and that the chart data is the root's first child.
  EXPECT_EQ(part.find("<cx:chartSpace xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                      "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chartData>"),
            declaration.size());
}

// The cx:f texts of each cx:data element, in document order.
std::vector<std::string> data_formulas(const XmlElement& root) {
  std::vector<std::string> out;
  // Elements are looked up without their cx: prefix, as the parser's names leave it off.
  for (const XmlElement& data : root.child("chartData")->children_named("data")) {
    // Every dimension is visited, so a series with categories gives two formulas, the categories
    // first and then the values.
    for (const XmlElement& dimension : data.children) {
      if (const XmlElement* f = dimension.child("f")) out.push_back(f->text);
    }
  }
  return out;
}

TEST(ChartexWriter, ChartsOfOneSaveNumberTheirFormulasOnOneList) {
  const model::Workbook workbook = data_workbook();
  model::Chart first = full_chart(ChartKind::Funnel);
  first.series.resize(2);
  // Replaces the cell reference with a literal, so the list holds just categories and values: two
  // series with two formulas each take the numbers 0 to 3.
  first.series[1].name = "Second";
  std::vector<std::string> chart_data;
  const XmlElement one = parse(write_chartex_part(workbook, kDataSheet, first, chart_data));
  EXPECT_EQ(data_formulas(one),
            (std::vector<std::string>{"_xlchart.v1.0", "_xlchart.v1.1", "_xlchart.v1.2", "_xlchart.v1.3"}));
  EXPECT_EQ(chart_data,
            (std::vector<std::string>{"Data!$A$2:$A$5", "Data!$B$2:$B$5", "$A$2:$A$5", "Data!$C$2:$C$5"}));

  // The second chart is handed the same list, and the writer appends to it. A histogram adds only
  // its values, which take number 4, the size of the list before the call. That formula already
  // stands at index 1, yet it gets a new entry: equal formulas are not shared.
  model::Chart second = full_chart(ChartKind::Histogram);
  second.series.resize(1);
  const XmlElement two = parse(write_chartex_part(workbook, kDataSheet, second, chart_data));
  EXPECT_EQ(data_formulas(two), std::vector<std::string>{"_xlchart.v1.4"});
  ASSERT_EQ(chart_data.size(), 5u);
  EXPECT_EQ(chart_data[4], "Data!$B$2:$B$5");
}

TEST(ChartexWriter, ValuesThatAreNoReferenceStillGetAName) {
  model::Chart chart = full_chart(ChartKind::Waterfall);
  chart.series.resize(1);
  // With the categories gone, the values are the only formula and take number 0.
  chart.series[0].categories.reset();
  chart.series[0].values = "{1,2,3}";
  std::vector<std::string> chart_data;
  const XmlElement root = parse(write_chartex_part(data_workbook(), kDataSheet, chart, chart_data));
  EXPECT_EQ(chart_data, std::vector<std::string>{"{1,2,3}"});
  EXPECT_EQ(data_formulas(root), std::vector<std::string>{"_xlchart.v1.0"});
  EXPECT_EQ(root.child("chartData")->child("data")->child("numDim")->attr("type"), "val");
  // An array literal points at no cells, and the series is written without data point elements.
  EXPECT_EQ(root.child_path({"chart", "plotArea", "plotAreaRegion", "series", "dataPt"}), nullptr);
}

// A series without the attribute adds an empty string instead of being skipped, so positions in
// the result still match series positions.
std::vector<std::string> unique_ids(const XmlElement& root) {
  std::vector<std::string> out;
  for (const XmlElement& series :
       root.child_path({"chart", "plotArea", "plotAreaRegion"})->children_named("series")) {
    out.emplace_back(series.attr("uniqueId").value_or(""));
  }
  return out;
}

TEST(ChartexWriter, SeriesIdsJoinTheChartIdAndThePosition) {
  model::Chart chart = full_chart(ChartKind::Sunburst);
  // The last group of twelve digits is the chart id in eight hex digits followed by the series
  // position in four: 255 with position 1 gives 000000FF and 0001.
  chart.id = 255;
  std::vector<std::string> chart_data;
  EXPECT_EQ(unique_ids(parse(write_chartex_part(data_workbook(), kDataSheet, chart, chart_data))),
            (std::vector<std::string>{"{00000000-0000-0000-0000-000000FF0000}",
                                      "{00000000-0000-0000-0000-000000FF0001}",
                                      "{00000000-0000-0000-0000-000000FF0002}"}));
  // This id fills all eight digits, so it would show any cut or sign problem in the id half.
  chart.id = 0xDEADBEEF;
  // The added series are empty but still get ids. The eleventh has position 10, written 000A,
  // which shows that the position is hexadecimal too.
  chart.series.resize(11);
  const auto ids = unique_ids(parse(write_chartex_part(data_workbook(), kDataSheet, chart, chart_data)));
  ASSERT_EQ(ids.size(), 11u);
  EXPECT_EQ(ids.back(), "{00000000-0000-0000-0000-DEADBEEF000A}");
}

// What one chart kind must write. The lists are compared as a whole, so the order of axes and of
// layout children counts as well as their presence.
struct AxisCase {
  ChartKind kind;
  std::vector<std::string> axis_ids;
  // Compared only when the kind has axes, hence the empty text for Treemap and Sunburst.
  std::string gap_width;
  std::string value_type;
  bool categories;
  std::vector<std::string> layout;  // children of cx:layoutPr
};

TEST(ChartexWriter, AxesDimensionsAndLayoutFollowTheKind) {
  const std::vector<AxisCase> cases = {
      {ChartKind::Histogram, {"0", "1"}, "0", "val", false, {"binning"}},
      {ChartKind::Waterfall, {"0", "1"}, "0.5", "val", true, {}},
      {ChartKind::Funnel, {"0"}, "0.06", "val", true, {}},
      {ChartKind::BoxWhisker, {"0", "1"}, "1", "val", true, {"visibility", "statistics"}},
      {ChartKind::Treemap, {}, "", "size", true, {"parentLabelLayout"}},
      {ChartKind::Sunburst, {}, "", "size", true, {}},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(std::string(model::variant_name(c.kind)));
    std::vector<std::string> chart_data;
    const XmlElement root =
        parse(write_chartex_part(data_workbook(), kDataSheet, full_chart(c.kind), chart_data));
    const XmlElement* plot_area = root.child_path({"chart", "plotArea"});
    ASSERT_NE(plot_area, nullptr);
    std::vector<std::string> ids;
    for (const XmlElement& axis : plot_area->children_named("axis"))
      ids.emplace_back(axis.attr("id").value_or(""));
    EXPECT_EQ(ids, c.axis_ids);
    // The category scaling is expected on the first axis; kinds without axes have nothing to look
    // up.
    if (!c.axis_ids.empty()) {
      EXPECT_EQ(plot_area->child("axis")->child("catScaling")->attr("gapWidth"), c.gap_width);
    }
    const XmlElement* data = root.child_path({"chartData", "data"});
    EXPECT_EQ(data->child("strDim") != nullptr, c.categories);
    EXPECT_EQ(data->child("numDim")->attr("type"), c.value_type);
    const XmlElement* series = plot_area->child_path({"plotAreaRegion", "series"});
    std::vector<std::string> layout;
    // A missing cx:layoutPr leaves the list empty, which is what the cases with no layout children
    // expect.
    if (const XmlElement* properties = series->child("layoutPr")) {
      for (const XmlElement& child : properties->children) layout.push_back(child.name);
    }
    EXPECT_EQ(layout, c.layout);
    // Settles what the list alone cannot: an empty cx:layoutPr would also give an empty list, but
    // here the last child must then be dataId. Where there is a layout, it has to come last.
    EXPECT_EQ(series->children.back().name, c.layout.empty() ? "dataId" : "layoutPr");
  }
}

// The colour element inside each cx:spPr/a:solidFill of the first series,
// and whether the fill has a line.
std::string series_fill(const XmlElement& series) {
  const XmlElement* fill = series.child_path({"spPr", "solidFill"});
  // An empty result stands for no fill, so it cannot be mistaken for a colour, which has at least
  // a name and a colon.
  if (fill == nullptr || fill->children.empty()) return {};
  const XmlElement& color = fill->children.front();
  std::string out = color.name + ":" + std::string(color.attr("val").value_or(""));
  if (series.child_path({"spPr", "ln"}) != nullptr) out += "+line";
  return out;
}

TEST(ChartexWriter, SeriesFillsFallBackToTheAccentOfTheirPosition) {
  model::Chart chart = full_chart(ChartKind::Funnel);
  // Only the first three series come from full_chart; positions 3 to 7 are new ones without a
  // colour. Eight are enough to run past the six accents: position 6 wraps round to accent1.
  chart.series.resize(8);
  // An explicit automatic colour has to behave like no colour and fall back to accent3.
  chart.series[2].color = model::Color::automatic();
  chart.series[7].color = model::Color::theme(5, 0);  // accent2 of the default theme
  for (const ChartKind kind : {ChartKind::Funnel, ChartKind::BoxWhisker}) {
    chart.kind = kind;
    std::vector<std::string> chart_data;
    const XmlElement root = parse(write_chartex_part(data_workbook(), kDataSheet, chart, chart_data));
    std::vector<std::string> fills;
    for (const XmlElement& series :
         root.child_path({"chart", "plotArea", "plotAreaRegion"})->children_named("series")) {
      fills.push_back(series_fill(series));
    }
    // The box plot gives each fill an outline as well, while the colours stay the same as for the
    // funnel.
    const std::string line = kind == ChartKind::BoxWhisker ? "+line" : "";
    // A theme colour is written as its RGB value in the workbook theme.
    const std::vector<std::string> expected = {"srgbClr:123456" + line,    "schemeClr:accent2" + line,
                                               "schemeClr:accent3" + line, "schemeClr:accent4" + line,
                                               "schemeClr:accent5" + line, "schemeClr:accent6" + line,
                                               "schemeClr:accent1" + line, "srgbClr:E97132" + line};
    EXPECT_EQ(fills, expected);
  }
}

TEST(ChartexWriter, LiteralNamesLoseTheirQuotesOnly) {
  // Outer spaces go only together with a pair of quotes, so " Plain " keeps its spaces. A lone
  // quote is not a pair and stays, and two quotes with nothing between them leave an empty name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"Total\"", "Total"}, {"  \"Total\"  ", "Total"}, {" Plain ", " Plain "}, {"\"", "\""},
      {"\"\"", ""},           {"A & B <1>", "A & B <1>"},
  };
  for (const auto& [name, written] : cases) {
    model::Chart chart = full_chart(ChartKind::Treemap);
    chart.series.resize(1);
    chart.series[0].name = name;
    std::vector<std::string> chart_data;
    const XmlElement root = parse(write_chartex_part(data_workbook(), kDataSheet, chart, chart_data));
    const XmlElement* data =
        root.child_path({"chart", "plotArea", "plotAreaRegion", "series", "tx", "txData"});
    ASSERT_NE(data, nullptr) << name;
    // A literal is stored as a value only; a formula here would make it a reference.
    EXPECT_EQ(data->child("f"), nullptr) << name;
    EXPECT_EQ(data->child("v")->text, written) << name;
    // The two entries are the categories and the values, so the literal name has added none.
    EXPECT_EQ(chart_data.size(), 2u) << name;
  }
}

}  // namespace
}  // namespace chartex_writer_test
}  // namespace tabloom::io::xlsx
