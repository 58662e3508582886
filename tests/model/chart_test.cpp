// Chart records: keys written and left out, the enumerations with data, the
// data-table rule, the readers' defaults and errors for the chart, its series
// and the records inside them, and floats that always read back.
#include "model/chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace chart_test {
namespace {

using core::CellRef;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// Returns the top-level keys in the order the parser lists them, so tests can check both which
// keys are written and their order.
std::vector<std::string> keys_of(const std::string& json) {
  auto v = core::json::parse(json);
  EXPECT_TRUE(v.ok());
  std::vector<std::string> out;
  // The EXPECT above does not stop the function, so the result is tested again before it is used;
  // on a failed parse the list is empty.
  if (v.ok() && v->is_object())
    for (const auto& m : v->members()) out.push_back(m.first);
  return out;
}

// The anchor's mode is left out here, so reading this text relies on the reader's default for it.
constexpr char kAnchor[] = R"({"cell":[0,0],"dx":0,"dy":0,"width":480,"height":288})";
// These are the two required keys of a series; SeriesJson also uses this text to check the
// defaults of the others.
constexpr char kSeries[] = R"({"values":"Sheet1!$B$2:$B$5","secondary":false})";

// Sets a few fields and leaves the others at their defaults, so the tests that start from it can
// tell which keys a default value leaves out.
Chart plain_chart() {
  Chart c;
  c.id = 3;
  c.kind = ChartKind::Line;
  c.anchor = Anchor{CellRef{1, 3}, 0.0f, 0.0f, 480.0f, 288.0f, AnchorMode::MoveAndSize};
  Series s;
  s.values = "Sheet1!$B$2:$B$5";
  c.series.push_back(s);
  return c;
}

// A chart object holding exactly the required keys.
std::string required_chart_keys() {
  // Other tests cut and replace exact pieces of this text, such as {"id":1, at its start and the
  // closing brace at its end. A change in spelling or order here has to be made there as well.
  return R"({"id":1,"kind":"Pie","anchor":)" + std::string(kAnchor) + R"(,"series":[)" + kSeries +
         R"(],"legend":"Bottom","data_labels":true,"gridlines":false,"style":2,"by_rows":false})";
}

// ---- writing ----

TEST(ChartJson, PlainChartHas17KeysAndTextComesBackWhenStyled) {
  Chart c = plain_chart();
  // Unset titles, source, pivot and data table are still written, as null. The parts left out at
  // their defaults are style_part, color_style_part, up_down_bars, axis_number_formats and text.
  EXPECT_EQ(keys_of(to_json(c)),
            (std::vector<std::string>{"id", "kind", "anchor", "title", "series", "legend", "data_labels",
                                      "data_table", "gridlines", "style", "x_title", "y_title", "source",
                                      "by_rows", "pivot", "show_hidden_data", "empty_cells"}));
  const std::string json = to_json(c);
  EXPECT_NE(json.find(R"("title":null)"), std::string::npos);
  EXPECT_NE(json.find(R"("data_table":null)"), std::string::npos);

  // One changed field brings back the whole text record, with its untouched title and legend
  // styles written in full.
  c.text.value_axis.caps = true;
  const std::string styled = to_json(c);
  EXPECT_EQ(keys_of(styled).back(), "text");
  EXPECT_NE(styled.find(R"("text":{"title":{"size":null,"bold":null,"italic":null,"caps":false},)"
                        R"("legend":{"size":null,"bold":null,"italic":null,"caps":false},)"),
            std::string::npos);

  c.style_part = "<cs/>";
  c.color_style_part = "<cc/>";
  c.up_down_bars = ChartUpDownBars{};
  c.axis_number_formats.y2 = "0%";
  // The 17 keys from before, text, and the four parts set just above make 22, the full number of
  // elements in the array form.
  EXPECT_EQ(keys_of(to_json(c)).size(), 22u);
}

TEST(ChartJson, EnumerationsWithData) {
  // A variant without data is written as a bare string, one with data as an object with the
  // variant's name as its single key. A missing side of a custom amount is written as null, not
  // left out.
  struct Case {
    ErrorAmount amount;
    const char* json;
  } amounts[] = {
      {ErrorAmount::std_err(), R"("StdErr")"},
      {ErrorAmount::fixed(2.5), R"({"Fixed":2.5})"},
      {ErrorAmount::percentage(5), R"({"Percentage":5.0})"},
      {ErrorAmount::std_dev(1), R"({"StdDev":1.0})"},
      {ErrorAmount::custom("Sheet1!$C$2:$C$5", std::nullopt),
       R"({"Custom":{"plus":"Sheet1!$C$2:$C$5","minus":null}})"},
  };
  for (const Case& c : amounts) {
    EXPECT_EQ(to_json(c.amount), c.json);
    // Reading the same text back must give an equal value, so a variant added to the table is
    // checked in both directions.
    EXPECT_EQ(read_ok<ErrorAmount>(c.json, &ErrorAmount::read_json), c.amount) << c.json;
  }
  // The degree and the period are written as integers, unlike the amounts above, where
  // percentage(5) becomes 5.0.
  struct KindCase {
    TrendlineKind kind;
    const char* json;
  } kinds[] = {
      {TrendlineKind::plain(TrendlineKind::Type::Linear), R"("Linear")"},
      {TrendlineKind::plain(TrendlineKind::Type::Power), R"("Power")"},
      {TrendlineKind::polynomial(3), R"({"Polynomial":3})"},
      {TrendlineKind::moving_average(3), R"({"MovingAverage":3})"},
  };
  for (const KindCase& c : kinds) {
    EXPECT_EQ(to_json(c.kind), c.json);
    EXPECT_EQ(read_ok<TrendlineKind>(c.json, &TrendlineKind::read_json), c.kind) << c.json;
  }
}

TEST(ChartJson, EnumerationReaderCases) {
  EXPECT_EQ(read_ok<ErrorAmount>(R"({"StdErr":null})", &ErrorAmount::read_json), ErrorAmount::std_err());
  // As an object, Custom may lack both sides and they read as unset. As an array it needs both
  // elements, so ["a"] is among the errors below.
  EXPECT_EQ(read_ok<ErrorAmount>(R"({"Custom":{}})", &ErrorAmount::read_json),
            ErrorAmount::custom(std::nullopt, std::nullopt));
  EXPECT_EQ(read_ok<ErrorAmount>(R"({"Custom":[null,null]})", &ErrorAmount::read_json),
            ErrorAmount::custom(std::nullopt, std::nullopt));
  EXPECT_EQ(read_ok<TrendlineKind>(R"({"MovingAverage":2})", &TrendlineKind::read_json),
            TrendlineKind::moving_average(2));

  // A bare string is accepted for a variant without data and refused for one with data, with a
  // different message for a single value than for a record. A second variant in the same object
  // fails too, even when both would read alone.
  struct Case {
    const char* json;
    const char* error;
  } amount_cases[] = {
      {R"({"Fixed":"1"})", "invalid type: string \"1\", expected f64"},
      {R"("Fixed")", "invalid type: unit variant, expected newtype variant"},
      {R"("Custom")", "invalid type: unit variant, expected struct variant"},
      {R"({"Custom":null})", "invalid type: null, expected struct variant ErrorAmount::Custom"},
      {R"({"Custom":["a"]})",
       "invalid length 1, expected struct variant ErrorAmount::Custom with 2 elements"},
      {R"({"StdErr":0})", "invalid type: integer `0`, expected unit"},
      {R"("Sd")",
       "unknown variant `Sd`, expected one of `Fixed`, `Percentage`, `StdDev`, `StdErr`, `Custom`"},
      {R"({"Fixed":1,"StdDev":1})", "expected value"},
      {R"(1)", "expected value"},
  };
  for (const Case& c : amount_cases)
    EXPECT_EQ(text_error<ErrorAmount>(c.json, &ErrorAmount::read_json), c.error) << c.json;

  // The two numbers have different ranges: a degree must fit 8 bits, so 300 fails, while a period
  // is an unsigned 32-bit number and fails at -1. Variant names are matched with their letter
  // case.
  Case kind_cases[] = {
      {R"({"Polynomial":300})", "invalid value: integer `300`, expected u8"},
      {R"("Polynomial")", "invalid type: unit variant, expected newtype variant"},
      {R"({"MovingAverage":-1})", "invalid value: integer `-1`, expected u32"},
      {R"("linear")",
       "unknown variant `linear`, expected one of `Linear`, `Exponential`, `Logarithmic`, `Polynomial`, "
       "`Power`, "
       "`MovingAverage`"},
  };
  for (const Case& c : kind_cases)
    EXPECT_EQ(text_error<TrendlineKind>(c.json, &TrendlineKind::read_json), c.error) << c.json;
}

// ---- data tables ----

TEST(ChartModel, SupportsDataTable) {
  // The supported kinds tried here come from the column, bar, line and area families.
  struct Case {
    ChartKind kind;
    bool supports;
  } kinds[] = {{ChartKind::ColumnClustered, true}, {ChartKind::BarStacked100, true},
               {ChartKind::LineStacked100, true},  {ChartKind::AreaStacked100, true},
               {ChartKind::LineMarkers, true},     {ChartKind::Pie, false},
               {ChartKind::Scatter, false},        {ChartKind::Stock, false},
               {ChartKind::Histogram, false},      {ChartKind::Radar, false}};
  for (const Case& c : kinds) {
    Chart chart = plain_chart();
    chart.kind = c.kind;
    EXPECT_EQ(chart.supports_data_table(), c.supports) << variant_name(c.kind);
  }
  Chart combo = plain_chart();
  // A combo is judged by the kinds of its series, and with no series at all it still supports a
  // data table.
  combo.kind = ChartKind::Combo;
  combo.series.clear();
  EXPECT_TRUE(combo.supports_data_table());
  // The two new series have no kind of their own, and that does not count against the table.
  combo.series.resize(2);
  EXPECT_TRUE(combo.supports_data_table());
  combo.series[0].kind = ChartKind::ColumnStacked;
  EXPECT_TRUE(combo.supports_data_table());
  // One series of an unsupported kind is enough to refuse the table, although the first series is
  // a stacked column.
  combo.series[1].kind = ChartKind::Pie;
  EXPECT_FALSE(combo.supports_data_table());
}

TEST(ChartModel, DefaultTests) {
  ChartTextStyles styles;
  EXPECT_TRUE(styles.is_default());
  // The field is optional, so an explicit false differs from unset and has to survive writing.
  styles.legend.bold = false;
  EXPECT_FALSE(styles.is_default());
  ChartAxisNumberFormats formats;
  EXPECT_TRUE(formats.is_empty());
  formats.x = "";
  EXPECT_FALSE(formats.is_empty());
}

// ---- chart reader ----

TEST(ChartJson, MissingOptionalKeysTakeTheirValues) {
  // The text holds nine keys. The checks below give the value that each absent key takes: unset,
  // empty, false, or Gap for the treatment of empty cells.
  Chart c = read_ok<Chart>(required_chart_keys(), &Chart::read_json);
  EXPECT_FALSE(c.title || c.x_title || c.y_title || c.source || c.pivot || c.data_table || c.up_down_bars);
  EXPECT_TRUE(c.style_part.empty() && c.color_style_part.empty());
  EXPECT_EQ(c.empty_cells, ChartEmptyCells::Gap);
  EXPECT_FALSE(c.show_hidden_data);
  EXPECT_TRUE(c.axis_number_formats.is_empty());
  EXPECT_TRUE(c.text.is_default());
  ASSERT_EQ(c.series.size(), 1u);
  EXPECT_EQ(c.series[0].values, "Sheet1!$B$2:$B$5");
  EXPECT_EQ(c.legend, LegendPos::Bottom);
}

std::string without(std::string json, const std::string& key_and_value) {
  // Only the first match is removed, and a missing piece fails the test. Without that check, a
  // change to the base text would leave a case testing unchanged input.
  std::size_t at = json.find(key_and_value);
  EXPECT_NE(at, std::string::npos) << key_and_value;
  if (at != std::string::npos) json.erase(at, key_and_value.size());
  return json;
}

// Works like without(), on the first match only, but puts other text in its place.
std::string replaced(std::string json, const std::string& from, const std::string& to) {
  std::size_t at = json.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) json.replace(at, from.size(), to);
  return json;
}

