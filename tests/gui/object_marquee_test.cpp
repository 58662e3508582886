// Selecting floating objects with a band and moving several together,
// driven without a window through the application's input: with Lasso
// Select chosen a drag from an empty place selects the objects lying wholly
// inside the band (no engine command: the selection is the interface's);
// a drag of one of several selected objects moves them all by the same
// amount in one `object.move` and one undo step; Escape puts Lasso Select
// down, and the pen or eraser turned off is no tool at all.
#include <gtest/gtest.h>

#include <functional>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "grid_test_steps.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/objects/internal/object_drag.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/sheet/internal/grid_input.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

const model::Sheet& om_sheet(const Harness& h) { return *h.app.engine.active_document()->workbook->active(); }

view::RectF om_rect(const Harness& h, std::size_t shape) {
  return objects::anchor_rect(grid::current_viewport(sheet_view_parts_of(h.app)).value(),
                              om_sheet(h).shapes[shape].anchor)
      .value();
}

// A press, six moves, the release; `held` is called before the release.
void om_drag(Harness& h, view::PointF from, view::PointF to, Modifiers mods = {},
             const std::function<void()>& held = {}) {
  (void)test::drag_in_six_steps(h, from, to, mods, held);
  h.now += 600;
}

void om_click(Harness& h, view::PointF at, Modifiers mods = {}) {
  h.app.control.injected_input.push_back(
      {InputEvent::moved(at.x, at.y),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, mods),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, mods)});
  h.frame();
  h.now += 600;
}

// Three rectangles: at C3, at F3, and far off at J20.
void om_three_shapes(Harness& h) {
  test::run_command_ok(h, "insert.shape", R"({"kind":"rectangle","at":"C3","width":60,"height":40})");
  test::run_command_ok(h, "insert.shape", R"({"kind":"rectangle","at":"F3","width":60,"height":40})");
  test::run_command_ok(h, "insert.shape", R"({"kind":"rectangle","at":"J20","width":60,"height":40})");
  h.frame();
}

TEST(ObjectMarquee, ABandFromAnEmptyPlaceSelectsTheObjectsWhollyInsideIt) {
  Harness h;
  om_three_shapes(h);
  test::run_command_ok(h, "draw.lasso", "{}");
  const view::RectF first = om_rect(h, 0), second = om_rect(h, 1), far = om_rect(h, 2);
  const std::size_t journal = h.app.engine.journal.size();
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  bool outlined = false;
  om_drag(h, {first.left - 12, first.top - 8}, {second.right + 10, second.bottom + 10}, {}, [&] {
    const grid::input::DragOutline o =
        grid::input::drag_outline(grid::input::current_drag(*h.app.grid),
                                  *grid::current_viewport(sheet_view_parts_of(h.app)), om_sheet(h));
    outlined = o.marquee && o.marquee->left <= first.left && o.marquee->right >= second.right;
  });
  EXPECT_TRUE(outlined);
  EXPECT_EQ(objects::selected_object_ids(h.app.sheet_view),
            (std::vector<std::uint32_t>{om_sheet(h).shapes[0].id, om_sheet(h).shapes[1].id}));
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "A1");  // the cells stay as they were
  // A band that only cuts an object does not take it.
  om_drag(h, {first.left - 12, first.top - 8}, {second.left + 10, second.bottom + 10});
  EXPECT_EQ(objects::selected_object_ids(h.app.sheet_view), (std::vector<std::uint32_t>{om_sheet(h).shapes[0].id}));
  // A band around nothing leaves nothing selected.
  om_drag(h, {far.left - 200, far.top - 60}, {far.left - 100, far.top - 20});
  EXPECT_TRUE(objects::selected_object_ids(h.app.sheet_view).empty());
  // Escape puts the tool down: the same drag selects cells.
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::Escape, true, {}), InputEvent::key_event(Key::Escape, false, {})});
  h.frame();
  EXPECT_FALSE(h.app.engine.ink_mode.has_value());
  om_drag(h, {far.left - 200, far.top - 60}, {far.left - 100, far.top - 20});
  EXPECT_NE(h.app.engine.active_document()->selection.to_a1_text(), "A1");
}

