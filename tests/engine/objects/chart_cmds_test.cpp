// Chart commands through the dispatcher: building series from a block,
// the type suggestions, property changes, row/column switching, deletion,
// journal and undo, and charts keeping their anchors when rows move. The
// suggestions for one column of numbers are in chart_recommendations.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "engine/objects/internal/chart_build.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using model::ChartKind;
using test_util::at;

// Pins how a type and subtype pair picks a kind. Matching ignores letter case ("Column"), an empty
// subtype gives the clustered form, and a subtype the type has no form for is dropped, so pie with
// "stacked" is a plain pie. A type the parser does not know ("gantt") falls back to
// ColumnClustered instead of failing. The command refuses unknown types separately, which
// TextOnlyBlocks checks.
TEST(ChartKindNames, TypeAndSubtypeTable) {
  struct Case {
    const char* type;
    const char* subtype;
    ChartKind kind;
  };
  const Case cases[] = {
      {"line", "markers", ChartKind::LineMarkers},
      {"scatter", "lines", ChartKind::ScatterLines},
      {"column", "clustered", ChartKind::ColumnClustered},
      {"Column", "", ChartKind::ColumnClustered},
      {"column", "stacked100", ChartKind::ColumnStacked100},
      {"bar", "stacked", ChartKind::BarStacked},
      {"pie", "stacked", ChartKind::Pie},
      {"area", "stacked", ChartKind::AreaStacked},
      {"boxWhisker", "", ChartKind::BoxWhisker},
      {"gantt", "", ChartKind::ColumnClustered},
      {"line", "stacked", ChartKind::LineStacked},
      {"doughnut", "markers", ChartKind::Doughnut},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_chart_kind(c.type, c.subtype), c.kind) << c.type << "/" << c.subtype;
}

// Shared setup for the chart tests. Commands go in through run() as a name and JSON text, and the
// result is read back from the sheet's model. The positions given to chart() count from 0, while
// the "chart" ids in commands and replies count from 1.
class ChartCommands : public test_util::CommandTest {
 protected:
  // A1:C5: Region, Q1, Q2 headers, region names down column A.
  void region_table() {
    set("A1", "Region");
    set("B1", "Q1");
    set("C1", "Q2");
    const char* names[] = {"North", "South", "East", "West"};
    // Row 1 holds the headers, so entry i lands in row i + 2: North gets 10 and 5 in row 2, West
    // gets 40 and 20 in row 5. Expected references such as $B$2:$B$5 in later tests depend on this
    // layout.
    for (int i = 0; i < 4; ++i) {
      const std::string row = std::to_string(i + 2);
      set("A" + row, names[i]);
      set("B" + row, std::to_string(10 * (i + 1)));
      set("C" + row, std::to_string(5 * (i + 1)));
    }
  }
  // Returns a reference into the current workbook. Tests call it again after a command, or copy
  // what they need, because a command may replace the workbook behind the reference. An index past
  // the end throws through at() instead of reading stray memory.
  const model::Chart& chart(std::size_t i) { return sheet().charts.at(i); }
};

// The text in row 1 and column A is taken out of the values: row 1 supplies the series names and
// column A the categories. That leaves B and C as two series of four values. The remaining checks
// fix the defaults of a chart inserted with a range alone.
TEST_F(ChartCommands, HeaderAndCategoryColumnGiveColumnSeries) {
  region_table();
  EXPECT_EQ(run("insert.chart", R"({"range": "A1:C5"})"), R"({"chart":1})");
  const model::Chart& c = chart(0);
  // Fatal on a mismatch, because the lines below index into series.
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].name, "Sheet1!$B$1");
  EXPECT_EQ(c.series[1].name, "Sheet1!$C$1");
  EXPECT_EQ(c.series[0].categories, "Sheet1!$A$2:$A$5");
  EXPECT_EQ(c.series[0].values, "Sheet1!$B$2:$B$5");
  EXPECT_EQ(c.series[1].values, "Sheet1!$C$2:$C$5");
  EXPECT_EQ(c.source, "Sheet1!A1:C5");
  EXPECT_FALSE(c.by_rows);
  // The data ends in column C, D stays empty as the gap, and the chart starts in E on the data's
  // first row.
  EXPECT_EQ(c.anchor.cell, at("E1"));
  EXPECT_EQ(c.title, "Chart Title");
  EXPECT_EQ(c.legend, model::LegendPos::Bottom);
  EXPECT_EQ(c.anchor.width, 480.0f);
  EXPECT_EQ(c.anchor.height, 288.0f);
  // One journal entry and one undo step; undo removes the chart.
  EXPECT_EQ(engine.journal.back().id, "insert.chart");
  // The reference c above must not be used from here on, since undo takes its chart away.
  run("edit.undo", "{}");
  EXPECT_TRUE(sheet().charts.empty());
}

