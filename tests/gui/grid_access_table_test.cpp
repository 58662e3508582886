// The sheet as a reader's table beyond the nodes of the frame: which rows,
// columns and cells are selected, what a cell that has no node says when a
// reader asks for it by position (scrolled away, blank and where it shows,
// merged, outside),
// and rows, columns and cells selected by a reader ending in the
// selection's command.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/grid/internal/accessibility.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/app/internal/accessibility_tree.h"
#include "platform/accessibility.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

void table_run(Harness& h, std::string_view id, std::string_view params) {
  const core::Result<JsonValue> r = engine::execute(h.app.engine, id, test::object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// One frame with the sheet painted, as the window paints it.
void table_paint(Harness& h) {
  h.frame();
  const std::optional<grid::GridViewport> v = grid::update_sheet_view(h.app, h.now);
  ASSERT_TRUE(v.has_value());
  const view::FixedAdvanceMeasure measure;
  view::RecordingPainter recorder;
  grid::paint_sheet_view(h.app, recorder, measure, *v, {});
}

std::vector<core::RangeRef> table_ranges(std::string_view a1) {
  std::vector<core::RangeRef> out;
  std::size_t start = 0;
  while (start <= a1.size()) {
    const std::size_t comma = std::min(a1.find(',', start), a1.size());
    out.push_back(core::RangeRef::parse_a1(a1.substr(start, comma - start)).value());
    start = comma + 1;
  }
  return out;
}

platform::AccessibleNode sheet_table(std::string_view selection) {
  platform::AccessibleNode t;
  t.table_rows = static_cast<std::int32_t>(core::kMaxRows);
  t.table_columns = static_cast<std::int32_t>(core::kMaxCols);
  t.selection = grid::access_ranges(table_ranges(selection));
  return t;
}

TEST(GridAccessTable, RowsColumnsAndCellsAreSelectedAsTheSelectionCoversThem) {
  struct Case {
    std::string selection;
    std::vector<std::int32_t> rows, columns;  // wholly selected
    std::vector<std::pair<std::int32_t, std::int32_t>> cells_in, cells_out;
  };
  const std::vector<Case> cases = {
      {"B2:C3", {}, {}, {{1, 1}, {2, 2}}, {{0, 0}, {3, 1}}},
      {"3:5", {2, 3, 4}, {}, {{2, 0}, {4, 16383}}, {{5, 0}}},
      {"B:B,D:E", {}, {1, 3, 4}, {{1048575, 1}, {0, 4}}, {{0, 2}}},
      {"2:3,A1,3:4", {1, 2, 3}, {}, {{0, 0}, {3, 9}}, {{4, 0}}},  // overlapping blocks listed once
      {"A1:XFD1048576", {}, {}, {{1048575, 16383}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    const platform::AccessibleNode t = sheet_table(c.selection);
    if (c.selection != "A1:XFD1048576") {
      EXPECT_EQ(platform::access_selected_rows(t, 100), c.rows);
      EXPECT_EQ(platform::access_selected_columns(t, 100), c.columns);
    }
    for (std::int32_t r : c.rows) EXPECT_TRUE(platform::access_row_selected(t, r)) << r;
    for (std::int32_t col : c.columns) EXPECT_TRUE(platform::access_column_selected(t, col)) << col;
    for (const auto& [r, col] : c.cells_in) EXPECT_TRUE(platform::access_cell_selected(t, r, col)) << r << "," << col;
    for (const auto& [r, col] : c.cells_out) EXPECT_FALSE(platform::access_cell_selected(t, r, col)) << r << "," << col;
  }
  // A partly selected row or column is not a selected line.
  const platform::AccessibleNode part = sheet_table("A2:XFC2,B1:B1048575");
  EXPECT_FALSE(platform::access_row_selected(part, 1));
  EXPECT_FALSE(platform::access_column_selected(part, 1));
  // The whole sheet: every row and column, the lists cut at the limit asked.
  const platform::AccessibleNode all = sheet_table("A1:XFD1048576");
  EXPECT_TRUE(platform::access_row_selected(all, 1048575));
  EXPECT_TRUE(platform::access_column_selected(all, 16383));
  const std::vector<std::int32_t> first = platform::access_selected_rows(all, 3);
  EXPECT_EQ(first, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(platform::access_selected_columns(all, 100000).size(), 16384u);
}

TEST(GridAccessTable, ACellWithoutANodeTellsWhatItsNodeWouldSay) {
  Harness h;
  table_run(h, "cell.set", R"({"cell":"D900000","input":"7.5"})");
  table_run(h, "cell.set", R"({"cell":"F3","input":"Wide"})");
  table_run(h, "home.mergeCells", R"({"range":"F3:G5"})");
  table_run(h, "selection.set", R"({"range":"B2:C3","active":"C3"})");
  h.frame();
  const engine::Document& doc = *h.app.engine.active_document();
  const std::shared_ptr<const platform::AccessCellSource> cells =
      grid::sheet_cell_source(doc.workbook, 0, doc.id, doc.selection.active, doc.selection.to_a1_text());
  struct Case {
    std::int32_t row, column;
    std::string name;  // empty: no cell
    std::int32_t at_row, at_column, row_span, column_span;
  };
  const std::vector<Case> cases = {
      {899999, 3, "D900000: 7.5", 899999, 3, 1, 1},           // far below what shows
      {6, 2, "C7: blank", 6, 2, 1, 1},                         // blank
      {2, 2, "C3: blank, active cell, selection B2:C3", 2, 2, 1, 1},
      {4, 6, "F3: Wide", 2, 5, 3, 2},                          // inside a merge: the merged cell
      {1048575, 16383, "XFD1048576: blank", 1048575, 16383, 1, 1},
      {1048576, 0, "", 0, 0, 0, 0},                            // past the last row
      {0, 16384, "", 0, 0, 0, 0},
      {-1, 0, "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    const std::optional<platform::AccessibleNode> n = cells->cell_at(c.row, c.column);
    ASSERT_EQ(n.has_value(), !c.name.empty());
    if (!n) continue;
    EXPECT_EQ(n->name, c.name);
    EXPECT_EQ(n->row, c.at_row);
    EXPECT_EQ(n->column, c.at_column);
    EXPECT_EQ(n->row_span, c.row_span);
    EXPECT_EQ(n->column_span, c.column_span);
    EXPECT_EQ(n->parent, "sheet-view");
    EXPECT_FALSE(n->w > 0 && n->h > 0);  // nothing on the screen for it
  }
  EXPECT_EQ(cells->cell_at(899999, 3)->text, std::optional<std::string>("7.5"));
  // The node a shown cell has and the one told of it by position are one identity.
  table_run(h, "cell.set", R"({"cell":"A1","input":"x"})");
  table_paint(h);
  const engine::Document& now = *h.app.engine.active_document();
  const auto told = grid::sheet_cell_source(now.workbook, 0, now.id, now.selection.active, std::nullopt)->cell_at(0, 0);
  ASSERT_TRUE(told.has_value());
  const auto& nodes = h.app.grid->access.nodes;
  EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [&](const grid::AccessNode& n) { return n.id == told->id; }));
  // The frame's table carries the selection and the source.
  const platform::AccessibleFrame frame = build_accessible_frame(accessible_scene_of(h.app));
  const auto table = std::find_if(frame.nodes.begin(), frame.nodes.end(),
                                  [](const platform::AccessibleNode& n) { return n.id == "sheet-view"; });
  ASSERT_NE(table, frame.nodes.end());
  EXPECT_EQ(table->selection, grid::access_ranges(table_ranges("B2:C3")));
  ASSERT_TRUE(table->cells != nullptr);
  EXPECT_EQ(table->cells->cell_at(899999, 3)->name, "D900000: 7.5");
  // The frame's source knows where a blank cell shows; one scrolled away has no place.
  const grid::GridViewport v = grid::current_viewport(h.app).value();
  const view::RectF c7 = v.screen_cell_rect(6, 2).intersect(v.mirror_rect(v.cells_rect));
  ASSERT_FALSE(c7.empty());
  const std::optional<platform::AccessibleNode> shown = table->cells->cell_at(6, 2);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->name, "C7: blank");
  EXPECT_FLOAT_EQ(shown->x, c7.left);
  EXPECT_FLOAT_EQ(shown->y, c7.top);
  EXPECT_FLOAT_EQ(shown->w, c7.width());
  EXPECT_FLOAT_EQ(shown->h, c7.height());
  const std::optional<platform::AccessibleNode> away = table->cells->cell_at(899999, 3);
  EXPECT_FALSE(away->w > 0 && away->h > 0);
}

// A reader's request on a sheet with the selection `before`: one
// `selection.set` giving `range` and `now_active`, or (range empty) nothing sent.
void expect_reader_selection(const std::string& before, const std::string& active, const platform::AccessRequest& request,
                             const std::string& range, const std::string& now_active) {
  Harness h;
  table_run(h, "selection.set", R"({"range":")" + before + R"(","active":")" + active + R"("})");
  h.frame();
  const platform::AccessibleFrame frame = build_accessible_frame(accessible_scene_of(h.app));
  const std::size_t journal = h.app.engine.journal.size();
  act_on_accessible_request(access_request_parts_of(h.app), frame, request);
  if (range.empty()) {
    EXPECT_EQ(h.app.engine.journal.size(), journal);
    return;
  }
  ASSERT_EQ(h.app.engine.journal.size(), journal + 1);
  EXPECT_EQ(h.app.engine.journal.back().id, "selection.set");
  const engine::Document& doc = *h.app.engine.active_document();
  EXPECT_EQ(doc.selection.to_a1_text(), range);
  EXPECT_EQ(doc.selection.active.to_a1(), now_active);
}

TEST(GridAccessTable, AReaderSelectsRowsAndColumnsThroughTheSelectionCommand) {
  struct Case {
    std::string before, active, action;
    std::int32_t index;
    std::string range, now_active;  // empty: nothing sent
  };
  const std::vector<Case> cases = {
      {"C3", "C3", "add-row-selection", 4, "5:5", "A5"},
      {"B2:C3", "C3", "add-column-selection", 3, "B2:C3,D:D", "D1"},
      {"5:5", "A5", "add-row-selection", 4, "", ""},  // selected already
      {"3:7", "A3", "remove-row-selection", 4, "3:4,6:7", "A3"},
      {"5:5,B2", "B2", "remove-row-selection", 4, "B2", "B2"},
      {"5:5", "C5", "remove-row-selection", 4, "C5", "C5"},  // nothing left: the active cell
      {"B:D", "B1", "remove-column-selection", 1, "C:D", "C1"},
      // A row taken out of a block that is not whole rows leaves the rest of it.
      {"B2:C3", "B2", "remove-row-selection", 1, "B3:C3", "B3"},
      {"A1:C5", "B2", "remove-column-selection", 1, "A1:A5,C1:C5", "C1"},
      {"B2:C3", "B2", "remove-row-selection", 7, "", ""},  // a row it does not cross
      {"5:5,B:B", "B2", "remove-row-selection", 4, "B:B", "B2"},  // the column stays whole
      {"A:XFD", "C3", "remove-column-selection", 0, "B:XFD", "C3"},
      {"C3", "C3", "add-row-selection", 1048576, "", ""},
      {"C3", "C3", "click", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " " + c.action + " " + std::to_string(c.index));
    expect_reader_selection(c.before, c.active, platform::AccessRequest{"sheet-view", c.action, c.index, -1}, c.range,
                            c.now_active);
  }
}

// The table's selection of its children: a cell added or taken out by its
// place, everything cleared to the active cell, the whole sheet selected,
// each as one `selection.set`.
TEST(GridAccessTable, AReaderSelectsAndUnselectsCellsThroughTheSelectionCommand) {
  struct Case {
    std::string before, active, action;
    std::int32_t row, column;
    std::string range, now_active;  // empty: nothing sent
  };
  const std::vector<Case> cases = {
      {"C3", "C3", "add-cell-selection", 4, 1, "C3,B5", "B5"},  // joins a lone active cell
      {"A1:B2", "A1", "add-cell-selection", 4, 3, "A1:B2,D5", "D5"},
      {"A1:B2", "A1", "add-cell-selection", 1, 1, "", ""},  // selected already
      {"A1:C3", "A1", "remove-cell-selection", 1, 1, "A1:C1,A2,C2,A3:C3", "A1"},
      {"A1:C3", "B2", "remove-cell-selection", 1, 1, "A1:C1,A2,C2,A3:C3", "A3"},
      {"B2", "B2", "remove-cell-selection", 1, 1, "", ""},  // the lone active cell stays
      {"A1:C3,E5", "B2", "clear-selection", -1, -1, "B2", "B2"},
      {"B2", "B2", "clear-selection", -1, -1, "", ""},
      {"B2:C3", "C3", "select-all", -1, -1, "A1:XFD1048576", "C3"},
      {"C3", "C3", "add-cell-selection", 2, 16384, "", ""},  // past the last column
      {"C3", "C3", "remove-cell-selection", -1, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " " + c.action + " " + std::to_string(c.row) + "," + std::to_string(c.column));
    expect_reader_selection(c.before, c.active, platform::AccessRequest{"sheet-view", c.action, c.row, c.column},
                            c.range, c.now_active);
  }
}

}  // namespace
}  // namespace tabloom::gui
