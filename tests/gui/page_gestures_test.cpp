// The grid's gestures on the Page Layout view's pages, without a window:
// the fill handle, resizing from the headings beside the pages, Ctrl
// selections, a selection dragged across pages, the cell and heading
// menus, page moves by the paper's rows, and objects moved and resized on a
// page. Each gesture ends in the command the normal grid sends (read from
// the engine's journal), with one undo step and nothing run mid-drag.
#include "gui/page_layout/internal/page_gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/input/internal/grid_cursor.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/sheet/internal/grid_input.h"
#include "gui/sheet/internal/text_box_view.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "painted_view_fixture.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using view::PaintedShape;

// Every test starts with the Page Layout view switched on and painted once. Press and release
// points are worked out from the view's state and from cell boxes rather than written as fixed
// pixels, so a test that changes the zoom, the sheet or its objects paints again before it reads
// positions.
class PageGesturesTest : public test::PaintedViewFixture {
 protected:
  void SetUp() override {
    run("view.pageLayout", "{}");
    paint();
  }
  // Hands out a reference, so a test that keeps it reads the zoom, origin and heading strips as
  // they stand at that moment, not as they were when it was taken.
  page_layout::PageLayoutState& state() { return page_layout::page_layout_state(h.app.page_layout); }
  const model::Sheet& sheet() { return *h.app.engine.active_document()->workbook->active(); }
  const engine::Selection& selection() { return h.app.engine.active_document()->selection; }
  std::size_t undo_count() { return h.app.engine.active_document()->undo.size(); }
  // The cell's rectangle in screen units, zoom included. A cell no page shows is recorded as a
  // failure and gives an empty rectangle, so the test goes on instead of reading an empty
  // optional. An ASSERT can't be used here because the function returns a value.
  view::RectF box(std::string_view a1) {
    const core::CellRef c = core::CellRef::parse_a1(a1).value();
    const std::optional<page_layout::PageCellBox> b =
        page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), c.row, c.col);
    EXPECT_TRUE(b.has_value()) << a1;
    return b ? b->cell : view::RectF{};
  }
  // Sends one event in a batch of its own and does not move the pointer first; callers that depend
  // on hovering call move() before it.
  void button(view::PointF at, bool down, Modifiers mods = {}, PointerButton which = PointerButton::Primary) {
    h.app.handle_input(InputBatch{InputEvent::button_event(at.x, at.y, which, down, mods)});
  }
  void move(view::PointF at) { h.app.handle_input(InputBatch{InputEvent::moved(at.x, at.y)}); }
  // A press, eight moves and the release; what the journal gained, and
  // whether anything ran before the release.
  std::vector<std::string> drag(view::PointF from, view::PointF to, bool* quiet = nullptr, Modifiers mods = {}) {
    // Both marks are taken before the first event, so anything the press itself ran counts against
    // quiet as well.
    const std::size_t before = h.app.engine.journal.size();
    // Counted apart from the journal, so a command that ran without leaving a journal entry is
    // noticed too.
    const std::uint64_t commands = h.app.clock.engine_commands_run;
    move(from);
    button(from, true, mods);
    for (int i = 1; i <= 8; ++i) {
      // Runs from 1/8 to 1, so the last move lands exactly on the target. A drag from x 100 to 140
      // visits 105, 110 and so on up to 140.
      const float f = static_cast<float>(i) / 8.0f;
      move(view::PointF{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    paint();  // the preview frame
    // Read after the preview frame and before the release, so a command sent while painting fails
    // the check as well.
    if (quiet != nullptr)
      *quiet = h.app.engine.journal.size() == before && h.app.clock.engine_commands_run == commands;
    button(to, false, mods);
    std::vector<std::string> out;
    // Each new entry becomes its id, a space and its arguments as JSON. The tests compare whole
    // strings, so the order of the keys matters: the expected texts have "active" before "range"
    // and "height" before "rows".
    for (std::size_t i = before; i < h.app.engine.journal.size(); ++i)
      out.push_back(h.app.engine.journal[i].id + " " + core::json::to_string(h.app.engine.journal[i].args));
    h.now += 600;  // the next press is no double press
    paint();
    return out;
  }
  void click(view::PointF at, Modifiers mods = {}) {
    move(at);
    button(at, true, mods);
    button(at, false, mods);
    // Moves the clock on as drag() does, so two clicks in a row on one cell stay two single
    // clicks. The Ctrl test relies on this when it presses D4 twice.
    h.now += 600;
    paint();
  }
  // The first column the page to the right of the first shows.
  std::uint32_t second_page_column() {
    // Page row 0 and page column 1 is the page just right of the first. The result is a zero-based
    // sheet column.
    for (const page_layout::PageBlock& b : state().blocks)
      if (b.page_row == 0 && b.page_column == 1) return b.first_column;
    // ADD_FAILURE does not end the test, so the 0 returned below doubles as the failure value.
    // Callers stop on it with ASSERT_GT, since column 0 is column A, which the first page shows.
    ADD_FAILURE() << "no second page across";
    return 0;
  }
  static view::PointF centre(const view::RectF& r) { return view::PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

// The flags are given by position, the second and fifth being set, so reordering the members of
// Modifiers would silently change which keys this stands for.
Modifiers pg_ctrl() { return Modifiers{false, true, false, false, true}; }

TEST_F(PageGesturesTest, TheFillHandleOnAPageFillsAsTheGridDoes) {
  run("cell.set", R"({"cell":"A1","input":"1"})");
  run("cell.set", R"({"cell":"A2","input":"2"})");
  run("selection.set", R"({"range":"A1:A2","active":"A1"})");
  const std::vector<PaintedShape> shapes = paint();
  const view::RectF a2 = box("A2");
  // The 6-point handle is drawn at the selection's corner on the page.
  const bool handle = std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
    // Matched by colour, by a width of 6 and by a centre within half a unit of A2's bottom-right
    // corner; the small tolerances absorb float rounding.
    return s.kind == PaintedShape::Kind::Rect && s.color == view::Rgba{16, 124, 65, 255} && std::abs(s.rect.width() - 6) < 0.01f &&
           std::abs((s.rect.left + s.rect.right) / 2 - a2.right) < 0.5f && std::abs((s.rect.top + s.rect.bottom) / 2 - a2.bottom) < 0.5f;
  });
  EXPECT_TRUE(handle);
  // Taken after the set-up commands, so the difference checked below belongs to the drag alone.
  const std::size_t undo = undo_count();
  bool quiet = false;
  // Pressing one unit inside the corner still hits the handle, which is centred on the corner and
  // so reaches 3 units to either side.
  const std::vector<std::string> sent = drag(view::PointF{a2.right - 1, a2.bottom - 1}, centre(box("A6")), &quiet);
  EXPECT_TRUE(quiet);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"(edit.autoFill {"mode":"series","source":"A1:A2","target":"A1:A6"})");
  EXPECT_EQ(undo_count(), undo + 1);
  // Row 5 and column 0 are zero-based, so this is A6. The series 1, 2 carried on through A6 gives
  // 6; a plain copy of the two cells would give 2 there.
  EXPECT_EQ(sheet().value_at(5, 0).as_number(), std::optional<double>(6.0));
}

TEST_F(PageGesturesTest, LinesAreResizedFromTheHeadingsBesideThePagesInOneCommand) {
  page_layout::PageLayoutState& s = state();
  ASSERT_FALSE(s.column_headings.empty());
  const float heading_y = (s.column_headings.top + s.column_headings.bottom) / 2;
  const float heading_x = (s.row_headings.left + s.row_headings.right) / 2;
  // Column index 1 is B, read before the drag because the expected width is built on it.
  const float width_before = sheet().col_width(1);
  const std::size_t undo = undo_count();
  bool quiet = false;
  // Column B's right edge, 40 points to the right.
  const float edge = box("B1").right;
  std::vector<std::string> sent = drag(view::PointF{edge, heading_y}, view::PointF{edge + 40, heading_y}, &quiet);
  EXPECT_TRUE(quiet);
  ASSERT_EQ(sent.size(), 1u);
  // The pointer travels in screen units and the sheet stores unzoomed ones, so the distance is
  // divided by the zoom. At a zoom of 0.5, 40 on screen would widen the column by 80. The command
  // carries a whole number, hence the rounding.
  const auto expected_width = static_cast<long long>(std::lround(width_before + 40 / s.zoom));
  EXPECT_EQ(sent[0], R"(home.columnWidth {"cols":"B:B","width":)" + std::to_string(expected_width) + "}");
  EXPECT_EQ(undo_count(), undo + 1);
  // box() is asked again after the drag's last paint. It measures in screen units, so the stored
  // width is multiplied back by the zoom.
  EXPECT_NEAR(box("B1").width(), static_cast<float>(expected_width) * s.zoom, 0.01f);
  // Row 3's bottom edge, 12 points down.
  const float height_before = sheet().row_height(2);
  // Read after the column resize has been painted, so the row drag starts from the present layout.
  const float bottom = box("A3").bottom;
  sent = drag(view::PointF{heading_x, bottom}, view::PointF{heading_x, bottom + 12}, &quiet);
  EXPECT_TRUE(quiet);
  ASSERT_EQ(sent.size(), 1u);
  const auto expected_height = static_cast<long long>(std::lround(height_before + 12 / s.zoom));
  EXPECT_EQ(sent[0], R"(home.rowHeight {"height":)" + std::to_string(expected_height) + R"(,"rows":"3:3"})");
  EXPECT_EQ(undo_count(), undo + 2);
  // A press on a heading away from the edges selects the line, Ctrl adds another.
  click(view::PointF{box("D1").left + 5, heading_y});
  EXPECT_EQ(selection().primary_range().to_a1(), "D:D");
  click(view::PointF{heading_x, centre(box("A5")).y}, pg_ctrl());
  ASSERT_EQ(selection().ranges.size(), 2u);
  EXPECT_EQ(selection().ranges[1].to_a1(), "5:5");
}

TEST_F(PageGesturesTest, CtrlAddsRangesAndADragCrossesPages) {
  click(centre(box("B2")));
  // Ctrl keeps B2 and appends D4, so the ranges stay in the order they were clicked and the active
  // cell moves to the newest one.
  click(centre(box("D4")), pg_ctrl());
  ASSERT_EQ(selection().ranges.size(), 2u);
  EXPECT_EQ(selection().ranges[0].to_a1(), "B2");
  EXPECT_EQ(selection().ranges[1].to_a1(), "D4");
  EXPECT_EQ(selection().active.to_a1(), "D4");
  // Ctrl on the same cell again takes it out.
  click(centre(box("D4")), pg_ctrl());
  ASSERT_EQ(selection().ranges.size(), 1u);
  // A drag from the first page's top onto the second page row selects down to the row under the pointer there.
  run("view.zoom", R"({"percent":50})");
  paint();
  page_layout::PageLayoutState& s = state();
  const view::PageLayoutGeometry& g = s.frame->geometry();
  // The arguments are page row, then page column, so this is the page below the first, not the one
  // beside it.
  const view::SheetRect second = g.printable_rect(1, 0);
  // Turns a page position into a screen one: the origin plus the sheet distance times the zoom.
  // The 30 is added before scaling, so the point lies 30 sheet units below the top of the
  // printable area.
  const float y = s.origin_y + static_cast<float>(second.y + 30) * s.zoom;
  ASSERT_LT(y, s.paper.bottom) << "the second page row is in view";
  const core::CellRef there =
      page_layout::page_cell_at(h.app.engine, h.app.page_layout.get(), box("A1").left + 5, y).value();
  // Proves that the target really is past the first page's last row; otherwise the drag would not
  // cross a page boundary at all.
  EXPECT_GT(there.row, s.blocks.front().last_row);
  const std::vector<std::string> sent = drag(centre(box("A1")), view::PointF{box("A1").left + 5, y});
  ASSERT_EQ(sent.size(), 1u);
  // The row index is zero-based and A1 names count from 1, so a pointer over row index 59 gives
  // "A1:A60".
  EXPECT_EQ(sent[0], R"(selection.set {"active":"A1","range":"A1:A)" + std::to_string(there.row + 1) + R"("})");
}

TEST_F(PageGesturesTest, TheCellAndHeadingMenusOpenOnThePages) {
  page_layout::PageLayoutState& s = state();
  const view::PointF c3 = centre(box("C3"));
  move(c3);
  button(c3, true, {}, PointerButton::Secondary);
  button(c3, false, {}, PointerButton::Secondary);
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(h.app.grid->popups.open->kind, grid::popups::PopupKind::CellMenu);
  EXPECT_EQ(h.app.grid->popups.open->cell, core::CellRef::parse_a1("C3"));
  // The secondary press also moved the active cell to the one under the pointer, so the menu acts
  // on C3.
  EXPECT_EQ(selection().active.to_a1(), "C3");
  // Closed by hand so that the next check can't pass on the menu left over from this one.
  h.app.grid->popups.open.reset();
  const view::PointF heading{centre(box("E1")).x, (s.column_headings.top + s.column_headings.bottom) / 2};
  // There is no release here: the menu is expected as soon as the button goes down.
  button(heading, true, {}, PointerButton::Secondary);
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(h.app.grid->popups.open->kind, grid::popups::PopupKind::ColumnMenu);
  EXPECT_EQ(selection().primary_range().to_a1(), "E:E");
  h.app.grid->popups.open.reset();
  // Off the pages' cells (a page's margin) no menu opens.
  const view::SheetRect page = s.frame->geometry().page_rect(0, 0);
  // Four sheet units in from the page's left edge lies in its margin. The y is that of C3, so x
  // alone takes the point off the cells.
  const view::PointF margin{s.origin_x + static_cast<float>(page.x + 4) * s.zoom, c3.y};
  button(margin, true, {}, PointerButton::Secondary);
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  // Nor does a primary press there select anything.
  click(margin);
  // E:E is left from the heading press above; the click in the margin neither changed nor cleared
  // it.
  EXPECT_EQ(selection().primary_range().to_a1(), "E:E");
}

TEST_F(PageGesturesTest, PageDownMovesByTheRowsThePaperAreaHolds) {
  click(centre(box("B2")));
  const page_layout::PageLayoutState& s = state();
  // Dividing by the zoom gives the paper's height in sheet units, and dividing by the default row
  // height gives whole rows. A paper area 600 high at zoom 1 with rows of 20 holds 30. This holds
  // because the test leaves the row heights alone.
  const auto rows = static_cast<std::uint32_t>(std::floor(s.paper.height() / s.zoom / sheet().default_row_height));
  ASSERT_GT(rows, 1u);
  InputEvent down;
  down.kind = InputEvent::Kind::Key;
  down.key = Key::PageDown;
  down.pressed = true;
  h.app.handle_input(InputBatch{down});
  // B2 has row index 1, so with 30 rows to a page the active row becomes index 31, which is row
  // 32.
  EXPECT_EQ(selection().active.row, 1 + rows);
  InputEvent up = down;
  up.key = Key::PageUp;
  up.modifiers.shift = true;
  // Page Down may have scrolled the view, so a frame is painted before the next key.
  paint();
  h.app.handle_input(InputBatch{up});
  // Shift with Page Up extends from where Page Down ended back to B2. Row index 1 + rows is
  // written 2 + rows in A1 form, so 30 rows give B2:B32.
  EXPECT_EQ(selection().primary_range().to_a1(), "B2:B" + std::to_string(2 + rows));
}

TEST_F(PageGesturesTest, ObjectsOnAPageMoveAndResizeInOneCommandEach) {
  run("insert.shape", R"({"kind":"rectangle","at":"C5","width":100,"height":50})");
  paint();
  objects::ObjectLayer& layer = objects::object_layer(h.app.objects);
  // One shape must be placed once; a second placement on another page would fail here.
  ASSERT_EQ(layer.placed.size(), 1u);
  // Copied rather than referenced, because drag() paints and the layer may place the object anew.
  const view::RectF r = layer.placed.front().rect;
  const model::Anchor before = sheet().shapes.front().anchor;
  const std::size_t undo = undo_count();
  bool quiet = false;
  const page_layout::PageLayoutState& s = state();
  // Scaling the travel by the zoom makes it 40 units on the sheet at whatever zoom the view has.
  std::vector<std::string> sent = drag(centre(r), view::PointF{centre(r).x + 40 * s.zoom, centre(r).y}, &quiet);
  EXPECT_TRUE(quiet);
  ASSERT_EQ(sent.size(), 1u) << (sent.empty() ? "" : sent[0]);
  // rfind with position 0 tests for a prefix, so the id is checked while the arguments are left
  // open.
  EXPECT_EQ(sent[0].rfind("object.move ", 0), 0u) << sent[0];
  EXPECT_EQ(undo_count(), undo + 1);
  const model::Anchor moved = sheet().shapes.front().anchor;
  // An anchor is a cell plus an offset, and a move can change both, so positions are compared as
  // column offset plus dx. With columns 64 wide, going from dx 40 by 40 lands in the next column
  // at dx 16: dx alone falls by 24 while the sum grows by 40. The 0.6 leaves room for rounding to
  // whole units.
  EXPECT_NEAR(sheet().col_offset(moved.cell.col) + moved.dx - (sheet().col_offset(before.cell.col) + before.dx), 40.0, 0.6);
  EXPECT_EQ(moved.width, before.width);
  // The bottom-right handle, 20 units out each way: the size follows.
  paint();
  // The rectangle is read again because the handle moved along with the object.
  const view::RectF now = layer.placed.front().rect;
  sent = drag(view::PointF{now.right, now.bottom}, view::PointF{now.right + 20 * s.zoom, now.bottom + 20 * s.zoom}, &quiet);
  EXPECT_TRUE(quiet);
  ASSERT_EQ(sent.size(), 1u);
  // 100 + 20 and 50 + 20. The values are searched for within the text because the command's other
  // arguments are not under test.
  EXPECT_NE(sent[0].find(R"("width":120)"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find(R"("height":70)"), std::string::npos) << sent[0];
  EXPECT_EQ(undo_count(), undo + 2);
}

TEST_F(PageGesturesTest, AnObjectDraggedOnAPageShowsItsOutlineThereBeforeTheRelease) {
  run("insert.shape", R"({"kind":"rectangle","at":"C5","width":100,"height":50})");
  paint();
  const view::RectF r = objects::object_layer(h.app.objects).placed.front().rect;
  const page_layout::PageLayoutState& s = state();
  const view::PointF from = centre(r), to{from.x + 50 * s.zoom, from.y + 30 * s.zoom};
  move(from);
  button(from, true);
  // The last of the four steps lands on the target and no release follows, so the frame painted
  // next shows the drag still under way.
  for (int i = 1; i <= 4; ++i) move(view::PointF{from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
  const std::vector<PaintedShape> shapes = paint();
  // The dashed outline stands where the release puts the object.
  float left = 1e9f, top = 1e9f;
  for (const PaintedShape& sh : shapes)
    if (sh.kind == PaintedShape::Kind::Line && sh.color == view::Rgba{60, 60, 60, 255} && !sh.points.empty()) {
      // A line may run either way, so both its ends are looked at; the smallest x and y over all
      // the lines give the outline's top-left corner.
      left = std::min(left, std::min(sh.points.front().x, sh.points.back().x));
      top = std::min(top, std::min(sh.points.front().y, sh.points.back().y));
    }
  EXPECT_NEAR(left, r.left + 50 * s.zoom, 1.0f);
  EXPECT_NEAR(top, r.top + 30 * s.zoom, 1.0f);
  // Ends the gesture so the test does not finish with the button held down.
  button(to, false);
}

TEST_F(PageGesturesTest, APagesHeadingsHaveNoFreezeHandlesAndResizeOnlyTheirOwnLines) {
  page_layout::PageLayoutState& s = state();
  // Where the normal grid's freeze handle and the line before A's edge would be.
  const view::PointF column_edge{box("A1").left + 1, s.column_headings.top + 2};
  std::vector<std::string> sent = drag(column_edge, view::PointF{centre(box("C1")).x, column_edge.y});
  ASSERT_EQ(sent.size(), 1u);
  // One selection of the headings crossed, from A to C, shows that the press started neither a
  // freeze nor a resize.
  EXPECT_EQ(sent[0], R"(selection.set {"active":"A1","range":"A:C"})");
  const view::PointF row_edge{s.row_headings.left + 2, box("A1").top + 1};
  sent = drag(row_edge, view::PointF{row_edge.x, centre(box("A4")).y});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"(selection.set {"active":"A1","range":"1:4"})");
}

TEST_F(PageGesturesTest, ASelectionHeldAtThePapersEdgeScrollsThePagesAndFollows) {
  page_layout::PageLayoutState& s = state();
  // The row shown 30 units above the paper's bottom edge, taken before any scrolling. The checks
  // below need the selection to go more than 10 rows past it.
  const std::uint32_t last_shown =
      page_layout::page_cell_at(h.app.engine, h.app.page_layout.get(), box("A1").left + 5, s.paper.bottom - 30)
          .value()
          .row;
  const view::PointF from = centre(box("A1")), edge{from.x, s.paper.bottom - 4};
  move(from);
  button(from, true);
  // A short move first, so the drag is under way before the pointer reaches the edge.
  move(view::PointF{from.x, from.y + 20});
  move(edge);
  const float scroll_before = h.app.active_sheet_scroll().second;
  // No input is sent in this loop, so any further scrolling comes from the frames alone. More than
  // 300 units over 40 frames is above 7.5 a frame on average.
  for (int i = 0; i < 40; ++i) paint();  // each frame scrolls on while the pointer rests there
  EXPECT_GT(h.app.active_sheet_scroll().second, scroll_before + 300);
  // While the button is held the growing selection is kept as a pending one; the document's own
  // selection is checked after the release.
  const std::optional<engine::Selection> pending = grid::input::shown_pending_selection(*h.app.grid);
  ASSERT_TRUE(pending.has_value());
  EXPECT_GT(pending->primary_range().end.row, last_shown + 10);
  // Taken just before the release, so the one entry expected next is the release's own.
  const std::size_t before = h.app.engine.journal.size();
  button(edge, false);
  ASSERT_EQ(h.app.engine.journal.size(), before + 1);
  EXPECT_EQ(h.app.engine.journal.back().id, "selection.set");
  EXPECT_GT(selection().primary_range().end.row, last_shown + 10);
}

// Where the pointer rests on the view, and the cursor that says what a
// press there does.
struct PageHoverCase {
  const char* name;
  std::function<view::PointF()> at;
  std::string_view cursor;
};

TEST_F(PageGesturesTest, TheCursorOverThePagesSaysWhatAPressThereDoes) {
  run("selection.set", R"({"range":"B2:C3","active":"B2"})");
  run("insert.shape", R"({"kind":"rectangle","at":"F12","width":100,"height":50})");
  // The shape's handles are tested below, so it has to be the selected object. The new shape is
  // the last in the sheet's list.
  h.app.sheet_view.selected_chart = sheet().shapes.back().id;
  paint();
  page_layout::PageLayoutState& s = state();
  const view::PageLayoutGeometry& g = s.frame->geometry();
  // Turns a rectangle in page geometry into screen units: the origin is added after scaling, and
  // both far edges are scaled as sums so that width and height follow the zoom.
  const auto screen = [&s](const view::SheetRect& r) {
    return view::RectF{s.origin_x + static_cast<float>(r.x) * s.zoom, s.origin_y + static_cast<float>(r.y) * s.zoom,
                       s.origin_x + static_cast<float>(r.x + r.width) * s.zoom,
                       s.origin_y + static_cast<float>(r.y + r.height) * s.zoom};
  };
  const view::RectF page = screen(g.page_rect(0, 0)), printable = screen(g.printable_rect(0, 0));
  const view::RectF next_page = screen(g.page_rect(0, 1));
  // Screen units to the inch, found from the left margin as drawn and as stored. A margin of 0.5
  // drawn 48 wide gives 96. It needs a left margin other than zero.
  const float inch = (printable.left - page.left) / sheet().print.margins[0];
  const view::RectF selected{box("B2").left, box("B2").top, box("C3").right, box("C3").bottom};
  const float heading_y = (s.column_headings.top + s.column_headings.bottom) / 2;
  const float heading_x = (s.row_headings.left + s.row_headings.right) / 2;
  const float top_ruler_y = (s.top_ruler.top + s.top_ruler.bottom) / 2;
  const float side_ruler_x = (s.left_ruler.left + s.left_ruler.right) / 2;
  const std::uint32_t second_page = second_page_column();
  ASSERT_GT(second_page, 0u);
  // Worked out from the cell the shape was inserted at, so this relies on the shape starting
  // exactly at F12's top-left corner.
  const view::RectF shape{box("F12").left, box("F12").top, box("F12").left + 100 * s.zoom, box("F12").top + 50 * s.zoom};
  const std::vector<PageHoverCase> cases = {
      {"a cell on the first page", [&] { return centre(box("E5")); }, "cell"},
      {"a cell on the page to the right",
       [&] {
         return centre(
             page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), 4, second_page + 1).value().cell);
       },
       "cell"},
      {"the fill handle's corner",
       [&] {
         return view::PointF{selected.right + 1, selected.bottom + 1};
       },
       "crosshair"},
      {"the selection's left border",
       [&] {
         return view::PointF{selected.left + 1, (selected.top + selected.bottom) / 2};
       },
       "move"},
      {"a column's right edge in the headings",
       [&] {
         // This point is just inside the edge, and the row case below uses one just beyond it, so
         // between them the cases cover both sides of a boundary.
         return view::PointF{box("D1").right - 1.5f, heading_y};
       },
       "columnResize"},
      {"a row's bottom edge in the headings",
       [&] {
         return view::PointF{heading_x, box("A4").bottom + 1.5f};
       },
       "rowResize"},
      {"a column heading's middle",
       [&] {
         return view::PointF{centre(box("E1")).x, heading_y};
       },
       "arrow"},
      {"the first column heading's leading edge",
       [&] {
         // The same spot the heading drag test presses: the arrow agrees with a press there
         // selecting the line.
         return view::PointF{box("A1").left + 1, s.column_headings.top + 2};
       },
       "arrow"},
      {"the first row heading's leading edge",
       [&] {
         return view::PointF{s.row_headings.left + 2, box("A1").top + 1};
       },
       "arrow"},
      {"the page's left margin",
       [&] {
         return view::PointF{(page.left + printable.left) / 2, centre(box("A8")).y};
       },
       "arrow"},
      {"the gap between two pages",
       [&] {
         return view::PointF{(page.right + next_page.left) / 2, centre(box("A8")).y};
       },
       "arrow"},
      {"the left margin's mark",
       [&] {
         return view::PointF{printable.left + 1, top_ruler_y};
       },
       "horizontalResize"},
      {"the right margin's mark",
       [&] {
         return view::PointF{printable.right - 1, top_ruler_y};
       },
       "horizontalResize"},
      {"the top margin's mark",
       [&] {
         return view::PointF{side_ruler_x, printable.top + 1};
       },
       "verticalResize"},
      {"the header margin's mark",
       [&] {
         // The header margin is measured from the top of the page, not of the printable area, and
         // is turned from inches into screen units.
         return view::PointF{side_ruler_x, page.top + sheet().print.margins[4] * inch};
       },
       "verticalResize"},
      {"the ruler between the marks",
       [&] {
         return view::PointF{centre(printable).x, top_ruler_y};
       },
       "arrow"},
      {"the selected shape's bottom-right handle",
       [&] {
         return view::PointF{shape.right, shape.bottom};
       },
       "diagonalNwSe"},
      {"the selected shape's right handle",
       [&] {
         return view::PointF{shape.right, centre(shape).y};
       },
       "horizontalResize"},
  };
  for (const PageHoverCase& c : cases) {
    // Names the case in a failure message, since the cases share one expectation.
    SCOPED_TRACE(c.name);
    // Moving is enough: the cursor is read straight after the input, with no press and no paint
    // between.
    move(c.at());
    EXPECT_EQ(grid::input::cursor_name(h.app.grid->hovering.feedback.cursor), c.cursor);
  }
  // A drag keeps its cursor wherever the pointer goes: a margin's over the cells,
  // a column's width over another page.
  const view::PointF mark{printable.left + 1, top_ruler_y};
  move(mark);
  button(mark, true);
  move(centre(box("E5")));
  EXPECT_EQ(grid::input::cursor_name(h.app.grid->hovering.feedback.cursor), "horizontalResize");
  button(centre(box("E5")), false);
  // The margin drag may have shifted the cells, so the layout is painted again before D's edge is
  // looked up.
  paint();
  const view::PointF edge{box("D1").right - 1.5f, heading_y};
  move(edge);
  button(edge, true);
  // Starts the resize along the headings, before the pointer leaves them for the cells.
  move(view::PointF{edge.x + 20, edge.y});
  move(centre(box("E20")));
  EXPECT_EQ(grid::input::cursor_name(h.app.grid->hovering.feedback.cursor), "columnResize");
  button(centre(box("E20")), false);
}

TEST_F(PageGesturesTest, TipsAndTheTextBoxEditorStandOverTheirCellsOnThePageToTheRight) {
  const std::uint32_t column = second_page_column();
  ASSERT_GT(column, 0u);
  // CellRef takes the row first, both indexes zero-based. If the second page began at column index
  // 9 (J), the three cells would be K5, L8 and K13, which keeps the message, the note and the text
  // box on separate cells.
  const std::string asked = core::CellRef{4, column + 1}.to_a1(), noted = core::CellRef{7, column + 2}.to_a1();
  const std::string boxed = core::CellRef{12, column + 1}.to_a1();
  run("data.validation", R"({"range":")" + asked +
                             R"(","type":"list","formula1":"Red,Green","inputTitle":"Colour","inputMessage":"Pick one"})");
  run("review.newNote", R"({"cell":")" + noted + R"(","text":"Checked"})");
  run("insert.textBox", R"({"at":")" + boxed + R"(","width":160,"height":60,"text":"Plan"})");
  // The input message belongs to the active cell, so the validated cell has to be selected before
  // it is asked for.
  run("selection.set", R"({"cell":")" + asked + R"("})");
  paint();
  // The input message hangs below the active cell's corner on its page.
  const view::RectF asked_box = box(asked);
  const std::optional<grid::popups::InputMessage> message =
      grid::popups::input_message(sheet_view_parts_of(h.app), h.app.editing);
  ASSERT_TRUE(message.has_value());
  // The offsets of 8 across and 6 down are in screen units and are not scaled by the zoom.
  EXPECT_FLOAT_EQ(message->anchor.x, asked_box.left + 8);
  EXPECT_FLOAT_EQ(message->anchor.y, asked_box.bottom + 6);
  // The note's tip stands at the cell's top-right corner on its page.
  const view::RectF noted_box = box(noted);
  const std::vector<grid::popups::NoteTip> tips =
      grid::popups::note_tips(sheet_view_parts_of(h.app), core::CellRef::parse_a1(noted));
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_FLOAT_EQ(tips[0].callout_from.x, noted_box.right);
  EXPECT_FLOAT_EQ(tips[0].callout_from.y, noted_box.top);
  EXPECT_FLOAT_EQ(tips[0].anchor.x, noted_box.right + 10);
  // A double press on the text box on that page opens its editor there, 4 points inside it.
  const view::RectF boxed_box = box(boxed);
  const float zoom = state().zoom;
  // Half of the 160 by 60 box, scaled by the zoom, so the presses land in its middle, clear of its
  // edges.
  const view::PointF inside{boxed_box.left + 80 * zoom, boxed_box.top + 30 * zoom};
  move(inside);
  // Press, release, press, release with the clock standing still, so the second press counts as a
  // double one. click() would not do here, because it moves the clock on by 600.
  for (const bool down : {true, false, true, false}) button(inside, down);
  ASSERT_TRUE(h.app.editing.text_box_edit.has_value());
  EXPECT_EQ(h.app.editing.text_box_edit->shape_id, sheet().shapes.back().id);
  // The viewport is asked for by the anchor, since the editor must be laid out for the page that
  // shows that cell.
  const std::optional<grid::GridViewport> v =
      text_box_viewport(sheet_view_parts_of(h.app), sheet().shapes.back().anchor);
  ASSERT_TRUE(v.has_value());
  const std::optional<view::RectF> editor = text_box_editor_rect(*v, sheet().shapes.back().anchor);
  ASSERT_TRUE(editor.has_value());
  EXPECT_NEAR(editor->left, boxed_box.left + 4, 0.01f);
  EXPECT_NEAR(editor->top, boxed_box.top + 4, 0.01f);
  // The box scales with the zoom but the 4-unit inset on each side does not: at zoom 1 the editor
  // is 152 wide and 52 high.
  EXPECT_NEAR(editor->width(), 160 * zoom - 8, 0.01f);
  EXPECT_NEAR(editor->height(), 60 * zoom - 8, 0.01f);
  EXPECT_TRUE(pointer_over_text_box_editor(sheet_view_parts_of(h.app), h.app.editing, inside.x, inside.y));
  const std::optional<Rect> frame =
      anchor_screen_rect(sheet_view_parts_of(h.app), sheet().shapes.back().anchor);
  ASSERT_TRUE(frame.has_value());
  // The anchor's own rectangle has no inset, so it starts exactly at the cell's corner.
  EXPECT_NEAR(frame->x, boxed_box.left, 0.01f);
  EXPECT_NEAR(frame->y, boxed_box.top, 0.01f);
}

}  // namespace
}  // namespace tabloom::gui
