// The Chart Design commands through the dispatcher: finding the chart by id,
// quick layouts, colour palettes, reselecting data and changing the type,
// with their errors, protection, journal and undo. That they need a workbook
// is in objects_no_workbook.cases.
#include <gtest/gtest.h>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using model::Color;
using model::LegendPos;

// Each test starts with one clustered column chart of A1:F5, drives commands by name through
// run(), and then reads the model back through chart(). A command answers with JSON text, or with
// text that starts with "error", so tests compare strings first and model state second. The chart
// has five series, one per quarterly column, and several tests count on that number.
class ChartDesign : public test_util::CommandTest {
 protected:
  // A1:F5: a Region column and five quarterly columns, and a chart of it.
  void SetUp() override {
    // The base fixture must be set up first, because set() and run() below work on what it
    // prepares.
    test_util::CommandTest::SetUp();
    set("A1", "Region");
    const char* names[] = {"North", "South", "East", "West"};
    // Column letters come from adding c to 'A': c = 1 writes "Q1" into B1 and c = 5 writes "Q5"
    // into F1.
    for (int c = 1; c < 6; ++c) set(std::string(1, static_cast<char>('A' + c)) + "1", "Q" + std::to_string(c));
    for (int r = 0; r < 4; ++r) {
      const std::string row = std::to_string(r + 2);
      set("A" + row, names[r]);
      // The value r * 10 + c differs in every cell: r = 2 and c = 3 puts 23 into D4.
      for (int c = 1; c < 6; ++c) set(std::string(1, static_cast<char>('A' + c)) + row, std::to_string(r * 10 + c));
    }
    // A fatal failure here makes gtest skip the test body. The tests also repeat the id 1 in their
    // expected answers, so this chart has to stay the first one inserted.
    ASSERT_EQ(run("insert.chart", R"({"range": "A1:F5"})"), R"({"chart":1})");
  }
  // at() throws on a missing index, so a lost chart fails the test instead of reading out of
  // bounds.
  const model::Chart& chart(std::size_t i = 0) { return sheet().charts.at(i); }
};

// With three charts on the sheet, the last and the first can be told apart, so both the fallback
// and the lookup by id are visible.
TEST_F(ChartDesign, ChartIsFoundByIdOnTheActiveSheetElseTheLast) {
  run("insert.chart", R"({"range": "A1:C5"})");
  run("insert.chart", R"({"range": "A1:B5"})");
  // The ids are read from the model and copied, as the tests below need the numbers after further
  // commands have run.
  const std::uint32_t first = chart(0).id;
  const std::uint32_t last = chart(2).id;
  EXPECT_EQ(run("chart.quickLayout", R"({"layout": 2})"), R"({"chart":)" + std::to_string(last) + "}");
  EXPECT_EQ(chart(2).legend, LegendPos::Top);
  // This shows that the fallback changed the last chart alone and left the first for the call by
  // id.
  EXPECT_NE(chart(0).legend, LegendPos::Top);
  EXPECT_EQ(run("chart.quickLayout", R"({"layout": 2, "chart": )" + std::to_string(first) + "}"),
            R"({"chart":)" + std::to_string(first) + "}");
  EXPECT_EQ(chart(0).legend, LegendPos::Top);
  // An id that matches nothing is an error; it does not fall back to the last chart as a left-out
  // id does.
  EXPECT_EQ(run("chart.quickLayout", R"({"chart": 999})"),
            "error: invalid parameters for `chart`: no chart on this sheet");
  // A chart of another sheet is not found from this one.
  ASSERT_FALSE(run("home.insertSheet", R"({"name": "Sheet2"})").starts_with("error"));
  // Chart 1 still exists on Sheet1, but the lookup goes by the active sheet, so the switch must
  // come before the next call.
  ASSERT_FALSE(run("sheet.activate", R"({"sheet": "Sheet2"})").starts_with("error"));
  EXPECT_EQ(run("chart.changeColors", R"({"chart": 1})"),
            "error: invalid parameters for `chart`: no chart on this sheet");
}

