// What the pointer shows over the grid, driven without a window through the
// application's input: the cursor for each place a press would act on (the
// fill handle, the selection's border, line edges, the freeze handles,
// selected whole columns, an object's handles, the pen), the tips of the
// freeze and fill handles only while nothing is held, and the cursor a drag
// keeps wherever the pointer goes. The fill's options button opened by
// Alt+Shift+F10.
#include <gtest/gtest.h>

#include <functional>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "grid_test_steps.h"
#include "gui/app/internal/app.h"
#include "gui/grid/input/internal/grid_cursor.h"
#include "gui/grid/internal/grid_hits.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/objects/internal/object_drag.h"
#include "gui/objects/internal/objects_layer.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

// The viewport is worked out from the application's present state at each call. Ask for it again
// after anything that scrolls, freezes or resizes, and only once a frame has run, as all callers
// here do.
grid::GridViewport gh_viewport(const Harness& h) {
  return grid::current_viewport(sheet_view_parts_of(h.app)).value();
}

// The event carries no button, so the same helper serves for hovering and for moving while a
// button pressed earlier is still held. The frame handles the move, so the feedback can be read
// straight afterwards.
void gh_hover(Harness& h, view::PointF at) {
  h.app.control.injected_input.push_back({InputEvent::moved(at.x, at.y)});
  h.frame();
}

// This reads what the last frame left behind. After new input a frame has to run before the name
// means anything.
std::string gh_cursor(const Harness& h) { return std::string(grid::input::cursor_name(h.app.grid->hovering.feedback.cursor)); }