TEST(ChartJson, ReaderErrors) {
  const std::string base = required_chart_keys();
  // The closing brace is cut off so that a case can append a key and close the object itself.
  const std::string tail = base.substr(0, base.size() - 1);
  // Removing {"id":1, also takes the opening brace, which insert() puts back. That case lacks
  // style as well, and the error names id, the earlier field. In the last case the bad kind is
  // reported although many required keys are absent, since values are checked as they are read.
  // 4294967296 is 2^32, one more than a u32 can hold.
  struct Case {
    std::string json;
    std::string error;
  } cases[] = {
      {without(base, R"(,"by_rows":false)"), "missing field `by_rows`"},
      {without(without(base, R"({"id":1,)"), R"(,"style":2)").insert(0, "{"), "missing field `id`"},
      {tail + R"(,"style_part":null})", "invalid type: null, expected a string"},
      {tail + R"(,"kind":"Line"})", "duplicate field `kind`"},
      {tail + R"(,"data_table":true})", "invalid type: boolean `true`, expected struct ChartDataTable"},
      {tail + R"(,"axis_number_formats":null})",
       "invalid type: null, expected struct ChartAxisNumberFormats"},
      {tail + R"(,"text":null})", "invalid type: null, expected struct ChartTextStyles"},
      {replaced(base, R"("series":[)" + std::string(kSeries) + "]", R"("series":null)"),
       "invalid type: null, expected a sequence"},
      {tail + R"(,"empty_cells":"zero"})", "unknown variant `zero`, expected one of `Gap`, `Zero`, `Span`"},
      {replaced(base, R"("legend":"Bottom")", R"("legend":"BestFit")"),
       "unknown variant `BestFit`, expected one of `None`, `Bottom`, `Top`, `Left`, `Right`"},
      {replaced(base, R"("style":2)", R"("style":4294967296)"),
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id":1,"kind":"column"})",
       "unknown variant `column`, expected one of `ColumnClustered`, `ColumnStacked`, `ColumnStacked100`, "
       "`BarClustered`, `BarStacked`, `BarStacked100`, `Line`, `LineMarkers`, `LineStacked`, "
       "`LineStacked100`, "
       "`Pie`, `Doughnut`, `Area`, `AreaStacked`, `AreaStacked100`, `Scatter`, `ScatterLines`, `Bubble`, "
       "`Radar`, `Histogram`, `Waterfall`, `Funnel`, `Treemap`, `Sunburst`, `BoxWhisker`, `Stock`, `Combo`"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_error<Chart>(c.json, &Chart::read_json), c.error) << c.json;
}

TEST(ChartJson, NullTitlesAndUnknownKeysRead) {
  const std::string base = required_chart_keys();
  // Both braces of the base are stripped so that keys can be added at either end. The nested note
  // is skipped whole, and "Title" counts as an unknown key rather than a second title because case
  // matters.
  const std::string json = R"({"note":{"a":[[{"b":null}]]},)" + base.substr(1, base.size() - 2) +
                           R"(,"title":null,"Title":"x","data_table":null,"up_down_bars":null})";
  Chart c = read_ok<Chart>(json, &Chart::read_json);
  EXPECT_FALSE(c.title.has_value());
  EXPECT_FALSE(c.data_table.has_value());
  // The writer leaves this key out when it is unset, but the reader still takes null for it.
  EXPECT_FALSE(c.up_down_bars.has_value());
}

TEST(ChartJson, ArrayForm) {
  // The array form has no keys, so elements must stand in field order. These seven run from id to
  // data_labels.
  const std::string first7 =
      R"([1,"Line",)" + std::string(kAnchor) + R"(,null,[)" + kSeries + R"(],"None",false)";
  // Nine more elements reach by_rows; the two empty texts in the middle are style_part and
  // color_style_part.
  const std::string first16 = first7 + R"(,null,true,2,"","","x","y","Sheet1!A1:B5",true)";
  // The last six elements, from pivot to text, may be left off the end and take their defaults.
  Chart c = read_ok<Chart>(first16 + "]", &Chart::read_json);
  EXPECT_EQ(c.x_title, "x");
  EXPECT_EQ(c.source, "Sheet1!A1:B5");
  EXPECT_TRUE(c.by_rows);
  EXPECT_EQ(c.empty_cells, ChartEmptyCells::Gap);
  EXPECT_TRUE(c.text.is_default());

  const std::string first10 = first7 + R"(,null,true,2)";
  // The reported length counts the elements before the first missing one without a default. After
  // seven, data_table gets its default and gridlines is missing, which gives 8. After ten, the two
  // style parts get theirs and x_title is missing, which gives 12. The third case has 22 elements
  // plus one too many.
  struct Case {
    std::string json;
    const char* error;
  } cases[] = {
      {first7 + "]", "invalid length 8, expected struct Chart with 22 elements"},
      {first10 + "]", "invalid length 12, expected struct Chart with 22 elements"},
      {first16 + R"(,null,false,"Span",null,{},{},1])", "trailing characters"},
  };
  for (const Case& cs : cases) EXPECT_EQ(text_error<Chart>(cs.json, &Chart::read_json), cs.error) << cs.json;
  // An empty object or array stands for a record with its defaults.
  Chart full = read_ok<Chart>(first16 + R"(,"PT1",true,"Span",{},[],[]])", &Chart::read_json);
  EXPECT_EQ(full.pivot, "PT1");
  EXPECT_EQ(full.empty_cells, ChartEmptyCells::Span);
  // An empty record is not the same as null: the bars are present here, with default settings.
  EXPECT_EQ(full.up_down_bars, ChartUpDownBars{});
}

// ---- series reader ----

TEST(SeriesJson, DefaultsAndRoundTrip) {
  Series minimal = read_ok<Series>(kSeries, &Series::read_json);
  EXPECT_FALSE(minimal.name || minimal.categories || minimal.bubble_sizes || minimal.color || minimal.kind ||
               minimal.label_number_format || minimal.labels);
  EXPECT_FALSE(minimal.smooth);
  EXPECT_TRUE(minimal.trendlines.empty() && minimal.error_bars.empty());
  // Ten keys are written for a series with nothing optional set. label_number_format, labels and
  // the three outline parts are left out.
  EXPECT_EQ(keys_of(to_json(minimal)),
            (std::vector<std::string>{"name", "categories", "values", "bubble_sizes", "color", "secondary",
                                      "kind", "smooth", "trendlines", "error_bars"}));

  Series full = minimal;
  full.name = "=\"Q1\"";
  full.categories = "Sheet1!$A$2:$A$5";
  full.bubble_sizes = "Sheet1!$C$2:$C$5";
  full.color = Color::rgb(1, 2, 3);
  full.secondary = true;
  full.kind = ChartKind::Combo;
  full.smooth = true;
  Trendline t;
  t.kind = TrendlineKind::polynomial(4);
  t.name = "Fit";
  t.forward = 1.5;
  // An intercept of zero must come back as set, not as absent.
  t.intercept = 0.0;
  t.display_r_squared = true;
  t.color = Color::theme(4, 0);
  t.width = 2.25f;
  t.dash = LineDash::SysDashDotDot;
  // The second trendline is left at its defaults, so the list covers a record with its optional
  // parts set and one without.
  full.trendlines = {t, Trendline{}};
  ErrorBars e;
  e.direction = ErrorBarDirection::X;
  e.sides = ErrorBarSides::Minus;
  e.amount = ErrorAmount::custom("A1:A4", "B1:B4");
  e.no_end_cap = true;
  e.width = 0.75f;
  e.dash = LineDash::Dot;
  full.error_bars = {e};
  full.label_number_format = "0.0";
  full.labels = SeriesLabels{true, false, true, LabelPosition::OutEnd, -45.0f};
  const std::string json = to_json(full);
  // The ten usual keys plus label_number_format and labels; the outline is still unset.
  EXPECT_EQ(keys_of(json).size(), 12u);
  EXPECT_EQ(read_ok<Series>(json, &Series::read_json), full);

  // The outline's parts are written each when present.
  Series outlined = full;
  outlined.outline_color = Color::rgb(0xFF, 0, 0);
  outlined.outline_width = 2.5f;
  outlined.outline_dash = LineDash::LgDash;
  const std::string with_outline = to_json(outlined);
  const std::vector<std::string> keys = keys_of(with_outline);
  // The outline parts come after the labels, which brings the series to the 15 elements that its
  // array form expects.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
            (std::vector<std::string>{"outline_color", "outline_width", "outline_dash"}));
  EXPECT_EQ(read_ok<Series>(with_outline, &Series::read_json), outlined);
  // With colour and dash removed, the width has to be written and read back without them.
  outlined.outline_color.reset();
  outlined.outline_dash.reset();
  EXPECT_EQ(keys_of(to_json(outlined)).back(), "outline_width");
  EXPECT_EQ(read_ok<Series>(to_json(outlined), &Series::read_json), outlined);
}