// All rows run on the same chart, one after another, so each layout must also switch off what the
// row before it switched on.
TEST_F(ChartDesign, QuickLayoutRows) {
  struct Case {
    const char* params;
    LegendPos legend;
    bool labels;
    bool titles;
  };
  // Layouts 0 and 7 give the same result as the text "2", which is therefore not read as the
  // number 2: that layout puts the legend on top. Layout 4 comes before 6 so that the labels are
  // seen to go off again.
  const Case cases[] = {
      {R"({"layout": 0})", LegendPos::Right, false, false},  {R"({"layout": 7})", LegendPos::Right, false, false},
      {R"({"layout": "2"})", LegendPos::Right, false, false}, {R"({"layout": 3})", LegendPos::Bottom, false, false},
      {R"({"layout": 4})", LegendPos::Bottom, true, false},  {R"({"layout": 6})", LegendPos::Right, false, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run("chart.quickLayout", c.params), R"({"chart":1})") << c.params;
    EXPECT_EQ(chart().legend, c.legend) << c.params;
    EXPECT_EQ(chart().data_labels, c.labels) << c.params;
    // Gridlines need no field of their own, since in these rows they are the opposite of the data
    // labels: layout 4 has labels and no gridlines, the others the reverse.
    EXPECT_EQ(chart().gridlines, !c.labels) << c.params;
    EXPECT_EQ(chart().x_title.has_value(), c.titles) << c.params;
  }
}

// Layout 5 fills in placeholder axis titles only where none is set, so the user's "Month" survives
// while the Y axis gets "Axis Title".
TEST_F(ChartDesign, QuickLayoutFiveKeepsAGivenAxisTitle) {
  run("chart.set", R"({"xTitle": "Month"})");
  ASSERT_EQ(chart().x_title, "Month");
  run("chart.quickLayout", R"({"layout": 5})");
  EXPECT_EQ(chart().x_title, "Month");
  EXPECT_EQ(chart().y_title, "Axis Title");
  EXPECT_EQ(chart().legend, LegendPos::None);
}

