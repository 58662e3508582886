// Floating objects and ink on the grid, driven without a window through the
// application's input: moving and resizing by the eight handles, slicer
// clicks, the pen and the eraser, deleting several selected objects. Each
// gesture leaves exactly its one command (read from the engine's journal)
// and one undo step, and nothing runs while the pointer moves. A
// double-click on a PivotTable's value cell shows the records behind it.
#include <gtest/gtest.h>

#include <array>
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
#include "gui/objects/internal/shape_paint.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// Executes one command directly on the engine, as setup or as an outside change, without passing
// through pointer or key input. The ASSERT ends this helper and not the test that called it, so a
// failed setup step is reported here and the test carries on.
void og_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// Derived anew from the app's present parts at every call, so a test asks again after a change
// that could move or rescale the view. `value()` presumes that a viewport exists.
grid::GridViewport og_viewport(const Harness& h) {
  return grid::current_viewport(sheet_view_parts_of(h.app)).value();
}

// Follows whichever sheet is active at the moment of the call. After a command that opens another
// sheet, a new call gives that one, while a reference taken earlier still names the former sheet.
const model::Sheet& og_sheet(const Harness& h) { return *h.app.engine.active_document()->workbook->active(); }

// Turns the entries from index `from` on into text, as id, space, arguments. Tests note
// `journal.size()` once their setup is done and pass it here, so the setup commands don't appear.
// The expected texts must match character for character, with keys in alphabetical order and
// decimals such as `50.0`.
std::vector<std::string> og_journal_since(const Harness& h, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < h.app.engine.journal.size(); ++i) {
    const engine::JournalEntry& e = h.app.engine.journal[i];
    out.push_back(e.id + " " + core::json::to_string(e.args));
  }
  return out;
}

// Compared before and after a gesture: a growth of one proves that a single undo takes the whole
// gesture back, however many objects it touched.
std::size_t og_undo_count(const Harness& h) { return h.app.engine.active_document()->undo.size(); }

// The screen rectangle of the sheet's only (or first) object of a kind.
view::RectF og_rect(const Harness& h, const model::Anchor& a) { return objects::anchor_rect(og_viewport(h), a).value(); }

// A press, moves in six steps and the release; `quiet` tells whether
// nothing ran before the release.
void og_drag(Harness& h, view::PointF from, view::PointF to, Modifiers mods = {}, bool* quiet = nullptr) {
  // The flag from the helper is passed on if the caller asked for it; with a null `quiet` it is
  // dropped and only the drag itself matters.
  const bool nothing_ran = test::drag_in_six_steps(h, from, to, mods);
  if (quiet != nullptr) *quiet = nothing_ran;
}

void og_click(Harness& h, view::PointF at, Modifiers mods = {}) {
  // The move, the press and the release go in as one batch, which the single frame below plays.
  // Press and release share a point, so this is a click and not a drag.
  h.app.control.injected_input.push_back(
      {InputEvent::moved(at.x, at.y),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, mods),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, mods)});
  h.frame();
  // 600 ms lies beyond the 450 ms within which a second press counts as a double press.
  h.now += 600;  // the next click is no double click
}

// The flags are given by position, so a change in the order of the fields of `Modifiers` would
// silently turn this into another key.
Modifiers og_ctrl() { return Modifiers{false, true, false, false, true}; }

// A rectangle of 100 × 50 units at C3 (left 128, top 40 in sheet units).
void og_rectangle_at_c3(Harness& h) {
  // The first object on a fresh sheet, so its id is 1, which the expected texts rely on. Its box
  // in sheet units runs from (128, 40) to (228, 90).
  og_run(h, "insert.shape", R"({"kind":"rectangle","at":"C3","width":100,"height":50})");
}

struct ObjectGestureCase {
  std::string name;
  // Where the drag starts and ends, from the object's screen rectangle and the zoom.
  std::function<std::pair<view::PointF, view::PointF>(const view::RectF&, float)> path;
  // The whole journal line of the one command, in the form `og_journal_since` gives.
  std::string expected;
};