TEST(SeriesJson, ReaderCases) {
  EXPECT_TRUE(
      read_ok<Series>(R"({"values":"v","secondary":false,"kind":"Combo"})", &Series::read_json).kind ==
      ChartKind::Combo);
  // Seven elements are the shortest array accepted. The seventh, kind, must be there even as null,
  // though an object may leave it out; with six elements the reader fails in the table below.
  EXPECT_EQ(read_ok<Series>(R"([null,null,"v",null,null,false,null])", &Series::read_json).values, "v");
  EXPECT_TRUE(read_ok<Series>(R"({"values":"v","secondary":false,"trendlines":[]})", &Series::read_json)
                  .trendlines.empty());
  // Lists and flags with a default may be absent but not null, which is why "trendlines":null and
  // "smooth":null fail. The long array holds the full 15 elements and one more.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"values":"v"})", "missing field `secondary`"},
      {R"({})", "missing field `values`"},
      {R"({"values":"v","secondary":false,"kind":"line"})",
       "unknown variant `line`, expected one of "
       "`ColumnClustered`, `ColumnStacked`, `ColumnStacked100`, "
       "`BarClustered`, `BarStacked`, `BarStacked100`, `Line`, "
       "`LineMarkers`, `LineStacked`, `LineStacked100`, `Pie`, "
       "`Doughnut`, `Area`, `AreaStacked`, `AreaStacked100`, "
       "`Scatter`, `ScatterLines`, `Bubble`, `Radar`, "
       "`Histogram`, `Waterfall`, `Funnel`, `Treemap`, "
       "`Sunburst`, `BoxWhisker`, `Stock`, `Combo`"},
      {R"({"values":"v","secondary":false,"trendlines":null})", "invalid type: null, expected a sequence"},
      {R"({"values":"v","secondary":false,"smooth":null})", "invalid type: null, expected a boolean"},
      {R"({"values":null,"secondary":false})", "invalid type: null, expected a string"},
      {R"([null,null,"v",null,null,false])", "invalid length 6, expected struct Series with 15 elements"},
      {R"([null,null,"v",null,null,false,null,false,[],[],null,null,null,null,null,1])", "trailing characters"},
      {R"({"values":"v","secondary":false,"color":"red"})",
       "unknown variant `red`, expected one of `Auto`, `Rgb`, `Theme`"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_error<Series>(c.json, &Series::read_json), c.error) << c.json;
}