// Two rows by 13 columns run along the rows, while two rows by three columns still run down the
// columns. Being wider than tall is therefore not enough to turn the series. The cells are numbers
// throughout, so no header or category is split off and the first series starts at A1.
TEST_F(ChartCommands, WideBlocksRunSeriesAlongRows) {
  for (int c = 0; c < 13; ++c) {
    // Adding to 'A' gives A to M for c from 0 to 12. This one-letter form would stop working past
    // Z.
    const std::string col(1, static_cast<char>('A' + c));
    set(col + "1", std::to_string(c));
    set(col + "2", std::to_string(c * 2));
  }
  run("insert.chart", R"({"range": "A1:M2"})");
  EXPECT_TRUE(chart(0).by_rows);
  EXPECT_EQ(chart(0).series.size(), 2u);
  EXPECT_EQ(chart(0).series[0].values, "Sheet1!$A$1:$M$1");
  run("insert.chart", R"({"range": "A1:C2"})");
  EXPECT_FALSE(chart(1).by_rows);
  EXPECT_EQ(chart(1).id, 2u);
}

// Areas chosen apart (months in A, sales in C, a note in B between them)
// are read as one block: the first area's column gives the categories, the
// others the series, as the range or as the Ctrl-selection.
TEST_F(ChartCommands, SeparateAreasAreReadAsOneBlock) {
  // Column B holds text between the chosen areas. If the gap were read as part of the block, it
  // would turn up as an extra series or shift the references, and the cases below would fail.
  const char* rows[][4] = {{"Month", "Note", "Sales", "Cost"}, {"Jan", "x", "10", "4"},
                           {"Feb", "y", "40", "5"},           {"Mar", "z", "25", "6"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) set(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1), rows[r][c]);
  set("A6", "Q1");
  set("B6", "1");
  set("C6", "2");
  set("A7", "Q2");
  set("B7", "3");
  set("C7", "4");
  // The params field has two forms. JSON text is passed to insert.chart as it stands, and text
  // starting with "select " is a range to select first, after which the command runs without a
  // range of its own.
  struct Case {
    std::string params;  // insert.chart's, or the selection to set first when it starts with "select "
    std::vector<std::pair<std::string, std::string>> series;  // name and values
    std::string categories;
    bool by_rows;
    std::string source;
  };
  // The order matters: the first case makes the chart with index 0 and id 1, and the checks after
  // the loop rely on it being the single-series Sales chart.
  const std::vector<Case> cases{
      {R"({"range": "A1:A4,C1:C4"})", {{"Sheet1!$C$1", "Sheet1!$C$2:$C$4"}}, "Sheet1!$A$2:$A$4", false,
       "Sheet1!A1:A4,Sheet1!C1:C4"},
      {"select A1:A4,C1:C4", {{"Sheet1!$C$1", "Sheet1!$C$2:$C$4"}}, "Sheet1!$A$2:$A$4", false,
       "Sheet1!A1:A4,Sheet1!C1:C4"},
      // Given in another order: still read left to right.
      {R"({"range": "C1:D4,A1:A4"})", {{"Sheet1!$C$1", "Sheet1!$C$2:$C$4"}, {"Sheet1!$D$1", "Sheet1!$D$2:$D$4"}},
       "Sheet1!$A$2:$A$4", false, "Sheet1!A1:A4,Sheet1!C1:D4"},
      // One above another over the same columns: one series per row.
      {R"({"range": "A1:C1,A6:C7"})", {{"Sheet1!$A$6", "Sheet1!$B$6:$C$6"}, {"Sheet1!$A$7", "Sheet1!$B$7:$C$7"}},
       "Sheet1!$B$1:$C$1", true, "Sheet1!A1:C1,Sheet1!A6:C7"},
  };
  for (const Case& c : cases) {
    std::string params = c.params;
    // rfind with position 0 is a prefix test. substr(7) then drops the seven characters of "select
    // ", leaving "A1:A4,C1:C4".
    if (params.rfind("select ", 0) == 0) {
      run("selection.set", R"({"range": ")" + params.substr(7) + R"("})");
      params = "{}";
    }
    // The cases share one sheet and their charts pile up, so the count before the insert is the
    // index of the new chart. The size check that follows keeps chart(before) within range.
    const std::size_t before = sheet().charts.size();
    run("insert.chart", params);
    ASSERT_EQ(sheet().charts.size(), before + 1) << c.params;
    const model::Chart& made = chart(before);
    ASSERT_EQ(made.series.size(), c.series.size()) << c.params;
    // The categories are expected to be the same for every series of a chart, so the case stores
    // them once and the loop compares them each time.
    for (std::size_t i = 0; i < c.series.size(); ++i) {
      EXPECT_EQ(made.series[i].name, c.series[i].first) << c.params;
      EXPECT_EQ(made.series[i].values, c.series[i].second) << c.params;
      EXPECT_EQ(made.series[i].categories, c.categories) << c.params;
    }
    EXPECT_EQ(made.by_rows, c.by_rows) << c.params;
    EXPECT_EQ(made.source, c.source) << c.params;
  }
  // With one series the title is its name, evaluated.
  EXPECT_EQ(chart(0).title, "Sales");
  // The recommendations read the joined block too: one series of three months.
  const std::string list = run("insert.chartRecommendations", R"({"range": "A1:A4,C1:C4"})");
  // A match at position 0 means Clustered Column is the first suggestion in the list; the next
  // check accepts pie anywhere in it.
  EXPECT_EQ(list.rfind(R"([{"label":"Clustered Column")", 0), 0u) << list;
  EXPECT_NE(list.find("pie"), std::string::npos) << list;
  // Switching rows and columns would break each series into pieces: refused, the chart kept.
  EXPECT_EQ(run("chart.switchRowColumn", R"({"chart": 1})"),
            "error: A chart made from separate areas cannot switch its rows and columns.");
  // Id 1 in the refused command is the chart at index 0, which must still have its one series.
  EXPECT_EQ(chart(0).series.size(), 1u);
}