TEST(ObjectGestures, MovesAndResizesSendOneObjectMoveAtTheRelease) {
  const std::vector<ObjectGestureCase> cases = {
      {"a move 40 points right at zoom 0.8 is 50 sheet units",
       [](const view::RectF& r, float z) {
         // At zoom 0.8 the object measures 80 by 40 points on screen. The grab point (30, 20) is
         // about 22 points from the nearest handles, the middles of the top and bottom sides, so
         // the press starts a move.
         const view::PointF c{r.left + 30, r.top + 20};
         // Pointer positions are screen points while the command speaks in sheet units, hence the
         // factor: 50 units × 0.8 = 40 points.
         return std::make_pair(c, view::PointF{c.x + 50 * z, c.y});
       },
       R"(object.move {"at":"C3","dx":50.0,"dy":0.0,"id":1,"kind":"shape"})"},
      {"crossing into the next column re-anchors there",
       [](const view::RectF& r, float z) {
         const view::PointF c{r.left + 30, r.top + 20};
         // The new corner is (128 + 100, 40 + 30) = (228, 70). Column D starts at 192 and row 4 at
         // 60, which leaves dx 36 and dy 10.
         return std::make_pair(c, view::PointF{c.x + 100 * z, c.y + 30 * z});
       },
       R"(object.move {"at":"D4","dx":36.0,"dy":10.0,"id":1,"kind":"shape"})"},
      {"a move far left stops at column A",
       [](const view::RectF& r, float z) {
         const view::PointF c{r.left + 30, r.top + 20};
         // 128 - 400 would be negative, so the left side is held at 0: cell A3 with dx 0. The row
         // is untouched.
         return std::make_pair(c, view::PointF{c.x - 400 * z, c.y});
       },
       R"(object.move {"at":"A3","dx":0.0,"dy":0.0,"id":1,"kind":"shape"})"},
      {"the top-left handle past the far corner leaves 20 by 20 at the far corner",
       [](const view::RectF& r, float z) {
         // The corner opposite the handle stays at (228, 90). The pull goes beyond it, so the size
         // is held at 20 by 20 and the corner becomes (208, 70), which is D4 plus (16, 10).
         return std::make_pair(view::PointF{r.left + 2, r.top + 2}, view::PointF{r.left + 2 + 200 * z, r.top + 2 + 200 * z});
       },
       R"(object.move {"at":"D4","dx":16.0,"dy":10.0,"height":20.0,"id":1,"kind":"shape","width":20.0})"},
      {"the right handle stops at a width of 10,000",
       [](const view::RectF& r, float z) {
         const view::PointF h{r.right, (r.top + r.bottom) / 2};
         // 100 + 20,000 units would exceed the limit, so the width is cut to 10,000 while the left
         // side keeps its place.
         return std::make_pair(h, view::PointF{h.x + 20'000 * z, h.y});
       },
       R"(object.move {"at":"C3","dx":0.0,"dy":0.0,"height":50.0,"id":1,"kind":"shape","width":10000.0})"},
      {"the bottom handle grows the height only",
       [](const view::RectF& r, float z) {
         const view::PointF h{(r.left + r.right) / 2, r.bottom - 1};
         // The sideways 30 units must have no effect, since this handle changes the height alone:
         // 50 + 25 = 75, with the width still 100.
         return std::make_pair(h, view::PointF{h.x + 30 * z, h.y + 25 * z});
       },
       R"(object.move {"at":"C3","dx":0.0,"dy":0.0,"height":75.0,"id":1,"kind":"shape","width":100.0})"},
      {"a press 10.5 points from a corner moves instead of resizing",
       [](const view::RectF& r, float z) {
         // The distance to the corner is √(6.3² + 8.4²) = 10.5, just over the reach of 10. The
         // middle of the left side is about 13 points away, so that handle doesn't catch the press
         // either.
         const view::PointF p{r.left + 6.3f, r.top + 8.4f};
         return std::make_pair(p, view::PointF{p.x + 10 * z, p.y});
       },
       R"(object.move {"at":"C3","dx":10.0,"dy":0.0,"id":1,"kind":"shape"})"},
  };
  for (const ObjectGestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new application for each case, so that the rectangle again has id 1 and starts at C3,
    // whatever the case before did.
    Harness h;
    og_rectangle_at_c3(h);
    h.frame();
    const float z = og_viewport(h).zoom;
    // The 10.5 point case counts on this zoom for its distances to the other handles; the drags
    // themselves scale with `z`.
    ASSERT_NEAR(z, 0.8f, 1e-6);
    const std::size_t journal = h.app.engine.journal.size();
    const std::size_t undo = og_undo_count(h);
    // The path is worked out from the rectangle before the drag, since the anchor is different
    // after the release.
    const auto [from, to] = c.path(og_rect(h, og_sheet(h).shapes.at(0).anchor), z);
    bool quiet = false;
    og_drag(h, from, to, {}, &quiet);
    EXPECT_TRUE(quiet) << "nothing is sent while the object is dragged";
    EXPECT_EQ(og_journal_since(h, journal), std::vector<std::string>{c.expected});
    EXPECT_EQ(og_undo_count(h), undo + 1);
    // The press selects the object and the drag leaves it selected. Despite its name,
    // `selected_chart` holds the id of a shape here.
    EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(1));
  }
}

TEST(ObjectGestures, TwoDragsAreTwoUndoStepsAndAClickMovesNothing) {
  Harness h;
  og_rectangle_at_c3(h);
  h.frame();
  const std::size_t journal = h.app.engine.journal.size();
  const std::size_t undo = og_undo_count(h);
  const float z = og_viewport(h).zoom;
  view::RectF r = og_rect(h, og_sheet(h).shapes.at(0).anchor);
  // A press and release without movement selects the object, but must not send an `object.move` of
  // zero distance.
  og_click(h, {r.left + 30, r.top + 20});
  EXPECT_TRUE(og_journal_since(h, journal).empty());
  EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(1));
  og_drag(h, {r.left + 30, r.top + 20}, {r.left + 30 + 10 * z, r.top + 20});
  // Read again because the shape now sits 10 units further right; the second drag then grabs it at
  // the same spot as the first.
  r = og_rect(h, og_sheet(h).shapes.at(0).anchor);
  og_drag(h, {r.left + 30, r.top + 20}, {r.left + 30 + 10 * z, r.top + 20});
  EXPECT_EQ(og_journal_since(h, journal).size(), 2u);
  // 10 + 10 units. Column C is 64 wide, so the anchor stays in C and the sum shows up in dx alone.
  EXPECT_EQ(og_sheet(h).shapes.at(0).anchor.dx, 20.0f);
  EXPECT_EQ(og_undo_count(h), undo + 2);
  og_run(h, "edit.undo", "{}");
  // One undo takes back the second drag only. Had the two drags been merged into one step, dx
  // would be 0 here.
  EXPECT_EQ(og_sheet(h).shapes.at(0).anchor.dx, 10.0f);
}