// The number 5 and the text "zz" are dropped, and "00FF00" is read without its hash sign. Two
// colours remain and are dealt out in turn, and the palette given alongside has no effect.
TEST_F(ChartDesign, ColorListRepeatsAndSkipsUnreadableEntries) {
  // The expected array below has five entries, and the loop indexes the series without a check, so
  // the count is asserted first.
  ASSERT_EQ(chart().series.size(), 5u);
  run("chart.changeColors", R"({"colors": ["#FF0000", 5, "zz", "00FF00"], "palette": "monochrome"})");
  const Color red = Color::rgb(255, 0, 0);
  const Color green = Color::rgb(0, 255, 0);
  const Color want[] = {red, green, red, green, red};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(chart().series[i].color, want[i]) << i;
}

// A palette gives each series the same theme colour with a different tint, from darkest for the
// first series to lightest for the last. The accent values checked fit -500 + 250 * i over five
// series: series 1 gets -250, series 3 gets 250 and series 4 gets 500.
TEST_F(ChartDesign, PalettesTintAnAccentPerSeries) {
  // An empty colour list counts as no list, so the palette decides.
  run("chart.changeColors", R"({"colors": [], "palette": "monochrome"})");
  EXPECT_EQ(chart().series[0].color, Color::theme(4, -400));
  EXPECT_EQ(chart().series[4].color, Color::theme(4, 400));
  // The digit after "accent" is used as the theme index, here 9; without a digit, as further
  // below, the index is 4.
  run("chart.changeColors", R"({"palette": "accent9"})");
  EXPECT_EQ(chart().series[0].color, Color::theme(9, -500));
  EXPECT_EQ(chart().series[3].color, Color::theme(9, 250));
  EXPECT_EQ(chart().series[4].color, Color::theme(9, 500));
  run("chart.changeColors", R"({"palette": "accent"})");
  EXPECT_EQ(chart().series[1].color, Color::theme(4, -250));
  // Palette names are case-sensitive. "Accent2" is not recognised, and the result is that every
  // series loses its own colour.
  run("chart.changeColors", R"({"palette": "Accent2"})");
  for (const model::Series& s : chart().series) EXPECT_FALSE(s.color.has_value());
}

// The chart stays on Sheet1 while its data moves to Sheet2, which is why the references must carry
// the sheet name.
TEST_F(ChartDesign, SelectDataFromAnotherSheet) {
  ASSERT_FALSE(run("home.insertSheet", R"({"name": "Sheet2"})").starts_with("error"));
  set("A1", "x", 1);
  set("B1", "y", 1);
  for (int r = 2; r <= 5; ++r) {
    set("A" + std::to_string(r), "k" + std::to_string(r), 1);
    set("B" + std::to_string(r), std::to_string(r), 1);
  }
  // The command looks for charts on the active sheet, so Sheet1 has to be active again before the
  // data is reselected.
  ASSERT_FALSE(run("sheet.activate", R"({"sheet": "Sheet1"})").starts_with("error"));
  ASSERT_EQ(run("chart.selectData", R"({"range": "=Sheet2!A1:B5"})"), R"({"chart":1})");
  ASSERT_EQ(chart().series.size(), 1u);
  // Row 1 is taken as the header and column A as the categories, which leaves B2:B5 as the values.
  // The reference is stored absolute, while the source keeps the range as typed, without the
  // equals sign.
  EXPECT_EQ(chart().series[0].values, "Sheet2!$B$2:$B$5");
  EXPECT_EQ(chart().source, "Sheet2!A1:B5");
  EXPECT_FALSE(chart().by_rows);
}

// Every refused call must leave the chart equal to the copy taken at the start, which compares all
// its fields at once.
TEST_F(ChartDesign, SelectDataRefusalsChangeNothing) {
  const model::Chart before = chart();
  struct Case {
    const char* params;
    const char* message;
  };
  // Column ALL is number 1000, so A1:ALM1000 holds 1001 * 1000 cells and is just over the limit of
  // a million. A:A is over it too, with 1048576 rows. byRows alone selects nothing, and an empty
  // removeSeries counts as absent.
  const Case cases[] = {
      {R"({"range": "A1:ALM1000"})", "range too large for a chart"},
      {R"({"range": "A:A"})", "range too large for a chart"},
      {R"({"range": "Nope!A1:B2"})", "no such sheet"},
      {R"({"range": "A1:"})", "not a range"},
      {R"({"categories": "1x"})", "`categories` is not a range"},
      {R"({"byRows": true})", "missing `range`, `categories` or `removeSeries`"},
      {R"({"removeSeries": []})", "missing `range`, `categories` or `removeSeries`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("chart.selectData", c.params),
              std::string("error: invalid parameters for `chart.selectData`: ") + c.message)
        << c.params;
    EXPECT_EQ(chart(), before) << c.params;
  }
  // A thousand by a thousand is the largest block taken.
  EXPECT_EQ(run("chart.selectData", R"({"range": "A1:ALL1000"})"), R"({"chart":1})");
}

TEST_F(ChartDesign, SelectDataCategoriesAndRemovals) {
  // Spaces and the equals sign are stripped, and the reference is stored absolute with its sheet.
  // A2:A7 is longer than the four data rows and is accepted all the same.
  ASSERT_EQ(run("chart.selectData", R"({"categories": " =A2:A7 "})"), R"({"chart":1})");
  for (const model::Series& s : chart().series) EXPECT_EQ(s.categories, "Sheet1!$A$2:$A$7");
  // The cell limit on `range` does not apply to categories: a whole column is taken and written
  // out with its last row.
  run("chart.selectData", R"({"categories": "A:A"})");
  EXPECT_EQ(chart().series[0].categories, "Sheet1!$A$1:$A$1048576");
  run("chart.selectData", R"({"categories": ""})");
  for (const model::Series& s : chart().series) EXPECT_FALSE(s.categories.has_value());

  // The text is copied before the removal, because the series behind the removed ones move up.
  const std::string third = chart().series[2].values;
  // Indices refer to the list as it stood before the call. 0 and 1 go, the repeated 0 counts once,
  // and 9 and "x" are skipped, so 5 - 2 = 3 series remain and the old series 2 becomes series 0.
  run("chart.selectData", R"({"removeSeries": [0, 0, 1, 9, "x"], "showHiddenData": true})");
  ASSERT_EQ(chart().series.size(), 3u);
  EXPECT_EQ(chart().series[0].values, third);
  EXPECT_TRUE(chart().show_hidden_data);
  // The last series is never removed.
  run("chart.selectData", R"({"removeSeries": [0, 1, 2]})");
  ASSERT_EQ(chart().series.size(), 1u);
  // Asking to remove the only series left is answered as a success, not an error.
  EXPECT_EQ(run("chart.selectData", R"({"removeSeries": [0]})"), R"({"chart":1})");
  EXPECT_EQ(chart().series.size(), 1u);
}

TEST_F(ChartDesign, ChangeTypeIsOneJournalEntryAndOneUndoStep) {
  // The setup has already run commands, so the sizes are taken as a baseline and only the growth
  // is checked.
  const std::size_t journal_before = engine.journal.size();
  const std::size_t undo_before = doc().undo.size();
  ASSERT_FALSE(run("chart.changeType", R"({"type": "line", "subtype": "markers"})").starts_with("error"));
  EXPECT_EQ(chart().kind, model::ChartKind::LineMarkers);
  EXPECT_EQ(engine.journal.size(), journal_before + 1);
  // The entry carries the id of the command that was called, so a replay of the journal would run
  // this same command.
  EXPECT_EQ(engine.journal.back().id, "chart.changeType");
  EXPECT_EQ(doc().undo.size(), undo_before + 1);
  run("edit.undo", "{}");
  EXPECT_EQ(chart().kind, model::ChartKind::ColumnClustered);
  // Names chart.set takes but this command does not state are refused.
  EXPECT_TRUE(run("chart.changeType", R"({"type": "pie", "title": "x"})").starts_with("error"));
  // "pie" is a valid type, yet the unknown name makes the whole call fail before anything is
  // applied.
  EXPECT_EQ(chart().kind, model::ChartKind::ColumnClustered);
}

TEST_F(ChartDesign, EditsAreUndoneInOneStepAndRefusedOnProtectedSheets) {
  run("chart.changeColors", R"({"palette": "accent2"})");
  EXPECT_EQ(engine.journal.back().id, "chart.changeColors");
  // A single undo takes the colours off every series, although the command wrote to each of them.
  run("edit.undo", "{}");
  for (const model::Series& s : chart().series) EXPECT_FALSE(s.color.has_value());

  run("review.protectSheet", "{}");
  const char* protected_error = "error: The cell or chart you're trying to change is on a protected sheet.";
  EXPECT_EQ(run("chart.quickLayout", R"({"layout": 2})"), protected_error);
  EXPECT_EQ(run("chart.changeColors", R"({"palette": "accent2"})"), protected_error);
  EXPECT_EQ(run("chart.selectData", R"({"showHiddenData": true})"), protected_error);
  // Bottom is the legend the inserted chart started with; the refused layout 2 would have put it
  // on top.
  EXPECT_EQ(chart().legend, LegendPos::Bottom);
  EXPECT_FALSE(chart().show_hidden_data);
}

}  // namespace
}  // namespace tabloom::engine

