// The c:ser element: index and order, literal names, line, fill and marker
// properties per chart-type element, data labels and their positions, trend
// lines and error bars, and the element order the schema asks for.
#include "io/xlsx/chart/internal/series_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart_test_util.h"
#include "io/xlsx/chart/internal/chart_writer.h"

namespace tabloom::io::xlsx {
namespace series_writer_test {
namespace {

using chart_testing::all_named;
using chart_testing::child_names;
using chart_testing::must_child;
using chart_testing::series_named;
using chart_testing::val_of;
using model::ChartKind;
using model::LabelPosition;
using Names = std::vector<std::string>;

// Shared fixture for tests that don't depend on cell contents. Tests that need known cells or a
// defined name build their own book with data_workbook instead.
const model::Workbook& workbook() { return chart_testing::default_workbook(); }

package::XmlElement ser_of(const model::Series& series, const PlotGroup& group, bool chart_labels = false,
                           std::size_t index = 0) {
  // Parsing the written text back lets the tests compare elements and attributes instead of raw
  // strings. The final argument 0 is the sheet index passed for the series, and the empty braces
  // give the chart labels a default text style.
  return chart_testing::xml(
      write_chart_series(series, index, group, ChartLabels{chart_labels, {}}, workbook(), 0));
}

// Tests get the group from the kind through plot_group_for_kind, so the group they pass to the
// writer and the one they look up in schema_of cannot disagree.
PlotGroup group_of(ChartKind kind) { return plot_group_for_kind(kind); }

// An explicit colour, as opposed to Color::automatic(), which several tests expect to be written
// as if no colour were set.
const model::Color kRed = model::Color::rgb(0xFF, 0, 0);
// A text style with nothing set, so a txPr found in labels written with it must come from the
// rotation.
const model::ChartTextStyle kPlain;

// Whether `names` follow the order of `schema`, each name appearing in it.
bool in_schema_order(const Names& names, const Names& schema) {
  // The position moves forward only and stays on a match, so a repeated element such as a second
  // errBars matches the same slot again. Names missing from the input are skipped over. With
  // schema idx, order, tx, the input order, idx stops at slot 1 for order, then runs off the end
  // looking for idx and fails.
  std::size_t at = 0;
  for (const auto& name : names) {
    while (at < schema.size() && schema[at] != name) ++at;
    // Reached for a name that the schema lacks as well as for one that comes too late; both count
    // as out of order.
    if (at == schema.size()) return false;
  }
  return true;
}

// The child sequence of each series type (repeated elements listed once).
Names schema_of(const PlotGroup& group) {
  // The lists say what may appear and in which order, not what must appear. An element the group
  // has to leave out is therefore absent here, so writing it fails the order check just as a
  // misplaced one does.
  switch (group.type) {
    case PlotType::Bar:
      return {"idx",   "order",     "tx",      "spPr", "invertIfNegative",
              "dLbls", "trendline", "errBars", "cat",  "val"};
    // Stock series share the line series sequence, so smooth is permitted here for both. That
    // stock charts leave it out in practice is checked in DataSourcesPerGroup.
    case PlotType::Line:
    case PlotType::Stock:
      return {"idx",       "order",   "tx",  "spPr", "marker", "dLbls",
              "trendline", "errBars", "cat", "val",  "smooth"};
    // No marker, trendline or errBars entry: a rich series that carries trend lines and error bars
    // must lose them in these groups to pass.
    case PlotType::Pie:
    case PlotType::Doughnut:
      return {"idx", "order", "tx", "spPr", "dLbls", "cat", "val"};
    case PlotType::Area:
      return {"idx", "order", "tx", "spPr", "dLbls", "trendline", "errBars", "cat", "val"};
    case PlotType::Scatter:
      return {"idx",       "order",   "tx",   "spPr", "marker", "dLbls",
              "trendline", "errBars", "xVal", "yVal", "smooth"};
    case PlotType::Bubble:
      return {"idx",       "order",   "tx",   "spPr", "invertIfNegative", "dLbls",
              "trendline", "errBars", "xVal", "yVal", "bubbleSize",       "bubble3D"};
    case PlotType::Radar:
      return {"idx", "order", "tx", "spPr", "marker", "dLbls", "cat", "val"};
  }
  // An empty schema makes in_schema_order reject a series with any child, so a plot type without a
  // case above fails the test instead of passing unnoticed.
  return {};
}

// A c:dLbls holds either c:delete alone or the label group in its order.
void expect_valid_labels(const package::XmlElement& labels) {
  const Names names = child_names(labels);
  // With delete present nothing else may stand beside it, so the whole child list is compared, not
  // just the presence of the element.
  if (labels.child("delete")) {
    EXPECT_EQ(names, Names{"delete"});
    return;
  }
  EXPECT_TRUE(in_schema_order(names, {"numFmt", "spPr", "txPr", "dLblPos", "showLegendKey", "showVal",
                                      "showCatName", "showSerName", "showPercent", "showBubbleSize"}));
  // The order check accepts missing names, so the six flags need their own test: each has to be
  // written even when it is off.
  for (const char* flag :
       {"showLegendKey", "showVal", "showCatName", "showSerName", "showPercent", "showBubbleSize"}) {
    EXPECT_NE(labels.child(flag), nullptr) << flag;
  }
}

// Sets nearly all optional parts at once, including ones that some groups must drop. Tests rely on
// this: if an element is absent from the output, the group left it out, not the input.
model::Series rich_series() {
  model::Series series = series_named("\"Rich\"");
  series.categories = "{\"a\",\"b\"}";
  series.bubble_sizes = "{3,4}";
  series.color = kRed;
  // A default trend line is enough here, because only its place among the children matters; its
  // contents are checked in the trend line tests.
  series.trendlines.push_back(model::Trendline{});
  model::ErrorBars x_bar;
  x_bar.direction = model::ErrorBarDirection::X;
  x_bar.amount = model::ErrorAmount::fixed(1);
  model::ErrorBars y_bar;
  y_bar.amount = model::ErrorAmount::percentage(5);
  y_bar.width = 1.5f;
  // The X bar comes first so that groups limited to Y bars have to pass over it to reach the one
  // they can write.
  series.error_bars = {x_bar, y_bar};
  model::SeriesLabels labels;
  labels.value = true;
  labels.rotation = 30;
  labels.position = LabelPosition::Center;
  series.labels = labels;
  series.label_number_format = "0.0";
  return series;
}

// Crosses twelve kinds with a rich and a plain series. The rich one shows that unsupported parts
// are dropped and the rest is ordered; the plain one shows that the short form is ordered too.
TEST(ChartSeriesWriter, ChildrenFollowTheSchemaOfEachSeriesType) {
  const ChartKind kinds[] = {ChartKind::ColumnClustered, ChartKind::BarStacked, ChartKind::Line,
                             ChartKind::LineMarkers,     ChartKind::Pie,        ChartKind::Doughnut,
                             ChartKind::AreaStacked,     ChartKind::Scatter,    ChartKind::ScatterLines,
                             ChartKind::Bubble,          ChartKind::Radar,      ChartKind::Stock};
  for (const ChartKind kind : kinds) {
    for (const bool plain : {false, true}) {
      SCOPED_TRACE(std::string(model::variant_name(kind)) + (plain ? " plain" : " rich"));
      const model::Series series = plain ? series_named("p") : rich_series();
      // Index 7 differs from the helper's default of 0, so a writer that ignored the index would
      // be caught by the idx and order checks.
      const auto ser = ser_of(series, group_of(kind), true, 7);
      EXPECT_TRUE(in_schema_order(child_names(ser), schema_of(group_of(kind))))
          << ::testing::PrintToString(child_names(ser));
      EXPECT_EQ(val_of(ser, "idx"), "7");
      EXPECT_EQ(val_of(ser, "order"), "7");
      // Labels are optional here: a plain series may have no dLbls of its own even though the
      // chart labels are switched on. When the element exists it has to be well formed.
      if (const auto* labels = ser.child("dLbls")) expect_valid_labels(*labels);
    }
  }
}

// A combo chart spreads its series over several plot elements, so the position inside an element
// differs from the position in the model. The index must follow the model, or two elements would
// each start again at 0.
TEST(ChartSeriesWriter, IndexAndOrderAreTheModelPositionInEveryGroup) {
  model::Chart chart;
  chart.kind = ChartKind::Combo;
  // Series 0 and 3 are lines and are also the two on the secondary axis, while the others sit
  // between them in the model. Any numbering by group would give series 3 a different index.
  // Series 1 has no kind of its own and still has to be placed.
  const std::optional<ChartKind> kinds[] = {ChartKind::Line, std::nullopt, ChartKind::Area, ChartKind::Line,
                                            ChartKind::ColumnClustered};
  for (std::size_t i = 0; i < 5; ++i) {
    // The name carries the model position, so a series can be traced after grouping: the one named
    // n3 must have idx 3 wherever it was written.
    model::Series series = series_named("\"n" + std::to_string(i) + "\"");
    series.kind = kinds[i];
    series.secondary = i == 0 || i == 3;
    chart.series.push_back(series);
  }
  const auto root = chart_testing::xml(write_chart_part(workbook(), 0, chart));
  const auto& area = *root.child_path({"chart", "plotArea"});
  std::vector<std::string> seen;
  // Children of plotArea that hold no ser, such as axes, contribute nothing, so the loop needs no
  // list of plot element names.
  for (const auto& element : area.children) {
    for (const auto* ser : all_named(element, "ser")) {
      const std::string name = ser->child_path({"tx", "v"})->text;
      EXPECT_EQ("n" + val_of(*ser, "idx"), name);
      EXPECT_EQ(val_of(*ser, "order"), val_of(*ser, "idx"));
      seen.push_back(name);
    }
  }
  // Series are met in the order of the plot elements, not of the model. After sorting, the
  // comparison shows that none of the five was lost and none written twice.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (Names{"n0", "n1", "n2", "n3", "n4"}));
}

TEST(ChartSeriesWriter, LiteralNames) {
  // A name loses its quotes, and the spaces around them, only when it has both an opening and a
  // closing quote. An unclosed quote or a single quote character stays as text. An unquoted name
  // keeps its outer spaces, and its markup characters must survive escaping and parsing.
  const std::pair<std::string, std::string> cases[] = {
      {"\"A\"", "A"}, {"  \"A B\"  ", "A B"}, {"\"A", "\"A"}, {"\"", "\""}, {"  plain <&> ", "  plain <&> "},
  };
  for (const auto& [name, text] : cases) {
    const auto ser = ser_of(series_named(name), group_of(ChartKind::Line));
    const auto* v = ser.child_path({"tx", "v"});
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->text, text);
  }
  // Without a name the tx element is left out altogether; it is not written empty.
  model::Series unnamed = series_named("x");
  unnamed.name.reset();
  EXPECT_EQ(ser_of(unnamed, group_of(ChartKind::Line)).child("tx"), nullptr);
}

// The series' spPr and marker, each as a short description.
std::string shape_of(const package::XmlElement& ser) {
  std::string out;
  // The line is looked at first, so "fill" is reported only when the shape has no ln of its own.
  if (const auto* ln = ser.child_path({"spPr", "ln"})) {
    out += "line " + std::string(ln->attr("w").value_or("?"));
    out += ln->child("noFill") ? " hidden" : "";
    out += ln->child("solidFill") ? " filled" : "";
  } else if (ser.child_path({"spPr", "solidFill"})) {
    out += "fill";
  }
  // A marker element with symbol none is reported as "marker none". No marker part in the result
  // means that the element itself is missing, which is a different outcome: LineMarkers expects
  // it, Line does not.
  if (const auto* marker = ser.child("marker")) {
    out += "; marker " + val_of(*marker, "symbol");
    // The size is added only for markers with an explicit colour, because in these cases that is
    // where a scatter series carries the colour its hidden line cannot show.
    if (marker->child_path({"spPr", "solidFill", "srgbClr"}))
      out += " size " + val_of(*marker, "size") + " filled";
  }
  if (ser.child("invertIfNegative")) out += "; invert 0";
  return out;
}

TEST(ChartSeriesWriter, ShapeAndMarkersPerGroup) {
  struct Case {
    ChartKind kind;
    std::optional<model::Color> color;
    std::string shape;
  };
  // Widths are in EMU, 12700 to the point: 28575 is 2.25 pt and 19050 is 1.5 pt. Scatter and
  // uncoloured stock series need a hidden line even without a colour, and a plain line needs
  // marker none. An automatic colour gives the same result as no colour, as the two uncoloured
  // scatter rows show.
  const Case cases[] = {
      {ChartKind::Line, kRed, "line 28575 filled; marker none"},
      {ChartKind::LineMarkers, kRed, "line 28575 filled"},
      {ChartKind::Radar, kRed, "line 28575 filled"},
      {ChartKind::ScatterLines, kRed, "line 28575 filled; marker none"},
      {ChartKind::Line, std::nullopt, "; marker none"},
      {ChartKind::Scatter, std::nullopt, "line 19050 hidden"},
      {ChartKind::Scatter, model::Color::automatic(), "line 19050 hidden"},
      {ChartKind::Scatter, kRed, "line 19050 hidden; marker circle size 5 filled"},
      {ChartKind::Stock, std::nullopt, "line 19050 hidden; marker none"},
      {ChartKind::Stock, kRed, "fill; marker none"},
      {ChartKind::ColumnClustered, kRed, "fill; invert 0"},
      {ChartKind::Bubble, std::nullopt, "; invert 0"},
      {ChartKind::Pie, kRed, "fill"},
      {ChartKind::Area, model::Color::automatic(), ""},
  };
  for (const Case& test : cases) {
    model::Series series = series_named("s");
    series.color = test.color;
    EXPECT_EQ(shape_of(ser_of(series, group_of(test.kind))), test.shape) << model::variant_name(test.kind);
  }
  model::Series red = series_named("s");
  red.color = kRed;
  // shape_of says only that a line is filled, so the colour value itself is checked here once, as
  // six hexadecimal digits.
  EXPECT_EQ(
      ser_of(red, group_of(ChartKind::Line)).child_path({"spPr", "ln", "solidFill", "srgbClr"})->attr("val"),
      "FF0000");
}

// The series has both a trend line and error bars, so their absence comes from the group. The area
// chart at the end is the counter-check: the same series does write its trend line there.
TEST(ChartSeriesWriter, NoTrendLinesOrErrorBarsInPieDoughnutAndRadar) {
  for (const ChartKind kind : {ChartKind::Pie, ChartKind::Doughnut, ChartKind::Radar}) {
    const auto ser = ser_of(rich_series(), group_of(kind));
    EXPECT_EQ(ser.child("trendline"), nullptr);
    EXPECT_EQ(ser.child("errBars"), nullptr);
  }
  EXPECT_NE(ser_of(rich_series(), group_of(ChartKind::Area)).child("trendline"), nullptr);
}

TEST(ChartSeriesWriter, LabelPositionsOnlyWhereTheChartTypeAllowsThem) {
  using P = LabelPosition;
  struct Case {
    ChartKind kind;
    std::vector<P> allowed;
  };
  // Bars allow outEnd only when clustered, since the stacked kinds leave it out. Of these groups
  // only pie takes bestFit. An empty list means that no position may be written for the kind at
  // all.
  const Case cases[] = {
      {ChartKind::ColumnClustered, {P::Center, P::InBase, P::InEnd, P::OutEnd}},
      {ChartKind::BarClustered, {P::Center, P::InBase, P::InEnd, P::OutEnd}},
      {ChartKind::ColumnStacked, {P::Center, P::InBase, P::InEnd}},
      {ChartKind::BarStacked100, {P::Center, P::InBase, P::InEnd}},
      {ChartKind::Line, {P::Center, P::Left, P::Right, P::Top, P::Bottom}},
      {ChartKind::LineStacked, {P::Center, P::Left, P::Right, P::Top, P::Bottom}},
      {ChartKind::Scatter, {P::Center, P::Left, P::Right, P::Top, P::Bottom}},
      {ChartKind::Bubble, {P::Center, P::Left, P::Right, P::Top, P::Bottom}},
      {ChartKind::Stock, {P::Center, P::Left, P::Right, P::Top, P::Bottom}},
      {ChartKind::Pie, {P::BestFit, P::Center, P::InEnd, P::OutEnd}},
      {ChartKind::Doughnut, {}},
      {ChartKind::Area, {}},
      {ChartKind::Radar, {}},
  };
  // Each of the 13 kinds is tried with each of these nine positions, 117 combinations. The list is
  // kept by hand, so a new position has to be added here to be covered.
  const P every[] = {P::BestFit, P::Bottom, P::Center, P::InBase, P::InEnd,
                     P::Left,    P::OutEnd, P::Right,  P::Top};
  for (const Case& test : cases) {
    for (const P position : every) {
      model::SeriesLabels labels;
      labels.value = true;
      labels.position = position;
      const auto written =
          chart_testing::xml(write_series_labels(labels, std::nullopt, group_of(test.kind), kPlain));
      const bool allowed =
          std::find(test.allowed.begin(), test.allowed.end(), position) != test.allowed.end();
      // A position the group does not allow is dropped, not replaced by a near one, and the labels
      // are still written. val_of gives "(none)" for a missing element, which lets one comparison
      // cover both outcomes.
      EXPECT_EQ(val_of(written, "dLblPos"), allowed ? std::string(label_position_name(position)) : "(none)")
          << model::variant_name(test.kind) << " " << label_position_name(position);
      expect_valid_labels(written);
    }
  }
}

// No show flag is set, yet the labels have a format, a rotation and a position. Writing delete
// would lose these, so the full group is written with its flags at 0.
TEST(ChartSeriesWriter, HiddenLabelsKeepTheirSettingsWithoutDelete) {
  model::SeriesLabels labels;
  labels.position = LabelPosition::OutEnd;
  labels.rotation = 45;
  const auto pie = chart_testing::xml(write_series_labels(labels, "0.0%", group_of(ChartKind::Pie), kPlain));
  expect_valid_labels(pie);
  EXPECT_EQ(pie.child("delete"), nullptr);
  EXPECT_EQ(must_child(pie, "numFmt").attr("formatCode"), "0.0%");
  // Rotation is in 60000ths of a degree: 45 × 60000 = 2700000.
  EXPECT_EQ(pie.child_path({"txPr", "bodyPr"})->attr("rot"), "2700000");
  EXPECT_EQ(val_of(pie, "dLblPos"), "outEnd");
  // Joining the three flags gives one string to compare; "000" means that value, category name and
  // series name are all off.
  EXPECT_EQ(val_of(pie, "showVal") + val_of(pie, "showCatName") + val_of(pie, "showSerName"), "000");

  // Nothing to keep: deleted labels.
  labels.rotation = 0;
  // The OutEnd position is still set, but area charts accept no position, so it does not count as
  // something to keep. With no format and zero rotation as well, delete is all that remains.
  const auto area =
      chart_testing::xml(write_series_labels(labels, std::nullopt, group_of(ChartKind::Area), kPlain));
  EXPECT_EQ(child_names(area), Names{"delete"});
  EXPECT_EQ(val_of(area, "delete"), "1");
}

TEST(ChartSeriesWriter, LabelFlagsAndRotation) {
  struct Case {
    float rotation;
    std::string rot;  // "(none)": no txPr
  };
  // Rotation is limited to 90 degrees either way, so 120 becomes 90 × 60000 = 5400000 and -200
  // becomes -5400000. The product is cut toward zero: -0.0000333 × 60000 is about -1.998 and gives
  // -1. A result of 0, as for 1e-9, and NaN both leave the text properties out.
  const Case cases[] = {{45.0f, "2700000"},    {120.0f, "5400000"},
                        {-200.0f, "-5400000"}, {-0.0000333f, "-1"},
                        {1e-9f, "(none)"},     {std::numeric_limits<float>::quiet_NaN(), "(none)"}};
  for (const Case& test : cases) {
    model::SeriesLabels labels;
    labels.category_name = true;
    labels.rotation = test.rotation;
    const auto written =
        chart_testing::xml(write_series_labels(labels, std::nullopt, group_of(ChartKind::Line), kPlain));
    const auto* body = written.child_path({"txPr", "bodyPr"});
    EXPECT_EQ(body ? std::string(body->attr("rot").value_or("?")) : "(none)", test.rot) << test.rotation;
    // Only the category name is switched on, so "010" shows that the flags are not mixed up, and
    // the unusual rotations must not disturb them.
    EXPECT_EQ(val_of(written, "showVal") + val_of(written, "showCatName") + val_of(written, "showSerName"),
              "010");
  }
}

// The series has no label settings, only a number format. The chart-level labels decide whether
// values are shown, but the format needs a dLbls inside the series to hold it.
TEST(ChartSeriesWriter, ChartLevelLabelsWithASeriesNumberFormat) {
  model::Series series = series_named("s");
  series.label_number_format = "0.0";
  const auto shown = ser_of(series, group_of(ChartKind::ColumnClustered), true);
  const auto& labels = must_child(shown, "dLbls");
  expect_valid_labels(labels);
  EXPECT_EQ(must_child(labels, "numFmt").attr("formatCode"), "0.0");
  EXPECT_EQ(val_of(labels, "showVal"), "1");
  // With chart labels off, a format alone must not make labels appear.
  EXPECT_EQ(ser_of(series, group_of(ChartKind::ColumnClustered), false).child("dLbls"), nullptr);
  // A format of 256 characters is not used. That leaves the series with nothing of its own to say,
  // so it gets no dLbls although the chart labels are on.
  series.label_number_format = std::string(256, '0');
  EXPECT_EQ(ser_of(series, group_of(ChartKind::ColumnClustered), true).child("dLbls"), nullptr);
}

// A series' own dLbls has to repeat the chart-level text style. The test covers both ways such an
// element arises: explicit series labels, and a bare number format on top of chart labels.
TEST(ChartSeriesWriter, SeriesLabelsRepeatTheChartLabelStyle) {
  model::ChartTextStyle style;
  style.size = 9.0f;
  style.bold = true;
  model::SeriesLabels labels;
  labels.value = true;
  labels.rotation = -30.0f;
  const auto rotated =
      chart_testing::xml(write_series_labels(labels, std::nullopt, group_of(ChartKind::Line), style));
  expect_valid_labels(rotated);
  EXPECT_EQ(rotated.child_path({"txPr", "bodyPr"})->attr("rot"), "-1800000");
  // Rotation and font settings share one txPr, so both have to arrive together. The font size is
  // in hundredths of a point: 9 pt becomes 900.
  const auto* def = rotated.child_path({"txPr", "p", "pPr", "defRPr"});
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->attr("sz"), "900");
  EXPECT_EQ(def->attr("b"), "1");