// Being first counts, not being nearest. In the 6 by 6 rectangle at the end, the middles of the
// sides are 3 points from the centre and the corners about 4.2, yet the answer is the top-left
// corner, 7.
TEST(ObjectGestures, TheHandleUnderAPointIsTheFirstWithinTenPoints) {
  const view::RectF r{100, 100, 300, 200};
  struct HandleCase {
    view::PointF at;
    // Handles are numbered clockwise from the middle of the top side, 0, to the top-left corner,
    // 7. 255 means that no handle is in reach, and a press there moves the object.
    std::uint8_t handle;
  };
  const HandleCase cases[] = {
      {{106, 108}, 7},      // exactly 10 from the top-left corner
      {{106.3f, 108.4f}, 255},  // 10.5 away: a move
      {{200, 95}, 0},       {{305, 100}, 1}, {{300, 150}, 2}, {{300, 200}, 3},
      {{200, 209}, 4},      {{100, 200}, 5}, {{92, 150}, 6},  {{200, 150}, 255},
  };
  for (const HandleCase& c : cases) {
    // Cast to int because GoogleTest would otherwise print a `std::uint8_t` as a character in a
    // failure message.
    EXPECT_EQ(static_cast<int>(grid::input::object_handle_at(r, c.at)), static_cast<int>(c.handle))
        << c.at.x << "," << c.at.y;
  }
  // On a tiny object the corners come first.
  EXPECT_EQ(grid::input::object_handle_at(view::RectF{0, 0, 6, 6}, {3, 3}), 7);
}

TEST(ObjectGestures, TheDraggedObjectIsOutlinedWhereItWillGo) {
  Harness h;
  og_rectangle_at_c3(h);
  h.frame();
  const float z = og_viewport(h).zoom;
  const view::RectF r = og_rect(h, og_sheet(h).shapes.at(0).anchor);
  const view::PointF from{r.left + 30, r.top + 20};
  // The release is left out, so the gesture is still open when the outline is read.
  h.app.control.injected_input.push_back(
      {InputEvent::moved(from.x, from.y),
       InputEvent::button_event(from.x, from.y, PointerButton::Primary, true, {}),
       InputEvent::moved(from.x + 40 * z, from.y + 20 * z)});
  h.frames(2);
  // The outline is computed from the drag's state, the viewport and the unchanged sheet. It can
  // therefore be checked without painting anything.
  const grid::input::DragOutline outline =
      grid::input::drag_outline(h.app.grid->gesture.drag, og_viewport(h), og_sheet(h));
  ASSERT_TRUE(outline.object.has_value());
  EXPECT_NEAR(outline.object->left, r.left + 40 * z, 0.01);
  EXPECT_NEAR(outline.object->top, r.top + 20 * z, 0.01);
  // A move keeps the size; only a drag on a handle would alter it.
  EXPECT_NEAR(outline.object->width(), r.width(), 0.01);
  // The workbook still holds the old place.
  EXPECT_EQ(og_sheet(h).shapes.at(0).anchor.dx, 0.0f);
}

// A table whose column "Team" a slicer at D2 filters.
void og_slicer(Harness& h) {
  og_run(h, "range.setValues", R"({"range":"A1:A4","values":[["Team"],["Red"],["Blue"],["Red"]]})");
  og_run(h, "insert.table", R"({"range":"A1:A4"})");
  // The parameters of `insert.slicer` name a column but no table, so the selection is put inside
  // the table first.
  og_run(h, "selection.set", R"({"range":"A2"})");
  og_run(h, "insert.slicer", R"({"column":"Team","at":"D2","width":150,"height":140})");
  // Moves the selection well away from the table and the slicer before the clicks begin.
  og_run(h, "selection.set", R"({"range":"H20"})");
  h.frame();
}

TEST(ObjectGestures, SlicerClicksToggleItemsAndTheHeaderButtonClearsTheFilter) {
  Harness h;
  og_slicer(h);
  const model::Slicer& s = og_sheet(h).slicers.at(0);
  // The id is copied out here because the expected commands further down are built from it.
  const std::uint32_t id = s.id;
  const view::RectF r = og_rect(h, s.anchor);
  // The same layout function the program has for slicers gives the button rectangles, so the
  // clicks follow a change in the layout instead of relying on fixed coordinates.
  const objects::SlicerLayout layout =
      objects::lay_out_slicer(*h.app.engine.active_document()->workbook, s, r, og_viewport(h).zoom);
  // Three data cells but two different values: Red stands twice in the column and gets one button.
  ASSERT_EQ(layout.buttons.size(), 2u);
  const view::RectF blue = layout.buttons[1].rect;
  const std::size_t journal = h.app.engine.journal.size();
  const std::size_t undo = og_undo_count(h);
  // `buttons[1]` is Blue and `buttons[0]` is Red. A plain click sends `multi` false, the Ctrl
  // click on the next line sends it true.
  og_click(h, {blue.left + 8, blue.top + 6});
  og_click(h, {layout.buttons[0].rect.left + 8, layout.buttons[0].rect.top + 6}, og_ctrl());
  og_click(h, {(layout.clear.left + layout.clear.right) / 2, (layout.clear.top + layout.clear.bottom) / 2});
  const std::string sid = std::to_string(id);
  EXPECT_EQ(og_journal_since(h, journal),
            (std::vector<std::string>{R"(slicer.toggle {"multi":false,"slicer":)" + sid + R"(,"value":"Blue"})",
                                      R"(slicer.toggle {"multi":true,"slicer":)" + sid + R"(,"value":"Red"})",
                                      R"(slicer.clear {"slicer":)" + sid + "}"}));
  // Three clicks give three undo steps; unlike the parts of a drag, they are not joined.
  EXPECT_EQ(og_undo_count(h), undo + 3);
  // An empty `selected` means that the slicer filters nothing, which differs from a list of chosen
  // items.
  EXPECT_FALSE(og_sheet(h).slicers.at(0).selected.has_value());
  EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(id));
  // A drag that starts on a button moves the slicer and filters nothing.
  const std::size_t before_drag = h.app.engine.journal.size();
  // The toggle has to wait for the release, because at the press it isn't yet known whether a
  // click or a drag follows. The layout from above still fits, as the slicer hasn't moved so far.
  og_drag(h, {blue.left + 8, blue.top + 6}, {blue.left + 8 + 40, blue.top + 6});
  const std::vector<std::string> dragged = og_journal_since(h, before_drag);
  ASSERT_EQ(dragged.size(), 1u);
  // `rfind` with position 0 tests for a prefix. The target cell and offsets are left open; what
  // counts is that the one command is a move and that it concerns a slicer.
  EXPECT_EQ(dragged[0].rfind("object.move {", 0), 0u) << dragged[0];
  EXPECT_NE(dragged[0].find(R"("kind":"slicer")"), std::string::npos);
}