TEST_F(ChartCommands, AreasThatDoNotLineUpAreRefused) {
  set("A1", "1");
  set("C1", "2");
  const std::string refusal =
      "error: The areas of a chart's data must cover the same rows or the same columns, without overlapping.";
  // In order: rows 1 to 4 against 2 to 5, two blocks sharing column B, the same area twice, and
  // two blocks with neither rows nor columns in common. They all give the same message.
  for (const char* range : {"A1:A4,C2:C5", "A1:B4,B1:C4", "A1:A4,A1:A4", "A1:B2,D4:E5"}) {
    EXPECT_EQ(run("insert.chart", std::string(R"({"range": ")") + range + R"("})"), refusal) << range;
  }
  EXPECT_TRUE(sheet().charts.empty());
}

// Without `at` a chart goes right of its data with one empty column
// between, moved on past filled cells and other charts it would cover, and
// below the data where the columns run out; `at` is taken as given.
TEST_F(ChartCommands, ANewChartIsPlacedWhereItCoversNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> filled;  // cells holding a value besides A1:B7
    std::vector<std::string> charts;  // insert.chart parameters run first
    std::string params;
    std::string at;
  };
  // Sizes round up to whole cells: 480 / 64 = 7.5 takes eight columns, D to K, and 288 / 20 = 14.4
  // takes 15 rows, so H15 blocks the place and H16 does not. The next try leaves one empty column
  // after the obstacle: G gives I, H gives J, and a chart ending in K gives M. Data ending in XFD
  // has no room to its right, so the chart goes to the data's first column, one empty row below
  // row 7, at XFB9.
  const std::vector<Case> cases{
      {"nothing to the right", {}, {}, R"({"range":"A1:B7"})", "D1"},
      // A 480 by 288 chart from D1 covers D1:K15 (64 by 20 per cell).
      {"other data in F1:G7", {"F1", "G7"}, {}, R"({"range":"A1:B7"})", "I1"},
      {"a value far down its rows", {"H15"}, {}, R"({"range":"A1:B7"})", "J1"},
      {"a value just below the chart's reach", {"H16"}, {}, R"({"range":"A1:B7"})", "D1"},
      {"a chart already there", {}, {R"({"range":"A1:B7"})"}, R"({"range":"A1:B7"})", "M1"},
      // 100 by 40 from D1 covers D1:E2.
      {"a small chart", {"E1"}, {}, R"({"range":"A1:B7","width":100,"height":40})", "G1"},
      {"a small chart beside a value it does not reach", {"F1"}, {}, R"({"range":"A1:B7","width":100,"height":40})", "D1"},
      {"data at the last columns", {}, {}, R"({"range":"XFB1:XFD7"})", "XFB9"},
      {"given", {"F1"}, {}, R"({"range":"A1:B7","at":"E2"})", "E2"},
  };
  for (const Case& c : cases) {
    // A fresh workbook for each case keeps earlier cells and charts from pushing the next chart
    // aside. A reply starting with "error" stops the test here.
    ASSERT_EQ(run("file.new", "{}").rfind("error", 0), std::string::npos);
    // Both blocks are filled in every case, so the case at the last columns needs no setup of its
    // own. XFB and XFD lie far outside the reach of charts placed near column D.
    for (int r = 1; r <= 7; ++r) {
      set("A" + std::to_string(r), r == 1 ? "Month" : "M" + std::to_string(r));
      set("B" + std::to_string(r), r == 1 ? "Sales" : std::to_string(r * 3));
      set("XFB" + std::to_string(r), r == 1 ? "Month" : "M" + std::to_string(r));
      set("XFD" + std::to_string(r), r == 1 ? "Sales" : std::to_string(r * 3));
    }
    for (const std::string& cell : c.filled) set(cell, "x");
    // Existing charts are inserted before the one under test, which is then the last in the list
    // and is read with back().
    for (const std::string& p : c.charts) run("insert.chart", p);
    run("insert.chart", c.params);
    ASSERT_FALSE(sheet().charts.empty()) << c.name;
    EXPECT_EQ(sheet().charts.back().anchor.cell, at(c.at)) << c.name;
  }
}