  labels.rotation = 0.0f;
  // With zero rotation and an empty style there is nothing to put into txPr, so the element is
  // left out.
  const auto plain =
      chart_testing::xml(write_series_labels(labels, std::nullopt, group_of(ChartKind::Line), kPlain));
  EXPECT_EQ(plain.child("txPr"), nullptr);

  model::Series series = series_named("s");
  series.label_number_format = "0%";
  // Here the style comes in through ChartLabels, not as a direct argument, because the series has
  // a number format but no labels of its own.
  const auto short_form = chart_testing::xml(
      write_chart_series(series, 0, group_of(ChartKind::Line), ChartLabels{true, style}, workbook(), 0));
  const auto& short_labels = must_child(short_form, "dLbls");
  expect_valid_labels(short_labels);
  EXPECT_EQ(short_labels.child_path({"txPr", "p", "pPr", "defRPr"})->attr("sz"), "900");
}

TEST(ChartSeriesWriter, TrendLineClampsAndUnits) {
  struct Case {
    model::TrendlineKind kind;
    double forward, backward;
    std::optional<float> width;
    Names children;
    std::string order_or_period, w;
  };
  using TK = model::TrendlineKind;
  // Polynomial orders are held between 2 and 6 and moving-average periods between 2 and 255, so 9
  // becomes 6 and 999 becomes 255. Forecasts are written only when positive: 0, -1 and NaN are
  // dropped. Widths at 12700 EMU per point: 2.25 gives 28575, 0.00001 gives 0.127 and so 0, and
  // 5000 is cut to 20116800, which is 1584 pt.
  const Case cases[] = {
      {TK::polynomial(9),
       0,
       -1,
       2.25f,
       {"spPr", "trendlineType", "order", "dispRSqr", "dispEq"},
       "6",
       "28575"},
      {TK::polynomial(1),
       1.5,
       2,
       0.00001f,
       {"spPr", "trendlineType", "order", "forward", "backward", "dispRSqr", "dispEq"},
       "2",
       "0"},
      {TK::moving_average(1),
       NAN,
       0,
       5000.0f,
       {"spPr", "trendlineType", "period", "dispRSqr", "dispEq"},
       "2",
       "20116800"},
      {TK::moving_average(999),
       0,
       0,
       std::nullopt,
       {"trendlineType", "period", "dispRSqr", "dispEq"},
       "255",
       ""},
  };
  for (const Case& test : cases) {
    model::Trendline trendline;
    trendline.kind = test.kind;
    trendline.forward = test.forward;
    trendline.backward = test.backward;
    trendline.width = test.width;
    const auto written = chart_testing::xml(write_trendline(trendline, workbook()));
    EXPECT_EQ(child_names(written), test.children);
    // Both kinds keep their number in the model in the same way but write it under different
    // element names, chosen here by type.
    const auto* count = written.child(test.kind.type == TK::Type::Polynomial ? "order" : "period");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->attr("val"), test.order_or_period);
    // Without width, colour or dash the trend line has no spPr, so there is no line element to
    // read a width from.
    if (!test.width) continue;
    EXPECT_EQ(written.child_path({"spPr", "ln"})->attr("w"), test.w);
  }
}