// A slicer's button is pressed, and before the release something else
// (an automation client, a script) takes away what it stood for: the
// item's value, or the slicer. The release's command is refused, and the
// refusal is shown in the program's message box; nothing is filtered.
TEST(ObjectGestures, ASlicerClickWhoseItemWentAwayIsRefusedAndShown) {
  struct GoneCase {
    const char* name;
    const char* command;
    const char* params;
    const char* said;  // a part of the message
  };
  // A3 is the only cell with Blue, so overwriting it with Green removes the value that the pressed
  // button stands for.
  const GoneCase cases[] = {
      {"the item's value changed", "cell.set", R"({"cell":"A3","input":"Green"})", "not in the column"},
      {"the slicer deleted", "slicer.delete", "{}", "No slicer"},
  };
  for (const GoneCase& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    og_slicer(h);
    // A copy and not a reference, as the second case deletes the slicer from the sheet.
    const model::Slicer s = og_sheet(h).slicers.at(0);
    const objects::SlicerLayout layout =
        objects::lay_out_slicer(*h.app.engine.active_document()->workbook, s, og_rect(h, s.anchor), og_viewport(h).zoom);
    ASSERT_EQ(layout.buttons.size(), 2u);
    const view::RectF blue = layout.buttons[1].rect;
    const view::PointF at{blue.left + 8, blue.top + 6};
    // Only the press for now. The frame below lets the program take it in before the command that
    // pulls the ground from under it.
    h.app.control.injected_input.push_back(
        {InputEvent::moved(at.x, at.y),
         InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {})});
    h.frame();
    og_run(h, k.command, k.params);
    // Counted after the intervening command, which has an entry of its own. What is compared below
    // is the effect of the release alone.
    const std::size_t undo = og_undo_count(h);
    const std::size_t journal = h.app.engine.journal.size();
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {})});
    h.frame();
    // A refused command leaves neither a journal entry nor an undo step.
    EXPECT_EQ(og_journal_since(h, journal), std::vector<std::string>{});
    EXPECT_EQ(og_undo_count(h), undo);
    // An ASSERT, since the lines below read through the optional.
    ASSERT_TRUE(h.app.messages.message_box.has_value());
    EXPECT_EQ(h.app.messages.message_box->title, "YXO Sheets");
    EXPECT_NE(h.app.messages.message_box->text.find(k.said), std::string::npos)
        << h.app.messages.message_box->text;
    // The user should read the plain reason, without the command's id in front of it.
    EXPECT_EQ(h.app.messages.message_box->text.find("slicer.toggle:"), std::string::npos)
        << h.app.messages.message_box->text;
    // In the second case no slicer is left and the loop has nothing to check; in the first it
    // proves that the filter wasn't set.
    for (const model::Slicer& left : og_sheet(h).slicers) EXPECT_FALSE(left.selected.has_value());
  }
}

// On a protected sheet a pen stroke is refused, and the refusal is shown
// in the program's message box; nothing is drawn.
TEST(ObjectGestures, ARefusedPenStrokeIsShown) {
  Harness h;
  // With the pen on, a drag over the cells is a stroke and not a cell selection.
  og_run(h, "draw.pen", R"({"on":true})");
  og_run(h, "review.protectSheet", "{}");
  h.frame();
  const std::size_t undo = og_undo_count(h);
  const grid::GridViewport v = og_viewport(h);
  // Column and row count from zero, so this is a point 8 points inside B2.
  const view::PointF from{v.column_left(1) + 8, v.row_top(1) + 8};
  og_drag(h, from, {from.x + 80, from.y + 24});
  EXPECT_TRUE(og_sheet(h).shapes.empty());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "YXO Sheets");
  EXPECT_NE(h.app.messages.message_box->text.find("protect"), std::string::npos)
      << h.app.messages.message_box->text;
  // Like the refused slicer click, the refused stroke must not leave an empty undo step behind.
  EXPECT_EQ(og_undo_count(h), undo);
}