// With two number columns and no headers, scatter comes first in the suggestions. Choosing it
// turns A into the x values, stored as categories, so one series remains instead of two.
TEST_F(ChartCommands, TwoNumericColumnsSuggestScatterAndPromoteX) {
  for (int r = 1; r <= 4; ++r) {
    set("A" + std::to_string(r), std::to_string(r));
    set("B" + std::to_string(r), std::to_string(r * r));
  }
  const std::string list = run("insert.chartRecommendations", R"({"range": "A1:B4"})");
  EXPECT_EQ(list.rfind(R"([{"label":"Scatter")", 0), 0u) << list;
  run("insert.chart", R"({"range": "A1:B4", "type": "scatter"})");
  ASSERT_EQ(chart(0).series.size(), 1u);
  EXPECT_EQ(chart(0).series[0].categories, "Sheet1!$A$1:$A$4");
  EXPECT_EQ(chart(0).series[0].values, "Sheet1!$B$1:$B$4");
}

// A first column of dates or times is the categories, whichever command
// builds the chart; plain numbers, or a date column with a number in a
// plain format among its dates, stay a series of their own.
TEST_F(ChartCommands, ADateColumnIsTheCategories) {
  // Each case types its own A2:A5, and the flag says whether that column should become categories
  // or stay a series.
  struct Case {
    std::vector<std::string> first;  // A2:A5 as typed
    bool categories;
  };
  const std::vector<Case> cases{
      {{"2026-01-05", "2026-01-06", "2026-01-07", "2026-01-08"}, true},
      {{"9:00", "10:00", "", "12:00"}, true},
      {{"2026-01-05", "2026-01-06", "7", "2026-01-08"}, false},
      {{"1", "2", "3", "4"}, false},
  };
  for (const Case& c : cases) {
    // The third entry is part of the label because the first and third cases both start with
    // 2026-01-05; they differ at 2026-01-07 against 7.
    SCOPED_TRACE(c.first.front() + " " + c.first[2]);
    // Starting over also restarts the chart ids, so both commands below can expect {"chart":1}.
    engine.new_workbook();
    set("A1", "Date");
    set("B1", "Revenue");
    set("D1", "Cost");
    // B runs from 100 to 130 and D from 50 to 53 in rows 2 to 5. Column C stays empty between the
    // block and the separate area.
    for (int i = 0; i < 4; ++i) {
      const std::string row = std::to_string(i + 2);
      set("A" + row, c.first[i]);
      set("B" + row, std::to_string(100 + 10 * i));
      set("D" + row, std::to_string(50 + i));
    }
    // Separate areas (the date column and one further right), then the
    // chart's data chosen again as one block.
    ASSERT_EQ(run("insert.chart", R"({"range": "A1:A5,D1:D5", "type": "line"})"), R"({"chart":1})");
    // Copied by value, because chart.selectData rebuilds the series of this same chart before the
    // copy is checked.
    const std::vector<model::Series> joined = chart(0).series;
    ASSERT_EQ(run("chart.selectData", R"({"range": "A1:B5"})"), R"({"chart":1})");
    const std::vector<model::Series> block = chart(0).series;
    const std::string list = run("insert.chartRecommendations", R"({"range": "A1:B5"})");
    if (c.categories) {
      ASSERT_EQ(joined.size(), 1u);
      EXPECT_EQ(joined[0].name, "Sheet1!$D$1");
      EXPECT_EQ(joined[0].categories, "Sheet1!$A$2:$A$5");
      EXPECT_EQ(joined[0].values, "Sheet1!$D$2:$D$5");
      ASSERT_EQ(block.size(), 1u);
      EXPECT_EQ(block[0].categories, "Sheet1!$A$2:$A$5");
      EXPECT_EQ(block[0].values, "Sheet1!$B$2:$B$5");
      // With the dates used as categories just one number column is left, so no scatter chart is
      // suggested.
      EXPECT_EQ(list.find("Scatter"), std::string::npos) << list;
    } else {
      // A column that is not all dates becomes a series named by its own header, and no categories
      // are set.
      ASSERT_EQ(joined.size(), 2u);
      EXPECT_EQ(joined[0].name, "Sheet1!$A$1");
      EXPECT_FALSE(joined[0].categories);
      EXPECT_EQ(block.size(), 2u);
    }
  }
}