// The first half sets the optional parts that the clamp table leaves out; the second half takes
// them back one by one and expects their elements to go.
TEST(ChartSeriesWriter, TrendLineNameLineAndLabel) {
  model::Trendline trendline;
  trendline.kind = model::TrendlineKind::plain(model::TrendlineKind::Type::Exponential);
  trendline.name = "";
  trendline.color = kRed;
  trendline.dash = model::LineDash::LgDashDot;
  trendline.intercept = 2.5;
  trendline.display_equation = true;
  const auto written = chart_testing::xml(write_trendline(trendline, workbook()));
  // An empty name still produces a name element, unlike a name that is not set. Displaying the
  // equation adds a trendlineLbl at the very end, after the two display flags.
  EXPECT_EQ(child_names(written),
            (Names{"name", "spPr", "trendlineType", "intercept", "dispRSqr", "dispEq", "trendlineLbl"}));
  const auto& ln = *written.child_path({"spPr", "ln"});
  // Colour and dash are enough to create the line. A width that was not set is left out instead of
  // being filled with a default, while the round cap is still written.
  EXPECT_EQ(ln.attr("w"), std::nullopt);
  EXPECT_EQ(ln.attr("cap"), "rnd");
  EXPECT_EQ(child_names(ln), (Names{"solidFill", "prstDash"}));
  EXPECT_EQ(val_of(ln, "prstDash"), "lgDashDot");
  EXPECT_EQ(val_of(written, "trendlineType"), "exp");
  EXPECT_EQ(val_of(written, "intercept"), "2.5");
  EXPECT_EQ(val_of(written, "dispRSqr") + val_of(written, "dispEq"), "01");

  // An automatic colour does not count as formatting, so once the dash is gone and no width is
  // set, the whole spPr disappears. An infinite intercept has no valid number form and is omitted
  // as well.
  trendline.color = model::Color::automatic();
  trendline.dash.reset();
  trendline.intercept = std::numeric_limits<double>::infinity();
  const auto plain = chart_testing::xml(write_trendline(trendline, workbook()));
  EXPECT_EQ(plain.child("spPr"), nullptr);
  EXPECT_EQ(plain.child("intercept"), nullptr);
}