TEST(ObjectGestures, ThePenDrawsOneStrokeAtTheReleaseAndASinglePointDrawsNothing) {
  Harness h;
  og_run(h, "draw.pen", R"({"on":true})");
  h.frame();
  const grid::GridViewport v = og_viewport(h);
  const float z = v.zoom;
  // From 10 units into B2 (64, 20 in sheet units) to 100 units right and 30 down.
  const view::PointF from{v.column_left(1) + 10 * z, v.row_top(1) + 10 * z};
  const std::size_t journal = h.app.engine.journal.size();
  const std::size_t undo = og_undo_count(h);
  // One point makes no line, so the release of a click sends no `draw.stroke`.
  og_click(h, from);
  EXPECT_TRUE(og_journal_since(h, journal).empty());
  bool quiet = false;
  og_drag(h, from, {from.x + 100 * z, from.y + 30 * z}, {}, &quiet);
  EXPECT_TRUE(quiet);
  const std::vector<std::string> sent = og_journal_since(h, journal);
  ASSERT_EQ(sent.size(), 1u);
  // Only the first and last points are pinned. Those between depend on how the drag is cut into
  // steps.
  EXPECT_EQ(sent[0].rfind(R"(draw.stroke {"points":[[74.0,30.0],)", 0), 0u) << sent[0];
  EXPECT_NE(sent[0].find("[174.0,60.0]]}"), std::string::npos) << sent[0];
  EXPECT_EQ(og_undo_count(h), undo + 1);
  ASSERT_EQ(og_sheet(h).shapes.size(), 1u);
  EXPECT_EQ(og_sheet(h).shapes[0].kind, model::ShapeKind::Ink);
}

TEST(ObjectGestures, TheEraserDeletesTheStrokesItCrossesInOneStepAndLeavesChartsAlone) {
  Harness h;
  // Two strokes across columns C and E, a shape under the path at G.
  og_run(h, "draw.stroke", R"({"points":[[140,40],[150,140]]})");
  og_run(h, "draw.stroke", R"({"points":[[270,40],[280,140]]})");
  og_run(h, "insert.shape", R"({"kind":"rectangle","at":"G3","width":60,"height":60})");
  // This stroke, at x 600 to 610, will lie under the chart: J starts at 576, and the chart reaches
  // from there to 776.
  og_run(h, "draw.stroke", R"({"points":[[600,40],[610,140]]})");
  og_run(h, "range.setValues", R"({"range":"A30:B31","values":[["x","y"],["a",1]]})");
  og_run(h, "insert.chart", R"({"range":"A30:B31","type":"column","at":"J2","width":200,"height":150})");
  og_run(h, "draw.eraser", R"({"on":true})");
  h.frame();
  const model::Sheet& s = og_sheet(h);
  ASSERT_EQ(s.shapes.size(), 4u);
  // Ids are noted before the sweep, because erasing shifts the positions in `shapes`. Index 2, the
  // rectangle, is skipped as it is no ink.
  const std::uint32_t first = s.shapes[0].id, second = s.shapes[1].id, third = s.shapes[3].id;
  const grid::GridViewport v = og_viewport(h);
  // About 86 units down, which crosses the strokes (40 to 140), the rectangle (40 to 100) and the
  // chart (20 to 170) alike.
  const float y = v.row_top(4) + 5;
  const std::size_t journal = h.app.engine.journal.size();
  const std::size_t undo = og_undo_count(h);
  bool quiet = false;
  // One fast sweep from A to the chart: the strokes of C and E, the rectangle (not ink) and the chart's area.
  og_drag(h, {v.column_left(0) + 5, y}, {v.column_left(10) + 20, y}, {}, &quiet);
  // The sweep covers about 527 points in six steps, some 88 at a time, while a stroke is 8 points
  // wide. The strokes are thus found along the path between pointer positions, not just at them.
  EXPECT_TRUE(quiet);
  // Both ids travel in one command. The third stroke is missing although the path crosses it,
  // because the chart lies on top of it there.
  EXPECT_EQ(og_journal_since(h, journal),
            std::vector<std::string>{R"(object.delete {"ids":[)" + std::to_string(first) + "," + std::to_string(second) +
                                     R"(],"kind":"shape"})"});
  EXPECT_EQ(og_undo_count(h), undo + 1);
  // The rectangle and the third stroke remain.
  ASSERT_EQ(og_sheet(h).shapes.size(), 2u);
  EXPECT_EQ(og_sheet(h).charts.size(), 1u);
  // A click erases the stroke under it, unless the chart lies over it.
  const view::RectF third_rect = og_rect(h, og_sheet(h).shapes[1].anchor);
  // Two deletions before it have moved the third stroke from index 3 to index 1.
  ASSERT_EQ(og_sheet(h).shapes[1].id, third);
  // The stroke is a straight line between opposite corners of its box, so the middle of the box
  // lies on the ink.
  const view::PointF on_third{(third_rect.left + third_rect.right) / 2, (third_rect.top + third_rect.bottom) / 2};
  og_click(h, on_third);
  // The chart takes the click, so nothing is erased.
  EXPECT_EQ(og_sheet(h).shapes.size(), 2u);
  og_run(h, "object.delete", R"({"kind":"chart","id":)" + std::to_string(og_sheet(h).charts.at(0).id) + "}");
  h.frame();
  // The same point once more, now that the chart is gone: the stroke is hit and only the rectangle
  // is left.
  og_click(h, on_third);
  EXPECT_EQ(og_sheet(h).shapes.size(), 1u);
}

