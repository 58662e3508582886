// The classic chart part: layout of the chart space, chart-type elements per
// kind, combo charts split by kind and axis group, axes, titles, text
// properties, up/down bars, data table, legend and the date system.
#include "io/xlsx/chart/internal/chart_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chart_test_util.h"

namespace tabloom::io::xlsx {
namespace chart_writer_test {
namespace {

using chart_testing::all_named;
using chart_testing::chart_of;
using chart_testing::child_names;
using chart_testing::must_child;
using chart_testing::series_named;
using chart_testing::val_of;
using model::ChartKind;
using Names = std::vector<std::string>;

// Serves as the default book of written(), so a test passes a workbook of its own only when the
// book affects the result, as the date system test does.
const model::Workbook& workbook() { return chart_testing::default_workbook(); }

package::XmlElement written(const model::Chart& chart, const model::Workbook& book = workbook()) {
  // The part text is parsed straight back, so the tests compare elements and attributes instead of
  // markup. The tree comes back by value: a caller that keeps references into it must first store
  // it in a named local, or they dangle at the end of the statement.
  return chart_testing::xml(write_chart_part(book, 0, chart));
}

// The result refers into root and lives no longer than it does. A temporary root works within a
// single expression, as in the gridline check that ends ColumnChartLayout.
const package::XmlElement& plot_area(const package::XmlElement& root) {
  return must_child(must_child(root, "chart"), "plotArea");
}

// The tests use this to split the children of the plot area: what is not an axis is taken for a
// chart-type element, the layout or the data table. A further axis element would have to be added
// here, or the axis checks would count it as a chart type.
bool is_axis(std::string_view name) { return name == "catAx" || name == "valAx"; }

// The axis ids of a chart-type element.
Names axis_ids(const package::XmlElement& element) {
  Names ids;
  // An id without a val attribute is kept as an empty string, so it shows up as a mismatch instead
  // of shortening the list.
  for (const auto* id : all_named(element, "axId")) ids.emplace_back(id->attr("val").value_or(""));
  return ids;
}

// The c:idx of each series of a chart-type element.
Names series_indexes(const package::XmlElement& element) {
  Names indexes;
  // Document order is kept, so a group that holds the first and third series reads as 0 2.
  for (const auto* ser : all_named(element, "ser")) indexes.push_back(val_of(*ser, "idx"));
  return indexes;
}

TEST(ChartPartWriter, ColumnChartLayout) {
  model::Chart chart = chart_of(ChartKind::ColumnClustered, 1);
  chart.gridlines = false;
  // The raw text is kept because the declaration and the line breaks can't be checked on the
  // parsed tree.
  const std::string text = write_chart_part(workbook(), 0, chart);
  // With start position 0, rfind can match at the very beginning and nowhere else, which makes
  // this a prefix test.
  EXPECT_EQ(
      text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<c:chartSpace xmlns:c=", 0),
      0u);
  // The declaration is 55 characters long, so its line break sits at index 55. A search from index
  // 60 skips that one and proves that the rest of the part is a single line.
  EXPECT_EQ(text.find('\n', 60), std::string::npos);

  const auto root = chart_testing::xml(text);
  // The chart schema prescribes the order of these children, so the names are compared as a
  // sequence and not looked up one by one.
  EXPECT_EQ(child_names(root), (Names{"date1904", "roundedCorners", "style", "chart"}));
  EXPECT_EQ(val_of(root, "roundedCorners"), "0");
  EXPECT_EQ(val_of(root, "style"), "2");
  const auto& c = must_child(root, "chart");
  EXPECT_EQ(child_names(c), (Names{"autoTitleDeleted", "plotArea", "legend", "plotVisOnly", "dispBlanksAs"}));
  // The chart has no title. Without this flag an application may show the name of a lone series as
  // an automatic title.
  EXPECT_EQ(val_of(c, "autoTitleDeleted"), "1");
  EXPECT_EQ(val_of(c, "plotVisOnly"), "1");
  EXPECT_EQ(val_of(c, "dispBlanksAs"), "gap");
  EXPECT_EQ(val_of(must_child(c, "legend"), "legendPos"), "r");

  const auto& area = plot_area(root);
  EXPECT_EQ(child_names(area), (Names{"layout", "barChart", "catAx", "valAx"}));
  const auto& bar = must_child(area, "barChart");
  EXPECT_EQ(child_names(bar),
            (Names{"barDir", "grouping", "varyColors", "ser", "dLbls", "gapWidth", "axId", "axId"}));
  EXPECT_EQ(val_of(bar, "barDir"), "col");
  EXPECT_EQ(val_of(bar, "grouping"), "clustered");
  // The label group is written even with labels off, with its flag at 0. It has no txPr because no
  // label style is set.
  EXPECT_EQ(val_of(must_child(bar, "dLbls"), "showVal"), "0");
  EXPECT_EQ(must_child(bar, "dLbls").child("txPr"), nullptr);
  // Both ids must match the axes that follow: 1 is the category axis and 2 the value axis.
  EXPECT_EQ(axis_ids(bar), (Names{"1", "2"}));

  const auto& cat = must_child(area, "catAx");
  EXPECT_EQ(child_names(cat),
            (Names{"axId", "scaling", "delete", "axPos", "numFmt", "majorTickMark", "minorTickMark",
                   "tickLblPos", "crossAx", "crosses", "auto", "lblAlgn", "lblOffset", "noMultiLvlLbl"}));
  EXPECT_EQ(val_of(cat, "axPos"), "b");
  EXPECT_EQ(val_of(must_child(area, "valAx"), "axPos"), "l");
  // Gridlines belong to the value axis. The switch is tested both ways, here off and below on,
  // with the same chart object.
  EXPECT_EQ(must_child(area, "valAx").child("majorGridlines"), nullptr);

  chart.gridlines = true;
  EXPECT_NE(must_child(plot_area(written(chart)), "valAx").child("majorGridlines"), nullptr);
}

TEST(ChartPartWriter, DateSystemFollowsTheWorkbook) {
  const model::Chart chart = chart_of(ChartKind::Line, 1);
  // The flag is written for the 1900 system too, as an explicit 0, and not left out.
  EXPECT_EQ(val_of(written(chart), "date1904"), "0");
  model::Workbook book;
  book.date_system = core::DateSystem::D1904;
  const auto root = written(chart, book);
  EXPECT_EQ(val_of(root, "date1904"), "1");
  EXPECT_EQ(child_names(root).front(), "date1904");
}

TEST(ChartPartWriter, StyleOnlyWithinRange) {
  // The four values sit on both sides of each limit: 1 and 48 are written as they are, while 0 and
  // 49 drop the element and leave the rest of the part intact.
  for (const auto& [style, expected] : std::vector<std::pair<std::uint32_t, std::string>>{
           {0, "(none)"}, {1, "1"}, {48, "48"}, {49, "(none)"}}) {
    model::Chart chart = chart_of(ChartKind::Pie, 1);
    chart.style = style;
    EXPECT_EQ(val_of(written(chart), "style"), expected) << style;
  }
}

TEST(ChartPartWriter, PivotSourceIsTrimmedAndBlankLeftOut) {
  model::Chart chart = chart_of(ChartKind::Pie, 1);
  // Covers two rules at once: the outer blanks go, and the angle brackets must survive escaping
  // and parsing unchanged.
  chart.pivot = "  Pivot<1>  ";
  const auto root = written(chart);
  EXPECT_EQ(child_names(root), (Names{"date1904", "roundedCorners", "style", "pivotSource", "chart"}));
  EXPECT_EQ(must_child(must_child(root, "pivotSource"), "name").text, "Pivot<1>");
  // Blanks trim to nothing, and an empty name leaves out the whole pivotSource element instead of
  // writing an empty one.
  chart.pivot = "   ";
  EXPECT_EQ(written(chart).child("pivotSource"), nullptr);
}

TEST(ChartPartWriter, TitleParagraphsAndStyle) {
  struct Case {
    std::optional<std::string> title;
    Names paragraphs;  // empty: no title
  };
  // A line break splits the title into paragraphs, so "Total\n" gives "Total" and an empty second
  // one. An empty title counts as none, but a single blank is a title and is not trimmed, unlike
  // the pivot name.
  const Case cases[] = {
      {std::nullopt, {}},         {"", {}}, {" ", {" "}}, {"Sales\n2024 <&>", {"Sales", "2024 <&>"}},
      {"Total\n", {"Total", ""}},
  };
  for (const Case& test : cases) {
    model::Chart chart = chart_of(ChartKind::ColumnClustered, 1);
    chart.title = test.title;
    // Set in each case, including those without a title, to show that a style alone does not bring
    // a title element into being.
    chart.text.title.bold = true;
    const auto c_root = written(chart);
    const auto& c = must_child(c_root, "chart");
    if (test.paragraphs.empty()) {
      EXPECT_EQ(c.child("title"), nullptr);
      EXPECT_EQ(val_of(c, "autoTitleDeleted"), "1");
      continue;
    }
    EXPECT_EQ(val_of(c, "autoTitleDeleted"), "0");
    const auto& title = must_child(c, "title");
    EXPECT_EQ(child_names(title), (Names{"tx", "overlay", "txPr"}));
    Names paragraphs;
    for (const auto* p : all_named(*title.child_path({"tx", "rich"}), "p")) {
      paragraphs.push_back(p->child_path({"r", "t"})->text);
      // Each paragraph carries the style: the title's look comes from its paragraphs.
      EXPECT_EQ(p->child_path({"pPr", "defRPr"})->attr("b"), "1");
    }
    EXPECT_EQ(paragraphs, test.paragraphs);
    // The same style is repeated in the txPr of the title, next to the copies in the paragraphs.
    EXPECT_EQ(title.child_path({"txPr", "p", "pPr", "defRPr"})->attr("b"), "1");
  }
}

TEST(ChartPartWriter, ChartTypeElementPerKind) {
  struct Case {
    ChartKind kind;
    std::string element;
    std::string bar_dir;   // "(none)" when not written
    std::string grouping;  // "(none)" when not written
    // Expected for stacked bars and columns alone: the clustered bar and the stacked line and area
    // cases have none.
    bool overlap;
    // Lists position as well as name because bar charts swap sides, with categories at the left
    // and values at the bottom, and because both axes of scatter and bubble charts are valAx
    // elements that differ by position.
    Names axes;  // (name, position) pairs flattened
  };
  const Case cases[] = {
      {ChartKind::ColumnStacked, "barChart", "col", "stacked", true, {"catAx", "b", "valAx", "l"}},
      {ChartKind::ColumnStacked100, "barChart", "col", "percentStacked", true, {"catAx", "b", "valAx", "l"}},
      {ChartKind::BarClustered, "barChart", "bar", "clustered", false, {"catAx", "l", "valAx", "b"}},
      {ChartKind::BarStacked100, "barChart", "bar", "percentStacked", true, {"catAx", "l", "valAx", "b"}},
      {ChartKind::LineStacked, "lineChart", "(none)", "stacked", false, {"catAx", "b", "valAx", "l"}},
      {ChartKind::Pie, "pieChart", "(none)", "(none)", false, {}},
      {ChartKind::Doughnut, "doughnutChart", "(none)", "(none)", false, {}},
      {ChartKind::AreaStacked100,
       "areaChart",
       "(none)",
       "percentStacked",
       false,
       {"catAx", "b", "valAx", "l"}},
      {ChartKind::Scatter, "scatterChart", "(none)", "(none)", false, {"valAx", "b", "valAx", "l"}},
      {ChartKind::Bubble, "bubbleChart", "(none)", "(none)", false, {"valAx", "b", "valAx", "l"}},
      {ChartKind::Radar, "radarChart", "(none)", "(none)", false, {"catAx", "b", "valAx", "l"}},
      {ChartKind::Stock, "stockChart", "(none)", "(none)", false, {"catAx", "b", "valAx", "l"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(model::variant_name(test.kind)));
    // Three series suit each kind in the table, including stock, which falls back to a line chart
    // with fewer than three.
    const auto area_root = written(chart_of(test.kind, 3));
    const auto& area = plot_area(area_root);
    const auto& element = must_child(area, test.element);
    EXPECT_EQ(val_of(element, "barDir"), test.bar_dir);
    EXPECT_EQ(val_of(element, "grouping"), test.grouping);
    EXPECT_EQ(element.child("overlap") != nullptr, test.overlap);
    EXPECT_EQ(all_named(element, "ser").size(), 3u);
    // Kinds with axes use the ids 1 and 2 whatever their axis types are; pie and doughnut must
    // name no axis at all.
    EXPECT_EQ(axis_ids(element), test.axes.empty() ? Names{} : (Names{"1", "2"}));
    Names axes;
    // Walks the children in document order, since the expected list also fixes that the horizontal
    // or vertical category axis precedes the value axis.
    for (const auto& child : area.children) {
      if (!is_axis(child.name)) continue;
      axes.push_back(child.name);
      axes.push_back(val_of(child, "axPos"));
    }
    EXPECT_EQ(axes, test.axes);
  }
}

TEST(ChartPartWriter, StockNeedsThreeOrFourSeries) {
  model::ChartUpDownBars bars;
  // 2 and 5 lie just outside the accepted counts, 3 and 4 are the whole accepted range.
  for (const std::size_t count : {2u, 3u, 4u, 5u}) {
    model::Chart chart = chart_of(ChartKind::Stock, count);
    chart.up_down_bars = bars;
    const auto area_root = written(chart);
    const auto& area = plot_area(area_root);
    if (count == 3 || count == 4) {
      EXPECT_NE(must_child(area, "stockChart").child("hiLowLines"), nullptr);
      EXPECT_EQ(area.child("lineChart"), nullptr);
    } else {
      // With any other count the chart is written as a plain line chart, so the series are not
      // lost, and the up/down bars asked for above must still appear in it.
      const auto& line = must_child(area, "lineChart");
      EXPECT_EQ(val_of(line, "grouping"), "standard") << count;
      EXPECT_NE(line.child("upDownBars"), nullptr) << count;
    }
  }
}

// Every axis id a chart-type element names is an axis of the plot area, every
// axis is named by some element, and each axis crosses an existing axis.
void expect_consistent_axes(const package::XmlElement& area) {
  // Sets, because several elements may share a pair of axes: a primary bar group and a primary
  // line group both name 1 and 2, which must count once.
  std::set<std::string> axes;
  std::set<std::string> used;
  for (const auto& child : area.children) {
    if (is_axis(child.name)) {
      axes.insert(val_of(child, "axId"));
    } else {
      // Children without axId, such as the layout, add nothing here and need no special case.
      for (const auto& id : axis_ids(child)) used.insert(id);
    }
  }
  EXPECT_EQ(axes, used);
  for (const auto& child : area.children) {
    if (!is_axis(child.name)) continue;
    // Checked in a second pass because an axis may cross one that comes later: the category axis
    // is written before its value axis.
    EXPECT_TRUE(axes.count(val_of(child, "crossAx"))) << val_of(child, "axId");
  }
}

// An empty kind leaves the choice to the writer, which goes by the position of the series in the
// chart.
model::Series combo_series(std::string name, std::optional<ChartKind> kind, bool secondary) {
  model::Series series = series_named(std::move(name));
  series.kind = kind;
  series.secondary = secondary;
  return series;
}

// The chart-type elements of a plot area: (element name, axis ids joined, series indexes joined).
Names plot_elements(const package::XmlElement& area) {
  Names elements;
  for (const auto& child : area.children) {
    // The layout, axes and data table are skipped, so what remains is the chart-type groups in the
    // order they are written.
    if (child.name == "layout" || is_axis(child.name) || child.name == "dTable") continue;
    // Builds one comparable line per group, for example "lineChart axes 1 2 series 0 2". A group
    // without series ends in the bare word "series".
    std::string line = child.name + " axes";
    for (const auto& id : axis_ids(child)) line += " " + id;
    line += " series";
    for (const auto& index : series_indexes(child)) line += " " + index;
    elements.push_back(line);
  }
  return elements;
}

TEST(ChartPartWriter, ComboGroupsBySecondaryAndKindPrimaryFirst) {
  struct Case {
    std::string label;
    std::vector<model::Series> series;
    // Series of one kind on one axis pair share an element even when others stand between them:
    // line, column, line gives a lineChart with 0 and 2, then a barChart with 1. Primary groups
    // come first, each pair in order of first appearance, and the indexes stay those of the chart.
    Names elements;
    // True as soon as one series is secondary. If all are, the primary pair is still written, and
    // an empty barChart names axes 1 and 2 so that no axis is left without an element.
    bool secondary_axes;
  };
  const std::optional<ChartKind> unset;
  // A series without a kind becomes a column if it is the first of the chart and a line otherwise.
  // Its place in the whole list counts, not its place on its axis pair: with the first series
  // secondary, series 0 is still the barChart on axes 3 and 4, while 1 and 2 share a lineChart.
  const Case cases[] = {
      {"unset, unset, secondary area",
       {combo_series("a", unset, false), combo_series("b", unset, false),
        combo_series("c", ChartKind::Area, true)},
       {"barChart axes 1 2 series 0", "lineChart axes 1 2 series 1", "areaChart axes 3 4 series 2"},
       true},
      {"line, column, line",
       {combo_series("a", ChartKind::Line, false), combo_series("b", ChartKind::ColumnClustered, false),
        combo_series("c", ChartKind::Line, false)},
       {"lineChart axes 1 2 series 0 2", "barChart axes 1 2 series 1"},
       false},
      {"first series secondary",
       {combo_series("a", unset, true), combo_series("b", unset, false), combo_series("c", unset, false)},
       {"lineChart axes 1 2 series 1 2", "barChart axes 3 4 series 0"},
       true},
      {"secondary line between primary groups",
       {combo_series("a", ChartKind::Line, true), combo_series("b", ChartKind::Area, false),
        combo_series("c", ChartKind::Line, false), combo_series("d", ChartKind::Line, true)},
       {"areaChart axes 1 2 series 1", "lineChart axes 1 2 series 2", "lineChart axes 3 4 series 0 3"},
       true},
      {"every series secondary",
       {combo_series("a", ChartKind::Line, true), combo_series("b", ChartKind::ColumnStacked, true)},
       {"barChart axes 1 2 series", "lineChart axes 3 4 series 0", "barChart axes 3 4 series 1"},
       true},
      {"no series", {}, {"barChart axes 1 2 series"}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    model::Chart chart;
    chart.kind = ChartKind::Combo;
    chart.series = test.series;
    const auto area_root = written(chart);
    const auto& area = plot_area(area_root);
    EXPECT_EQ(plot_elements(area), test.elements);
    expect_consistent_axes(area);
    Names axes;
    for (const auto& child : area.children) {
      if (is_axis(child.name)) axes.push_back(child.name + " " + val_of(child, "axId"));
    }
    // The second pair follows the first and takes the ids 3 and 4; without a secondary series it
    // must be missing altogether.
    EXPECT_EQ(axes, test.secondary_axes ? (Names{"catAx 1", "valAx 2", "catAx 3", "valAx 4"})
                                        : (Names{"catAx 1", "valAx 2"}));
  }
}

TEST(ChartPartWriter, SecondaryAxesOfACombo) {
  model::Chart chart;
  chart.kind = ChartKind::Combo;
  chart.series = {combo_series("a", std::nullopt, false), combo_series("b", ChartKind::Line, true)};
  chart.axis_number_formats.y2 = "0.0%";
  chart.y_title = "Amount";
  const auto area_root = written(chart);
  const auto& area = plot_area(area_root);
  const auto cats = all_named(area, "catAx");
  const auto vals = all_named(area, "valAx");
  // Stops the test here on a wrong count, because the lines below index the second entry of both
  // lists.
  ASSERT_EQ(cats.size(), 2u);
  ASSERT_EQ(vals.size(), 2u);
  // The secondary category axis is hidden but has to exist, since the secondary value axis needs
  // an axis to cross.
  EXPECT_EQ(val_of(*cats[1], "delete"), "1");
  EXPECT_EQ(val_of(*cats[1], "axPos"), "b");
  EXPECT_EQ(cats[1]->child("title"), nullptr);
  EXPECT_EQ(val_of(*vals[1], "delete"), "0");
  EXPECT_EQ(val_of(*vals[1], "axPos"), "r");
  // Crossing at the maximum moves the secondary value axis to the right-hand side, while the
  // primary one crosses at zero.
  EXPECT_EQ(val_of(*vals[1], "crosses"), "max");
  // The y title set above goes to the primary value axis alone.
  EXPECT_EQ(vals[1]->child("title"), nullptr);
  EXPECT_EQ(vals[1]->child("majorGridlines"), nullptr);
  EXPECT_EQ(must_child(*vals[1], "numFmt").attr("formatCode"), "0.0%");
  EXPECT_EQ(val_of(*vals[0], "crosses"), "autoZero");
  EXPECT_NE(vals[0]->child("title"), nullptr);
}

TEST(ChartPartWriter, UpDownBarsOnlyInTheFirstPrimaryLineGroup) {
  model::Chart chart;
  chart.kind = ChartKind::Combo;
  chart.up_down_bars = model::ChartUpDownBars{};
  // Series a comes first but is secondary, and b is no line, so c opens the first primary line
  // group and gets the bars. Stacked and plain lines are separate kinds, so d forms its own group
  // without bars, and the group of a follows last.
  chart.series = {
      combo_series("a", ChartKind::Line, true), combo_series("b", ChartKind::ColumnClustered, false),
      combo_series("c", ChartKind::LineStacked, false), combo_series("d", ChartKind::Line, false)};
  const auto area_root = written(chart);
  const auto& area = plot_area(area_root);
  Names with_bars;
  for (const auto* line : all_named(area, "lineChart")) {
    with_bars.push_back(val_of(*line, "grouping") + (line->child("upDownBars") ? " bars" : ""));
  }
  EXPECT_EQ(with_bars, (Names{"stacked bars", "standard", "standard"}));
}

TEST(ChartPartWriter, UpDownBarsGapAndColours) {
  model::Chart chart = chart_of(ChartKind::Line, 2);
  model::ChartUpDownBars bars;
  // Beyond the upper limit on purpose: the written gap width must be cut back to 500.
  bars.gap_width = 800;
  bars.up = model::Color::rgb(0x12, 0xAB, 0x3C);
  // Opacity is a percentage in the model and thousandths of a percent in the part, so 40 becomes
  // an alpha of 40000.
  bars.up_opacity = 40;
  // An automatic colour writes no fill, so the opacity set for it has nothing to apply to and
  // downBars stays empty.
  bars.down = model::Color::automatic();
  bars.down_opacity = 20;
  chart.up_down_bars = bars;
  const auto line_root = written(chart);
  const auto& line = must_child(plot_area(line_root), "lineChart");
  // The bars stand between the group labels and the marker flag, an order the chart schema
  // prescribes.
  EXPECT_EQ(child_names(line),
            (Names{"grouping", "varyColors", "ser", "ser", "dLbls", "upDownBars", "marker", "axId", "axId"}));
  const auto& up_down = must_child(line, "upDownBars");
  EXPECT_EQ(val_of(up_down, "gapWidth"), "500");
  const auto* color = up_down.child_path({"upBars", "spPr", "solidFill", "srgbClr"});
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->attr("val"), "12AB3C");
  EXPECT_EQ(val_of(*color, "alpha"), "40000");
  EXPECT_TRUE(must_child(up_down, "downBars").children.empty());

  // Full opacity is the default of a colour, so the alpha element is left out instead of written
  // as 100000.
  bars.up_opacity = 100;
  chart.up_down_bars = bars;
  const auto opaque_root = written(chart);
  const auto& opaque = must_child(must_child(plot_area(opaque_root), "lineChart"), "upDownBars");
  EXPECT_EQ(opaque.child_path({"upBars", "spPr", "solidFill", "srgbClr", "alpha"}), nullptr);
}

TEST(ChartPartWriter, AxisNumberFormatsAndTitles) {
  model::Chart chart = chart_of(ChartKind::ColumnClustered, 1);
  // Has no effect on a category axis, whose format stays General and linked to the source. The
  // same setting shows up below, once the chart is a scatter chart and its x axis is a value axis.
  chart.axis_number_formats.x = "0.0";
  // The quotes inside the format code must survive escaping in an attribute.
  chart.axis_number_formats.y = "0.00\"%\"";
  chart.x_title = "Month";
  const auto area_root = written(chart);
  const auto& area = plot_area(area_root);
  const auto& cat = must_child(area, "catAx");
  EXPECT_EQ(must_child(cat, "numFmt").attr("formatCode"), "General");
  EXPECT_EQ(must_child(cat, "numFmt").attr("sourceLinked"), "1");
  EXPECT_EQ(cat.child_path({"title", "tx", "rich", "p", "r", "t"})->text, "Month");
  EXPECT_EQ(cat.child_path({"title", "txPr"}), nullptr);
  const auto& val = must_child(area, "valAx");
  EXPECT_EQ(must_child(val, "numFmt").attr("formatCode"), "0.00\"%\"");
  EXPECT_EQ(must_child(val, "numFmt").attr("sourceLinked"), "0");
  EXPECT_EQ(val.child("title"), nullptr);

  chart.kind = ChartKind::Scatter;
  const auto xy_root = written(chart);
  const auto xy = all_named(plot_area(xy_root), "valAx");
  ASSERT_EQ(xy.size(), 2u);
  EXPECT_EQ(must_child(*xy[0], "numFmt").attr("formatCode"), "0.0");

  // The limit counts characters, not bytes. At 255, 254 zeros and the two-byte character make 256
  // bytes and the format is still accepted; at 256 characters it is dropped and the axis falls
  // back to the source format.
  for (const std::size_t length : {255u, 256u}) {
    chart.axis_number_formats.y =
        std::string(length - 1, '0') + "\xC3\xA9";  // the last character two bytes long
    const auto value_axis_root = written(chart);
    // The list from all_named is a temporary, but its pointers lead into value_axis_root, so the
    // reference outlives the list. Entry 1 is the y axis.
    const auto& value_axis = *all_named(plot_area(value_axis_root), "valAx")[1];
    EXPECT_EQ(must_child(value_axis, "numFmt").attr("sourceLinked"), length == 255 ? "0" : "1") << length;
  }
}

TEST(ChartPartWriter, TextStyleProperties) {
  struct Case {
    model::ChartTextStyle style;
    std::vector<std::pair<std::string, std::string>> attrs;  // empty list with no txPr: default style
    bool has_properties;
  };
  auto style = [](std::optional<float> size, std::optional<bool> bold, std::optional<bool> italic,
                  bool caps) {
    model::ChartTextStyle s;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.caps = caps;
    return s;
  };
  // Sizes are written in hundredths of a point: 10.5 gives 1050 and 400 gives 40000. Half a point
  // is too small and its sz is left out, yet the style is not the default, so an empty defRPr
  // remains. An explicit false is written as 0, whereas an unset flag writes nothing.
  const Case cases[] = {
      {style(std::nullopt, std::nullopt, std::nullopt, false), {}, false},
      {style(std::nullopt, false, std::nullopt, false), {{"b", "0"}}, true},
      {style(10.5f, std::nullopt, std::nullopt, false), {{"sz", "1050"}}, true},
      {style(0.5f, std::nullopt, std::nullopt, false), {}, true},
      {style(400.0f, true, true, true), {{"sz", "40000"}, {"b", "1"}, {"i", "1"}, {"cap", "all"}}, true},
  };
  for (const Case& test : cases) {
    model::Chart chart = chart_of(ChartKind::ColumnClustered, 1);
    chart.text.legend = test.style;
    const auto legend_root = written(chart);
    const auto& legend = must_child(must_child(legend_root, "chart"), "legend");
    EXPECT_EQ(legend.child("txPr") != nullptr, test.has_properties);
    if (!test.has_properties) continue;
    const auto* def = legend.child_path({"txPr", "p", "pPr", "defRPr"});
    ASSERT_NE(def, nullptr);
    std::vector<std::pair<std::string, std::string>> attrs;
    // The attributes are collected in written order, so the comparison fixes their order and also
    // catches extra ones.
    for (const auto& attr : def->attributes) attrs.emplace_back(attr.name, attr.value);
    EXPECT_EQ(attrs, test.attrs);
  }
}

TEST(ChartPartWriter, DataTableLegendAndBlanks) {
  model::Chart chart = chart_of(ChartKind::ColumnClustered, 1);
  // The first flag is the one that ends up in showKeys, the last of the four elements, hence the
  // expected "0001" below.
  model::ChartDataTable table{true, false, false, false};
  chart.data_table = table;
  chart.legend = model::LegendPos::None;
  // The model and the part state this the opposite way round: showing hidden data turns
  // plotVisOnly to 0.
  chart.show_hidden_data = true;
  chart.empty_cells = model::ChartEmptyCells::Span;
  const auto root = written(chart);
  const auto& area = plot_area(root);
  // The data table comes after the axes, as the last child in this plot area.
  EXPECT_EQ(child_names(area).back(), "dTable");
  const auto& dtable = must_child(area, "dTable");
  EXPECT_EQ(child_names(dtable), (Names{"showHorzBorder", "showVertBorder", "showOutline", "showKeys"}));
  EXPECT_EQ(val_of(dtable, "showHorzBorder") + val_of(dtable, "showVertBorder") +
                val_of(dtable, "showOutline") + val_of(dtable, "showKeys"),
            "0001");
  const auto& c = must_child(root, "chart");
  EXPECT_EQ(c.child("legend"), nullptr);
  EXPECT_EQ(val_of(c, "plotVisOnly"), "0");
  EXPECT_EQ(val_of(c, "dispBlanksAs"), "span");

  // The right-hand legend is covered by the layout test, so these are the other three sides,
  // combined with the one blank mode not seen so far.
  for (const auto& [pos, name] : std::vector<std::pair<model::LegendPos, std::string>>{
           {model::LegendPos::Bottom, "b"}, {model::LegendPos::Top, "t"}, {model::LegendPos::Left, "l"}}) {
    chart.legend = pos;
    chart.empty_cells = model::ChartEmptyCells::Zero;
    const auto again_root = written(chart);
    const auto& again = must_child(again_root, "chart");
    EXPECT_EQ(val_of(must_child(again, "legend"), "legendPos"), name);
    EXPECT_EQ(val_of(again, "dispBlanksAs"), "zero");
  }
}

TEST(ChartPartWriter, GroupLabelsCarryTheChartFlagAndStyle) {
  model::Chart chart = chart_of(ChartKind::Pie, 1);
  chart.data_labels = true;
  chart.text.data_labels.size = 9.0f;
  const auto labels_root = written(chart);
  const auto& labels = must_child(must_child(plot_area(labels_root), "pieChart"), "dLbls");
  // Text properties come before the flags. They appear here because a label size is set, 9 points
  // written as 900.
  EXPECT_EQ(child_names(labels), (Names{"txPr", "showLegendKey", "showVal", "showCatName", "showSerName",
                                        "showPercent", "showBubbleSize"}));
  EXPECT_EQ(val_of(labels, "showVal"), "1");
  EXPECT_EQ(labels.child_path({"txPr", "p", "pPr", "defRPr"})->attr("sz"), "900");
}

}  // namespace
}  // namespace chart_writer_test
}  // namespace tabloom::io::xlsx