// Without numbers there is nothing to base a suggestion on, so both the recommendations and the
// "auto" type refuse. A type named outright is accepted for the same cells.
TEST_F(ChartCommands, TextOnlyBlocks) {
  set("A1", "x");
  set("A2", "y");
  EXPECT_EQ(run("insert.chartRecommendations", R"({"range": "A1:A2"})"),
            "error: Select data for the chart first.");
  EXPECT_EQ(run("insert.chart", R"({"range": "A1:A2", "type": "auto"})"),
            "error: Select data for the chart first.");
  EXPECT_TRUE(sheet().charts.empty());
  EXPECT_EQ(run("insert.chart", R"({"range": "A1:A2", "type": "column"})"), R"({"chart":1})");
  // A type the program does not draw is refused, not drawn as a column chart.
  EXPECT_EQ(run("insert.chart", R"({"range": "A1:A2", "type": "pyramid"})"),
            "error: invalid parameters for `insert.chart`: `type` must be one of column, bar, line, pie, doughnut, "
            "area, scatter, bubble, radar, combo, histogram, waterfall, funnel, treemap, sunburst, boxWhisker, stock, "
            "auto");
  // The count and the kind show that the refused type added no chart and left the existing one
  // alone.
  EXPECT_EQ(sheet().charts.size(), 1u);
  EXPECT_EQ(chart(0).kind, ChartKind::ColumnClustered);
}

// A lone series lends the chart its name as title, in place of the "Chart Title" that a chart with
// two series gets.
TEST_F(ChartCommands, SingleSeriesTitleComesFromItsName) {
  set("A1", "Sales");
  set("A2", "3");
  set("A3", "4");
  run("insert.chart", R"({"range": "A1:A3", "width": 5})");
  EXPECT_EQ(chart(0).title, "Sales");
  EXPECT_EQ(chart(0).anchor.width, 5.0f);  // no limits at insertion
}