TEST(ObjectGestures, CtrlAddsObjectsAndDeleteRemovesThemAllInOneStep) {
  Harness h;
  og_run(h, "insert.shape", R"({"kind":"rectangle","at":"B2","width":60,"height":40})");
  og_run(h, "insert.shape", R"({"kind":"ellipse","at":"F2","width":60,"height":40})");
  og_run(h, "insert.shape", R"({"kind":"rectangle","at":"J2","width":60,"height":40})");
  h.frame();
  const model::Sheet& s = og_sheet(h);
  // Both rectangles are copied now and serve for the clicks below, which select but don't move
  // anything.
  const view::RectF a = og_rect(h, s.shapes[0].anchor), b = og_rect(h, s.shapes[1].anchor);
  og_click(h, {a.left + 10, a.top + 10});
  og_click(h, {b.left + 30, b.top + 20}, og_ctrl());
  EXPECT_EQ(objects::selected_object_ids(h.app.sheet_view), (std::vector<std::uint32_t>{1, 2}));
  // Ctrl on a selected one takes it out again; a plain click selects one alone.
  og_click(h, {b.left + 30, b.top + 20}, og_ctrl());
  EXPECT_EQ(objects::selected_object_ids(h.app.sheet_view), (std::vector<std::uint32_t>{1}));
  // Puts the ellipse back into the selection, so that the Delete key meets two objects, 1 and 2.
  og_click(h, {b.left + 30, b.top + 20}, og_ctrl());
  const std::size_t journal = h.app.engine.journal.size();
  const std::size_t undo = og_undo_count(h);
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Delete, true, {})});
  h.frame();
  // Several objects go as `ids` without a kind; a single one goes as `id` with its kind, as the
  // end of this test shows.
  EXPECT_EQ(og_journal_since(h, journal), std::vector<std::string>{R"(object.delete {"ids":[1,2]})"});
  EXPECT_EQ(og_undo_count(h), undo + 1);
  ASSERT_EQ(og_sheet(h).shapes.size(), 1u);
  EXPECT_EQ(og_sheet(h).shapes[0].id, 3u);
  // The ids of deleted objects must not linger in the selection, or the next Delete would name
  // objects that no longer exist.
  EXPECT_TRUE(objects::selected_object_ids(h.app.sheet_view).empty());
  // One selected object keeps the single form.
  const view::RectF c = og_rect(h, og_sheet(h).shapes[0].anchor);
  og_click(h, {c.left + 10, c.top + 10});
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Delete, true, {})});
  h.frame();
  // `journal` dates from before the first deletion, so the list holds that one too and the newest
  // entry is taken.
  EXPECT_EQ(og_journal_since(h, journal).back(), R"(object.delete {"id":3,"kind":"shape"})");
}

// Calls the two geometry functions directly, with no pointer input; the harness just supplies a
// sheet with real column and row sizes.
TEST(ObjectGestures, AGroupMemberScalesWithTheResizedObjectFromTheSidesThatStay) {
  Harness h;
  og_rectangle_at_c3(h);  // 100 × 50 at (128, 40)
  const model::Sheet& s = og_sheet(h);
  model::Anchor from = s.shapes.at(0).anchor;
  // Turns an anchor (cell plus offset) into absolute edges in sheet units, so that results compare
  // by place, whichever cell they are anchored in.
  auto box_of = [&](const model::Anchor& a) {
    const double left = s.col_offset(a.cell.col) + a.dx, top = s.row_offset(a.cell.row) + a.dy;
    return std::array<double, 4>{left, top, left + a.width, top + a.height};
  };
  struct Case {
    const char* what;
    std::uint8_t handle;
    // How far the handle is pulled, in sheet units and not in screen points.
    double ddx, ddy;
    std::array<double, 4> member;  // left, top, right, bottom in sheet units
    std::array<double, 4> want;
  };
  // The object goes from 128..228 across and 40..90 down. In the first case it becomes 128..328, a
  // factor of 2 about the fixed side 128: 328 → 128 + 200 × 2 = 528, and the width 60 → 120. In
  // the second its top drops to 65, a factor of 0.5 about the bottom 90: 60 → 90 - 30 × 0.5 = 75.
  // In the last, 0 would go to -128, so the left is held at 0 while the width still doubles to 40.
  const Case cases[] = {
      // Twice as wide from the left side: a member right of it doubles its distance and width.
      {"right handle", 2, 100, 0, {328, 60, 388, 100}, {528, 60, 648, 100}},
      // Half as tall from the bottom side: the top side moves down.
      {"top handle", 0, 0, 25, {328, 60, 388, 100}, {328, 75, 388, 95}},
      // The left side moved: a member beyond it keeps its share of the box.
      {"left handle", 6, 50, 0, {128, 40, 178, 90}, {178, 40, 203, 90}},
      // Pushed left of column A: held at the sheet's edge.
      {"a member held at column A", 1, 100, 0, {0, 40, 20, 60}, {0, 40, 40, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the object's own anchor, and the lines below replace its cell, offsets and size
    // with the member's.
    model::Anchor member = from;
    // The reverse of `box_of`: find the cell that contains the top-left corner, then keep the rest
    // as the offset within it.
    member.cell = core::CellRef{s.row_at_offset(c.member[1]), s.col_at_offset(c.member[0])};
    member.dx = static_cast<float>(c.member[0] - s.col_offset(member.cell.col));
    member.dy = static_cast<float>(c.member[1] - s.row_offset(member.cell.row));
    member.width = static_cast<float>(c.member[2] - c.member[0]);
    member.height = static_cast<float>(c.member[3] - c.member[1]);
    // The member's scale isn't passed in; it follows from comparing the resized anchor `to` with
    // `from`.
    const model::Anchor to = grid::input::resize_object_anchor(s, from, c.ddx, c.ddy, c.handle);
    const std::array<double, 4> got = box_of(grid::input::scaled_member_anchor(s, member, from, to));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 0.01) << i;
  }
}

TEST(ObjectGestures, ResizingOneOfSeveralSelectedObjectsScalesThemAllInOneStep) {
  Harness h;
  og_run(h, "insert.shape", R"({"kind":"rectangle","at":"B2","width":100,"height":40})");
  og_run(h, "insert.shape", R"({"kind":"ellipse","at":"F2","width":60,"height":40})");
  h.frame();
  const float z = og_viewport(h).zoom;
  const model::Sheet& s = og_sheet(h);
  const view::RectF a = og_rect(h, s.shapes[0].anchor), b = og_rect(h, s.shapes[1].anchor);
  og_click(h, {a.left + 10, a.top + 10});
  og_click(h, {b.left + 30, b.top + 20}, og_ctrl());
  ASSERT_EQ(objects::selected_object_ids(h.app.sheet_view), (std::vector<std::uint32_t>{1, 2}));
  // Copied by value, since it must still hold the old place when the undo is checked at the end.
  const model::Anchor b_before = s.shapes[1].anchor;
  const double b_left = s.col_offset(b_before.cell.col) + b_before.dx;
  const double a_left = s.col_offset(s.shapes[0].anchor.cell.col) + s.shapes[0].anchor.dx;
  const std::size_t journal = h.app.engine.journal.size();
  const std::size_t undo = og_undo_count(h);
  // The first one's right handle 50 units out: one and a half times as wide.
  const view::PointF handle{a.right, (a.top + a.bottom) / 2};
  const view::PointF to{handle.x + 50 * z, handle.y};
  // Held without a release, so that the outlines can be looked at in the middle of the gesture.
  h.app.control.injected_input.push_back(
      {InputEvent::moved(handle.x, handle.y),
       InputEvent::button_event(handle.x, handle.y, PointerButton::Primary, true, {}),
       InputEvent::moved(to.x, to.y)});
  h.frames(2);
  // While dragging: both outlined where they will go, nothing sent, both still selected.
  const grid::input::DragOutline outline = grid::input::drag_outline(h.app.grid->gesture.drag, og_viewport(h), og_sheet(h));
  ASSERT_TRUE(outline.object.has_value());
  EXPECT_NEAR(outline.object->width(), 150 * z, 0.01);
  // The grabbed object is in `object`, so `group` holds just the other one.
  ASSERT_EQ(outline.group.size(), 1u);
  EXPECT_NEAR(outline.group[0].width(), 90 * z, 0.01);
  // The distance between the left sides scales as well: 320 - 64 = 256 units becomes 384.
  EXPECT_NEAR(outline.group[0].left - a.left, (b_left - a_left) * 1.5 * z, 0.05);
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(to.x, to.y, PointerButton::Primary, false, {})});
  h.frame();
  const std::vector<std::string> sent = og_journal_since(h, journal);
  ASSERT_EQ(sent.size(), 1u);
  // Several objects travel as a `moves` list in a single command, which is what makes it one undo
  // step.
  EXPECT_EQ(sent[0].rfind(R"(object.move {"moves":[)", 0), 0u) << sent[0];
  EXPECT_EQ(og_undo_count(h), undo + 1);
  const model::Sheet& after = og_sheet(h);
  EXPECT_FLOAT_EQ(after.shapes[0].anchor.width, 150.0f);
  EXPECT_FLOAT_EQ(after.shapes[0].anchor.height, 40.0f);
  EXPECT_FLOAT_EQ(after.shapes[1].anchor.width, 90.0f);
  EXPECT_FLOAT_EQ(after.shapes[1].anchor.height, 40.0f);
  // Compared by absolute position, because the ellipse may be anchored in another cell now: its
  // left side goes to 64 + 384 = 448, the start of column H.
  EXPECT_NEAR(after.col_offset(after.shapes[1].anchor.cell.col) + after.shapes[1].anchor.dx,
              a_left + (b_left - a_left) * 1.5, 0.01);
  EXPECT_EQ(objects::selected_object_ids(h.app.sheet_view), (std::vector<std::uint32_t>{1, 2}));
  // A single undo brings both objects back, sizes and places.
  og_run(h, "edit.undo", "{}");
  EXPECT_EQ(og_sheet(h).shapes[0].anchor.width, 100.0f);
  EXPECT_EQ(og_sheet(h).shapes[1].anchor, b_before);
}