// Each written error bar as "direction type" (direction "-" when not written).
Names bars_of(const model::Series& series, ChartKind kind) {
  // The writer returns the errBars elements side by side without a parent, so a wrapper is needed
  // to parse more than one, or none. Tests that expect exactly one bar parse the text directly and
  // get the bar as root.
  const auto ser =
      chart_testing::xml("<ser>" + write_series_error_bars(series, group_of(kind), workbook(), 0) + "</ser>");
  Names bars;
  for (const auto* bar : all_named(ser, "errBars")) {
    const std::string dir = val_of(*bar, "errDir");
    // A fixed bar of 1 in a scatter chart reads "x fixedVal 1". The "-" marks a direction that was
    // not written, as distinct from a wrong one.
    bars.push_back((dir == "(none)" ? "-" : dir) + " " + val_of(*bar, "errValType") + " " +
                   val_of(*bar, "val"));
  }
  return bars;
}

// Sides, end cap and line formatting keep their model defaults, so the tests using this helper
// vary direction and amount alone.
model::ErrorBars error_bar(model::ErrorBarDirection direction, model::ErrorAmount amount) {
  model::ErrorBars bar;
  bar.direction = direction;
  bar.amount = std::move(amount);
  return bar;
}

TEST(ChartSeriesWriter, ErrorBarsPerGroup) {
  using D = model::ErrorBarDirection;
  using A = model::ErrorAmount;
  model::Series series = series_named("s");
  // Two Y bars follow one X bar. Each direction takes the first usable bar, so the fixed bar of 2
  // must not show up in any group.
  series.error_bars = {error_bar(D::X, A::fixed(1)), error_bar(D::Y, A::percentage(5)),
                       error_bar(D::Y, A::fixed(2))};
  // Columns and lines take only the Y bar, and columns also leave errDir out. Scatter and area
  // charts take one bar per direction.
  EXPECT_EQ(bars_of(series, ChartKind::ColumnClustered), (Names{"- percentage 5"}));
  EXPECT_EQ(bars_of(series, ChartKind::Line), (Names{"y percentage 5"}));
  EXPECT_EQ(bars_of(series, ChartKind::Scatter), (Names{"x fixedVal 1", "y percentage 5"}));
  EXPECT_EQ(bars_of(series, ChartKind::AreaStacked), (Names{"x fixedVal 1", "y percentage 5"}));

  // Bars keep their model order, here Y before X. A standard error has no amount to write. A fixed
  // amount that is NaN loses its val, but the bar itself stays.
  series.error_bars = {error_bar(D::Y, A::std_err()), error_bar(D::X, A::fixed(NAN))};
  EXPECT_EQ(bars_of(series, ChartKind::Bubble), (Names{"y stdErr (none)", "x fixedVal (none)"}));

  // A custom bar without any source is skipped and leaves its direction free.
  series.error_bars = {error_bar(D::Y, A::custom(std::nullopt, std::nullopt)),
                       error_bar(D::Y, A::std_dev(1.5))};
  EXPECT_EQ(bars_of(series, ChartKind::ColumnClustered), (Names{"- stdDev 1.5"}));
}