// ---- sub-record readers ----

TEST(ChartSubRecords, RecordDefaults) {
  EXPECT_EQ(read_ok<SeriesLabels>("{}", &SeriesLabels::read_json), SeriesLabels{});
  // The elements after the first may be left off, and the label position then reads as BestFit.
  SeriesLabels value_only = read_ok<SeriesLabels>("[true]", &SeriesLabels::read_json);
  EXPECT_TRUE(value_only.value);
  EXPECT_EQ(value_only.position, LabelPosition::BestFit);
  EXPECT_EQ(read_ok<ChartDataTable>("{}", &ChartDataTable::read_json), ChartDataTable{});
  // The borders and keys of a data table are on by default, so turning off the outline must leave
  // the other three on.
  ChartDataTable no_outline = read_ok<ChartDataTable>(R"({"outline":false})", &ChartDataTable::read_json);
  EXPECT_TRUE(no_outline.show_keys && no_outline.horizontal_border && no_outline.vertical_border);
  EXPECT_FALSE(no_outline.outline);
  // A null reads as unset, while false in the next line reads as a set value.
  EXPECT_FALSE(read_ok<ChartTextStyle>(R"({"bold":null})", &ChartTextStyle::read_json).bold.has_value());
  EXPECT_EQ(read_ok<ChartTextStyle>(R"({"bold":false})", &ChartTextStyle::read_json).bold, false);
  ChartTextStyles titled = read_ok<ChartTextStyles>(R"({"title":{"size":14}})", &ChartTextStyles::read_json);
  EXPECT_EQ(titled.title.size, 14.0f);
  EXPECT_TRUE(titled.legend.is_default() && titled.value_axis.is_default());
  // An empty array gives the same defaults as an empty object would: a gap width of 150, with
  // colours and opacities unset.
  ChartUpDownBars bars = read_ok<ChartUpDownBars>("[]", &ChartUpDownBars::read_json);
  EXPECT_EQ(bars.gap_width, 150);
  EXPECT_FALSE(bars.up || bars.down || bars.up_opacity || bars.down_opacity);
  EXPECT_TRUE(read_ok<ChartAxisNumberFormats>("{}", &ChartAxisNumberFormats::read_json).is_empty());
  EXPECT_EQ(read_ok<ChartAxisNumberFormats>(R"(["0",null])", &ChartAxisNumberFormats::read_json).x, "0");

  // The values are the gap width, the two fills and the two opacities, in that order. A colour is
  // written as one number with red in the highest byte: 128 for green gives 128 * 256 = 32768.
  ChartUpDownBars full{70, Color::rgb(0, 128, 0), Color::automatic(), 50, 100};
  EXPECT_EQ(to_json(full),
            R"({"gap_width":70,"up":{"Rgb":32768},"down":"Auto","up_opacity":50,"down_opacity":100})");
  EXPECT_EQ(read_ok<ChartUpDownBars>(to_json(full), &ChartUpDownBars::read_json), full);
}

