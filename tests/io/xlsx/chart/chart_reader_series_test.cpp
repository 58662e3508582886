// The series of classic chart parts read back: data sources and literals
// with their gaps, names, colours, data labels, trend lines and error bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chart_reader_test_util.h"
#include "formula/parser.h"

namespace tabloom::io::xlsx {
namespace chart_reader_series_test {
namespace {

using chart_reader_testing::read_one_series;
using model::Color;

// Every source is wrapped in c:val and the series' values text is compared. Blanks around the
// formula and a leading equals sign go, and "[0]!" goes where a name follows: "[0]!Sales" gives
// "Sales" and "[0]!_net" gives "_net". With "1abc" or nothing after it, the prefix stays, so the
// text is left as written.
TEST(ChartReaderSources, ReferencesKeepTheirFormulaWithoutEqualsOrSelfPrefix) {
  struct Case {
    std::string source;
    std::string expected;
  };
  const Case cases[] = {
      {"<c:numRef><c:f> =Sheet1!$B$2:$B$5 </c:f></c:numRef>", "Sheet1!$B$2:$B$5"},
      {"<c:numRef><c:f>[0]!Sales</c:f></c:numRef>", "Sales"},
      {"<c:numRef><c:f>[0]!_net</c:f></c:numRef>", "_net"},
      {"<c:numRef><c:f>[0]!1abc</c:f></c:numRef>", "[0]!1abc"},
      {"<c:numRef><c:f>[0]!</c:f></c:numRef>", "[0]!"},
      // Another workbook's reference stays as written; its cache is not read.
      {"<c:numRef><c:f>[1]Sheet1!$B$2:$B$5</c:f><c:numCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v>"
       "</c:pt></c:numCache></c:numRef>",
       "[1]Sheet1!$B$2:$B$5"},
      {"<c:strRef><c:f>Data!$A$1:$A$3</c:f></c:strRef>", "Data!$A$1:$A$3"},
      // A reference element without a formula counts as absent.
      {"<c:numRef/><c:strRef><c:f>S!A1</c:f></c:strRef>", "S!A1"},
  };
  for (const Case& c : cases) {
    const model::Series series = read_one_series("<c:val>" + c.source + "</c:val>");
    EXPECT_EQ(series.values, c.expected) << c.source;
  }
  // A multi-level category source keeps its one formula for the whole block: the two label columns
  // A and B stay a single range and are not split by level.
  const model::Series multi = read_one_series(
      "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$4</c:f></c:multiLvlStrRef></c:cat>"
      "<c:val><c:numRef><c:f>Sheet1!$C$2:$C$4</c:f></c:numRef></c:val>");
  EXPECT_EQ(multi.categories, "Sheet1!$A$2:$B$4");
}

// Literal points become an array constant with one slot per index. With ptCount 4 and values at 0
// and 3, slots 1 and 2 have none, so the text is {1,#N/A,#N/A,4}. In a text literal the gap is an
// empty string instead, and a quote inside a value is doubled as formula syntax demands.
TEST(ChartReaderSources, LiteralPointsKeepTheirIndexAcrossGaps) {
  struct Case {
    std::string literal;
    std::string expected;
  };
  const Case cases[] = {
      {"<c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v> 2.5 </c:v></c:pt>"
       "</c:numLit>",
       "{1,2.5}"},
      // A missing idx and a point without a value leave gaps in their places.
      {"<c:numLit><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"/>"
       "<c:pt idx=\"3\"><c:v>4</c:v></c:pt></c:numLit>",
       "{1,#N/A,#N/A,4}"},
      // Trailing gaps up to ptCount; points given out of order.
      {"<c:numLit><c:ptCount val=\"4\"/><c:pt idx=\"1\"><c:v>2</c:v></c:pt><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
       "</c:numLit>",
       "{1,2,#N/A,#N/A}"},
      // Points without idx follow the one before.
      {"<c:numLit><c:pt idx=\"2\"><c:v>3</c:v></c:pt><c:pt><c:v>4</c:v></c:pt></c:numLit>", "{#N/A,#N/A,3,4}"},
      // A value that is no number becomes a gap instead of spoiling the literal.
      {"<c:numLit><c:pt idx=\"0\"><c:v>abc</c:v></c:pt><c:pt idx=\"1\"><c:v>1E-7</c:v></c:pt></c:numLit>",
       "{#N/A,1E-7}"},
      {"<c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt><c:pt idx=\"2\"><c:v>say \"hi\"</c:v>"
       "</c:pt></c:strLit>",
       "{\"a\",\"\",\"say \"\"hi\"\"\"}"},
  };
  for (const Case& c : cases) {
    const model::Series series = read_one_series("<c:val>" + c.literal + "</c:val>");
    // The comparison is on exact text, so number spelling matters too: " 2.5 " loses its blanks,
    // while 1E-7 keeps its exponent form.
    EXPECT_EQ(series.values, c.expected) << c.literal;
    // The chart resolves literals as formulas: every one read must parse.
    EXPECT_TRUE(formula::parse_formula(series.values).ok()) << series.values;
  }
  // A literal without points holds no data, as the empty text does.
  EXPECT_EQ(read_one_series("<c:val><c:numLit><c:ptCount val=\"0\"/></c:numLit></c:val>").values, "");
  // Categories are optional, so this passes only if they are present and empty. A series with no
  // c:cat at all leaves them unset, which the names test below checks.
  EXPECT_EQ(read_one_series("<c:cat><c:strLit/></c:cat>").categories, "");
}

// Both the declared count and a point's index come from the file and can be near 2^32. The literal
// must stop growing at a fixed size rather than fill a slot for each index claimed.
TEST(ChartReaderSources, HugeLiteralIndexesAreBounded) {
  const model::Series series = read_one_series(
      "<c:val><c:numLit><c:ptCount val=\"4294967295\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
      "<c:pt idx=\"4000000000\"><c:v>2</c:v></c:pt></c:numLit></c:val>");
  EXPECT_TRUE(series.values.starts_with("{1,#N/A,"));
  // The separators are counted instead of the elements: 99,999 commas stand between 100,000 slots,
  // which is the cap on a literal's length.
  EXPECT_EQ(std::count(series.values.begin(), series.values.end(), ','), 99'999);
  // The point at index 4,000,000,000 lies past the cap and is dropped, not moved to the last slot.
  // Its value is the one place a 2 could come from, since the other slots hold 1 or #N/A.
  EXPECT_EQ(series.values.find('2'), std::string::npos);
}

TEST(ChartReaderSeries, NamesValuesAndXyFallbacks) {
  const model::Series by_ref = read_one_series(
      "<c:tx><c:strRef><c:f>=Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Cached</c:v>"
      "</c:pt></c:strCache></c:strRef></c:tx>");
  // For a series name the reference wins over its cached text, so "Cached" is ignored and the name
  // can follow the cell. The equals sign is removed as in a data source.
  EXPECT_EQ(by_ref.name, "Sheet1!$B$1");
  EXPECT_EQ(by_ref.values, "");
  // No c:cat leaves the categories unset, while a missing c:val gives an empty values text.
  EXPECT_FALSE(by_ref.categories);

  const model::Series literal = read_one_series("<c:tx><c:v> Plain name </c:v></c:tx>");
  // A name typed into the chart keeps its outer blanks, unlike a formula, which is trimmed.
  EXPECT_EQ(literal.name, " Plain name ");

  // Scatter and bubble series use xVal and yVal in place of cat and val. They land in the same two
  // fields, categories and values, and the bubble sizes follow the literal rules above.
  const model::Series xy = read_one_series(
      "<c:xVal><c:numRef><c:f>S!$A$2:$A$4</c:f></c:numRef></c:xVal>"
      "<c:yVal><c:numRef><c:f>S!$B$2:$B$4</c:f></c:numRef></c:yVal>"
      "<c:bubbleSize><c:numLit><c:pt idx=\"0\"><c:v>3</c:v></c:pt></c:numLit></c:bubbleSize>"
      "<c:smooth val=\"1\"/>",
      "bubbleChart");
  EXPECT_EQ(xy.categories, "S!$A$2:$A$4");
  EXPECT_EQ(xy.values, "S!$B$2:$B$4");
  EXPECT_EQ(xy.bubble_sizes, "{3}");
  EXPECT_TRUE(xy.smooth);
  EXPECT_FALSE(xy.secondary);
  // The chart has a single group, so its kind stands for the series and the series' own kind stays
  // unset.
  EXPECT_FALSE(xy.kind);
}

// The colour of a series is its shape's fill, else (for a series drawn as a
// line) its line's colour, else its markers'. The line of a bar, area or
// slice is its outline, not its colour.
TEST(ChartReaderSeries, ColourComesFromFillThenLineThenMarker) {
  struct Case {
    std::string content;
    std::string group;
    std::optional<Color> expected;
    std::optional<Color> outline;
  };
  // Three cases below share this XML and differ in their group alone: the green line is the colour
  // of a line or scatter series but the outline of a bar.
  const std::string green_line = "<c:spPr><a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></c:spPr>";
  // The first case has a fill and a line, and on a bar the two go to separate fields. In the
  // accent2 case the line has no fill, so the search moves on to the marker, and the scheme name
  // comes back as theme(5, 0). A bar with noFill yields neither colour.
  const Case cases[] = {
      {"<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/>"
       "</a:solidFill></a:ln></c:spPr>",
       "barChart", Color::rgb(255, 0, 0), Color::rgb(0, 255, 0)},
      {green_line + "<c:marker><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr></c:marker>",
       "lineChart", Color::rgb(0, 255, 0), std::nullopt},
      {green_line, "barChart", std::nullopt, Color::rgb(0, 255, 0)},
      {green_line, "scatterChart", Color::rgb(0, 255, 0), std::nullopt},
      {"<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"circle\"/><c:spPr><a:solidFill>"
       "<a:schemeClr val=\"accent2\"/></a:solidFill></c:spPr></c:marker>",
       "scatterChart", Color::theme(5, 0), std::nullopt},
      {"<c:spPr><a:noFill/></c:spPr>", "barChart", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const model::Series series = read_one_series(c.content, c.group);
    EXPECT_EQ(series.color, c.expected) << c.group << " " << c.content;
    EXPECT_EQ(series.outline_color, c.outline) << c.group << " " << c.content;
  }
}

// The width and dash of a series' line: an outline's own; on a series drawn
// as a line only a width other than the one a series line is written with.
TEST(ChartReaderSeries, OutlineWidthAndDash) {
  struct Case {
    std::string line;
    std::string group;
    std::optional<float> width;
    std::optional<model::LineDash> dash;
  };
  // Line widths are in EMU, 12,700 to the point: 38100 gives 3 and 28575 gives 2.25. On a line
  // series 2.25 is the width a series line is written with, so it reads as unset, while 12700
  // reads as 1. An outline with noFill is not drawn, so its width is dropped as well.
  const Case cases[] = {
      {R"(<a:ln w="38100"><a:prstDash val="sysDot"/></a:ln>)", "barChart", 3.0f, model::LineDash::SysDot},
      {R"(<a:ln w="28575"/>)", "barChart", 2.25f, std::nullopt},
      {R"(<a:ln w="28575" cap="rnd"><a:prstDash val="dash"/><a:round/></a:ln>)", "lineChart", std::nullopt,
       model::LineDash::Dash},
      {R"(<a:ln w="12700"/>)", "lineChart", 1.0f, std::nullopt},
      {R"(<a:ln w="12700"><a:noFill/></a:ln>)", "barChart", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const model::Series series = read_one_series("<c:spPr>" + c.line + "</c:spPr>", c.group);
    EXPECT_EQ(series.outline_width, c.width) << c.group << " " << c.line;
    EXPECT_EQ(series.outline_dash, c.dash) << c.group << " " << c.line;
  }
}

TEST(ChartReaderSeries, DataLabels) {
  // A delete flag turns off what the labels show, even with showVal set to 1 beside it, yet
  // position, rotation and number format are still read. Rotation is in 60,000ths of a degree:
  // -7200000 is -120, which is held to -90.
  const model::Series deleted = read_one_series(
      "<c:dLbls><c:delete val=\"1\"/><c:numFmt formatCode=\"0.0%\" sourceLinked=\"0\"/><c:txPr><a:bodyPr "
      "rot=\"-7200000\"/></c:txPr><c:dLblPos val=\"outEnd\"/><c:showVal val=\"1\"/><c:showSerName/></c:dLbls>");
  ASSERT_TRUE(deleted.labels);
  EXPECT_EQ(*deleted.labels, (model::SeriesLabels{false, false, false, model::LabelPosition::OutEnd, -90.0f}));
  EXPECT_EQ(deleted.label_number_format, "0.0%");

  // An unknown position such as "middle" falls back to BestFit, and showSerName without a val
  // counts as true. The rotation 2700000 / 60000 gives 45 degrees.
  const model::Series shown = read_one_series(
      "<c:dLbls><c:numFmt formatCode=\"0.0\"/><c:txPr><a:bodyPr rot=\"2700000\"/></c:txPr><c:dLblPos val=\"middle\"/>"
      "<c:showVal val=\"1\"/><c:showCatName val=\"0\"/><c:showSerName/></c:dLbls>");
  ASSERT_TRUE(shown.labels);
  EXPECT_EQ(*shown.labels, (model::SeriesLabels{true, true, false, model::LabelPosition::BestFit, 45.0f}));
  EXPECT_FALSE(shown.label_number_format);  // linked to the source unless it says otherwise

  // Without a dLbls element there is no labels value at all, which differs from labels that show
  // nothing.
  EXPECT_FALSE(read_one_series("<c:val><c:numRef><c:f>A1</c:f></c:numRef></c:val>").labels);
}

TEST(ChartReaderSeries, TrendLines) {
  using Type = model::TrendlineKind::Type;
  // Five elements give four trend lines, since the unknown type "spline" is dropped. Numbers out
  // of range are pulled to the nearest limit: order 9 becomes 6, period 1000 becomes 255 and
  // backward -1 becomes 0. An order that is no number, "x", becomes 2.
  const model::Series series = read_one_series(
      "<c:trendline><c:name>Fit</c:name><c:spPr><a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"102030\"/>"
      "</a:solidFill><a:prstDash val=\"sysDot\"/></a:ln></c:spPr><c:trendlineType val=\"poly\"/><c:order val=\"9\"/>"
      "<c:forward val=\"2.5\"/><c:backward val=\"-1\"/><c:intercept val=\"0\"/><c:dispRSqr val=\"0\"/>"
      "<c:dispEq val=\"1\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"x\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"1000\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"spline\"/></c:trendline>"
      "<c:trendline><c:spPr><a:ln w=\"-5\"><a:prstDash val=\"wavy\"/></a:ln></c:spPr></c:trendline>",
      "scatterChart");
  ASSERT_EQ(series.trendlines.size(), 4u);
  const model::Trendline& first = series.trendlines[0];
  EXPECT_EQ(first.kind, model::TrendlineKind::polynomial(6));
  EXPECT_EQ(first.name, "Fit");
  EXPECT_EQ(first.forward, 2.5);
  EXPECT_EQ(first.backward, 0.0);
  EXPECT_EQ(first.intercept, 0.0);
  EXPECT_TRUE(first.display_equation);
  EXPECT_FALSE(first.display_r_squared);
  EXPECT_EQ(first.color, Color::rgb(0x10, 0x20, 0x30));
  EXPECT_EQ(first.width, 2.25f);
  EXPECT_EQ(first.dash, model::LineDash::SysDot);
  EXPECT_EQ(series.trendlines[1].kind, model::TrendlineKind::polynomial(2));
  EXPECT_EQ(series.trendlines[2].kind, model::TrendlineKind::moving_average(255));
  // The last element names no type and so is linear. Its negative width and unknown dash are
  // ignored one by one, without losing the trend line.
  const model::Trendline& plain = series.trendlines[3];
  EXPECT_EQ(plain.kind, model::TrendlineKind::plain(Type::Linear));
  EXPECT_FALSE(plain.width);
  EXPECT_FALSE(plain.dash);
  EXPECT_FALSE(plain.color);
}

TEST(ChartReaderSeries, ErrorBarsKeepOnePerDirection) {
  // The first usable element per direction wins. A missing errDir means Y here, so the percentage
  // bars repeat the first direction and are dropped. The bogus type is skipped without taking the
  // X place, which leaves it to the stdDev bars after it.
  const model::Series series = read_one_series(
      "<c:errBars><c:errBarType val=\"plus\"/><c:errValType val=\"cust\"/><c:noEndCap val=\"1\"/>"
      "<c:plus><c:numRef><c:f>S!$D$2:$D$9</c:f></c:numRef></c:plus><c:spPr><a:ln w=\"12700\"/></c:spPr></c:errBars>"
      "<c:errBars><c:errValType val=\"percentage\"/></c:errBars>"
      "<c:errBars><c:errDir val=\"x\"/><c:errValType val=\"bogus\"/></c:errBars>"
      "<c:errBars><c:errDir val=\"x\"/><c:errBarType val=\"minus\"/><c:errValType val=\"stdDev\"/>"
      "<c:val val=\"2\"/></c:errBars>",
      "scatterChart");
  ASSERT_EQ(series.error_bars.size(), 2u);
  const model::ErrorBars& y = series.error_bars[0];
  EXPECT_EQ(y.direction, model::ErrorBarDirection::Y);
  EXPECT_EQ(y.sides, model::ErrorBarSides::Plus);
  // Custom amounts hold the two sides apart: the plus range is kept as a reference, and the
  // missing minus side stays unset.
  EXPECT_EQ(y.amount, model::ErrorAmount::custom(std::string("S!$D$2:$D$9"), std::nullopt));
  EXPECT_TRUE(y.no_end_cap);
  EXPECT_EQ(y.width, 1.0f);
  const model::ErrorBars& x = series.error_bars[1];
  EXPECT_EQ(x.direction, model::ErrorBarDirection::X);
  EXPECT_EQ(x.sides, model::ErrorBarSides::Minus);
  EXPECT_EQ(x.amount, model::ErrorAmount::std_dev(2.0));

  struct Case {
    std::string type;
    model::ErrorAmount expected;
  };
  // Amounts when c:val is missing: 1 for a fixed value, which is also the type when none is named,
  // 5 for a percentage and 1 for standard deviations. A standard error takes no amount, so the 3
  // given there is ignored.
  const Case defaults[] = {
      {"", model::ErrorAmount::fixed(1.0)},
      {"<c:errValType val=\"percentage\"/>", model::ErrorAmount::percentage(5.0)},
      {"<c:errValType val=\"stdDev\"/>", model::ErrorAmount::std_dev(1.0)},
      {"<c:errValType val=\"stdErr\"/><c:val val=\"3\"/>", model::ErrorAmount::std_err()},
  };
  for (const Case& c : defaults) {
    const model::Series one = read_one_series("<c:errBars>" + c.type + "</c:errBars>");
    ASSERT_EQ(one.error_bars.size(), 1u) << c.type;
    EXPECT_EQ(one.error_bars[0].amount, c.expected) << c.type;
  }
}

}  // namespace
}  // namespace chart_reader_series_test
}  // namespace tabloom::io::xlsx
