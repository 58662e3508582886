// The Quick Analysis button without a window: where the totals may go (the
// last cell empty, filled or holding only a format, the sheet's last
// column and row, tables, filters, PivotTables, merges), what each choice
// sends, where the button and popup lie (clamped, above when there is no
// room below, mirrored right to left) and when the button is offered.
#include "gui/quick_analysis/internal/quick_analysis.h"

#include <gtest/gtest.h>

#include "command_fixture.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::RangeRef;
namespace qa = quick_analysis;

// The tests change the workbook through run() and then ask the quick_analysis functions directly,
// so no window or mouse event takes part.
class QuickAnalysisTest : public test::CommandFixture {
 protected:
  // Looked up afresh on each call, so a check made after a command reads the sheet as that command
  // left it. Both pointers are followed without a test: a document must be open.
  const model::Sheet& sheet() const { return *h.app.engine.active_document()->workbook->active(); }
  // The text must be a valid A1 range, since the parse result is dereferenced unchecked.
  bool totals(std::string_view range) { return qa::totals_destination(sheet(), *RangeRef::parse_a1(range)); }
  // The rectangle is left, top, right, bottom, so the grid gets 1440 by 848 below a 30 high strip.
  // Line tables are rebuilt each time: a viewport taken before a command does not show that
  // command's effect.
  grid::GridViewport viewport(float scroll_x = 0, float scroll_y = 0) {
    return grid::GridViewport::build(sheet(), grid::GridLineTables::build(sheet()), view::RectF{0, 30, 1440, 878},
                                     scroll_x, scroll_y, 1.0f);
  }
};