view::PointF gh_centre(const view::RectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

struct HoverCase {
  std::string name;
  std::function<void(Harness&)> setup;
  // The point is a function of the viewport because the rectangles are known only once setup has
  // run and a frame has followed it.
  std::function<view::PointF(const grid::GridViewport&)> at;
  std::string cursor;
  // The test compares the whole optional, so nullopt demands that no tip shows; it does not mean
  // the tip is ignored.
  std::optional<std::string> tip;
};

// The selection is made by command, not by pointer, so it leaves no press or drag behind. The
// range is pasted into the JSON unescaped; pass plain A1 text such as B2:C3 or C:D.
void gh_select(Harness& h, std::string_view range) {
  test::run_command_ok(h, "selection.set", R"({"range":")" + std::string(range) + R"("})");
}

// The rectangle is in the same coordinates as the injected pointer events, so its edges can be
// used directly as places to point at. The text has to parse, since value() is taken unchecked.
view::RectF gh_range(const grid::GridViewport& v, std::string_view a1) {
  return v.range_rect(core::RangeRef::parse_a1(a1).value());
}

TEST(GridHover, EachPlaceShowsTheCursorOfWhatAPressThereDoes) {
  const auto b2c3 = [](Harness& h) { gh_select(h, "B2:C3"); };
  const std::string fill_tip = "Drag to fill cells. Drag from inside a cell to select a range.";
  const std::vector<HoverCase> cases = {
      {"the fill handle's corner", b2c3,
       [](const grid::GridViewport& v) {
         const view::RectF r = gh_range(v, "B2:C3");
         return view::PointF{r.right + 4.5f, r.bottom + 4.5f};
       },
       "crosshair", fill_tip},
      {"4.6 points past the fill handle's corner is off it", b2c3,
       [](const grid::GridViewport& v) {
         const view::RectF r = gh_range(v, "B2:C3");
         // A tenth of a point farther on each axis than the case before. Together the two pin the
         // handle's reach between 4.5 and 4.6 points past the corner, and show that the border
         // does not answer there either.
         return view::PointF{r.right + 4.6f, r.bottom + 4.6f};
       },
       "cell", std::nullopt},
      {"a fill handle scrolled beneath the frozen rows is not there",
       [](Harness& h) {
         test::run_command_ok(h, "view.freezePanes", R"({"cell":"A5"})");
         gh_select(h, "B10:C11");
         // Freezing at A5 leaves row 5 as the first scrolling row. Scrolling by 160 hides the
         // eight rows 5 to 12, 20 points each, so the bottom of row 11 lies one row above the
         // scrolling pane's top, and the corner must not answer through the frozen rows.
         h.app.active_sheet_scroll_mut() = {0.0f, 160.0f};  // the scrolled rows start at 13
       },
       [](const grid::GridViewport& v) {
         const view::RectF r = gh_range(v, "B10:C11");
         return view::PointF{r.right, r.bottom};
       },
       "cell", std::nullopt},
      {"just past the fill handle is the border", b2c3,
       [](const grid::GridViewport& v) {
         const view::RectF r = gh_range(v, "B2:C3");
         // Six points above the corner is beyond the handle's reach, while two points right of the
         // edge is still on the border, so the move cursor wins.
         return view::PointF{r.right + 2.0f, r.bottom - 6.0f};
       },
       "move", std::nullopt},
      {"the selection's left border", b2c3,
       [](const grid::GridViewport& v) {
         const view::RectF r = gh_range(v, "B2:C3");
         // Half way down the side, well away from the corner where the fill handle would answer
         // first.
         return view::PointF{r.left + 2.0f, (r.top + r.bottom) / 2};
       },
       "move", std::nullopt},
      {"inside a cell", b2c3, [](const grid::GridViewport& v) { return gh_centre(gh_range(v, "E5")); }, "cell",
       std::nullopt},
      {"a column's right edge in the header", b2c3,
       [](const grid::GridViewport& v) {
         return view::PointF{gh_range(v, "D1").right - 3.5f, v.column_header_top() + v.column_header_height * 0.7f};
       },
       "columnResize", std::nullopt},
      {"a row's bottom edge in the header", b2c3,
       [](const grid::GridViewport& v) {
         // 2.5 points below row 4's edge is already row 5's header, yet it still resizes. The
         // column case above takes its point 3.5 points before the edge instead, so between them
         // both sides of an edge are tried.
         return view::PointF{v.row_header_left() + v.row_header_width * 0.7f, gh_range(v, "A4").bottom + 2.5f};
       },
       "rowResize", std::nullopt},
      {"the column freeze handle", b2c3,
       [](const grid::GridViewport& v) { return view::PointF{v.cells_rect.left + 1.0f, v.column_header_top() + 2.0f}; },
       "horizontalResize", "Drag to freeze columns"},
      {"the row freeze handle", b2c3,
       [](const grid::GridViewport& v) { return view::PointF{v.row_header_left() + 2.0f, v.cells_rect.top + 1.0f}; },
       "verticalResize", "Drag to freeze rows"},
      {"a column header outside the selection", b2c3,
       [](const grid::GridViewport& v) {
         const view::RectF d = gh_range(v, "D1");
         // The middle of the column keeps clear of the resize reach at either edge, so only the
         // header itself answers.
         return view::PointF{(d.left + d.right) / 2, v.column_header_top() + 6.0f};
       },
       "arrow", std::nullopt},
      {"a selected whole column's header", [](Harness& h) { gh_select(h, "C:D"); },
       [](const grid::GridViewport& v) {
         const view::RectF d = gh_range(v, "D1");
         // The same point as in the case before. Only the selection differs: D is now part of the
         // whole columns C:D, so a press would move them instead of selecting.
         return view::PointF{(d.left + d.right) / 2, v.column_header_top() + 6.0f};
       },
       "move", std::nullopt},
      {"the fill handle while a cell is edited",
       [](Harness& h) {
         gh_select(h, "B2:C3");
         h.app.begin_cell_edit(std::string("5"), false);
       },
       [](const grid::GridViewport& v) {
         const view::RectF r = gh_range(v, "B2:C3");
         // This corner is well within the fill handle's reach, so the plain cell cursor can only
         // come from the open edit. It rules out the border's move cursor too.
         return view::PointF{r.right, r.bottom};
       },
       "cell", std::nullopt},
      {"a cell with the pen chosen",
       [](Harness& h) {
         gh_select(h, "B2:C3");
         // The pen is set directly on the engine. E5's centre gives the cell cursor in the earlier
         // case, so the crosshair here is the pen's, and unlike the fill handle's it comes without
         // a tip.
         h.app.engine.ink_mode = std::string("pen");
       },
       [](const grid::GridViewport& v) { return gh_centre(gh_range(v, "E5")); }, "crosshair", std::nullopt},
      {"above the grid", b2c3, [](const grid::GridViewport&) { return view::PointF{300.0f, 10.0f}; }, "arrow",
       std::nullopt},
  };
  for (const HoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own application, so frozen rows, a scroll offset, an open edit or the pen
    // cannot reach the next case.
    Harness h;
    h.frame();
    c.setup(h);
    // This second frame lets the setup take effect before the viewport is read; otherwise the
    // point could be computed from the layout before the freeze or scroll.
    h.frame();
    gh_hover(h, c.at(gh_viewport(h)));
    EXPECT_EQ(gh_cursor(h), c.cursor);
    EXPECT_EQ(h.app.grid->hovering.feedback.tip, c.tip);
    // The report the tests of the running program read says the same.
    const JsonValue report = h.call("ui.inspect");
    // The reply may come wrapped in a result member or bare, so both shapes are accepted.
    const JsonValue* sheet_view = report.find("result") != nullptr ? report.find("result")->find("sheetView")
                                                                   : report.find("sheetView");
    ASSERT_NE(sheet_view, nullptr);
    EXPECT_EQ(sheet_view->find("cursor")->as_string(), c.cursor);
  }
}

TEST(GridHover, ASelectedObjectsHandlesShowTheirResizeCursors) {
  Harness h;
  h.frame();
  test::run_command_ok(h, "insert.shape", R"({"kind":"rectangle","at":"C3","width":100,"height":50})");
  h.frame();
  const model::Anchor a = h.app.engine.active_document()->workbook->active()->shapes.front().anchor;
  const view::RectF r = objects::anchor_rect(gh_viewport(h), a).value();
  // Before the shape is selected its corner is only a cell.
  gh_hover(h, {r.left, r.top});
  EXPECT_EQ(gh_cursor(h), "cell");
  const view::PointF inside{r.left + 30, r.top + 20};
  // Move, press and release at one point, all in one batch: a click that selects the shape without
  // dragging it.
  h.app.control.injected_input.push_back(
      {InputEvent::moved(inside.x, inside.y),
       InputEvent::button_event(inside.x, inside.y, PointerButton::Primary, true, {}),
       InputEvent::button_event(inside.x, inside.y, PointerButton::Primary, false, {})});
  h.frame();
  // The selected object's id is kept in selected_chart even when the object is a shape, as it is
  // here.
  ASSERT_TRUE(h.app.sheet_view.selected_chart.has_value());
  const float mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  // The points lie on the outline, a few points inside it and up to 9 points outside, so the reach
  // is tested and not only the exact corners. The last one is inside the shape, where even a
  // selected object shows the plain cell cursor.
  const std::vector<std::pair<view::PointF, std::string>> handles = {
      {{r.left + 3, r.top + 3}, "diagonalNwSe"},   {{mx, r.top - 2}, "verticalResize"},
      {{r.right, r.top}, "diagonalNeSw"},          {{r.right + 9, my}, "horizontalResize"},
      {{r.right, r.bottom}, "diagonalNwSe"},       {{mx, r.bottom}, "verticalResize"},
      {{r.left, r.bottom + 7}, "diagonalNeSw"},    {{r.left - 6, my}, "horizontalResize"},
      {{r.left + 30, r.top + 20}, "cell"},
  };
  for (const auto& [at, want] : handles) {
    gh_hover(h, at);
    EXPECT_EQ(gh_cursor(h), want) << at.x - r.left << "," << at.y - r.top;
  }
}

// Where the handle cursor shows just outside a selected object, a press
// takes that handle: the drag resizes the object in one step and selects no
// cells. Over a header, where a press selects lines, no handle cursor shows.
TEST(GridHover, APressWhereAHandleCursorShowsGrabsThatHandle) {
  struct HandlePress {
    const char* name;
    std::function<view::PointF(const view::RectF&)> at;
    // The number the drag stores for the grabbed handle. Those used here run clockwise: 2 is the
    // right side, 3 the bottom-right corner, 5 the bottom-left corner and 6 the left side.
    std::uint8_t handle;
  };
  const std::vector<HandlePress> cases = {
      {"9 points right of the right side", [](const view::RectF& r) { return view::PointF{r.right + 9, (r.top + r.bottom) / 2}; }, 2},
      {"7 points below the bottom-left corner", [](const view::RectF& r) { return view::PointF{r.left, r.bottom + 7}; }, 5},
      {"6 points left of the left side", [](const view::RectF& r) { return view::PointF{r.left - 6, (r.top + r.bottom) / 2}; }, 6},
      {"inside, on the bottom-right corner", [](const view::RectF& r) { return view::PointF{r.right - 2, r.bottom - 2}; }, 3},
  };
  for (const HandlePress& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    h.frame();
    test::run_command_ok(h, "insert.shape", R"({"kind":"rectangle","at":"C3","width":100,"height":50})");
    // H20 is away from the shape, so if the press fell through to the cells the selection would
    // change and the last check of the loop would catch it.
    test::run_command_ok(h, "selection.set", R"({"cell":"H20"})");
    h.frame();
    // Taken by value, because the drag changes the shape in the sheet and the old size is needed
    // for the comparison.
    const model::Shape before = h.app.engine.active_document()->workbook->active()->shapes.front();
    const view::RectF r = objects::anchor_rect(gh_viewport(h), before.anchor).value();
    // Selected directly instead of by a click, so the press under test is the first one the
    // application sees.
    h.app.sheet_view.selected_chart = before.id;
    const view::PointF at = k.at(r);
    gh_hover(h, at);
    // The expected cursor is derived from the handle's number, and the drag is checked against the
    // same number below. That ties what the pointer shows to what the press takes.
    EXPECT_EQ(gh_cursor(h), grid::input::cursor_name(grid::input::handle_cursor(k.handle)));
    // Counted after the insertion, so the one step expected at the end belongs to the drag alone,
    // however many frames it took.
    const std::size_t undo = h.app.engine.active_document()->undo.size();
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {})});
    h.frame();
    // This points into the gesture's own variant, so it is read before the next frame can replace
    // the drag.
    const auto* drag = std::get_if<grid::input::Object>(&h.app.grid->gesture.drag);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->handle, k.handle);
    // The move goes 16 points on both axes because a side handle follows only one of them; one
    // move then serves sides and corners alike.
    h.app.control.injected_input.push_back({InputEvent::moved(at.x + 16, at.y + 16)});
    h.frame();
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(at.x + 16, at.y + 16, PointerButton::Primary, false, {})});
    h.frame();
    const model::Shape after = h.app.engine.active_document()->workbook->active()->shapes.front();
    // Dragging a side changes the width or the height but not both, so the test fails only if both
    // stayed the same.
    EXPECT_FALSE(after.anchor.width == before.anchor.width && after.anchor.height == before.anchor.height);
    EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo + 1);
    EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "H20");
  }
  // A shape at A1: its top handle's reach goes over the column header.
  Harness h;
  h.frame();
  test::run_command_ok(h, "insert.shape", R"({"kind":"rectangle","at":"A1","width":100,"height":50})");
  h.frame();
  const model::Shape shape = h.app.engine.active_document()->workbook->active()->shapes.front();
  const view::RectF r = objects::anchor_rect(gh_viewport(h), shape.anchor).value();
  h.app.sheet_view.selected_chart = shape.id;
  const view::PointF over_header{(r.left + r.right) / 2, r.top - 6};
  // Checks the premise: 6 points above a shape in row 1 must really lie over the header, or the
  // next expectation would prove nothing.
  ASSERT_LT(over_header.y, gh_viewport(h).cells_rect.top);
  gh_hover(h, over_header);
  EXPECT_NE(gh_cursor(h), "verticalResize");
  // Four points inside the top edge is over the cells again, and the same handle answers. So the
  // header held it back before, not a missing selection.
  gh_hover(h, {over_header.x, r.top + 4});
  EXPECT_EQ(gh_cursor(h), "verticalResize");
}