TEST(ChartSubRecords, ReaderErrors) {
  // The rows read different record types, so one loop could not call the right reader for them.
  // Each error is therefore produced while the table is built, and the loop just compares text.
  struct Case {
    std::string error;
    std::string got;
  } cases[] = {
      {"invalid type: null, expected f32",
       text_error<SeriesLabels>(R"({"rotation":null})", &SeriesLabels::read_json)},
      {"unknown variant `None`, expected one of `BestFit`, `Bottom`, `Center`, `InBase`, `InEnd`, `Left`, "
       "`OutEnd`, `Right`, `Top`",
       text_error<SeriesLabels>(R"({"position":"None"})", &SeriesLabels::read_json)},
      {"trailing characters",
       text_error<SeriesLabels>("[true,true,true,\"Top\",0,1]", &SeriesLabels::read_json)},
      {"missing field `no_end_cap`",
       text_error<ErrorBars>(R"({"direction":"Y","sides":"Both","amount":"StdErr"})", &ErrorBars::read_json)},
      {"invalid length 6, expected struct ErrorBars with 7 elements",
       text_error<ErrorBars>(R"(["Y","Both","StdErr",false,null,null])", &ErrorBars::read_json)},
      {"unknown variant `Z`, expected `X` or `Y`",
       text_error<ErrorBars>(R"({"direction":"Z"})", &ErrorBars::read_json)},
      {"missing field `display_r_squared`",
       text_error<Trendline>(R"({"kind":"Linear","forward":0,"backward":0,"display_equation":false})",
                             &Trendline::read_json)},
      {"invalid length 9, expected struct Trendline with 10 elements",
       text_error<Trendline>(R"(["Linear",null,0,0,null,false,false,null,null])", &Trendline::read_json)},
      {"unknown variant `solid`, expected one of `Solid`, `Dot`, `Dash`, `LgDash`, `DashDot`, `LgDashDot`, "
       "`LgDashDotDot`, `SysDash`, `SysDot`, `SysDashDot`, `SysDashDotDot`",
       text_error<Trendline>(R"({"dash":"solid"})", &Trendline::read_json)},
      {"invalid type: null, expected a boolean",
       text_error<ChartTextStyle>(R"({"caps":null})", &ChartTextStyle::read_json)},
      {"invalid type: null, expected struct ChartTextStyle",
       text_error<ChartTextStyles>(R"({"legend":null})", &ChartTextStyles::read_json)},
      {"invalid value: integer `70000`, expected u16",
       text_error<ChartUpDownBars>(R"({"gap_width":70000})", &ChartUpDownBars::read_json)},
      {"invalid value: integer `256`, expected u8",
       text_error<ChartUpDownBars>(R"({"up_opacity":256})", &ChartUpDownBars::read_json)},
      {"duplicate field `y`",
       text_error<ChartAxisNumberFormats>(R"({"y":null,"y":"0"})", &ChartAxisNumberFormats::read_json)},
      {"invalid type: boolean `true`, expected struct ChartDataTable",
       text_error<ChartDataTable>("true", &ChartDataTable::read_json)},
  };
  // A row has no input text to print, so a failure is recognised by its two messages.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.error);

  // An integer is accepted where a floating-point number is expected, and the optional parts are
  // left out without an error.
  Trendline t = read_ok<Trendline>(
      R"({"kind":"Linear","forward":1,"backward":0,"display_equation":false,"display_r_squared":false})",
      &Trendline::read_json);
  EXPECT_EQ(t.forward, 1.0);
  EXPECT_FALSE(t.name || t.intercept || t.color || t.width || t.dash);
  // The colour is null while width and dash are absent; the object form accepts both. The array
  // form is stricter: six of seven elements fail above for want of the dash.
  ErrorBars e =
      read_ok<ErrorBars>(R"({"direction":"Y","sides":"Plus","amount":{"Fixed":1.5},"no_end_cap":false,)"
                         R"("color":null})",
                         &ErrorBars::read_json);
  EXPECT_EQ(e.amount, ErrorAmount::fixed(1.5));
  EXPECT_FALSE(e.color.has_value());
}