TEST(ObjectMarquee, SeveralSelectedObjectsMoveTogetherInOneStep) {
  Harness h;
  om_three_shapes(h);
  const view::RectF first = om_rect(h, 0), second = om_rect(h, 1);
  om_click(h, {first.left + 20, first.top + 15});
  om_click(h, {second.left + 20, second.top + 15}, Modifiers{false, true, false, false, true});
  ASSERT_EQ(objects::selected_object_ids(h.app.sheet_view).size(), 2u);
  const model::Anchor a0 = om_sheet(h).shapes[0].anchor, a1 = om_sheet(h).shapes[1].anchor;
  const float zoom = grid::current_viewport(sheet_view_parts_of(h.app))->zoom;
  const std::size_t journal = h.app.engine.journal.size();
  const std::size_t undo = h.app.engine.active_document()->undo.size();
  bool both_outlined = false;
  om_drag(h, {second.left + 20, second.top + 15}, {second.left + 20 + 30 * zoom, second.top + 15 + 12 * zoom},
          {}, [&] {
            const grid::input::DragOutline o =
                grid::input::drag_outline(grid::input::current_drag(*h.app.grid),
                                          *grid::current_viewport(sheet_view_parts_of(h.app)), om_sheet(h));
            both_outlined = o.object.has_value() && o.group.size() == 1;
          });
  EXPECT_TRUE(both_outlined);
  ASSERT_EQ(h.app.engine.journal.size(), journal + 1);
  EXPECT_EQ(h.app.engine.journal.back().id, "object.move");
  EXPECT_EQ(h.app.engine.journal.back().args.find("moves")->items().size(), 2u);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo + 1);
  // Both went 30 units right and 12 down.
  const model::Sheet& s = om_sheet(h);
  for (const auto& [before, after] : {std::make_pair(a0, s.shapes[0].anchor), std::make_pair(a1, s.shapes[1].anchor)}) {
    EXPECT_NEAR(s.col_offset(after.cell.col) + after.dx - s.col_offset(before.cell.col) - before.dx, 30.0, 0.02);
    EXPECT_NEAR(s.row_offset(after.cell.row) + after.dy - s.row_offset(before.cell.row) - before.dy, 12.0, 0.02);
  }
  EXPECT_EQ(s.shapes[2].anchor.cell, core::CellRef::parse_a1("J20").value());
  // Both stay selected; one undo puts both back.
  EXPECT_EQ(objects::selected_object_ids(h.app.sheet_view).size(), 2u);
  test::run_command_ok(h, "edit.undo", "{}");
  EXPECT_EQ(om_sheet(h).shapes[0].anchor, a0);
  EXPECT_EQ(om_sheet(h).shapes[1].anchor, a1);
}

TEST(ObjectMarquee, ThePenOrEraserTurnedOffIsNoToolAndCellDragsSelectCells) {
  Harness h;
  om_three_shapes(h);
  test::run_command_ok(h, "draw.eraser", R"({"on":true})");
  test::run_command_ok(h, "draw.eraser", R"({"on":false})");
  EXPECT_FALSE(h.app.engine.ink_mode.has_value());
  test::run_command_ok(h, "draw.pen", R"({"on":true})");
  test::run_command_ok(h, "draw.pen", "{}");  // toggled off
  EXPECT_FALSE(h.app.engine.ink_mode.has_value());
  const view::RectF far = om_rect(h, 2);
  om_drag(h, {far.left - 200, far.top - 60}, {far.left - 100, far.top - 20});
  EXPECT_NE(h.app.engine.active_document()->selection.to_a1_text(), "A1");
  EXPECT_FALSE(std::holds_alternative<grid::input::ObjectMarquee>(grid::input::current_drag(*h.app.grid)));
}

}  // namespace
}  // namespace tabloom::gui