TEST(GridHover, ADragKeepsItsCursorAndHidesTheTips) {
  Harness h;
  h.frame();
  gh_select(h, "B2");
  h.frame();
  grid::GridViewport v = gh_viewport(h);
  // A column edge pressed and dragged far down into the cells.
  const view::PointF edge{gh_range(v, "B1").right, v.column_header_top() + v.column_header_height * 0.7f};
  gh_hover(h, edge);
  EXPECT_EQ(gh_cursor(h), "columnResize");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(edge.x, edge.y, PointerButton::Primary, true, {})});
  h.frame();
  // The button is still down, so this is a drag. At a point 200 points lower, over the cells, a
  // plain hover would show the cell cursor.
  gh_hover(h, {edge.x + 20, edge.y + 200});
  EXPECT_EQ(gh_cursor(h), "columnResize");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(edge.x + 20, edge.y + 200, PointerButton::Primary, false, {})});
  h.frame();
  EXPECT_EQ(gh_cursor(h), "cell");  // the pointer is over the cells now
  // The freeze handle's tip shows while nothing is held, not during its drag.
  v = gh_viewport(h);
  // Taken from a fresh viewport, since the drag just finished may have changed the column's width.
  const view::PointF handle{v.cells_rect.left + 1.0f, v.column_header_top() + 2.0f};
  gh_hover(h, handle);
  EXPECT_EQ(h.app.grid->hovering.feedback.tip, std::optional<std::string>("Drag to freeze columns"));
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(handle.x, handle.y, PointerButton::Primary, true, {})});
  h.frame();
  gh_hover(h, {handle.x + 150, handle.y + 100});
  EXPECT_EQ(gh_cursor(h), "horizontalResize");
  EXPECT_FALSE(h.app.grid->hovering.feedback.tip.has_value());
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(handle.x + 150, handle.y + 100, PointerButton::Primary, false, {})});
  h.frame();
  // The fill handle's tip is not shown while the button is held on it.
  gh_select(h, "B2");
  h.frame();
  // The freeze drag may have changed the panes, so B2 is looked up again before its corner is
  // used.
  const view::RectF b2 = gh_range(gh_viewport(h), "B2");
  h.app.control.injected_input.push_back({InputEvent::moved(b2.right, b2.bottom)});
  h.frame();
  EXPECT_TRUE(h.app.grid->hovering.feedback.tip.has_value());
  // Nothing moves between the hover and this press, so the tip can vanish only because the button
  // is down. The button stays held; the harness ends with the test.
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(b2.right, b2.bottom, PointerButton::Primary, true, {})});
  h.frame();
  EXPECT_EQ(gh_cursor(h), "crosshair");
  EXPECT_FALSE(h.app.grid->hovering.feedback.tip.has_value());
}