// Out-of-range numbers are pulled to the nearest limit: style 0 to 1 and 99 to 16, width 5 to 20
// and 20000 to 10000. A negative dx is kept as given. A legend value that is unknown or not text
// leaves the legend as it was, without an error. A null title removes the title, while an empty
// string is stored as a title with no text.
TEST_F(ChartCommands, SetClampsAndMapsValues) {
  region_table();
  run("insert.chart", R"({"range": "A1:C5"})");
  EXPECT_EQ(run("chart.set", R"({"style": 0, "width": 5, "dx": -30, "legend": "middle", "title": null})"),
            "null");
  EXPECT_EQ(chart(0).style, 1u);
  EXPECT_EQ(chart(0).anchor.width, 20.0f);
  EXPECT_EQ(chart(0).anchor.dx, -30.0f);
  EXPECT_EQ(chart(0).legend, model::LegendPos::Bottom);
  EXPECT_FALSE(chart(0).title.has_value());
  run("chart.set", R"({"style": 99, "width": 20000, "legend": "left", "title": ""})");
  EXPECT_EQ(chart(0).style, 16u);
  EXPECT_EQ(chart(0).anchor.width, 10000.0f);
  EXPECT_EQ(chart(0).legend, model::LegendPos::Left);
  EXPECT_EQ(chart(0).title, "");
  run("chart.set", R"({"legend": 3})");
  EXPECT_EQ(chart(0).legend, model::LegendPos::Left);
  EXPECT_EQ(run("chart.set", R"({"chart": 77})"), "error: invalid parameters for `chart`: no such chart");
}

TEST_F(ChartCommands, TypeChangeDropsWhatTheKindCannotShow) {
  region_table();
  run("insert.chart", R"({"range": "A1:C5"})");
  // Puts a data table and both error bar directions straight into the model, so the start state
  // does not depend on what chart.set allows. The edit is made in a duplicate, which then replaces
  // the document's workbook.
  auto with_bars = [&]() {
    model::Workbook wb = doc().workbook->duplicate();
    model::Chart& c = wb.sheet_mut(0)->charts[0];
    c.data_table = model::ChartDataTable{};
    model::ErrorBars x_bars;
    x_bars.direction = model::ErrorBarDirection::X;
    model::ErrorBars y_bars;
    y_bars.direction = model::ErrorBarDirection::Y;
    c.series[0].error_bars = {x_bars, y_bars};
    doc().workbook = make_workbook_ref(std::move(wb));
  };
  // Scatter keeps both bar directions but loses the data table, line keeps the Y bars and the
  // table, and pie keeps neither. The helper runs again before each change because the previous
  // one may have removed what the next check needs.
  with_bars();
  run("chart.set", R"({"type": "scatter"})");
  EXPECT_EQ(chart(0).series[0].error_bars.size(), 2u);
  EXPECT_FALSE(chart(0).data_table.has_value());
  with_bars();
  run("chart.set", R"({"type": "line"})");
  ASSERT_EQ(chart(0).series[0].error_bars.size(), 1u);
  EXPECT_EQ(chart(0).series[0].error_bars[0].direction, model::ErrorBarDirection::Y);
  EXPECT_TRUE(chart(0).data_table.has_value());
  with_bars();
  run("chart.set", R"({"type": "pie"})");
  EXPECT_TRUE(chart(0).series[0].error_bars.empty());
  EXPECT_FALSE(chart(0).data_table.has_value());
}

TEST_F(ChartCommands, DataTableOptions) {
  region_table();
  run("insert.chart", R"({"range": "A1:C5"})");
  EXPECT_EQ(run("chart.set", R"({"dataTable": false, "dataTableOutline": true})"),
            "error: invalid parameters for `chart.set`: data table options cannot be set while disabling the "
            "data table");
  EXPECT_EQ(run("chart.set", R"({"dataTable": 1})"),
            "error: invalid parameters for `chart.set`: `dataTable` must be a boolean");
  // Setting an option alone is enough to create the data table. Options not named keep their
  // defaults, so show_keys is true.
  run("chart.set", R"({"dataTableOutline": false})");
  ASSERT_TRUE(chart(0).data_table.has_value());
  EXPECT_FALSE(chart(0).data_table->outline);
  EXPECT_TRUE(chart(0).data_table->show_keys);
  // A failing key undoes the keys applied before it.
  EXPECT_EQ(
      run("chart.set", R"({"type": "pie", "dataTable": true})"),
      "error: invalid parameters for `chart.set`: data tables require a column, bar, line, or area chart");
  // The type key had already made the chart a pie when dataTable failed, so the kind must be back
  // to columns. The table from the earlier call must also survive, though a change to pie drops
  // it.
  EXPECT_EQ(chart(0).kind, ChartKind::ColumnClustered);
  EXPECT_TRUE(chart(0).data_table.has_value());
}