namespace tabloom::engine {
namespace {

// A left-out series means series 0, and a left-out or unreadable colour clears the series' own
// colour. "red" is unreadable because colour names are not taken.
TEST_F(ChartDesign, FormatSelectionColoursOneSeries) {
  EXPECT_EQ(run("chart.formatSelection", R"({"series": 1, "color": "#C00000"})"), R"({"chart":1})");
  EXPECT_EQ(chart().series[1].color, Color::rgb(0xC0, 0, 0));
  EXPECT_FALSE(chart().series[0].color.has_value());
  EXPECT_FALSE(chart().series[2].color.has_value());
  const model::Chart before = chart();
  // A series index past the end is answered as a success and changes nothing; chart.shapeOutline
  // refuses the same mistake.
  EXPECT_EQ(run("chart.formatSelection", R"({"series": 9, "color": "#00FF00"})"), R"({"chart":1})");
  EXPECT_EQ(chart(), before);
  run("chart.formatSelection", R"({"series": 1, "color": "red"})");
  EXPECT_FALSE(chart().series[1].color.has_value());
  run("chart.formatSelection", R"({"color": "00FF00"})");
  EXPECT_EQ(chart().series[0].color, Color::rgb(0, 255, 0));
  run("chart.formatSelection", "{}");
  EXPECT_FALSE(chart().series[0].color.has_value());
}

// Exactly "shape" as the kind outlines a drawing shape: the one with the
// id, else the sheet's last; a colour that does not parse gives the
// automatic colour.
TEST_F(ChartDesign, ShapeOutlineWithKindShapeOutlinesAShape) {
  // Two shapes are needed so that the fallback to the last one can be told from a choice by id.
  ASSERT_FALSE(run("insert.shape", R"({"kind": "rectangle"})").starts_with("error"));
  ASSERT_FALSE(run("insert.shape", R"({"kind": "ellipse"})").starts_with("error"));
  ASSERT_EQ(sheet().shapes.size(), 2u);
  const std::uint32_t first = sheet().shapes[0].id;
  // The colour is copied, so it still holds the first shape's original line after the edits below.
  const model::Color first_line = sheet().shapes[0].line;
  // Outlining a shape answers null, while outlining a series answers with the chart's id.
  EXPECT_EQ(run("chart.shapeOutline", R"({"kind": "shape", "color": "#123456"})"), "null");
  EXPECT_EQ(sheet().shapes[1].line, Color::rgb(0x12, 0x34, 0x56));
  EXPECT_EQ(sheet().shapes[0].line, first_line);
  EXPECT_EQ(engine.journal.back().id, "chart.shapeOutline");
  run("chart.shapeOutline", R"({"kind": "shape", "id": )" + std::to_string(first) + R"(, "color": "zz"})");
  EXPECT_EQ(sheet().shapes[0].line, Color::automatic());
  EXPECT_EQ(run("chart.shapeOutline", R"({"kind": "shape", "id": 999, "color": "#000000"})"),
            "error: invalid parameters for `shape`: no such shape");
  // The refused call with id 999 left no undo step, so this undo takes back the "zz" call before
  // it.
  run("edit.undo", "{}");
  EXPECT_EQ(sheet().shapes[0].line, first_line);
  // No shape was outlined by the series calls.
  run("chart.shapeOutline", R"({"color": "#000000"})");
  EXPECT_EQ(sheet().shapes[1].line, Color::rgb(0x12, 0x34, 0x56));
  run("review.protectSheet", "{}");
  EXPECT_EQ(run("chart.shapeOutline", R"({"kind": "shape", "color": "#000000"})"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
}

// Any other kind, or none, outlines a series of the chart (by id, else the
// sheet's last): series 0 when none is named; its colour, width and dash,
// each undone; a colour left out or unreadable gives back the chart's own.
TEST_F(ChartDesign, ShapeOutlineOfASeries) {
  EXPECT_EQ(run("chart.shapeOutline", R"({"color": "#C00000"})"), R"({"chart":1})");
  EXPECT_EQ(chart().series[0].outline_color, Color::rgb(0xC0, 0, 0));
  EXPECT_FALSE(chart().series[0].outline_width.has_value());
  // The kind must match "shape" exactly; with a capital S the call goes to the chart's series
  // instead.
  EXPECT_EQ(run("chart.shapeOutline", R"({"kind": "Shape", "series": 2, "color": "00FF00", "width": 2.5, "dash": "Dash"})"),
            R"({"chart":1})");
  // This reference into the model is used only until the next command; the checks after that fetch
  // the series again.
  const model::Series& third = chart().series[2];
  EXPECT_EQ(third.outline_color, Color::rgb(0, 0xFF, 0));
  EXPECT_EQ(third.outline_width, std::optional<float>(2.5f));
  EXPECT_EQ(third.outline_dash, std::optional<model::LineDash>(model::LineDash::Dash));
  EXPECT_FALSE(chart().series[1].outline_color.has_value());
  EXPECT_EQ(engine.journal.back().id, "chart.shapeOutline");
  // The width and dash stay when only the colour is given again.
  run("chart.shapeOutline", R"({"kind": "chart", "series": 2, "color": "#0000FF"})");
  EXPECT_EQ(chart().series[2].outline_width, std::optional<float>(2.5f));
  EXPECT_EQ(chart().series[2].outline_color, Color::rgb(0, 0, 0xFF));
  run("edit.undo", "{}");
  EXPECT_EQ(chart().series[2].outline_color, Color::rgb(0, 0xFF, 0));
  // Colour, width and dash came in with one command, so the second undo removes all three
  // together.
  run("edit.undo", "{}");
  EXPECT_FALSE(chart().series[2].outline_color.has_value());
  EXPECT_FALSE(chart().series[2].outline_width.has_value());
  EXPECT_FALSE(chart().series[2].outline_dash.has_value());
  run("chart.shapeOutline", R"({"series": 1, "color": "zz"})");
  EXPECT_FALSE(chart().series[1].outline_color.has_value());

  // Refused, the chart unchanged.
  const model::Chart before = chart();
  // The error is null where only the refusal matters and not its wording. Series 5 is one past the
  // end, as the five series count from 0.
  const struct {
    const char* params;
    const char* error;
  } refused[] = {
      {R"({"series": 5, "color": "#000000"})",
       "error: invalid parameters for `chart.shapeOutline`: the chart has no series 5 (it has 5)"},
      {R"({"series": 0, "width": -1})", nullptr},
      {R"({"series": 0, "width": 2000})", nullptr},
      {R"({"series": 0, "dash": "dotted"})", nullptr},
      {R"({"chart": 999})", nullptr},
  };
  for (const auto& r : refused) {
    const std::string answer = run("chart.shapeOutline", r.params);
    EXPECT_TRUE(answer.starts_with("error")) << r.params << " " << answer;
    // The check keeps a null pointer from being compared with a string.
    if (r.error) {
      EXPECT_EQ(answer, r.error) << r.params;
    }
    EXPECT_EQ(chart(), before) << r.params;
  }
}

}  // namespace
}  // namespace tabloom::engine