// A1:A2 (1, 2) filled down to A6 by the fill handle.
void gh_fill_a6(Harness& h) {
  test::run_command_ok(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  gh_select(h, "A1:A2");
  h.frame();
  const grid::GridViewport v = gh_viewport(h);
  // The handle's place comes from the grid's own function, so the press lands on it even if its
  // size or offset changes.
  const view::RectF handle = grid::input::fill_handle_rect(v, core::RangeRef::parse_a1("A1:A2").value());
  const view::PointF from = gh_centre(handle);
  const view::RectF a6 = gh_range(v, "A6");
  h.app.control.injected_input.push_back({InputEvent::moved(from.x, from.y)});
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(from.x, from.y, PointerButton::Primary, true, {})});
  // Six equal steps from the handle to a point inside A6. At i = 6 the factor is 1, which is
  // exactly where the release follows, so the fill ends at A6 and not a row off.
  for (int i = 1; i <= 6; ++i) {
    const float f = static_cast<float>(i) / 6.0f;
    h.app.control.injected_input.push_back(
        {InputEvent::moved(from.x + (a6.left + 10 - from.x) * f, from.y + (a6.top + 8 - from.y) * f)});
  }
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(a6.left + 10, a6.top + 8, PointerButton::Primary, false, {})});
  // Nine frames for the nine batches queued above: one move, one press, six drag moves and one
  // release. Change the number of steps and this count has to follow.
  h.frames(9);
}