TEST(ObjectGestures, ADoublePressOnAChartOpensFormatChart) {
  Harness h;
  og_run(h, "range.setValues", R"({"range":"A1:B2","values":[["x","y"],["a",1]]})");
  og_run(h, "insert.chart", R"({"range":"A1:B2","type":"column","at":"D2","width":200,"height":150})");
  // Clears whatever the insertion left selected, so that the selection checked at the end comes
  // from the presses.
  h.app.sheet_view.selected_chart.reset();
  h.frame();
  const view::RectF r = og_rect(h, og_sheet(h).charts.at(0).anchor);
  const view::PointF at{r.left + 50, r.top + 50};
  // Both clicks lie in one batch, so no time passes on the test's clock between the two presses.
  h.app.control.injected_input.push_back(
      {InputEvent::moved(at.x, at.y), InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {}),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {}),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {}),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {})});
  h.frame();
  EXPECT_EQ(h.app.panes.open_pane, std::optional<std::string>("formatChart"));
  EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(og_sheet(h).charts.at(0).id));
}

// The two clicks fall into two successive frames. The clock moves on by 20 ms per frame, far below
// the 450 ms limit, so the second press completes a double-click.
void og_double_click(Harness& h, view::PointF at) {
  h.app.control.injected_input.push_back(
      {InputEvent::moved(at.x, at.y), InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {}),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {})});
  h.frame();
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {}),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {})});
  h.frame();
  // Keeps a later press from being paired with this one.
  h.now += 600;
}