TEST(ChartSeriesWriter, ErrorBarLineProperties) {
  model::ErrorBars bar;
  bar.sides = model::ErrorBarSides::Minus;
  bar.no_end_cap = true;
  bar.color = model::Color::automatic();
  model::Series series = series_named("s");
  series.error_bars = {bar};
  const auto auto_color =
      chart_testing::xml(write_series_error_bars(series, group_of(ChartKind::Line), workbook(), 0));
  EXPECT_EQ(child_names(auto_color), (Names{"errDir", "errBarType", "errValType", "noEndCap", "spPr"}));
  EXPECT_EQ(val_of(auto_color, "errBarType"), "minus");
  EXPECT_EQ(val_of(auto_color, "noEndCap"), "1");
  const auto& ln = *auto_color.child_path({"spPr", "ln"});
  // An automatic colour on an error bar leaves an empty ln inside spPr. Trend lines behave
  // differently: there the same colour leaves no spPr at all.
  EXPECT_TRUE(ln.attributes.empty());
  EXPECT_TRUE(ln.children.empty());

  series.error_bars[0].color = kRed;
  series.error_bars[0].width = -1.0f;
  series.error_bars[0].dash = model::LineDash::SysDot;
  const auto styled =
      chart_testing::xml(write_series_error_bars(series, group_of(ChartKind::Line), workbook(), 0));
  const auto& styled_ln = *styled.child_path({"spPr", "ln"});
  // A negative width is treated as not set, so no w attribute appears, while colour and dash are
  // still written, in that order.
  EXPECT_TRUE(styled_ln.attributes.empty());
  EXPECT_EQ(child_names(styled_ln), (Names{"solidFill", "prstDash"}));
}