// ---- floats that cannot be written as numbers ----

TEST(ChartJson, NonFiniteFloatsAlwaysReadBack) {
  // JSON has no numbers for NaN and the infinities, so the writer has to put something else there
  // that the reader will accept.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf}) {
    // Names the current value in a failure message, since the checks below are the same in each
    // round.
    SCOPED_TRACE(bad);
    // The conversion to float keeps NaN and the sign of an infinity, so both widths are tested
    // with the same kind of value.
    const float badf = static_cast<float>(bad);
    Chart c = plain_chart();
    // The fields set from here on are of two sorts: plain numbers, which must hold a number after
    // reading, and optional ones, which may come back unset.
    c.anchor.dx = c.anchor.width = badf;
    Series& s = c.series[0];
    Trendline t;
    t.forward = t.backward = bad;
    t.intercept = bad;
    t.width = badf;
    s.trendlines = {t};
    ErrorBars e;
    e.amount = ErrorAmount::percentage(bad);
    e.width = badf;
    s.error_bars = {e};
    s.labels = SeriesLabels{};
    s.labels->rotation = badf;
    c.text.title.size = badf;
    const std::string json = to_json(c);
    Chart back = read_ok<Chart>(json, &Chart::read_json);
    // A plain field reads back as 0 for NaN, and as the largest finite number with the same sign
    // for an infinity: -infinity gives the lowest finite double.
    const double held = std::isnan(bad) ? 0.0 : std::copysign(std::numeric_limits<double>::max(), bad);
    // Float fields need their own limit, because the largest double does not fit in a float.
    const float heldf = std::isnan(bad) ? 0.0f : std::copysign(std::numeric_limits<float>::max(), badf);
    EXPECT_EQ(back.anchor.width, heldf);
    const Series& bs = back.series[0];
    EXPECT_EQ(bs.trendlines[0].forward, held);
    // An optional field loses the value and becomes unset, instead of reading as 0 or a huge
    // number that would look like a real intercept.
    EXPECT_FALSE(bs.trendlines[0].intercept.has_value());
    EXPECT_FALSE(bs.trendlines[0].width.has_value());
    EXPECT_EQ(bs.error_bars[0].amount.value, held);
    EXPECT_FALSE(bs.error_bars[0].width.has_value());
    // The rotation is a plain number inside the labels, so it follows the rule for plain fields,
    // although the labels themselves are optional.
    EXPECT_EQ(bs.labels->rotation, heldf);
    // The size was the one text setting made, and it comes back unset, so the whole text record
    // equals its default again.
    EXPECT_TRUE(back.text.is_default());
  }
}

}  // namespace
}  // namespace chart_test
}  // namespace tabloom::model