TEST(PivotDoubleClick, AValueCellShowsItsRecordsOnANewSheetAndALabelIsEdited) {
  Harness h;
  og_run(h, "range.setValues",
         R"({"range":"A1:B5","values":[["Region","Sales"],["East",10],["West",20],["East",30],["West",5]]})");
  og_run(h, "insert.pivotTable",
         R"({"source":"A1:B5","destination":"Sheet1!E1","name":"P","rows":["Region"],"values":["Sales"]})");
  og_run(h, "selection.set", R"({"range":"A10"})");
  h.frame();
  const model::Sheet& s = og_sheet(h);
  // The area the PivotTable filled when it was last laid out; the search below stays inside it.
  const core::RangeRef r = *s.pivots.at(0).last_range;
  std::optional<core::CellRef> east;
  // Looks the label up in the first column of that area instead of assuming a row, so headings
  // above the items don't matter.
  for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
    const core::Value v = s.value_at(row, r.start.col);
    if (v.is_text() && v.text_value() == "East") east = core::CellRef{row, r.start.col};
  }
  ASSERT_TRUE(east.has_value());
  const grid::GridViewport v = og_viewport(h);
  // The middle of a cell on screen, well away from its borders, so that the press falls inside the
  // cell.
  auto centre = [&](core::CellRef c) {
    const view::RectF rect = v.cell_rect(c.row, c.col);
    return view::PointF{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  };
  // The row label is no value cell: the double-click edits it, sending nothing.
  const std::size_t journal = h.app.engine.journal.size();
  og_double_click(h, centre(*east));
  EXPECT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_TRUE(og_journal_since(h, journal).size() <= 1u);  // the click's selection only
  // Closes the editor opened by the label. Otherwise the later check that no editor is open
  // couldn't tell which double-click had opened it.
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  // The only value field, Sales, stands in the column right of the labels.
  const core::CellRef value{east->row, east->col + 1};
  const std::size_t before = h.app.engine.journal.size();
  og_double_click(h, centre(value));
  const std::vector<std::string> sent = og_journal_since(h, before);
  ASSERT_FALSE(sent.empty());
  // The last entry is compared, as the click may have put a selection command before it.
  EXPECT_EQ(sent.back(), R"(pivot.showDetails {"cell":")" + value.to_a1() + R"("})");
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  const model::Workbook& wb = *h.app.engine.active_document()->workbook;
  // The command has made its new sheet the active one, so the records are read through the
  // workbook and not through `s`.
  EXPECT_EQ(wb.active()->name, "Details");
  // East's two records and the header row.
  EXPECT_EQ(wb.active()->value_at(1, 1).number_value() + wb.active()->value_at(2, 1).number_value(), 40.0);
  // Row index 3 is the first below the two records. Were it filled, records of West would have
  // been listed too.
  EXPECT_TRUE(wb.active()->value_at(3, 1).is_empty());
}

// Objects take a double press by the cells' rule: a second press in under
// 450 ms opens a chart's format pane or a text box's editor, one at 450 ms
// only selects. A text box of no height is pressed, selected and edited too.
TEST(ObjectGestures, ADoublePressOnAnObjectIsTheCellsDoubleClick) {
  struct DoublePressCase {
    const char* name;
    const char* insert_id;
    const char* insert;
    // The time between the two presses on the test's clock, in milliseconds.
    double gap_ms;
    bool opens;
  };
  const DoublePressCase cases[] = {
      {"a chart at 449 ms", "insert.chart", R"({"range":"A1:B2","type":"column","at":"D2","width":200,"height":150})", 449, true},
      {"a chart at 450 ms", "insert.chart", R"({"range":"A1:B2","type":"column","at":"D2","width":200,"height":150})", 450, false},
      {"a text box at 449 ms", "insert.textBox", R"({"at":"D2","width":120,"height":60})", 449, true},
      {"a text box at 450 ms", "insert.textBox", R"({"at":"D2","width":120,"height":60})", 450, false},
      {"a text box of no height", "insert.textBox", R"({"at":"D2","width":120,"height":0})", 100, true},
  };
  for (const DoublePressCase& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    og_run(h, "range.setValues", R"({"range":"A1:B2","values":[["x","y"],["a",1]]})");
    og_run(h, k.insert_id, k.insert);
    // Puts the cell selection somewhere known, away from D2, to show at the end that the presses
    // went to the object and not to the cells beneath.
    og_run(h, "selection.set", R"({"cell":"A5"})");
    h.app.sheet_view.selected_chart.reset();
    h.frame();
    const model::Sheet& sheet = og_sheet(h);
    // Each case inserts a single object, so the sheet itself tells whether it is a chart or a text
    // box.
    const bool chart = !sheet.charts.empty();
    const model::Anchor& a = chart ? sheet.charts.at(0).anchor : sheet.shapes.at(0).anchor;
    const std::uint32_t id = chart ? sheet.charts.at(0).id : sheet.shapes.at(0).id;
    const view::RectF r = og_rect(h, a);
    // With a height of 0, the middle equals the top and the press lands exactly on the box's line.
    // The taller objects are pressed 20 points down, since half their height is more than that.
    const view::PointF at{r.left + 20, std::min(r.top + 20, (r.top + r.bottom) / 2)};
    auto press = [&h, at] {
      h.app.control.injected_input.push_back(
          {InputEvent::moved(at.x, at.y),
           InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {}),
           InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {})});
      h.frame();
    };
    press();
    // The first press already selects, the box without height included.
    EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(id));
    // For 449 the clock is moved by 429 and the frame adds the remaining 20, so the second press
    // comes exactly `gap_ms` after the first.
    h.now += k.gap_ms - 20;  // the next frame adds 20
    press();
    if (chart) {
      // Compared with `opens` in both directions: at 450 ms the pane must stay closed, not merely
      // be allowed to.
      EXPECT_EQ(h.app.panes.open_pane == std::optional<std::string>("formatChart"), k.opens);
    } else {
      EXPECT_EQ(h.app.editing.text_box_edit.has_value(), k.opens);
    }
    EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "A5");  // no cell was pressed
  }
}

}  // namespace
}  // namespace tabloom::gui