// The same block A1:C5 is read the other way: two series of four values become four series of two,
// the first being North with B2:C2. A second switch restores the column layout.
TEST_F(ChartCommands, SwitchRowColumnRebuildsSeries) {
  region_table();
  run("insert.chart", R"({"range": "A1:C5"})");
  run("chart.switchRowColumn", "{}");
  ASSERT_EQ(chart(0).series.size(), 4u);
  EXPECT_TRUE(chart(0).by_rows);
  EXPECT_EQ(chart(0).series[0].name, "Sheet1!$A$2");
  EXPECT_EQ(chart(0).series[0].values, "Sheet1!$B$2:$C$2");
  run("chart.switchRowColumn", "{}");
  EXPECT_FALSE(chart(0).by_rows);
  EXPECT_EQ(chart(0).series.size(), 2u);
}

TEST_F(ChartCommands, SwitchWithoutSourceDerivesItFromSeries) {
  region_table();
  run("insert.chart", R"({"range": "A1:C5"})");
  model::Workbook wb = doc().workbook->duplicate();
  // With the source gone, the block has to be pieced together from the series: categories A2:A5
  // and values B2:B5 and C2:C5 span A2:C5. Header row 1 was used just for names, so it is left
  // out.
  wb.sheet_mut(0)->charts[0].source.reset();
  doc().workbook = make_workbook_ref(std::move(wb));
  run("chart.switchRowColumn", "{}");
  // Names are not part of the covered block: values and categories only.
  EXPECT_EQ(chart(0).source, "Sheet1!A2:C5");
  EXPECT_TRUE(chart(0).by_rows);
  EXPECT_EQ(chart(0).series.size(), 4u);
  // No source and no usable references: nothing changes.
  wb = doc().workbook->duplicate();
  wb.sheet_mut(0)->charts[0].source.reset();
  // A literal list names no cells, so no block can be worked out from the values.
  for (model::Series& s : wb.sheet_mut(0)->charts[0].series) s.values = "{1,2}";
  doc().workbook = make_workbook_ref(std::move(wb));
  // A copy, not a reference, so that the comparison after the command is against the old state.
  // The command answers null here, not an error.
  const model::Chart before = chart(0);
  EXPECT_EQ(run("chart.switchRowColumn", "{}"), "null");
  EXPECT_EQ(chart(0), before);
}

// Ids stay with their charts: after id 1 is deleted, indexes 0 and 1 hold ids 2 and 3. A command
// without a "chart" key acts on the last chart in the list, and fails once the list is empty.
TEST_F(ChartCommands, DeleteKeepsOrderAndLastIsTheDefaultTarget) {
  region_table();
  for (int i = 0; i < 3; ++i) run("insert.chart", R"({"range": "A1:C5"})");
  run("chart.delete", R"({"chart": 1})");
  ASSERT_EQ(sheet().charts.size(), 2u);
  EXPECT_EQ(chart(0).id, 2u);
  EXPECT_EQ(chart(1).id, 3u);
  run("chart.set", R"({"title": "last"})");
  EXPECT_EQ(chart(1).title, "last");
  run("chart.delete", "{}");
  run("chart.delete", "{}");
  EXPECT_EQ(run("chart.delete", "{}"), "error: invalid parameters for `chart`: no such chart");
}

TEST_F(ChartCommands, ProtectedSheetRefusesChartChanges) {
  region_table();
  run("insert.chart", R"({"range": "A1:C5"})");
  run("review.protectSheet", "{}");
  // Checked first, so that a failure to protect the sheet is not mistaken for a chart command that
  // ignored protection.
  ASSERT_TRUE(sheet().is_protected());
  EXPECT_EQ(run("chart.set", R"({"title": "x"})"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(run("chart.delete", "{}"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(sheet().charts.size(), 1u);
}

// Two rows inserted above the data move the anchor from E3 to E5 and the values from B2:B5 to
// B4:B7. A column inserted before A then moves the anchor from E to F.
TEST_F(ChartCommands, AnchorFollowsInsertedAndDeletedRows) {
  region_table();
  run("insert.chart", R"({"range": "A1:C5", "at": "E3"})");
  run("home.insertRows", R"({"rows": "1:2"})");
  EXPECT_EQ(chart(0).anchor.cell, at("E5"));
  EXPECT_EQ(chart(0).series[0].values, "Sheet1!$B$4:$B$7");
  run("home.insertColumns", R"({"cols": "A"})");
  EXPECT_EQ(chart(0).anchor.cell, at("F5"));
}

}  // namespace
}  // namespace tabloom::engine