// Sheet1: A1 "Sales", A2:A3 months, B2:B3 numbers; a workbook-level name Total.
model::Workbook data_workbook() {
  model::Workbook book;
  // A new workbook already has a sheet at index 0. Cells are addressed by row, then column, both
  // from zero, so (1, 0) is A2 and (2, 1) is B3.
  model::Sheet* sheet = book.sheet_mut(0);
  sheet->set_cell(0, 0, model::Cell::from_value(core::Value::text("Sales")));
  sheet->set_cell(1, 0, model::Cell::from_value(core::Value::text("Jan")));
  sheet->set_cell(2, 0, model::Cell::from_value(core::Value::text("Feb")));
  sheet->set_cell(1, 1, model::Cell::from_value(core::Value::number(4)));
  sheet->set_cell(2, 1, model::Cell::from_value(core::Value::number(5)));
  // The empty second field leaves the name without a sheet of its own, so it applies to the whole
  // workbook.
  book.names.push_back(model::DefinedName{"Total", std::nullopt, "Sheet1!$B$2:$B$3", {}, false});
  return book;
}

// An unquoted name is tried as a reference, then as a defined name, and is a literal only when
// neither fits.
TEST(ChartSeriesWriter, NamesThatAreReferencesOrDefinedNames) {
  const model::Workbook book = data_workbook();
  const auto reference = chart_testing::xml(
      write_chart_series(series_named("=Sheet1!$A$1"), 0, group_of(ChartKind::Line), ChartLabels{}, book, 0));
  const auto& str_ref = *reference.child_path({"tx", "strRef"});
  // The leading equals sign is dropped from the formula, and the cell's present text goes into the
  // cache beside it.
  EXPECT_EQ(must_child(str_ref, "f").text, "Sheet1!$A$1");
  EXPECT_EQ(str_ref.child_path({"strCache", "pt", "v"})->text, "Sales");

  const auto name = chart_testing::xml(
      write_chart_series(series_named("Total"), 0, group_of(ChartKind::Line), ChartLabels{}, book, 0));
  // A defined name is written with the [0]! prefix, which stands for the workbook itself. It must
  // not also appear as literal text.
  EXPECT_EQ(name.child_path({"tx", "strRef", "f"})->text, "[0]!Total");
  EXPECT_EQ(name.child_path({"tx", "v"}), nullptr);
  // Not a name of this workbook: a literal.
  const auto literal = chart_testing::xml(
      write_chart_series(series_named("Other"), 0, group_of(ChartKind::Line), ChartLabels{}, book, 0));
  EXPECT_EQ(literal.child_path({"tx", "v"})->text, "Other");
}