// Press and release go in one batch with the same modifiers, so no key stays down between calls.
void gh_key(Harness& h, Key k, Modifiers m = {}) {
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(k, true, m), InputEvent::key_event(k, false, m)});
  h.frame();
}

TEST(AutoFillOptions, AltShiftF10OpensTheMenuOnItsFirstEntryAndTheKeysChoose) {
  Harness h;
  h.frame();
  const Modifiers alt_shift{true, false, true, false, false};
  // With no button showing the key is left to the shortcut map.
  gh_key(h, Key::F10, alt_shift);
  EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());
  // With no button the chord opens the Error Checking dialog, as the table in the next test shows.
  // It is closed here so that it cannot stand in the way of the fill.
  h.app.dialog.reset();
  gh_fill_a6(h);
  // Row 5, column 0 counted from zero is A6. The series 1, 2 carries on by one to 6 there, which
  // proves the fill ran before its button is examined.
  ASSERT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(5, 0), "6");
  ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
  gh_key(h, Key::F10, alt_shift);
  ASSERT_TRUE(h.app.grid->popups.auto_fill->menu_open);
  EXPECT_EQ(h.app.grid->popups.auto_fill->highlighted, std::optional<std::size_t>(0));
  // The same key closes it again, the button staying; then open, two down, Enter.
  gh_key(h, Key::F10, alt_shift);
  ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
  EXPECT_FALSE(h.app.grid->popups.auto_fill->menu_open);
  // Counted after the fill and after the menu was opened and closed, so any growth comes from the
  // choice made below.
  const std::size_t journal = h.app.engine.journal.size();
  gh_key(h, Key::F10, alt_shift);
  gh_key(h, Key::ArrowDown);
  gh_key(h, Key::ArrowDown);
  // The menu opens on entry 0 and two presses of Down reach entry 2, the formats-only one. Enter
  // runs it and also removes the button.
  gh_key(h, Key::Enter);
  EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());
  // Without this, back() could be the fill's own entry, and the comparison below would look at the
  // wrong command.
  ASSERT_GT(h.app.engine.journal.size(), journal);
  const engine::JournalEntry& e = h.app.engine.journal.back();
  EXPECT_EQ(e.id + " " + core::json::to_string(e.args),
            R"(edit.autoFill {"mode":"formats","source":"A1:A2","target":"A1:A6"})");
  // Formats only: the cells the fill made are empty again.
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(5, 0), "");
}