TEST_F(QuickAnalysisTest, TotalsGoWhereNothingIsTouched) {
  EXPECT_FALSE(totals("A1:B2")) << "an empty sheet never offers totals";
  // The null leaves C1 empty, so row 1 has room for a total inside the range, while rows 2 and 3
  // are filled to their last cell.
  run("range.setValues", R"({"range":"A1:C3","values":[[1,2,null],[3,4,5],[6,7,8]]})");
  // An empty setup_command means the case runs on the sheet as the earlier cases left it.
  struct Case {
    std::string setup_command;
    std::string setup;
    std::string range;
    bool offered;
    std::string why;
  };
  // Order matters, because the cases share one sheet and nothing is undone. A2:C2 is offered until
  // D2 gets a formula, A2:C3 until A4 gets a value, and F10:G12 until its empty last row is
  // merged. A single row looks to the right and a block looks down, which is why the fill on D3
  // stops A3:C3 but not A2:C3.
  const Case cases[] = {
      {"", "", "A1:C1", true, "a row whose last cell is empty takes the totals there"},
      {"", "", "A2:C2", true, "a filled last cell: the cell to its right"},
      {"cell.set", R"({"cell":"D2","input":"=1"})", "A2:C2", false, "the cell to the right holds a formula"},
      {"home.fillColor", R"({"range":"D3","color":"#FFFF00"})", "A3:C3", false, "only a fill colour still blocks"},
      {"", "", "A2:C3", true, "a block whose last row is filled: the row under it"},
      {"range.setValues", R"({"range":"A4","values":[["x"]]})", "A2:C3", false, "the row under holds a value"},
      {"range.setValues", R"({"range":"F10:G12","values":[[1,2],[3,4],[null,null]]})", "F10:G12", true,
       "a block whose last row is empty takes it"},
      {"home.mergeCells", R"({"range":"F12:G12"})", "F10:G12", false, "a merge in the destination"},
      {"", "", "K1:L2", false, "a range outside the stored cells"},
  };
  for (const Case& c : cases) {
    if (!c.setup_command.empty()) run(c.setup_command, c.setup);
    EXPECT_EQ(totals(c.range), c.offered) << c.why << " (" << c.range << ")";
  }
}

TEST_F(QuickAnalysisTest, TotalsStopAtTheSheetsEdgesAndInsideTablesFiltersAndPivots) {
  run("range.setValues", R"({"range":"XFC1:XFD1","values":[[1,2]]})");
  EXPECT_FALSE(totals("XFC1:XFD1")) << "no column after the last";
  // The same two columns as above, but XFD2 stays empty, so the total fits without a column beyond
  // XFD, the sheet's last.
  run("range.setValues", R"({"range":"XFC2:XFD2","values":[[1,null]]})");
  EXPECT_TRUE(totals("XFC2:XFD2")) << "the last column's own empty cell";
  run("range.setValues", R"({"range":"A1048575:B1048576","values":[[1,2],[3,4]]})");
  EXPECT_FALSE(totals("A1048575:B1048576")) << "no row after the last";

  run("range.setValues", R"({"range":"A1:B4","values":[["Name","Qty"],["a",1],["b",2],["c",3]]})");
  // The baseline for the next check: B5 is empty, so when the same range is refused after the
  // filter is set, the filter is the cause.
  EXPECT_TRUE(totals("B2:B4"));
  run("data.filter", R"({"range":"A1:B4"})");
  EXPECT_FALSE(totals("B2:B4")) << "inside the AutoFilter range";
  run("data.filter", R"({"range":"A1:B4"})");
  run("range.setValues", R"({"range":"D1:E3","values":[["K","V"],["x",1],["y",2]]})");
  run("insert.table", R"({"range":"D1:E3"})");
  // E4 under the range is empty, so it is the table around E2:E3 that refuses the totals, not a
  // filled destination.
  EXPECT_FALSE(totals("E2:E3")) << "inside a table";
  run("insert.pivotTable", R"({"range":"A1:B4","destination":"Sheet1!H2","rows":["Name"],"values":["Qty"]})");
  EXPECT_FALSE(totals("H3:I4")) << "inside a PivotTable's report";
}

TEST_F(QuickAnalysisTest, EachChoiceSendsItsCommand) {
  const RangeRef range = *RangeRef::parse_a1("B2:C5");
  // All choices are joined into one text in tab order, so a choice added, dropped, renamed or
  // moved within that sequence fails the single comparison below.
  std::string sent;
  for (const qa::QuickAnalysisTab tab : qa::kTabs) {
    for (const qa::QuickAnalysisAction& a : qa::tab_choices(tab)) {
      auto [command, params] = qa::action_command(a, range);
      sent += std::string(a.label) + " " + std::string(command) + " " + core::json::to_string(params) + "\n";
    }
  }
  // Compared as exact text, so the order of the JSON keys counts as well as their values.
  EXPECT_EQ(sent,
            "Data Bars home.conditionalFormat {\"range\":\"B2:C5\",\"rule\":{\"type\":\"dataBar\",\"color\":\"#638EC6\"}}\n"
            "Color Scale home.conditionalFormat {\"range\":\"B2:C5\",\"rule\":{\"type\":\"colorScale\",\"colors\":"
            "[\"#F8696B\",\"#FFEB84\",\"#63BE7B\"]}}\n"
            "Icon Set home.conditionalFormat {\"range\":\"B2:C5\",\"rule\":{\"type\":\"iconSet\",\"set\":\"3Arrows\"}}\n"
            "Clear Formats edit.clearFormats {\"range\":\"B2:C5\"}\n"
            "Clustered Column insert.chart {\"range\":\"B2:C5\",\"type\":\"column\"}\n"
            "Line insert.chart {\"range\":\"B2:C5\",\"type\":\"line\"}\n"
            "Pie insert.chart {\"range\":\"B2:C5\",\"type\":\"pie\"}\n"
            "Bar insert.chart {\"range\":\"B2:C5\",\"type\":\"bar\"}\n"
            "Area insert.chart {\"range\":\"B2:C5\",\"type\":\"area\"}\n"
            "Sum formulas.autoSum {\"range\":\"B2:C5\",\"function\":\"SUM\"}\n"
            "Average formulas.autoSum {\"range\":\"B2:C5\",\"function\":\"AVERAGE\"}\n"
            "Count formulas.autoSum {\"range\":\"B2:C5\",\"function\":\"COUNT\"}\n"
            "Max formulas.autoSum {\"range\":\"B2:C5\",\"function\":\"MAX\"}\n"
            "Min formulas.autoSum {\"range\":\"B2:C5\",\"function\":\"MIN\"}\n"
            "Table insert.table {\"range\":\"B2:C5\"}\n");
}

TEST_F(QuickAnalysisTest, TheButtonSitsAtTheCornerInsideTheCellsAndMirrors) {
  const grid::GridViewport v = viewport();
  const RangeRef range = *RangeRef::parse_a1("B2:C4");
  const view::RectF r = v.range_rect(range);
  const std::optional<view::RectF> b = qa::button_rect(v, range);
  ASSERT_TRUE(b.has_value());
  EXPECT_FLOAT_EQ(b->left, r.right + 3);
  EXPECT_FLOAT_EQ(b->top, r.bottom + 3);
  EXPECT_FLOAT_EQ(b->width(), 128);
  EXPECT_FLOAT_EQ(b->height(), 30);
  // A corner past the cell area: the button stays inside it.
  const std::optional<view::RectF> far = qa::button_rect(v, *RangeRef::parse_a1("B2:ZZ5000"));
  // The range's corner lies far beyond the viewport, yet a button is still expected, held against
  // the right and bottom edges of the cells.
  ASSERT_TRUE(far.has_value());
  EXPECT_FLOAT_EQ(far->right, v.cells_rect.right);
  EXPECT_FLOAT_EQ(far->bottom, v.cells_rect.bottom);
  // Scrolled out of view: no button.
  EXPECT_FALSE(qa::button_rect(viewport(0, 100000), range).has_value());
  // Right to left: the same rectangle mirrored.
  run("view.rightToLeft", R"({"on":true})");
  // Built anew after the command; v still describes the left-to-right sheet.
  const grid::GridViewport m = viewport();
  const std::optional<view::RectF> mb = qa::button_rect(m, range);
  ASSERT_TRUE(mb.has_value());
  // Mirroring twice gives back the first rectangle, so the 3 gap can be checked in the unmirrored
  // coordinates that range_rect uses.
  const view::RectF unmirrored = m.mirror_rect(*mb);
  EXPECT_FLOAT_EQ(unmirrored.left, m.range_rect(range).right + 3);
  // A mirrored x is left + right - x. In a view from 0 to 1440, a range ending at 200 has its
  // mirrored edge at 1240, and the button must end before that.
  EXPECT_LT(mb->right, m.view_rect.right - m.range_rect(range).right + m.view_rect.left) << "left of the range";
}

TEST_F(QuickAnalysisTest, ThePopupHangsBelowOrAboveAndStaysInTheCells) {
  const view::RectF cells{40, 100, 1000, 800};
  // There is room below: the popup starts at 230 + 3 and ends at 493, well above the cells' bottom
  // at 800.
  const view::RectF below = qa::popup_rect(view::RectF{100, 200, 228, 230}, cells);
  EXPECT_FLOAT_EQ(below.top, 233);
  EXPECT_FLOAT_EQ(below.left, 100);
  EXPECT_FLOAT_EQ(below.width(), 300);
  EXPECT_FLOAT_EQ(below.height(), 260);
  // Below, it would end at 733 + 260 = 993, past 800, so it goes above, at 700 - 3 - 260 = 437.
  // Starting at 900 it would also reach 1200, so its left moves back to 1000 - 300 = 700.
  const view::RectF above = qa::popup_rect(view::RectF{900, 700, 1028, 730}, cells);
  EXPECT_FLOAT_EQ(above.top, 700 - 263);
  EXPECT_FLOAT_EQ(above.left, 700) << "clamped to the cell area's right";
  // Below would end at 443, past 300, and above would start at -113, before 100, so the top edge
  // of the cells decides.
  const view::RectF tight = qa::popup_rect(view::RectF{100, 150, 228, 180}, view::RectF{40, 100, 1000, 300});
  EXPECT_FLOAT_EQ(tight.top, 100) << "neither fits: at the top of the cells";
  // Five rows of 27 take 135 of the popup's 260, and they have to start under the tab row.
  const std::vector<view::RectF> choices = qa::choice_rects(below, 5);
  ASSERT_EQ(choices.size(), 5u);
  EXPECT_FLOAT_EQ(choices[0].width(), 284);
  EXPECT_FLOAT_EQ(choices[0].height(), 27);
  EXPECT_LE(choices.back().bottom, below.bottom) << "five choices fit the popup";
  EXPECT_GT(choices[0].top, qa::tab_rects(below)[0].bottom);
}

TEST_F(QuickAnalysisTest, OfferedForSeveralCellsWithDataOnly) {
  run("range.setValues", R"({"range":"A1:B2","values":[[1,2],[3,4]]})");
  // Reads the app's state at each call, so the same range can be asked again after that state
  // changes. An open dialog and a message box are passed as one flag.
  const auto allowed = [this](const char* a1) {
    return qa::quick_analysis_allowed(sheet_view_parts_of(h.app), h.app.editing,
                                      h.app.dialog || h.app.messages.message_box, *RangeRef::parse_a1(a1),
                                      sheet());
  };
  EXPECT_FALSE(allowed("A1")) << "one cell";
  EXPECT_TRUE(allowed("A1:A2"));
  // Several cells are selected here, so only the lack of data can refuse it.
  EXPECT_FALSE(allowed("D4:E9")) << "no data";
  // The message box is the only change since A1:A2 was allowed, so the refusal that follows comes
  // from it.
  h.app.messages.message_box = MessageBox{"t", "m"};
  EXPECT_FALSE(allowed("A1:A2")) << "under a message";
}

}  // namespace
}  // namespace tabloom::gui