TEST(ChartSeriesWriter, DataSourcesPerGroup) {
  const model::Workbook book = data_workbook();
  // One series with smoothing on and text categories goes through all the groups, so differences
  // in the output come from the group alone.
  model::Series series = series_named("s", "Sheet1!$B$2:$B$3");
  series.categories = "Sheet1!$A$2:$A$3";
  series.smooth = true;
  struct Case {
    ChartKind kind;
    Names sources;  // the children after the labels, trend lines and error bars
  };
  const Case cases[] = {
      {ChartKind::ColumnClustered, {"cat", "val"}},
      {ChartKind::Line, {"cat", "val", "smooth"}},
      {ChartKind::Stock, {"cat", "val"}},
      {ChartKind::Pie, {"cat", "val"}},
      {ChartKind::Scatter, {"xVal", "yVal", "smooth"}},
      {ChartKind::Bubble, {"xVal", "yVal", "bubbleSize", "bubble3D"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(model::variant_name(test.kind)));
    const auto ser =
        chart_testing::xml(write_chart_series(series, 3, group_of(test.kind), ChartLabels{}, book, 0));
    Names names = child_names(ser);
    // Keeps just the last entries, as many as the case lists. What comes before them differs from
    // group to group and is covered by the schema test.
    names.erase(names.begin(), names.end() - static_cast<std::ptrdiff_t>(test.sources.size()));
    EXPECT_EQ(names, test.sources);
    // Smoothing is set on the series in each case but written only for the line and scatter
    // groups; the others have to ignore it, stock charts included.
    EXPECT_EQ(val_of(ser, "smooth"), test.sources.back() == "smooth" ? "1" : "(none)");
    const auto* first = ser.child(test.sources[0]);
    const auto* values = ser.child(test.sources[1]);
    ASSERT_TRUE(first && values);
    // The same text cells are written as a string reference under cat but as a numeric reference
    // under xVal.
    EXPECT_EQ(first->child_path({first->name == "cat" ? "strRef" : "numRef", "f"})->text, "Sheet1!$A$2:$A$3");
    // The range B2:B3 covers two cells, so the cache must announce two points.
    EXPECT_EQ(values->child_path({"numRef", "numCache", "ptCount"})->attr("val"), "2");
  }
  // Bubbles without sizes take their sizes from the values.
  const auto bubble =
      chart_testing::xml(write_chart_series(series, 0, group_of(ChartKind::Bubble), ChartLabels{}, book, 0));
  EXPECT_EQ(bubble.child_path({"bubbleSize", "numRef", "f"})->text, "Sheet1!$B$2:$B$3");
  // Scatter points without categories have no x values.
  series.categories.reset();
  const auto scatter =
      chart_testing::xml(write_chart_series(series, 0, group_of(ChartKind::Scatter), ChartLabels{}, book, 0));
  EXPECT_EQ(scatter.child("xVal"), nullptr);
  EXPECT_NE(scatter.child("yVal"), nullptr);
}

TEST(ChartSeriesWriter, CustomErrorBarsWriteOnlyUsableSources) {
  using A = model::ErrorAmount;
  model::Series series = series_named("s");
  // The plus source is an array and usable; "abc" is neither an array nor a reference. One usable
  // side is enough to keep the bar, and the other side is left out.
  series.error_bars = {error_bar(model::ErrorBarDirection::Y, A::custom("{1,2,3}", "abc"))};
  const auto bar =
      chart_testing::xml(write_series_error_bars(series, group_of(ChartKind::Line), workbook(), 0));
  EXPECT_EQ(child_names(bar), (Names{"errDir", "errBarType", "errValType", "noEndCap", "plus"}));
  EXPECT_EQ(val_of(bar, "errValType"), "cust");
  // An array constant is written as literal numbers, three points for {1,2,3}, with no formula
  // behind them.
  EXPECT_EQ(bar.child_path({"plus", "numLit", "ptCount"})->attr("val"), "3");

  // In the first bar both sources are present but unusable, the second being an empty array. That
  // bar is skipped like one without sources, and the next Y bar takes its place with just a minus
  // side.
  series.error_bars = {error_bar(model::ErrorBarDirection::Y, A::custom("x y", "{}")),
                       error_bar(model::ErrorBarDirection::Y, A::custom(std::nullopt, "Sheet1!$B$2:$B$3"))};
  const auto later =
      chart_testing::xml(write_series_error_bars(series, group_of(ChartKind::Line), workbook(), 0));
  EXPECT_EQ(later.child("plus"), nullptr);
  EXPECT_EQ(later.child_path({"minus", "numRef", "f"})->text, "Sheet1!$B$2:$B$3");
}

TEST(ChartSeriesWriter, DashNames) {
  using D = model::LineDash;
  // The names are the spellings used in prstDash. The sample leans on the long and system
  // variants, where the prefix and the repeated Dot are easiest to get wrong.
  const std::pair<D, std::string> cases[] = {{D::Solid, "solid"},
                                             {D::Dot, "dot"},
                                             {D::LgDashDotDot, "lgDashDotDot"},
                                             {D::SysDashDotDot, "sysDashDotDot"}};
  for (const auto& [dash, name] : cases) EXPECT_EQ(dash_name(dash), name);
}

}  // namespace
}  // namespace series_writer_test
}  // namespace tabloom::io::xlsx