// Each F10 chord reaches its own action and no other: the key table's
// rows match their modifiers exactly, and the fill's button takes
// Alt+Shift+F10 only while it shows.
TEST(AutoFillOptions, EachF10ChordReachesExactlyItsOwnAction) {
  struct Case {
    std::string name;
    Modifiers mods;
    bool with_button;
    std::string dialog;  // the dialog opened, if any
    bool cell_menu;      // the cell menu opened
    bool fill_menu;      // the fill's options opened
  };
  // alt, ctrl, shift, mac_cmd, command
  const std::vector<Case> cases = {
      {"Alt+Shift+F10 with no button: Error Checking", {true, false, true, false, false}, false, "errorChecking", false,
       false},
      {"Alt+Shift+F10 with the button: its menu", {true, false, true, false, false}, true, "", false, true},
      {"Alt+F10 without Shift: nothing", {true, false, false, false, false}, false, "", false, false},
      {"Alt+F10 without Shift beside the button: nothing", {true, false, false, false, false}, true, "", false, false},
      {"Ctrl+Alt+Shift+F10: nothing", {true, true, true, false, true}, false, "", false, false},
      {"Ctrl+Alt+Shift+F10 beside the button: nothing", {true, true, true, false, true}, true, "", false, false},
      {"Ctrl+Shift+F10: nothing", {false, true, true, false, true}, false, "", false, false},
      {"Shift+F10: the cell menu", {false, false, true, false, false}, false, "", true, false},
      {"Ctrl+F10: nothing", {false, true, false, false, true}, false, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.frame();
    if (c.with_button) {
      gh_fill_a6(h);
      ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
    }
    // Counted after any fill, whose own entry must not be taken for the chord's. The size must
    // then stay the same: these chords open things at most and run no journaled command.
    const std::size_t journal = h.app.engine.journal.size();
    gh_key(h, Key::F10, c.mods);
    // No dialog counts as an empty kind, so one comparison covers both the right dialog and none
    // at all.
    EXPECT_EQ(h.app.dialog ? h.app.dialog->kind : std::string(), c.dialog);
    const auto& open = h.app.grid->popups.open;
    EXPECT_EQ(open.has_value() && open->kind == grid::popups::PopupKind::CellMenu, c.cell_menu);
    const auto& fill = h.app.grid->popups.auto_fill;
    // The button can be there with its menu closed, so both its presence and the open flag are
    // needed to say that the options opened.
    EXPECT_EQ(fill.has_value() && fill->menu_open, c.fill_menu);
    // The button stays unless something chose from it.
    EXPECT_EQ(fill.has_value(), c.with_button);
    EXPECT_EQ(h.app.engine.journal.size(), journal);
  }
}

}  // namespace
}  // namespace tabloom::gui
